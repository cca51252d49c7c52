/*
 * Builds the two help dialogs. The about box is filled from the client globals gathered by
 * CurrentAboutFacts. The suggestion form checks the typed text and hands it to an injected sender
 * such as SendUserSuggestion. That form closes as accepted only after the sender reports success.
 */
#include "shell/AboutBox.h"

#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "server/RemoteCalls.h"
#include "shell/ClientGlobals.h"
#include "shell/FormRegistry.h"
#include "shell/SelectUserDatabase.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

namespace {

// Every caption passes through forms::Translate after the UTF-8 literal is decoded.
QString T(const char *text)
{
    return forms::Translate(QString::fromUtf8(text));
}

// An empty fact shows as "-" so that a row never looks blank, and the text can be selected with
// the mouse for copying.
QLabel *ValueLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text.isEmpty() ? QStringLiteral("-") : text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

const QString SuggestionModuleCode = QStringLiteral("frmUserSuggestion");

} // namespace

AboutFacts CurrentAboutFacts()
{
    const ClientGlobals &g = Globals();
    // The licensee falls back to the developer's name when no company is set. The server entry is
    // host and port joined by a colon, so port 211 makes the text end in ":211".
    return {.application = g.ApplicationName,
            .version = QString::number(ClientVersionNo),
            .server = g.ServerHost + QLatin1Char(':') + QString::number(g.ServerPort),
            .accountSet = g.UserDatabaseName,
            .licensee = g.CompanyName.isEmpty() ? g.DeveloperName : g.CompanyName};
}

TfrmAboutUs::TfrmAboutUs(const AboutFacts &facts, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAboutUs"));
    setProperty(ModalOnlyProperty, true);
    setWindowTitle(T("关于我们"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(facts.application, this);
    QFont big = title->font();
    big.setBold(true);
    // Scales the inherited size by 1.4, so a 10 point font becomes 14 point.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    layout->addWidget(title);
    auto *form = new QFormLayout;
    form->addRow(T("版本") + QLatin1Char(':'), ValueLabel(facts.version, this));
    form->addRow(T("服务器") + QLatin1Char(':'), ValueLabel(facts.server, this));
    form->addRow(T("账套") + QLatin1Char(':'), ValueLabel(facts.accountSet, this));
    form->addRow(T("授权单位") + QLatin1Char(':'), ValueLabel(facts.licensee, this));
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Esc already rejects a QDialog, and the added text only tells the user so.
    buttons->button(QDialogButtonBox::Close)->setText(T("关闭") + QStringLiteral(" (Esc)"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    PrepareGeneralForm(this);
}

TfrmUserSuggestion::TfrmUserSuggestion(Sender send, QWidget *parent) : QDialog(parent), m_send(std::move(send))
{
    setObjectName(SuggestionModuleCode);
    setProperty(ModalOnlyProperty, true);
    setWindowTitle(T("用户建议"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(T("欢迎您提出宝贵的意见和建议："), this));
    memSuggestion = new QPlainTextEdit(this);
    memSuggestion->setObjectName(QStringLiteral("memSuggestion"));
    layout->addWidget(memSuggestion);
    auto *buttons = new QDialogButtonBox(this);
    // btnOK is wired to btnOKClick rather than to the box's accepted signal, so pressing it never
    // closes the dialog by itself; only btnOKClick calls accept, and only after its checks pass.
    btnOK = buttons->addButton(T("提交"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel)->setText(T("取消") + QStringLiteral(" (Esc)"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmUserSuggestion::btnOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(480, 320);
    PrepareGeneralForm(this);
}

void TfrmUserSuggestion::btnOKClick()
{
    // The text is trimmed first, so a text of only spaces or newlines counts as empty.
    const QString text = memSuggestion->toPlainText().trimmed();
    if (text.isEmpty()) {
        forms::ShowHintMessage(T("请输入您的建议。"));
        memSuggestion->setFocus();
        return;
    }
    // The log keeps a bounded text; a longer one is not cut silently.
    if (text.size() > MaxSuggestionLength) {
        forms::ShowHintMessage(T("建议内容太长，请分多次提交。"),
                               QString::number(text.size()) + QStringLiteral(" > ") + QString::number(MaxSuggestionLength));
        return;
    }
    if (!m_send(text))
        return;   // the text stays for another try
    // Set before accept, so a caller reading IsOk after exec sees true exactly when the sender
    // succeeded.
    IsOk = true;
    forms::ShowHintMessage(T("感谢您的建议！"));
    accept();
}

bool SendUserSuggestion(int suggestionModuleNo, int employeeNo, const QString &text)
{
    // A zero result from the log call counts as stored; any other value returns false, and the
    // form keeps its text.
    return server::ServerSaveOperationLog(suggestionModuleNo, employeeNo, text) == 0;
}

} // namespace shell
