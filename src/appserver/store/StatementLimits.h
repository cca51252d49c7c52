#pragma once
// Limits on every database statement a call runs: a time limit (the server's setting), and a stop as soon as
// the client that made the call has gone away. The engines ask shouldStop() while a statement runs (SQLite's
// progress handler, the PostgreSQL wait loop); PostgreSQL also enforces the time limit itself.
#include <QDeadlineTimer>
#include <functional>

namespace appserver::store {

class StatementLimits final {
public:
    // The time limit of one statement (0: none); set once at the start.
    static void setTimeoutMs(int ms);
    static int timeoutMs();

    // While alive, statements on this thread stop when clientGone() turns true.
    class CallScope final {
    public:
        explicit CallScope(std::function<bool()> clientGone);
        ~CallScope();
        CallScope(const CallScope &) = delete;
        CallScope &operator=(const CallScope &) = delete;

    private:
        std::function<bool()> m_previous;
    };

    // A statement starts on this thread: its time limit counts from here.
    static void statementStarts();
    // True when the running statement passed its time limit or its client went away (the client is looked
    // at no more often than every 100 ms).
    static bool shouldStop();
    // The text of the error a stopped statement raises.
    static QString stoppedMessage();
};

} // namespace appserver::store
