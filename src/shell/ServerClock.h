#pragma once
// The server's date and time as the client keeps it: fetched at start-up, then advanced by the client's
// own steady clock (so a change of the local clock does not move it) and fetched again every full hour.
#include <QDateTime>
#include <functional>

namespace shell {

class ServerClock final {
public:
    // The server's time; an invalid value when the server could not be asked.
    using Fetch = std::function<QDateTime()>;
    // Milliseconds of a steady clock; by default the process's monotonic timer.
    using SteadyMs = std::function<qint64()>;

    explicit ServerClock(Fetch fetch = {}, SteadyMs steadyMs = {});

    // Asks the server now; false (and the clock unchanged) when no time came back.
    bool synchronise();
    // The server's time now; the local time until a fetch succeeded.
    QDateTime now() const;
    bool isSynchronised() const { return m_fetched.isValid(); }
    // Server time minus local time at the last fetch, in milliseconds (0 before).
    qint64 offsetMs() const { return m_offsetMs; }
    // The one-second tick: fetches again once the server's hour has turned since the last fetch.
    void tick();

private:
    Fetch m_fetch;
    SteadyMs m_steadyMs;
    QDateTime m_fetched;       // server time at the last fetch
    qint64 m_fetchedAtMs = 0;  // steady clock at the last fetch
    qint64 m_offsetMs = 0;
};

// The process's server clock (fetching through the server connection).
ServerClock &TheServerClock();
// ServerDateTime of the process: the server's time as the client keeps it.
QDateTime ServerDateTime();

} // namespace shell
