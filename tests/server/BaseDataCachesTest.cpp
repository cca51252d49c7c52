// The base-data caches against a scripted server: whole fetch on first use, then deletions and changes
// since the newest EditDate; failures reach the user through the message sink.
#include "FakeServer.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFieldClass.h"
#include "rpc/Errors.h"
#include "server/BaseDataCaches.h"
#include "server/ClientDataConnection.h"
#include "server/MessageSink.h"

#include <gtest/gtest.h>

namespace {

// Module code under which the fixture registers the base-data module; every cache call that takes
// a code uses it.
const QString ThingCode = QStringLiteral("frmThing");
// Module number of the same module; GetBaseDataName and the fake's GetModuleTableData handler
// identify the module by this number instead of its code.
constexpr int ThingModuleNo = 10100;

// Builds the packet a fake handler answers with: a dataset of ThingNo, ThingName and EditDate, one
// row per tuple, with each date parsed from ISO text, wrapped by core::wrapPacket before it is
// returned.
QByteArray ThingRows(const QList<std::tuple<int, QString, QString>> &rows)
{
    core::DataSet ds;
    ds.addField(QStringLiteral("ThingNo"), core::FieldKind::Integer);
    ds.addField(QStringLiteral("ThingName"), core::FieldKind::WideString, 50);
    ds.addField(QStringLiteral("EditDate"), core::FieldKind::DateTime);
    ds.createDataSet();
    for (const auto &[no, name, editDate] : rows)
        ds.appendRowUnlogged({core::Value(qint64(no)), core::Value(name),
                              core::Value(QDateTime::fromString(editDate, Qt::ISODate))});
    return core::wrapPacket(ds.toPacket());
}

// Registers one base-data module and captures every message sent to the message sink; each test
// starts its own FakeServer and points the process-wide base connection at it.
class BaseDataCachesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto thing = std::make_unique<metadata::TModuleClass>();
        thing->ModuleNo = ThingModuleNo;
        thing->ModuleCode = ThingCode;
        thing->ModuleTypeCode = QStringLiteral("BaseData");
        thing->PrimaryKeyField = QStringLiteral("ThingNo");
        // Key and code field are both ThingNo, so the lookups below pass a ThingNo value as text,
        // such as "3".
        thing->PrimaryCodeField = QStringLiteral("ThingNo");
        thing->PrimaryNameField = QStringLiteral("ThingName");
        stores.AddModule(std::move(thing));
        // installMessageSink hands back the sink it replaces; it is kept so TearDown can put it
        // back, because this lambda captures the fixture and must not outlive it.
        previous = server::installMessageSink([this](const server::ShownMessage &m) { shown.push_back(m); });
    }
    void TearDown() override
    {
        // The test's FakeServer is a local already destroyed by now, so the connection made to its
        // port is torn down before the sink is restored.
        server::DestroyBaseClientDataConnection();
        server::installMessageSink(previous);
    }
    // Joins title and detail of each captured message, one per line, so a failed "nothing shown"
    // expectation prints what was shown.
    QString shownText() const
    {
        QStringList texts;
        for (const server::ShownMessage &m : shown)
            texts << m.title + m.detail;
        return texts.join(QLatin1Char('\n'));
    }
    metadata::ModuleStores stores;
    // Declared after stores, so stores is already constructed when caches is given it.
    server::BaseDataCaches caches{stores};
    std::vector<server::ShownMessage> shown;
    server::MessageSinkFunction previous;
};

// The first PointToAndSyncBaseData fetches the whole table and sends no since-date; SyncBaseData
// then asks twice, for deleted rows and for changed rows, from the newest EditDate held.
TEST_F(BaseDataCachesTest, FetchesWholeThenSynchronisesSinceTheNewestEditDate)
{
    servertest::FakeServer fake;
    fake.on(QStringLiteral("InterfaceGetModuleTableData"), [](servertest::FakeCall &) {
        // The newest EditDate is on row 2, not the last row, so dtMaxEditDate must come from
        // comparing all rows: 2026-01-03 09:30.
        return rpc::WireValue::packet(ThingRows({{1, "一", "2026-01-01T08:00:00"},
                                                 {2, "二", "2026-01-03T09:30:00"},
                                                 {3, "三", "2026-01-02T10:00:00"}}));
    });
    QStringList sinceSent;
    fake.on(QStringLiteral("InterfaceSyncModuleTable"), [&sinceSent](servertest::FakeCall &call) {
        // params[2] carries the since-date as text; the expectation below requires the form
        // yyyyMMdd hh:mm:ss.
        sinceSent << call.params[2].toString();
        // params[3] tells the two requests apart: 0 asks for deleted rows, any other value for
        // changed and new ones.
        const int table = call.params[3].toInt32();
        if (table == 0)   // deleted since then
            return rpc::WireValue::packet(ThingRows({{2, "二", "2026-01-04T00:00:00"}}));
        // Row 3 is renamed and row 4 added; row 3 has the later date (12:00) even though row 4
        // comes after it.
        return rpc::WireValue::packet(ThingRows({{3, "三改", "2026-01-05T12:00:00"}, {4, "四", "2026-01-05T11:00:00"}}));
    });
    server::CreateBaseClientDataConnection(QStringLiteral("127.0.0.1"), fake.port());

    server::BaseDataCache *cache = caches.PointToAndSyncBaseData(ThingCode);
    ASSERT_TRUE(cache && cache->isOpen());
    EXPECT_EQ(cache->dtsDetailSource.recordCount(), 3);
    EXPECT_EQ(cache->dtMaxEditDate, QDateTime::fromString(QStringLiteral("2026-01-03T09:30:00"), Qt::ISODate));
    // The whole fetch on first use does not call InterfaceSyncModuleTable.
    EXPECT_TRUE(sinceSent.isEmpty());

    ASSERT_TRUE(caches.SyncBaseData(ThingCode));
    // Both requests carry the same date, the maximum from the whole fetch.
    EXPECT_EQ(sinceSent, (QStringList{QStringLiteral("20260103 09:30:00"), QStringLiteral("20260103 09:30:00")}));
    // 3 rows - 1 deleted + 1 new = 3 rows: 1, 3 and 4.
    EXPECT_EQ(cache->dtsDetailSource.recordCount(), 3);
    // A deleted key reads as an empty string without an error message, as the check of shown below
    // confirms.
    EXPECT_EQ(caches.GetBaseDataFieldValue(ThingCode, QStringLiteral("2"), QStringLiteral("ThingName"), false), QString());
    EXPECT_EQ(caches.GetBaseDataFieldValue(ThingCode, QStringLiteral("3"), QStringLiteral("ThingName"), false), QStringLiteral("三改"));
    EXPECT_EQ(caches.GetBaseDataName(ThingModuleNo, QStringLiteral("4")), QStringLiteral("四"));
    EXPECT_EQ(cache->dtMaxEditDate, QDateTime::fromString(QStringLiteral("2026-01-05T12:00:00"), Qt::ISODate));
    // Merging the server's rows leaves no pending changes in the cached dataset.
    EXPECT_FALSE(cache->dtsDetailSource.hasChanges());
    EXPECT_TRUE(shown.empty()) << shownText().toStdString();
}

// SyncReferencedBaseData opens each module referenced by the table with a whole fetch, then sends
// one InterfaceSyncModuleRefTableList request per table index, two per module.
TEST_F(BaseDataCachesTest, ReferencedCachesAreSynchronisedInOneExchange)
{
    // frmUser's table 1 refers to frmThing and frmOther (a second base-data module of the same shape).
    constexpr int OtherModuleNo = 10300, UserModuleNo = 10400;
    // frmOther and frmUser are registered like frmThing, with ThingNo as key field but no code or
    // name field.
    for (const auto &[no, code] : {std::pair{OtherModuleNo, QStringLiteral("frmOther")},
                                   std::pair{UserModuleNo, QStringLiteral("frmUser")}}) {
        auto module = std::make_unique<metadata::TModuleClass>();
        module->ModuleNo = no;
        module->ModuleCode = code;
        module->ModuleTypeCode = QStringLiteral("BaseData");
        module->PrimaryKeyField = QStringLiteral("ThingNo");
        stores.AddModule(std::move(module));
    }
    int counter = 0;
    // These two field records name the referenced modules, frmThing first and frmOther second.
    stores.AddModuleFieldRecord(UserModuleNo, 1, QStringLiteral("ThingNo"), counter)->RefModuleNo = ThingModuleNo;
    stores.AddModuleFieldRecord(UserModuleNo, 1, QStringLiteral("OtherNo"), counter)->RefModuleNo = OtherModuleNo;
    // A field of frmOther's own table 1 takes its value from frmThing: KeyFieldName is the
    // frmOther column holding the frmThing key, OriFieldName the frmThing column, written here
    // with a b. prefix.
    metadata::TModuleFieldClass *lookedUp = stores.AddModuleFieldRecord(OtherModuleNo, 1, QStringLiteral("LookedUpName"), counter);
    lookedUp->RefModuleNo = ThingModuleNo;
    lookedUp->KeyFieldName = QStringLiteral("ThingNo");
    lookedUp->OriFieldName = QStringLiteral("b.ThingName");

    servertest::FakeServer fake;
    fake.on(QStringLiteral("InterfaceGetModuleTableData"), [](servertest::FakeCall &call) {
        // params[1] is the module number; frmThing's newest date is 2026-01-03 09:30 and every
        // other module's is 2026-02-01 10:00, the two dates expected in the list.
        if (call.params[1].toInt32() == ThingModuleNo)
            return rpc::WireValue::packet(ThingRows({{1, "一", "2026-01-01T08:00:00"}, {2, "二", "2026-01-03T09:30:00"}}));
        return rpc::WireValue::packet(ThingRows({{5, "伍", "2026-02-01T10:00:00"}}));
    });
    QStringList dateLists;
    QList<int> indexes;
    fake.on(QStringLiteral("InterfaceSyncModuleRefTableList"), [&](servertest::FakeCall &call) {
        // params[3] is the comma-joined list of since-dates, params[4] the table index.
        dateLists << call.params[3].toString();
        const int index = call.params[4].toInt32();
        indexes << index;
        // Index 2k asks for module k's deleted rows and 2k+1 for its changed rows, k counting
        // modules in list order.
        switch (index) {
        case 0: return rpc::WireValue::packet(ThingRows({{1, "一", "2026-01-04T00:00:00"}}));   // frmThing deleted
        case 1: return rpc::WireValue::packet(ThingRows({{5, "五", "2026-01-05T00:00:00"}}));   // frmThing changed
        // An empty packet: no row of frmOther is deleted.
        case 2: return rpc::WireValue::packet({});                                               // frmOther deleted
        case 3: return rpc::WireValue::packet(ThingRows({{5, "伍改", "2026-02-02T00:00:00"}}));  // frmOther changed
        default:
            call.params[4] = rpc::WireValue::int32(4);
            return rpc::WireValue::packet({});
        }
    });
    server::CreateBaseClientDataConnection(QStringLiteral("127.0.0.1"), fake.port());

    ASSERT_TRUE(caches.SyncReferencedBaseData(UserModuleNo, 1));
    // Closed caches are opened first; one date per module, in the order of the module list.
    EXPECT_EQ(dateLists.value(0), QStringLiteral("20260103 09:30:00,20260201 10:00:00"));
    EXPECT_EQ(indexes, (QList<int>{0, 1, 2, 3}));
    // frmThing now holds rows 2 and 5: row 1 was deleted and row 5 added from the changed list.
    EXPECT_EQ(caches.GetBaseDataFieldValue(ThingCode, QStringLiteral("1"), QStringLiteral("ThingName"), false), QString());
    EXPECT_EQ(caches.GetBaseDataFieldValue(ThingCode, QStringLiteral("5"), QStringLiteral("ThingName"), false), QStringLiteral("五"));
    EXPECT_EQ(caches.GetBaseDataFieldValue(QStringLiteral("frmOther"), QStringLiteral("5"), QStringLiteral("ThingName"), false),
              QStringLiteral("伍改"));
    // A looked-up field of frmOther reads its value from the frmThing row its key column names.
    EXPECT_EQ(caches.GetBaseDataFieldValue(QStringLiteral("frmOther"), QStringLiteral("5"), QStringLiteral("LookedUpName"), false),
              QStringLiteral("五"));
    // frmOther's newest date moves from the whole fetch's 2026-02-01 10:00 to the changed row's
    // 2026-02-02.
    EXPECT_EQ(caches.PointToBaseData(QStringLiteral("frmOther"))->dtMaxEditDate,
              QDateTime::fromString(QStringLiteral("2026-02-02T00:00:00"), Qt::ISODate));
    EXPECT_TRUE(shown.empty()) << shownText().toStdString();

    // A table that refers to no business module has nothing to synchronise and asks nothing.
    const size_t callsBefore = fake.calls().size();
    // frmThing's table 1 has no field records; comparing the recorded calls shows no request was
    // sent.
    EXPECT_FALSE(caches.SyncReferencedBaseData(ThingModuleNo, 1));
    EXPECT_EQ(fake.calls().size(), callsBefore);
}

// With no handlers every request fails; the cache object is still returned but stays closed, and
// exactly one Error message carries the server's error class.
TEST_F(BaseDataCachesTest, AServerFailureIsShownOnceAndLeavesTheCacheClosed)
{
    servertest::FakeServer fake;   // answers every method it was not given with ENotImplemented
    server::CreateBaseClientDataConnection(QStringLiteral("127.0.0.1"), fake.port());
    server::BaseDataCache *cache = caches.PointToAndSyncBaseData(ThingCode);
    ASSERT_NE(cache, nullptr);
    EXPECT_FALSE(cache->isOpen());
    ASSERT_EQ(shown.size(), 1u) << shownText().toStdString();
    EXPECT_EQ(shown[0].kind, server::MessageKind::Error);
    EXPECT_EQ(shown[0].errorClass, QLatin1String(rpc::errorclass::NotImplemented));
}

TEST_F(BaseDataCachesTest, UnknownModuleIsASystemError)
{
    // No connection is created here; the unknown code yields nullptr and one SystemBox message
    // whose title names the function and the code.
    EXPECT_EQ(caches.PointToBaseData(QStringLiteral("frmNoSuchModule")), nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, server::MessageKind::SystemBox);
    EXPECT_EQ(shown[0].title, QStringLiteral("PointToBaseData [ModuleCode:frmNoSuchModule]"));
}

} // namespace

namespace {

// Serves a four-row frmThing table with a duplicate name (1 and 4), an empty name (2) and a name
// padded with blanks (3), and counts whole fetches and sync requests.
class BaseDataLookupTest : public BaseDataCachesTest {
protected:
    void serve(servertest::FakeServer &fake)
    {
        fake.on(QStringLiteral("InterfaceGetModuleTableData"), [this](servertest::FakeCall &) {
            ++wholeFetches;
            return rpc::WireValue::packet(ThingRows({{1, "螺丝", "2026-01-01T08:00:00"},
                                                     {2, "", "2026-01-01T08:00:00"},
                                                     {3, " 螺母 ", "2026-01-02T10:00:00"},
                                                     {4, "螺丝", "2026-01-02T10:00:00"}}));
        });
        fake.on(QStringLiteral("InterfaceSyncModuleTable"), [this](servertest::FakeCall &call) {
            ++syncs;
            // The sync answer is an empty packet, so synchronising never changes the four served
            // rows.
            call.params[3] = rpc::WireValue::int32(2);
            return rpc::WireValue::packet({});
        });
        server::CreateBaseClientDataConnection(QStringLiteral("127.0.0.1"), fake.port());
    }
    int wholeFetches = 0;
    int syncs = 0;
};

TEST_F(BaseDataLookupTest, KeysAreFoundByNameExactlyOrInsideAText)
{
    servertest::FakeServer fake;
    serve(fake);
    struct Case {
        const char *name;
        QString found;
    };
    // Each case goes through both the synchronising lookup and the Once variant, which must agree.
    for (const Case &c : {Case{"螺丝", QStringLiteral("1")},      // the first of two equal names
                          Case{"螺母", QStringLiteral("3")},      // blanks around the stored name do not count
                          Case{"  螺母", QStringLiteral("3")},
                          Case{"螺", QString()},                   // no partial match
                          Case{"", QString()},                     // an empty name is never a match
                          Case{"垫圈", QString()}}) {
        EXPECT_EQ(caches.FindBaseDataKeyByName(ThingCode, QString::fromUtf8(c.name)), c.found) << c.name;
        EXPECT_EQ(caches.FindBaseDataKeyByNameOnce(ThingCode, QString::fromUtf8(c.name)), c.found) << c.name;
    }
    // The record with the empty name (2) is not taken for every text.
    EXPECT_EQ(caches.FindBaseDataKeyByNameInText(ThingCode, QStringLiteral("用一个螺母固定")), QStringLiteral("3"));
    // The text contains neither 螺丝 nor 螺母, so no key is found.
    EXPECT_EQ(caches.FindBaseDataKeyByNameInText(ThingCode, QStringLiteral("没有配件")), QString());
    // Lookups by name leave the four rows as served.
    EXPECT_EQ(caches.PointToBaseData(ThingCode)->dtsDetailSource.recordCount(), 4);
    EXPECT_TRUE(shown.empty()) << shownText().toStdString();
}

// FindBaseDataKeyByNameOnce fetches on its first call and then reads the open cache without asking
// the server, while FindBaseDataKeyByName and GetBaseDataPacket each send a sync request first.
TEST_F(BaseDataLookupTest, OnceSynchronisesOnlyACacheThatIsNotOpen)
{
    servertest::FakeServer fake;
    serve(fake);
    EXPECT_EQ(caches.FindBaseDataKeyByNameOnce(ThingCode, QStringLiteral("螺母")), QStringLiteral("3"));
    EXPECT_EQ(caches.FindBaseDataKeyByNameOnce(ThingCode, QStringLiteral("螺丝")), QStringLiteral("1"));
    EXPECT_EQ(wholeFetches, 1);
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(caches.FindBaseDataKeyByName(ThingCode, QStringLiteral("螺丝")), QStringLiteral("1"));
    EXPECT_EQ(syncs, 1);
    // The packet is the synchronised cache whole.
    core::DataSet copy;
    // loadPacket returns an empty string on success.
    ASSERT_TRUE(copy.loadPacket(caches.GetBaseDataPacket(ThingCode)).isEmpty());
    EXPECT_EQ(copy.recordCount(), 4);
    EXPECT_EQ(syncs, 2);
}

// FillReferencedFields writes the key into the named column and fills only the fields whose
// KeyFieldName is that column.
TEST_F(BaseDataLookupTest, ReferencedFieldsAreFilledFromTheReferencedRecord)
{
    // An order line of module 20000 refers to frmThing through ThingNo and shows its name; a line of
    // another module with the same key field is left alone.
    constexpr int LineModuleNo = 20000;
    auto line = std::make_unique<metadata::TModuleClass>();
    line->ModuleNo = LineModuleNo;
    line->ModuleCode = QStringLiteral("frmLine");
    stores.AddModule(std::move(line));
    int counter = 0;
    metadata::TModuleFieldClass *name = stores.AddModuleFieldRecord(LineModuleNo, 2, QStringLiteral("GoodsName"), counter);
    name->RefModuleNo = ThingModuleNo;
    name->KeyFieldName = QStringLiteral("ThingNo");
    name->OriFieldName = QStringLiteral("b.ThingName");
    // OtherName also refers to frmThing but through OtherThingNo, so a fill by ThingNo must leave
    // it alone.
    metadata::TModuleFieldClass *other = stores.AddModuleFieldRecord(LineModuleNo, 2, QStringLiteral("OtherName"), counter);
    other->RefModuleNo = ThingModuleNo;
    other->KeyFieldName = QStringLiteral("OtherThingNo");
    other->OriFieldName = QStringLiteral("ThingName");

    servertest::FakeServer fake;
    serve(fake);
    core::DataSet lines;
    lines.addField(QStringLiteral("ThingNo"), core::FieldKind::Integer);
    lines.addField(QStringLiteral("GoodsName"), core::FieldKind::WideString, 50);
    lines.addField(QStringLiteral("OtherName"), core::FieldKind::WideString, 50);
    lines.createDataSet();
    // append leaves this row current; fieldByName reads and writes it.
    lines.append();
    lines.fieldByName(QStringLiteral("OtherName")).setText(QStringLiteral("原样"));

    ASSERT_TRUE(caches.FillReferencedFields(lines, LineModuleNo, 2, ThingModuleNo, QStringLiteral("3"), QStringLiteral("ThingNo")));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("ThingNo")).asString(), QStringLiteral("3"));
    // The stored name is copied with its blanks; trimming applies only to name lookups.
    EXPECT_EQ(lines.fieldByName(QStringLiteral("GoodsName")).asString(), QStringLiteral(" 螺母 "));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("OtherName")).asString(), QStringLiteral("原样"));
    // For a single field record and a key, GetRefFieldDisplayValue reads the same referenced
    // value: key 1 gives 螺丝.
    EXPECT_EQ(caches.GetRefFieldDisplayValue(*name, QStringLiteral("1")), QStringLiteral("螺丝"));

    // An unknown module number or a key column absent from the metadata gives false, and ThingNo
    // keeps the 3 from the earlier fill.
    EXPECT_FALSE(caches.FillReferencedFields(lines, 99999, 2, ThingModuleNo, QStringLiteral("1"), QStringLiteral("ThingNo")));
    EXPECT_FALSE(caches.FillReferencedFields(lines, LineModuleNo, 2, ThingModuleNo, QStringLiteral("1"), QStringLiteral("NoSuchKey")));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("ThingNo")).asString(), QStringLiteral("3"));
}

} // namespace
