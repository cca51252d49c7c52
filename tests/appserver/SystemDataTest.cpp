/*
 * Tests the system-data fetch call InterfaceGetSystemDataByIndex, which answers a set index with a
 * data-set packet and returns the server's edit count for that set in params[1]. Rows are sent
 * only when the client's count is below the server's; otherwise the packet is empty. The fetch and
 * rowsOf helpers wrap the call and unpack the packet to count its records. Each test runs its own
 * TestServer, whose seed copy is rewritten before restart() to raise an edit count or to make the
 * start fail.
 */
#include "TestServer.h"

#include "core/DataSet.h"
#include "core/Packet.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using rpc::WireValue;

namespace {

// Index 12 is the set fed by InterfaceHint.json, which the second test rewrites; the third test
// shows that indices run up to 12.
constexpr int ModuleIndex = 0;
constexpr int HintIndex = 12;

// An editCount of -1 stands for a client that holds nothing yet; the server's own count comes back
// in params[1].
rpc::CallResult fetch(rpc::Client &c, int index, int editCount)
{
    return c.call(QStringLiteral("InterfaceGetSystemDataByIndex"), {WireValue::int32(index), WireValue::int32(editCount)});
}

// Failures are reported with EXPECT rather than ASSERT because gtest's ASSERT macros only work in
// functions that return void.
int rowsOf(const WireValue &packet)
{
    QString error;
    const QByteArray raw = core::unwrapPacket(packet.toPacket(), &error);
    EXPECT_TRUE(error.isEmpty());
    core::DataSet ds;
    EXPECT_EQ(ds.loadPacket(raw), QString());
    return ds.recordCount();
}

} // namespace

TEST(SystemData, SentOnlyWhenTheClientsEditCountIsLower)
{
    TestServer server;
    rpc::Client c = server.client();
    // Both -1 and 0 are below the server's count of 1, so the full six rows come back each time.
    rpc::CallResult r = fetch(c, ModuleIndex, -1);
    EXPECT_EQ(r.params[1].toInt32(), 1);
    EXPECT_EQ(rowsOf(r.result), 6);

    r = fetch(c, ModuleIndex, 0);
    EXPECT_EQ(rowsOf(r.result), 6);
    r = fetch(c, ModuleIndex, 1);
    EXPECT_EQ(r.params[1].toInt32(), 1);
    EXPECT_TRUE(r.result.toPacket().isEmpty());   // up to date: an empty packet
    r = fetch(c, ModuleIndex, 7);
    EXPECT_EQ(r.params[1].toInt32(), 1);          // a count from the future is corrected
    EXPECT_TRUE(r.result.toPacket().isEmpty());

    // A set without a seed file: nothing to send, edit count 0.
    r = fetch(c, 5, -1);
    EXPECT_EQ(r.params[1].toInt32(), 0);
    EXPECT_TRUE(r.result.toPacket().isEmpty());

    // Out-of-range indices are not answered with an empty packet; the call throws a RemoteError of
    // class EBadRequest.
    for (int bad : {-1, 13, 1000}) {
        try {
            fetch(c, bad, -1);
            ADD_FAILURE() << "index " << bad << " accepted";
        } catch (const rpc::RemoteError &e) {
            EXPECT_EQ(e.errorClass(), QStringLiteral("EBadRequest"));
        }
    }
}

TEST(SystemData, AChangedSeedFileRaisesItsEditCountAtTheNextStart)
{
    TestServer server;
    // The restart reads the same unchanged files, so HintIndex keeps edit count 1.
    server.restart();   // unchanged files: counts stay
    {
        rpc::Client c = server.client();
        EXPECT_EQ(fetch(c, HintIndex, 0).params[1].toInt32(), 1);
    }
    QFile hints(QDir(server.seedDir()).filePath(QStringLiteral("InterfaceHint.json")));
    ASSERT_TRUE(hints.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Three rows replace the fixture's content; after the restart the count rises from 1 to 2, so
    // a client at 1 receives all three rows.
    hints.write(R"({"fields":[{"name":"InterfaceHintNo","kind":"integer"},{"name":"InterfaceHintCode","kind":"string","size":64}],
                   "rows":[[1,"NetworkConnectionError"],[2,"A"],[3,"B"]]})");
    hints.close();
    server.restart();
    rpc::Client c = server.client();
    const rpc::CallResult r = fetch(c, HintIndex, 1);
    EXPECT_EQ(r.params[1].toInt32(), 2);
    EXPECT_EQ(rowsOf(r.result), 3);
    EXPECT_EQ(fetch(c, ModuleIndex, 1).params[1].toInt32(), 1);   // the others keep theirs
}

TEST(SystemData, ABrokenSeedFileStopsTheStartWithItsName)
{
    TestServer server;
    QFile module(QDir(server.seedDir()).filePath(QStringLiteral("Module.json")));
    ASSERT_TRUE(module.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A string in an integer field makes the seed unloadable; restart() must throw, and its
    // message must name the file.
    module.write("{\"fields\":[{\"name\":\"ModuleNo\",\"kind\":\"integer\"}],\"rows\":[[\"not a number\"]]}");
    module.close();
    try {
        server.restart();
        FAIL() << "started with a broken seed file";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("Module.json"), std::string::npos) << e.what();
    }
}
