/*
 * Keeps one process-wide time limit in an atomic and, per thread, the state of the running
 * statement. CallScope installs a client-gone check for the thread and puts the previous one back
 * when it ends, so scopes can nest. statementStarts restarts the clock. shouldStop, polled by the
 * engines while a statement runs, compares the elapsed time with the limit and asks the client
 * check at most once per 100 ms.
 */
#include "StatementLimits.h"

#include <QElapsedTimer>
#include <atomic>

namespace appserver::store {

namespace {

std::atomic<int> g_timeoutMs{0};

struct ThreadState {
    std::function<bool()> clientGone;
    QElapsedTimer statement;
    // Starting at -1000 makes the first shouldStop of a statement or scope ask the client at once:
    // for example, 0 - (-1000) is 1000, which is at least 100.
    qint64 lastClientCheckMs = -1000;
    bool gone = false;
};

ThreadState &state()
{
    thread_local ThreadState s;
    return s;
}

} // namespace

void StatementLimits::setTimeoutMs(int ms) { g_timeoutMs = qMax(0, ms); }
int StatementLimits::timeoutMs() { return g_timeoutMs.load(); }

StatementLimits::CallScope::CallScope(std::function<bool()> clientGone) : m_previous(std::move(state().clientGone))
{
    state().clientGone = std::move(clientGone);
    state().gone = false;
    state().lastClientCheckMs = -1000;
}

StatementLimits::CallScope::~CallScope()
{
    state().clientGone = std::move(m_previous);
    state().gone = false;
}

void StatementLimits::statementStarts()
{
    state().statement.start();
    state().lastClientCheckMs = -1000;
}

bool StatementLimits::shouldStop()
{
    ThreadState &s = state();
    // A poll with no statementStarts before it on this thread starts the clock here, so the time
    // counts from that first poll.
    if (!s.statement.isValid())
        s.statement.start();
    const qint64 elapsed = s.statement.elapsed();
    const int limit = g_timeoutMs.load();
    if (limit > 0 && elapsed > limit)
        return true;
    // Once the check has reported the client gone, it is not asked again. gone stays true for
    // later statements in the same scope until the scope ends.
    if (s.clientGone && !s.gone && elapsed - s.lastClientCheckMs >= 100) {
        s.lastClientCheckMs = elapsed;
        s.gone = s.clientGone();
    }
    return s.gone;
}

QString StatementLimits::stoppedMessage()
{
    return QStringLiteral("the statement was stopped: it ran longer than the server allows (%1 ms) or its client went away")
        .arg(g_timeoutMs.load());
}

} // namespace appserver::store
