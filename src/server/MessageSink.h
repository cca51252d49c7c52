#pragma once
// The two things the server-access layer needs from the user interface: translating a fixed text and
// showing a message. The windows install the real dialog and language table here at start-up; tests
// install a responder that records what would have been shown. Without a responder, messages go to the log.
#include <QString>

#include <functional>

namespace server {

enum class MessageKind {
    Hint,        // information dialog
    Error,       // error dialog
    SystemBox,   // the plain system message box (no dialog form involved)
};

struct ShownMessage {
    MessageKind kind = MessageKind::Hint;
    QString title{};
    QString detail{};
    QString errorClass{};   // a failed server call: the class of the server's error (rpc::errorclass); else ""
};

using MessageSinkFunction = std::function<void(const ShownMessage &)>;
using Translator = std::function<QString(const QString &)>;

// Both return the previous one so that a test can restore it; an empty function restores the default.
MessageSinkFunction installMessageSink(MessageSinkFunction responder);
Translator setTranslator(Translator translator);

// Translate through the installed language table; the text itself when none is installed.
QString TranslateText(const QString &text);

void ShowHintMessage(const QString &title, const QString &detail = {});
void ShowErrorMessage(const QString &title, const QString &detail = {});
void ShowSystemMessageBox(const QString &text);
void ShowMessage(const ShownMessage &message);

} // namespace server
