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

void show(MessageKind kind, const QString &title, const QString &detail)
{
    if (responder()) {
        responder()(ShownMessage{kind, title, detail});
        return;
    }
    // No window installed (command-line use, early start-up): keep the message in the log.
    if (kind == MessageKind::Hint)
        qCInfo(lcMessages).noquote() << title << detail;
    else
        qCWarning(lcMessages).noquote() << title << detail;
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

void ShowHintMessage(const QString &title, const QString &detail) { show(MessageKind::Hint, title, detail); }
void ShowErrorMessage(const QString &title, const QString &detail) { show(MessageKind::Error, title, detail); }
void ShowSystemMessageBox(const QString &text) { show(MessageKind::SystemBox, text, {}); }

} // namespace server
