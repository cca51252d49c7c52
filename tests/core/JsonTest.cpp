/*
 * Checks the JSON form of a data set. dataSetFromJson builds fields and rows from an object with
 * "fields" and "rows", dataSetToJson writes it back, and a delta adds "delta", "states" and
 * "originals". Values that JSON numbers cannot hold exactly, or that JSON has no type for (64-bit
 * integers, currency, bcd, dates, base64 blobs), travel as text. A JSON round trip must give the
 * same object.
 */
#include "core/DataSet.h"
#include "core/PacketJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace core;

namespace {
// Invalid JSON yields an empty object, which the loader then rejects.
QJsonObject parse(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
}

TEST(PacketJson, RowsAsArraysOrObjectsAndValueForms)
{
    DataSet ds;
    // The second row is an object whose keys match field names without regard to case ("NO",
    // "price", "name").
    const QString error = dataSetFromJson(parse(R"({
        "fields":[{"name":"No","kind":"integer"},{"name":"Big","kind":"largeint"},{"name":"Price","kind":"currency"},
                  {"name":"Day","kind":"date"},{"name":"At","kind":"time"},{"name":"Stamp","kind":"datetime"},
                  {"name":"Pic","kind":"blob"},{"name":"Name","kind":"widestring","size":20},{"name":"Ok","kind":"boolean"},
                  {"name":"Rate","kind":"float"},{"name":"Dec","kind":"bcd"}],
        "rows":[[1,"9007199254740993","1.2345","2024-02-29","08:30:00","2024-02-29 23:59:58","AAH/",  "青花",true,0.5,"1.50"],
                {"name":"by key","NO":2,"price":3}]})"), ds);
    ASSERT_EQ(error, QString());
    ASSERT_EQ(ds.recordCount(), 2);
    // 9007199254740993 is past 2^53, which is why it travels as text and is checked exactly.
    EXPECT_EQ(ds.valueAt(0, 1), Value(qint64(9007199254740993LL)));
    // "AAH/" is the base64 form of the three bytes 0x00, 0x01, 0xff.
    EXPECT_EQ(ds.valueAt(0, 6), Value(QByteArray("\x00\x01\xff", 3)));
    EXPECT_EQ(ds.valueAt(1, 0), Value(qint64(2)));
    // Currency holds four decimals, so 3 is stored scaled as 30000.
    EXPECT_EQ(ds.valueAt(1, 2).toCurrency().scaled(), 30000);
    EXPECT_TRUE(ds.valueAt(1, 3).isNull());   // a missing key is null

    const QJsonObject json = dataSetToJson(ds);
    const QJsonArray row = json.value(QStringLiteral("rows")).toArray().at(0).toArray();
    EXPECT_EQ(row.at(0), QJsonValue(1));
    // The written form keeps 64-bit integers, currency and bcd as text; bcd drops trailing zeros,
    // so "1.50" goes out as "1.5".
    EXPECT_EQ(row.at(1), QJsonValue(QStringLiteral("9007199254740993")));
    EXPECT_EQ(row.at(2), QJsonValue(QStringLiteral("1.2345")));
    EXPECT_EQ(row.at(3), QJsonValue(QStringLiteral("2024-02-29")));
    EXPECT_EQ(row.at(4), QJsonValue(QStringLiteral("08:30:00")));
    EXPECT_EQ(row.at(5), QJsonValue(QStringLiteral("2024-02-29 23:59:58")));
    EXPECT_EQ(row.at(6), QJsonValue(QStringLiteral("AAH/")));
    EXPECT_EQ(row.at(8), QJsonValue(true));
    EXPECT_EQ(row.at(9), QJsonValue(0.5));
    EXPECT_EQ(row.at(10), QJsonValue(QStringLiteral("1.5")));
    // Field 7 is Name, and its declared size must survive the trip.
    const QJsonObject field = json.value(QStringLiteral("fields")).toArray().at(7).toObject();
    EXPECT_EQ(field.value(QStringLiteral("kind")).toString(), QStringLiteral("widestring"));
    EXPECT_EQ(field.value(QStringLiteral("size")).toInt(), 20);

    DataSet again;
    ASSERT_EQ(dataSetFromJson(json, again), QString());
    // Reading the written object back and writing it again must give an identical object.
    EXPECT_EQ(dataSetToJson(again), json);
}

TEST(PacketJson, ErrorsNameTheRowAndField)
{
    struct Case { const char *json; const char *mentions; };
    const Case cases[] = {
        {R"({"rows":[]})", "\"fields\" must be a non-empty array"},
        {R"({"fields":[{"name":"A","kind":"decimal"}]})", "unknown kind \"decimal\""},
        {R"({"fields":[{"name":"A","kind":"integer"},{"name":"a","kind":"integer"}]})", "duplicate field \"a\""},
        {R"({"fields":[{"name":"A","kind":"integer"}],"rows":[[1],[1.5]]})", "Row 2: field \"A\": 1.5 is not an exact integer"},
        {R"({"fields":[{"name":"A","kind":"smallint"}],"rows":[[40000]]})", "out of range"},
        {R"({"fields":[{"name":"A","kind":"date"}],"rows":[["2023-02-30"]]})", "Row 1: field \"A\": \"2023-02-30\" is not a valid date"},
        {R"({"fields":[{"name":"A","kind":"blob"}],"rows":[["@@@"]]})", "not base64"},
        {R"({"fields":[{"name":"A","kind":"integer"}],"rows":[[1,2]]})", "2 values for 1 fields"},
        {R"({"fields":[{"name":"A","kind":"integer"}],"rows":[{"B":1}]})", "unknown field \"B\""},
        {R"({"fields":[{"name":"A","kind":"integer"}],"rows":[3]})", "array or an object"},
        {R"({"fields":[{"name":"A","kind":"currency"}],"rows":[["1.2.3"]]})", "not a valid currency"},
    };
    for (const Case &c : cases) {
        DataSet ds;
        const QString error = dataSetFromJson(parse(c.json), ds);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << c.json << " -> " << error.toStdString();
        // Any error leaves the data set inactive instead of partly loaded.
        EXPECT_FALSE(ds.isActive());
    }
}

TEST(PacketJson, DeltaKeepsStatesAndOriginals)
{
    DataSet ds;
    ASSERT_EQ(dataSetFromJson(parse(R"({"fields":[{"name":"No","kind":"integer"},{"name":"Name","kind":"string"}],
                                         "rows":[[1,"a"],[2,"b"],[3,"c"]]})"), ds), QString());
    // Record numbers count from 1, so this edits "b" and the later steps delete "c".
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("B"));
    ds.post();
    ds.setRecNo(3);
    ds.remove();
    const QJsonObject json = dataSetToJson(*ds.delta());
    EXPECT_TRUE(json.value(QStringLiteral("delta")).toBool());
    // One state per changed row, in row order.
    EXPECT_EQ(json.value(QStringLiteral("states")).toArray(), (QJsonArray{QStringLiteral("modified"), QStringLiteral("deleted")}));
    // The modified row keeps its values from before the edit.
    EXPECT_EQ(json.value(QStringLiteral("originals")).toArray().at(0).toArray(), (QJsonArray{2, QStringLiteral("b")}));
    DataSet back;
    ASSERT_EQ(dataSetFromJson(json, back), QString());
    EXPECT_TRUE(back.isDelta());
    EXPECT_EQ(dataSetToJson(back), json);
    DataSet viaPacket;
    // The delta must also survive the binary packet form and come back as the same JSON.
    ASSERT_EQ(viaPacket.loadPacket(back.toPacket()), QString());
    EXPECT_EQ(dataSetToJson(viaPacket), json);
}
