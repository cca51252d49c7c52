#include "shell/ServerClock.h"

#include "rpc/Errors.h"
#include "server/RemoteCalls.h"

#include <QDebug>
#include <QElapsedTimer>

namespace shell {

namespace {

qint64 ProcessSteadyMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QDateTime FetchFromServer()
{
    try {
        return server::ServerGetServerDateTime();
    } catch (const rpc::Error &e) {
        // The clock keeps running on the last known time; the next hourly fetch tries again.
        qWarning().noquote() << "ServerGetServerDateTime:" << e.what();
        return {};
    }
}

} // namespace

ServerClock::ServerClock(Fetch fetch, SteadyMs steadyMs)
    : m_fetch(fetch ? std::move(fetch) : Fetch(&FetchFromServer)),
      m_steadyMs(steadyMs ? std::move(steadyMs) : SteadyMs(&ProcessSteadyMs))
{
}

bool ServerClock::synchronise()
{
    const QDateTime fetched = m_fetch();
    if (!fetched.isValid())
        return false;
    m_fetched = fetched;
    m_fetchedAtMs = m_steadyMs();
    m_offsetMs = QDateTime::currentDateTime().msecsTo(fetched);
    return true;
}

QDateTime ServerClock::now() const
{
    if (!m_fetched.isValid())
        return QDateTime::currentDateTime();
    return m_fetched.addMSecs(m_steadyMs() - m_fetchedAtMs);
}

void ServerClock::tick()
{
    if (!m_fetched.isValid())
        return;
    const QDateTime current = now();
    const auto hourOf = [](const QDateTime &t) { return t.date().toJulianDay() * 24 + t.time().hour(); };
    if (hourOf(current) == hourOf(m_fetched) || synchronise())
        return;
    // Server not reachable: keep running on our own time and try again at the next hour, not every second.
    m_fetched = current;
    m_fetchedAtMs = m_steadyMs();
}

ServerClock &TheServerClock()
{
    static ServerClock clock;
    return clock;
}

QDateTime ServerDateTime()
{
    return TheServerClock().now();
}

} // namespace shell
