// The server clock: runs on the client's steady clock from the last fetch, fetches again when the server's
// hour turns, and keeps running (without asking every second) while the server cannot be reached.
#include "shell/ServerClock.h"

#include <gtest/gtest.h>

namespace {

struct ScriptedServer {
    QList<QDateTime> answers;   // an invalid entry plays a failed call
    int asked = 0;
    QDateTime next()
    {
        return asked < answers.size() ? answers[asked++] : QDateTime();
    }
};

QDateTime At(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

TEST(ServerClock, RunsOnTheSteadyClockAndRefetchesEachHour)
{
    ScriptedServer server{{At("2026-03-01T09:59:58"), At("2026-03-01T10:00:05")}};
    qint64 steady = 1000;
    shell::ServerClock clock([&] { return server.next(); }, [&] { return steady; });
    EXPECT_FALSE(clock.isSynchronised());
    ASSERT_TRUE(clock.synchronise());
    EXPECT_EQ(clock.now(), At("2026-03-01T09:59:58"));

    steady += 1500;
    clock.tick();   // still 09:59:59.5: no fetch
    EXPECT_EQ(server.asked, 1);
    EXPECT_EQ(clock.now(), At("2026-03-01T09:59:59").addMSecs(500));

    steady += 1000;   // 10:00:00.5: the hour turned, the server is asked and its answer taken
    clock.tick();
    EXPECT_EQ(server.asked, 2);
    EXPECT_EQ(clock.now(), At("2026-03-01T10:00:05"));
}

TEST(ServerClock, AnUnreachableServerIsAskedOncePerHourOnly)
{
    ScriptedServer server{{At("2026-03-01T09:59:59"), QDateTime(), QDateTime()}};
    qint64 steady = 0;
    shell::ServerClock clock([&] { return server.next(); }, [&] { return steady; });
    ASSERT_TRUE(clock.synchronise());
    for (int second = 0; second < 10; ++second) {
        steady += 1000;
        clock.tick();
    }
    EXPECT_EQ(server.asked, 2);   // the start and one failed attempt at 10:00
    EXPECT_EQ(clock.now(), At("2026-03-01T10:00:09"));
    steady += 3600 * 1000;
    clock.tick();
    EXPECT_EQ(server.asked, 3);
}

TEST(ServerClock, BeforeAnyFetchItIsTheLocalClock)
{
    shell::ServerClock clock([] { return QDateTime(); }, [] { return qint64(0); });
    EXPECT_FALSE(clock.synchronise());
    EXPECT_LE(qAbs(clock.now().msecsTo(QDateTime::currentDateTime())), 60 * 1000);
    EXPECT_EQ(clock.offsetMs(), 0);
}

} // namespace
