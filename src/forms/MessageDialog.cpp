/*
 * Shows every message, question, error and text prompt through one fixed-size dialog, or hands it
 * to an installed responder that answers in place of the user. The message functions build a
 * MessageRequest with the OK caption and picture already normalised. With a responder installed,
 * its answer is turned into the result by MessageResult and no widget is made. Otherwise the
 * shared dialog is used, or a nested one if the shared one is on screen: it is prepared, given the
 * title-detail list, run modally, and its ReturnResult is returned. Layout happens in showEvent,
 * so Prepare and TitleDetailList must be set before exec.
 */
#include "MessageDialog.h"

#include "ClientState.h"
#include "HotKey.h"
#include "ImageList.h"
#include "Translate.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextLayout>
#include <QTimer>

#include <memory>

namespace forms {

// ---------------------------------------------------------------- responder

namespace {
// The responder lives in a function-local static, so it exists on first use. An empty
// std::function means no responder, which ShowMessageDialog tests by its bool conversion.
MessageResponder &currentResponder()
{
    static MessageResponder responder;
    return responder;
}
} // namespace

void SetMessageResponder(MessageResponder responder)
{
    currentResponder() = std::move(responder);
}

// The current responder is copied before being replaced so the destructor can put it back; nested
// scopes restore in reverse order as they unwind.
ScopedMessageResponder::ScopedMessageResponder(MessageResponder responder) : m_previous(currentResponder())
{
    currentResponder() = std::move(responder);
}

ScopedMessageResponder::~ScopedMessageResponder()
{
    currentResponder() = std::move(m_previous);
}

// ---------------------------------------------------------------- rules

QString MessageResult(int kind, bool okPressed, const QString &typedText)
{
    // Any close other than OK yields the empty string, whatever the kind. Information, warning and
    // error kinds give empty even on OK, and a text input confirmed with empty text gives the same
    // empty result as a cancel.
    if (!okPressed)
        return {};
    if (kind == MessageQuestion)
        return QuestionConfirmed;
    if (kind == MessageTextInput)
        return typedText;
    return {};
}

QString OkButtonCaption(const QString &caption)
{
    // "" gives "OK (Enter)"; a caption "Delete" gives "Delete (Enter)".
    return (caption.isEmpty() ? QStringLiteral("OK") : caption) + QStringLiteral(" (Enter)");
}

int OkButtonImage(int imageIndex)
{
    // Only ImageNone is replaced; every other index, negative ones included, passes through
    // unchanged.
    return imageIndex == ImageNone ? ImageOK : imageIndex;
}

QString CountdownCaption(int secondsLeft)
{
    // 2 gives "OK (2s)"; Enter still confirms because btnOK stays the default button.
    return QStringLiteral("OK (%1s)").arg(secondsLeft);
}

MessageDialogGeometry CalcMessageDialogGeometry(int kind, int titleLines, bool detailVisible, int detailLines,
                                                bool settingVisible, int titleDetailCount)
{
    // Worked case: information kind, 2 title lines, 5 detail lines, no setting panel, no title
    // details. titleHeight is 48 and topHeight 80; detail 70 is raised to 120; formHeight is
    // 80+23+120+0+60 = 283 at width 512.
    constexpr int TitleLineHeight = 24;
    constexpr int DetailLineHeight = 14;
    constexpr int MinDetailHeight = 120;
    constexpr int MaxDetailHeight = 360;
    constexpr int LongDetailHeight = 400;
    constexpr int TextInputHeight = 64;
    constexpr int Allowance = 23;

    MessageDialogGeometry g;
    g.titleHeight = titleLines * TitleLineHeight;
    g.topHeight = g.titleHeight + 32;
    // Text input always gets a fixed 64-pixel box and ignores detailLines; a hidden detail on any
    // other kind leaves detailHeight at 0.
    if (kind == MessageTextInput) {
        g.detailHeight = TextInputHeight;
    } else if (detailVisible) {
        g.detailHeight = detailLines * DetailLineHeight;
        if (g.detailHeight < MinDetailHeight) {
            g.detailHeight = MinDetailHeight;
        } else if (g.detailHeight > MaxDetailHeight) {
            g.detailHeight = LongDetailHeight;
            g.formWidth = 600;
        }
    }
    g.settingHeight = settingVisible ? MessageSettingHeight : 0;
    g.formHeight = g.topHeight + Allowance + g.detailHeight + g.settingHeight + MessageBottomHeight;
    // Both heights grow by the same amount, so the detail box moves down but keeps its height; 2
    // entries add 64*2+32 = 160.
    if (titleDetailCount > 0) {
        const int growth = TitleDetailLineHeight * titleDetailCount + 32;
        g.topHeight += growth;
        g.formHeight += growth;
    }
    return g;
}

// ---------------------------------------------------------------- the dialog

namespace {

constexpr int TitleLeft = 64;
constexpr int TitleTop = 16;
constexpr int TitleWidth = 416;
constexpr int IconSize = 48;
constexpr int DetailMargin = 10;

// Lines a text takes in a box of the given width with word wrap.
int wrappedLineCount(const QString &text, const QFont &font, int width)
{
    int lines = 0;
    // Each '\n' paragraph is laid out on its own; an empty paragraph still counts as one line, so
    // empty text counts 1 and "a\n\nb" at least 3.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
        lines += qMax(count, 1);
    }
    return lines;
}

// Sizes are in pixels, the unit of the fixed heights CalcMessageDialogGeometry works with.
QFont pixelFont(int pixelSize, bool bold)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The label starts hidden; arrangeIcons shows only the one matching DialogType. A theme icon the
// theme lacks leaves the label blank.
QLabel *kindIcon(QWidget *parent, const QString &objectName, const QString &iconName, const QString &hint)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFixedSize(IconSize, IconSize);
    label->setPixmap(ThemeIcon(iconName).pixmap(IconSize, IconSize));
    label->setToolTip(Translate(hint));
    label->hide();
    return label;
}

QString detailTextOf(const QPlainTextEdit *edit)
{
    return edit->toPlainText();
}

} // namespace

// Every widget is built once here; sizes, positions, visibility and modes are set per showing in
// arrangeForShowing.
TfrmMessageDialog::TfrmMessageDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMessageDialog"));
    setWindowTitle(Translate(QStringLiteral("对话框")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(506, 284);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    imgHint = kindIcon(pnlTop, QStringLiteral("imgHint"), QStringLiteral("dialog-information"), QStringLiteral("提示"));
    imgAsk = kindIcon(pnlTop, QStringLiteral("imgAsk"), QStringLiteral("dialog-question"), QStringLiteral("询问"));
    imgWarn = kindIcon(pnlTop, QStringLiteral("imgWarn"), QStringLiteral("dialog-warning"), QStringLiteral("警告"));
    imgError = kindIcon(pnlTop, QStringLiteral("imgError"), QStringLiteral("dialog-error"), QStringLiteral("错误"));
    imgEdit = kindIcon(pnlTop, QStringLiteral("imgEdit"), QStringLiteral("accessories-text-editor"), QStringLiteral("编辑"));

    // The title sits in a read-only, frameless, transparent edit without scroll bars or focus; its
    // height comes from the wrapped line count, so all lines must fit.
    txtTitle = new QPlainTextEdit(pnlTop);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setReadOnly(true);
    txtTitle->setFrameShape(QFrame::NoFrame);
    txtTitle->setFont(pixelFont(16, true));
    txtTitle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtTitle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtTitle->setFocusPolicy(Qt::NoFocus);
    txtTitle->document()->setDocumentMargin(0);
    txtTitle->setBackgroundVisible(false);
    txtTitle->viewport()->setAutoFillBackground(false);
    txtTitle->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));

    // The same box shows read-only detail text or takes typed input; arrangeForShowing switches it
    // by DialogType.
    txtDetail = new QPlainTextEdit(this);
    txtDetail->setObjectName(QStringLiteral("txtDetail"));
    txtDetail->setReadOnly(true);
    txtDetail->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtDetail->hide();

    pnlSetting = new QWidget(this);
    pnlSetting->setObjectName(QStringLiteral("pnlSetting"));
    suiCheckBoxNoNote = new QCheckBox(Translate(QStringLiteral("记住当前选项，下次自动使用当前选项")), pnlSetting);
    suiCheckBoxNoNote->setObjectName(QStringLiteral("suiCheckBoxNoNote"));
    suiCheckBoxNoNote->move(DetailMargin, 2);
    pnlSetting->hide();

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    btnOK = new QPushButton(QStringLiteral("OK (Enter)"), pnlBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFont(pixelFont(19, true));
    btnOK->setToolTip(QStringLiteral("Enter"));
    // With auto-default off on both buttons, focusing Cancel does not make it the Enter button.
    btnOK->setAutoDefault(false);
    // While the countdown shows "OK (2s)" the caption no longer ends in "(Enter)"; Enter still means OK.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Translate(QStringLiteral("Cancel (Esc)")), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFont(pixelFont(16, true));
    btnCancel->setToolTip(QStringLiteral("Esc"));
    btnCancel->setAutoDefault(false);
    // Cancel's picture is set once; OK's is set on every showing in arrangeButtons because callers
    // may choose it.
    SetButtonImage(btnCancel, ImageCancel);
    btnCancel->hide();

    // Ticks once a second; it starts only when a countdown is positive and is stopped by done, OK,
    // Cancel and the last tick.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMessageDialog::Timer1Timer);
    connect(btnOK, &QPushButton::clicked, this, &TfrmMessageDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMessageDialog::btnCancelClick);
    InstallHotKeyHandler(this);
}

void TfrmMessageDialog::Prepare(const MessageRequest &request)
{
    // Prepare only stores the request; nothing is laid out until showEvent. The title-detail lines
    // come from TitleDetailList, which ShowMessageDialog sets after this call.
    SecondsCountdown = request.countdownSeconds;
    setWindowTitle(request.caption);
    DialogType = request.kind;
    txtTitle->setPlainText(request.title);
    QPalette palette = txtTitle->palette();
    // An invalid colour falls back to the dialog's window-text colour, so a red title from a
    // danger question does not carry over to the next showing.
    palette.setColor(QPalette::Text, request.titleColor.isValid() ? request.titleColor
                                                                 : this->palette().color(QPalette::WindowText));
    txtTitle->setPalette(palette);
    // Unticked on each showing so an earlier tick is not reported again.
    suiCheckBoxNoNote->setChecked(false);
    txtDetail->setPlainText(request.detail);
    // Taken verbatim: callers must pass it through OkButtonCaption first to get the "(Enter)"
    // ending.
    btnOK->setText(request.okCaption);
    m_okImageIndex = request.okImageIndex;
    // arrangeForShowing reads this with isHidden, not isVisible, because children of a dialog not
    // yet shown report not visible.
    pnlSetting->setVisible(request.rememberOptionShown);
}

void TfrmMessageDialog::showEvent(QShowEvent *event)
{
    // Laid out before the base handler on every show, so the window appears at its final size and
    // place.
    arrangeForShowing();
    QDialog::showEvent(event);
}

void TfrmMessageDialog::arrangeForShowing()
{
    // Only btnOKClick sets the result, so Cancel, Esc or the close box leave it empty.
    ReturnResult.clear();

    const bool textInput = DialogType == MessageTextInput;
    // Text input always shows the box, even empty; other kinds show it only when the detail text
    // is not empty.
    const bool detailVisible = textInput || !txtDetail->toPlainText().isEmpty();
    txtDetail->setVisible(detailVisible);
    txtDetail->setReadOnly(!textInput);
    txtDetail->setTabChangesFocus(textInput);
    txtDetail->setFont(textInput ? pixelFont(16, true) : QFont());
    txtDetail->setVerticalScrollBarPolicy(textInput ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);

    const int titleLines = wrappedLineCount(txtTitle->toPlainText(), txtTitle->font(), TitleWidth);
    // Detail lines are counted at 512−20−24 = 468 pixels, based on the 512 form even when the
    // geometry widens it to 600; text input is not counted because its height is fixed.
    const int detailLines = detailVisible && !textInput
        ? wrappedLineCount(txtDetail->toPlainText(), txtDetail->font(), 512 - 2 * DetailMargin - 24)
        : 0;
    // A null list counts as zero entries.
    const int entries = TitleDetailList ? int(TitleDetailList->size()) : 0;
    m_geometry = CalcMessageDialogGeometry(DialogType, titleLines, detailVisible, detailLines,
                                           !pnlSetting->isHidden(), entries);
    const MessageDialogGeometry &g = m_geometry;

    setFixedSize(g.formWidth, g.formHeight);
    pnlTop->setGeometry(0, 0, g.formWidth, g.topHeight);
    // The title widens with the form: 416 pixels at 512, 504 at 600.
    txtTitle->setGeometry(TitleLeft, TitleTop, TitleWidth + g.formWidth - 512, g.titleHeight);
    pnlBottom->setGeometry(0, g.formHeight - MessageBottomHeight, g.formWidth, MessageBottomHeight);
    pnlSetting->setGeometry(0, pnlBottom->y() - g.settingHeight, g.formWidth, MessageSettingHeight);
    const int detailTop = g.topHeight + DetailMargin;
    // The box fills from 10 below the top panel to 10 above the setting panel; for the 283-high
    // case, top 90 and height 283−60−0−10−90 = 123.
    txtDetail->setGeometry(DetailMargin, detailTop, g.formWidth - 2 * DetailMargin,
                           g.formHeight - MessageBottomHeight - g.settingHeight - DetailMargin - detailTop);

    // Buttons need pnlBottom's width set above; icons and title-detail lines need m_geometry.
    arrangeButtons();
    arrangeIcons();
    arrangeTitleDetailLines();

    // The countdown restarts each showing from the SecondsCountdown Prepare stored.
    if (SecondsCountdown > 0)
        Timer1->start();
    if (textInput)
        txtDetail->setFocus();
    else
        btnOK->setFocus();
    AttachImageList(this);

    // Centred on the primary screen's available area using the fixed size; with no primary screen
    // the position is left as it was.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(g.formWidth / 2, g.formHeight / 2));
}

void TfrmMessageDialog::arrangeButtons()
{
    constexpr int ButtonHeight = 48;
    constexpr int OkMinWidth = 160;
    constexpr int CancelMinWidth = 112;
    // (60 − 48) / 2 = 6 pixels from the panel top.
    const int buttonTop = (MessageBottomHeight - ButtonHeight) / 2;

    SetButtonImage(btnOK, OkButtonImage(m_okImageIndex));
    // A longer caption than the designed width widens the button instead of being cut.
    const int okWidth = qMax(OkMinWidth, btnOK->sizeHint().width());
    const int cancelWidth = qMax(CancelMinWidth, btnCancel->sizeHint().width());
    btnOK->resize(okWidth, ButtonHeight);
    btnCancel->resize(cancelWidth, ButtonHeight);
    const int panelWidth = pnlBottom->width();
    if (DialogType == MessageQuestion) {
        // OK ends at the panel centre and Cancel starts 32 pixels to its right: at width 512 with
        // OK 160 wide, OK at x 96 and Cancel at 288.
        btnOK->move(panelWidth / 2 - okWidth, buttonTop);
        btnCancel->move(btnOK->x() + okWidth + 32, buttonTop);
        btnCancel->show();
    } else {
        // A lone OK is centred: (512 − 160) / 2 = 176.
        btnOK->move((panelWidth - okWidth) / 2, buttonTop);
        btnCancel->hide();
    }
}

void TfrmMessageDialog::arrangeIcons()
{
    const int titleHeight = m_geometry.titleHeight;
    // A one-line title (24 < 48) lifts the icon 12 pixels to y 4; two or more lines keep it at y
    // 16.
    const int iconTop = titleHeight < IconSize ? TitleTop - 12 : TitleTop;
    QLabel *const icons[] = {imgHint, imgAsk, imgWarn, imgError, imgEdit};
    // The array order matches MessageKind values 0 to 4, so only the icon at DialogType shows; a
    // DialogType outside that range shows none.
    for (int kind = 0; kind < 5; ++kind) {
        icons[kind]->move(8, iconTop);
        icons[kind]->setVisible(kind == DialogType);
    }
}

void TfrmMessageDialog::arrangeTitleDetailLines()
{
    const QString iconPrefix = QStringLiteral("dynamic_TitleDetailIcon_");
    const QString labelPrefix = QStringLiteral("dynamic_TitleDetailLabel_");
    // Every pair made so far is hidden first, so a shorter list than last time leaves no stale
    // lines behind.
    for (int n = 0; n < m_titleDetailRecordCount; ++n) {
        if (auto *icon = pnlTop->findChild<QLabel *>(iconPrefix + QString::number(n)))
            icon->hide();
        if (auto *label = pnlTop->findChild<QLabel *>(labelPrefix + QString::number(n)))
            label->hide();
    }
    if (!TitleDetailList || TitleDetailList->isEmpty())
        return;

    // The first line starts 16 below the title; the icon goes at y+32 and the label at y+16, and
    // each entry moves 64 pixels down.
    int y = TitleTop + m_geometry.titleHeight + 16;
    for (int n = 0; n < TitleDetailList->size(); ++n) {
        // Pairs are made on demand, found again by object name on later showings and never
        // deleted, so m_titleDetailRecordCount only grows.
        if (n >= m_titleDetailRecordCount) {
            ++m_titleDetailRecordCount;
            auto *icon = new QLabel(pnlTop);
            icon->setObjectName(iconPrefix + QString::number(n));
            icon->setGeometry(64, 0, 32, 32);
            auto *label = new QLabel(pnlTop);
            label->setObjectName(labelPrefix + QString::number(n));
            label->setGeometry(104, 0, 400, 64);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            label->setWordWrap(true);
            QFont font = label->font();
            font.setPointSize(10);
            label->setFont(font);
        }
        auto *icon = pnlTop->findChild<QLabel *>(iconPrefix + QString::number(n));
        auto *label = pnlTop->findChild<QLabel *>(labelPrefix + QString::number(n));
        const QString &entry = TitleDetailList->at(n);
        // "12=Saved" gives picture 12 and text "Saved"; "x=Note" has no number, so ImageNone and
        // text "Note". With no '=' the separator is −1, left(−1) returns the whole entry, and that
        // entry is both the text and the index tried.
        const qsizetype separator = entry.indexOf(QLatin1Char('='));
        bool isNumber = false;
        const int imageIndex = entry.left(separator).trimmed().toInt(&isNumber);
        const QString text = separator < 0 ? entry : entry.mid(separator + 1);
        icon->setPixmap(ImageListPixmap(isNumber ? imageIndex : ImageNone, 32));
        icon->move(64, y + 32);
        label->setText(text);
        label->setToolTip(text);
        label->move(104, y + 16);
        icon->show();
        label->show();
        y += TitleDetailLineHeight;
    }
}

void TfrmMessageDialog::done(int result)
{
    // accept, reject, Esc and the close box all end here, so the countdown stops on every close.
    Timer1->stop();
    QDialog::done(result);
}

void TfrmMessageDialog::Timer1Timer()
{
    // Decrement, then show: starting at 3 shows "OK (2s)", "OK (1s)", and the third tick clicks
    // OK, three seconds in all; starting at 1 closes on the first tick.
    --SecondsCountdown;
    btnOK->setText(CountdownCaption(SecondsCountdown));
    if (SecondsCountdown <= 0) {
        btnOK->setText(QStringLiteral("OK"));
        Timer1->stop();
        // click emits clicked and so reaches btnOKClick; if OK is hidden or disabled that returns
        // early and the dialog stays open with the timer stopped.
        btnOK->click();
    }
}

void TfrmMessageDialog::btnOKClick()
{
    // Direct calls (the timer, tests) do nothing unless the button could really be pressed.
    if (!btnOK->isVisible() || !btnOK->isEnabled())
        return;
    Timer1->stop();
    btnOK->setText(QStringLiteral("OK"));
    // The detail text is always passed; MessageResult uses it only for text input.
    ReturnResult = MessageResult(DialogType, true, detailTextOf(txtDetail));
    accept();
}

void TfrmMessageDialog::btnCancelClick()
{
    // Cancel is shown only for questions, so on other kinds this does nothing.
    if (!btnCancel->isVisible() || !btnCancel->isEnabled())
        return;
    Timer1->stop();
    reject();
}

TfrmMessageDialog *frmMessageDialog()
{
    // QPointer turns null if the instance is deleted, so the next call makes a new, parentless
    // one.
    static QPointer<TfrmMessageDialog> instance;
    if (!instance)
        instance = new TfrmMessageDialog;
    return instance;
}

// ---------------------------------------------------------------- message functions

QString ShowMessageDialog(int kind, const QString &caption, const QString &title, const QColor &titleColor,
                          const QString &detail, bool &remember, int countdownSeconds, const QString &okCaption,
                          int okImageIndex, const TitleDetailEntries *titleDetailList)
{
    MessageRequest request;
    request.kind = kind;
    request.caption = caption;
    request.title = title;
    request.titleColor = titleColor;
    request.detail = detail;
    request.rememberOptionShown = remember;
    request.countdownSeconds = countdownSeconds;
    // Normalised here so a responder sees the caption and picture exactly as the dialog would show
    // them.
    request.okCaption = OkButtonCaption(okCaption);
    request.okImageIndex = OkButtonImage(okImageIndex);
    if (titleDetailList)
        request.titleDetails = *titleDetailList;

    if (const MessageResponder &responder = currentResponder()) {
        const MessageAnswer answer = responder(request);
        // A tick from the responder counts only when the option was shown; remember is only ever
        // set to false.
        if (request.rememberOptionShown && answer.remember)
            remember = false;
        // The answered text counts only for OK on a text input.
        return MessageResult(kind, answer.ok, answer.ok && kind == MessageTextInput ? answer.text : QString());
    }

    // The shared instance serves one message at a time; a message raised while it is on screen
    // (from a timer, say) gets a dialog of its own.
    TfrmMessageDialog *shared = frmMessageDialog();
    // A nested dialog is owned here and deleted on return; the shared instance stays for the next
    // message.
    std::unique_ptr<TfrmMessageDialog> nested;
    TfrmMessageDialog *dialog = shared;
    if (shared->isVisible()) {
        nested = std::make_unique<TfrmMessageDialog>();
        dialog = nested.get();
    }
    dialog->Prepare(request);
    // Set just before exec because showEvent reads it, and cleared after so the dialog keeps no
    // pointer to the caller's list.
    dialog->TitleDetailList = titleDetailList;
    dialog->exec();
    dialog->TitleDetailList = nullptr;
    // Only turns remember off; a caller passing false never saw the option, so nothing changes.
    if (remember && dialog->suiCheckBoxNoNote->isChecked())
        remember = false;
    return dialog->ReturnResult;
}

QString ShowDialog(int kind, const QString &caption, const QString &title, const QString &detail,
                   const TitleDetailEntries *titleDetailList)
{
    // A false remember hides the remember option.
    bool remember = false;
    return ShowMessageDialog(kind, caption, title, QColor(), detail, remember, 0, QString(), ImageNone, titleDetailList);
}

void ShowHintMessage(const QString &title, const QString &detail)
{
    ShowDialog(MessageInformation, Translate(QStringLiteral("提示")), title, detail);
}

namespace {
bool askWithColour(const QString &question, const QString &okCaption, int okImageIndex, const QColor &colour)
{
    bool remember = false;
    // True only when the result equals QuestionConfirmed, that is OK was pressed; Cancel, Esc or
    // the close box give false.
    return ShowMessageDialog(MessageQuestion, Translate(QStringLiteral("询问")), question, colour, QString(), remember, 0,
                             okCaption, okImageIndex, nullptr) == QuestionConfirmed;
}
} // namespace

bool AskQuestion(const QString &question, const QString &okCaption, int okImageIndex)
{
    return askWithColour(question, okCaption, okImageIndex, QColor());
}

bool AskDangerQuestion(const QString &question, const QString &okCaption, int okImageIndex)
{
    // The same question with the title drawn in red.
    return askWithColour(question, okCaption, okImageIndex, QColor(Qt::red));
}

void ShowErrorMessage(const QString &title, const QString &detail)
{
    ShowDialog(MessageError, Translate(QStringLiteral("错误")), title, detail);
}

void ShowSystemError(const QString &message)
{
    // Two CRLF pairs leave a blank line between the message and the translated notice.
    ShowErrorMessage(message + QStringLiteral("\r\n\r\n")
                     + Translate(QStringLiteral("系统出现错误。请联系系统管理员或者软件提供商。")));
}

QString ShowTimedMessage(const QString &title, const QString &detail, int seconds, const TitleDetailEntries *titleDetailList)
{
    bool remember = false;
    // An information kind, so the result is empty whether or not OK was pressed.
    return ShowMessageDialog(MessageInformation, Translate(QStringLiteral("确定")), title, QColor(), detail, remember,
                             seconds, QString(), ImageNone, titleDetailList);
}

namespace {
int timedHintSeconds()
{
    // 1 second when IsInDevelopment returns true, otherwise 3.
    return IsInDevelopment() ? 1 : 3;
}
} // namespace

void ShowTimedHint(const QString &title, const QString &detail)
{
    ShowTimedMessage(title, detail, timedHintSeconds());
}

void ShowBriefHint(const QString &title, const QString &detail)
{
    // A one-second countdown closes the dialog on the first tick.
    ShowTimedMessage(title, detail, 1);
}

void ShowTimedHintList(const QString &title, const TitleDetailEntries &titleDetailList)
{
    // Empty detail hides the detail box, leaving the title and the icon lines.
    ShowTimedMessage(title, QString(), timedHintSeconds(), &titleDetailList);
}

} // namespace forms
