#pragma once
// The server's log: one line per event on stderr, or into a sink that a test installs.
#include <QString>
#include <functional>

namespace appserver::log {

using Sink = std::function<void(const QString &line)>;

void info(const QString &text);
void warning(const QString &text);
void error(const QString &text);
// Replaces the destination of every later line (nullptr: stderr again). Returns the previous sink.
Sink setSink(Sink sink);

} // namespace appserver::log
