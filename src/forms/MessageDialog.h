#pragma once
// The program's one message dialog and the functions through which every message, question and error
// is shown. A responder can stand in for the user: it sees what would be asked and answers it.
#include <QColor>
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace forms {

enum MessageKind : int { MessageInformation = 0, MessageQuestion = 1, MessageWarning = 2, MessageError = 3, MessageTextInput = 4 };

// The result text of OK on a question.
inline const QString QuestionConfirmed = QStringLiteral("6");

// Optional icon lines under the title: "imageIndex=text" entries, in order.
using TitleDetailEntries = QStringList;

// What a showing asks, as the caller passed it (texts already translated by the caller).
struct MessageRequest {
    int kind = MessageInformation;
    QString caption;
    QString title;
    QColor titleColor;             // invalid = window-text colour
    QString detail;
    bool rememberOptionShown = false;
    int countdownSeconds = 0;
    QString okCaption;             // as shown: "OK (Enter)", "删除 (Enter)"
    int okImageIndex = 16;         // as shown
    TitleDetailEntries titleDetails;
};

// How the user closed it: OK (possibly with an edited text) or anything else (Cancel, Esc, close box).
struct MessageAnswer {
    bool ok = false;
    QString text;                  // the text typed into a text-input message
    bool remember = false;         // the remember option ticked
};

using MessageResponder = std::function<MessageAnswer(const MessageRequest &)>;

// Replaces the user for every following message; an empty responder brings the real dialog back.
void SetMessageResponder(MessageResponder responder);
// Installs a responder for its lifetime and then restores the one before.
class ScopedMessageResponder final {
public:
    explicit ScopedMessageResponder(MessageResponder responder);
    ~ScopedMessageResponder();
    ScopedMessageResponder(const ScopedMessageResponder &) = delete;
    ScopedMessageResponder &operator=(const ScopedMessageResponder &) = delete;

private:
    MessageResponder m_previous;
};

// ---- rules of the dialog (no widgets)

// The result of a showing: "6" for OK on a question, the typed text for OK on a text input, else empty.
QString MessageResult(int kind, bool okPressed, const QString &typedText);
// The OK caption as shown: empty becomes "OK"; " (Enter)" is appended.
QString OkButtonCaption(const QString &caption);
// The OK picture: -1 becomes 16.
int OkButtonImage(int imageIndex);
// The OK caption during a countdown.
QString CountdownCaption(int secondsLeft);

struct MessageDialogGeometry {
    int formWidth = 512;
    int formHeight = 0;
    int titleHeight = 0;
    int topHeight = 0;             // pnlTop, title-detail lines included
    int detailHeight = 0;          // 0 when the detail box is hidden
    int settingHeight = 0;
};

inline constexpr int MessageBottomHeight = 60;
inline constexpr int MessageSettingHeight = 25;
inline constexpr int TitleDetailLineHeight = 64;

// Sizes of a showing from the counts of title and detail lines.
MessageDialogGeometry CalcMessageDialogGeometry(int kind, int titleLines, bool detailVisible, int detailLines,
                                                bool settingVisible, int titleDetailCount);

// ---- the dialog

class TfrmMessageDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMessageDialog(QWidget *parent = nullptr);

    int DialogType = MessageInformation;
    QString ReturnResult;
    int SecondsCountdown = 0;
    const TitleDetailEntries *TitleDetailList = nullptr;   // not owned; read while shown

    QWidget *pnlTop = nullptr;
    QLabel *imgHint = nullptr;
    QLabel *imgAsk = nullptr;
    QLabel *imgWarn = nullptr;
    QLabel *imgError = nullptr;
    QLabel *imgEdit = nullptr;
    QPlainTextEdit *txtTitle = nullptr;
    QWidget *pnlBottom = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QWidget *pnlSetting = nullptr;
    QCheckBox *suiCheckBoxNoNote = nullptr;
    QPlainTextEdit *txtDetail = nullptr;
    QTimer *Timer1 = nullptr;

    // Sets up a showing (what ShowMessageDialog does before the modal loop); the OK caption and
    // picture are taken as shown (see OkButtonCaption, OkButtonImage).
    void Prepare(const MessageRequest &request);
    // One countdown second; the timer calls it, tests may too.
    void Timer1Timer();
    void btnOKClick();
    void btnCancelClick();

    // The geometry of the last showing.
    const MessageDialogGeometry &layoutGeometry() const { return m_geometry; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void arrangeForShowing();
    void arrangeButtons();
    void arrangeIcons();
    void arrangeTitleDetailLines();
    int m_okImageIndex = 16;
    int m_titleDetailRecordCount = 0;   // icon-line control pairs created so far
    MessageDialogGeometry m_geometry;
};

// The shared instance (created on first use).
TfrmMessageDialog *frmMessageDialog();

// ---- the message functions

// The general form. `remember` shows the remember option when true; ticking it sets it to false.
QString ShowMessageDialog(int kind, const QString &caption, const QString &title, const QColor &titleColor,
                          const QString &detail, bool &remember, int countdownSeconds, const QString &okCaption,
                          int okImageIndex, const TitleDetailEntries *titleDetailList);
QString ShowDialog(int kind, const QString &caption, const QString &title, const QString &detail,
                   const TitleDetailEntries *titleDetailList = nullptr);
void ShowHintMessage(const QString &title, const QString &detail = {});
bool AskQuestion(const QString &question, const QString &okCaption = {}, int okImageIndex = -1);
bool AskDangerQuestion(const QString &question, const QString &okCaption = {}, int okImageIndex = -1);
void ShowErrorMessage(const QString &title, const QString &detail = {});
void ShowSystemError(const QString &message);
QString ShowTimedMessage(const QString &title, const QString &detail, int seconds,
                         const TitleDetailEntries *titleDetailList = nullptr);
void ShowTimedHint(const QString &title, const QString &detail = {});
void ShowBriefHint(const QString &title, const QString &detail = {});
void ShowTimedHintList(const QString &title, const TitleDetailEntries &titleDetailList);

} // namespace forms
