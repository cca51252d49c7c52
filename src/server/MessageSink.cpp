/*
 * Holds a process-wide responder and translator, each swapped with std::exchange so the caller
 * gets the previous one back. Every Show function builds a ShownMessage and routes it through
 * show.
 */
#include "MessageSink.h"

#include <QLoggingCategory>

namespace server {
namespace {

Q_LOGGING_CATEGORY(lcMessages, "yc.server.messages")

MessageSinkFunction &responder()
{
    static MessageSinkFunction current;
    return current;
}

Translator &translator()
{
    static Translator current;
    return current;
}

void show(const ShownMessage &message)
{
    // An installed responder receives every message and nothing is logged; otherwise hints are
    // logged at info level, and errors and system boxes at warning level.
    if (responder()) {
        responder()(message);
        return;
    }
    // No window installed (command-line use, early start-up): keep the message in the log.
    if (message.kind == MessageKind::Hint)
        qCInfo(lcMessages).noquote() << message.title << message.detail;
    else
        qCWarning(lcMessages).noquote() << message.title << message.detail;
}

} // namespace

MessageSinkFunction installMessageSink(MessageSinkFunction next)
{
    return std::exchange(responder(), std::move(next));
}

Translator setTranslator(Translator next)
{
    return std::exchange(translator(), std::move(next));
}

QString TranslateText(const QString &text)
{
    return translator() ? translator()(text) : text;
}

void ShowHintMessage(const QString &title, const QString &detail) { show({.kind = MessageKind::Hint, .title = title, .detail = detail}); }
void ShowErrorMessage(const QString &title, const QString &detail) { show({.kind = MessageKind::Error, .title = title, .detail = detail}); }
// A system box carries its text as the title and leaves the detail empty.
void ShowSystemMessageBox(const QString &text) { show({.kind = MessageKind::SystemBox, .title = text}); }
void ShowMessage(const ShownMessage &message) { show(message); }

} // namespace server
