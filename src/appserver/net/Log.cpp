/*
 * Builds each log line as the local time in ISO form with milliseconds, the level and the text
 * with every newline turned into a space, then writes it under one shared mutex, either to the
 * installed sink or to stderr. Lines from different threads therefore never interleave, and
 * setSink swaps the destination under the same mutex.
 */
#include "Log.h"

#include <QDateTime>
#include <cstdio>
#include <mutex>

namespace appserver::log {

namespace {

std::mutex &mutex()
{
    static std::mutex m;
    return m;
}

Sink &sink()
{
    static Sink s;
    return s;
}

void write(const char *level, const QString &text)
{
    // The line is built before the lock is taken, so formatting never holds other threads back.
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + QLatin1String(level)
        + QLatin1Char(' ') + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::lock_guard lock(mutex());
    if (sink()) {
        sink()(line);
        return;
    }
    std::fputs(line.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

} // namespace

void info(const QString &text) { write("INFO", text); }
void warning(const QString &text) { write("WARN", text); }
void error(const QString &text) { write("ERROR", text); }

Sink setSink(Sink newSink)
{
    std::lock_guard lock(mutex());
    Sink old = std::move(sink());
    sink() = std::move(newSink);
    return old;
}

} // namespace appserver::log
