// Query rows written straight into a packet: the kinds follow the values, every value arrives in its kind.
#include "BackendFixture.h"

#include "data/RowsPacket.h"

#include "core/DataSet.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::FieldKind;
using core::Value;

TEST(RowsPacket, KindsFollowTheValuesAndEveryValueArrives)
{
    appserver::store::QueryRows rows;
    rows.columns = {QStringLiteral("No"), QStringLiteral("Price"), QStringLiteral("Code"), QStringLiteral("Picture"),
                    QStringLiteral("Empty"), QStringLiteral("Secret"), QStringLiteral("no")};
    const QByteArray picture("\x00\x01\xff", 3);
    // "Secret" is hidden through the lowercase entry "secret", and "no" repeats "No" in another
    // case. The test expects both to be dropped. "Price" mixes an integer with a decimal, and
    // "Code" mixes text with a number.
    rows.rows = {
        {Value(qint64(1)), Value(qint64(5)), Value(QStringLiteral("G1")), Value(picture), Value(), Value(QStringLiteral("x")), Value(qint64(9))},
        {Value(qint64(2)), Value(7.25), Value(qint64(42)), Value(), Value(), Value(QStringLiteral("y")), Value(qint64(9))},
        {Value(), Value(), Value(), Value(), Value(), Value(), Value()},
    };
    core::DataSet data;
    // loadPacket returns an error text, and an empty text means the packet was read.
    ASSERT_EQ(data.loadPacket(appserver::rowsToPacket(rows, {QStringLiteral("secret")})), QString());

    const std::pair<const char *, FieldKind> expected[] = {
        {"No", FieldKind::LargeInt}, {"Price", FieldKind::Float}, {"Code", FieldKind::WideMemo},
        {"Picture", FieldKind::Blob}, {"Empty", FieldKind::WideMemo},   // hidden and repeated columns left out
    };
    ASSERT_EQ(data.fieldCount(), int(std::size(expected)));
    for (int c = 0; c < data.fieldCount(); ++c) {
        EXPECT_EQ(data.field(c).name(), QLatin1String(expected[c].first));
        EXPECT_EQ(data.field(c).kind(), expected[c].second) << expected[c].first;
    }
    ASSERT_EQ(data.recordCount(), 3);
    // valueAt takes the row, then the column.
    EXPECT_EQ(data.valueAt(0, 1), Value(5.0));   // an integer of a decimal column becomes a decimal
    EXPECT_EQ(data.valueAt(1, 1), Value(7.25));
    EXPECT_EQ(data.valueAt(1, 2), Value(QStringLiteral("42")));   // a number in a text column becomes text
    EXPECT_EQ(data.valueAt(0, 3), Value(picture));
    // A row of nulls stays null in every column that was kept.
    for (int c = 0; c < data.fieldCount(); ++c)
        EXPECT_TRUE(data.valueAt(2, c).isNull());
}

TEST(RowsPacket, AllColumnsHiddenIsAnError)
{
    appserver::store::QueryRows rows;
    rows.columns = {QStringLiteral("Secret")};
    rows.rows = {{Value(QStringLiteral("x"))}};
    // When hiding removes every column, rowsToPacket throws instead of building a packet with no
    // fields.
    EXPECT_THROW(appserver::rowsToPacket(rows, {QStringLiteral("secret")}), std::runtime_error);
}

// Rows streamed from the engine into the packet give the bytes of the rows read first and written after.
class StreamedRowsPacket : public BackendTest {
protected:
    struct Case {
        const char *name;
        QString sql;
        // With false, selectAsPacket must return no value for this case.
        bool streams = true;   // false: left to rowsToPacket
        // Each entry names a column that is later filled by its key columns, and streaming takes
        // this list into account.
        std::vector<appserver::FilledColumn> filled = {};
    };

    // The helper builds a temporary account set database with one Goods table, so the queries have
    // an engine to run on. For each case it checks whether selectAsPacket streamed, and if so
    // compares its bytes with rowsToPacket of the same query read through select. The database is
    // dropped at the end.
    void expectSamePackets(const std::vector<Case> &cases)
    {
        QTemporaryDir dir;
        auto store = appserver::store::openStore(dir.path(), databaseUrl());
        appserver::store::AccountSetRecord record;
        record.code = 77;
        record.name = QStringLiteral("cells");
        record.passwordHash = QStringLiteral("$argon2id$hash");
        appserver::schema::AccountSetSchema schema;
        schema.tables.push_back({QStringLiteral("Goods"), {{"GoodsNo", "int"}}, {QStringLiteral("GoodsNo")}});
        store->createAccountSetDatabase(record, schema);
        auto set = store->accountSet(record);
        const QSet<QString> hidden{QStringLiteral("secret")};
        for (const Case &c : cases) {
            // Declining to stream is shown by an empty optional, and then there is nothing to
            // compare.
            const std::optional<QByteArray> streamed = appserver::selectAsPacket(*set, c.sql, hidden, c.filled);
            ASSERT_EQ(streamed.has_value(), c.streams) << c.name;
            if (streamed)
                EXPECT_EQ(*streamed, appserver::rowsToPacket(set->select(c.sql), hidden)) << c.name;
        }
        store->dropAccountSetDatabase(record);
    }
};

TEST_P(StreamedRowsPacket, GivesTheBytesOfTheRowsWrittenAfterReading)
{
    // A recursive query generates 1000 rows, with a text column, a decimal column and an all-null
    // column.
    const QString thousandRows = QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) )"
                                                R"(SELECT i AS "No", 'row ' || i AS "Name", i * 0.5 AS "Half", NULL AS "Empty" FROM n)");
    std::vector<Case> cases = {
        {"kinds", QStringLiteral(R"(SELECT 1 AS "No", 'G1' AS "Code", NULL AS "Empty" UNION ALL SELECT 2, '商品 😀 é', NULL)")},
        {"integer then decimal", QStringLiteral(R"(SELECT 5 AS "Price" UNION ALL SELECT 7.25 UNION ALL SELECT NULL UNION ALL SELECT 3)")},
        {"decimal then integer", QStringLiteral(R"(SELECT 7.25 AS "Price" UNION ALL SELECT 5)")},
        {"hidden and repeated columns", QStringLiteral(R"(SELECT 1 AS "No", 'x' AS "Secret", 2 AS "no", '' AS "Blank")")},
        {"no rows", QStringLiteral(R"(SELECT 1 AS "No" WHERE 1 = 0)")},
        {"a thousand rows", thousandRows},
        // A name filled from another table afterwards by its key: an empty one with a key to fill it by is not
        // streamed; one without a key stays empty.
        {"name to fill", QStringLiteral(R"(SELECT 'a' AS "Name", 1 AS "No" UNION ALL SELECT NULL, 2)"), false, {{QStringLiteral("Name"), {QStringLiteral("No")}}}},
        {"name without key", QStringLiteral(R"(SELECT 1 AS "No", 'a' AS "Name" UNION ALL SELECT NULL, NULL)"), true, {{QStringLiteral("Name"), {QStringLiteral("No")}}}},
    };
    // Blob literals and casts are written differently per backend. SQLite gets extra cases where
    // one column holds values of different types from row to row, and those cases must not be
    // streamed.
    if (GetParam() == Backend::Sqlite) {
        cases.push_back({"blob", QStringLiteral(R"(SELECT X'0001FF' AS "Picture" UNION ALL SELECT NULL)")});
        // A byte order mark, a byte that is no UTF-8, a sequence cut short: read as QString::fromUtf8 reads them.
        cases.push_back({"odd UTF-8", QStringLiteral(R"(SELECT CAST(X'EFBBBF41FF42C3' AS TEXT) AS "Odd")")});
        cases.push_back({"number then text", QStringLiteral(R"(SELECT 42 AS "Code" UNION ALL SELECT 'x')"), false});
        cases.push_back({"text then number", QStringLiteral(R"(SELECT 'x' AS "Code" UNION ALL SELECT 42)"), false});
        cases.push_back({"blob then text", QStringLiteral(R"(SELECT X'00' AS "Code" UNION ALL SELECT 'x')"), false});
    } else {
        cases.push_back({"blob", QStringLiteral(R"(SELECT '\x0001ff'::bytea AS "Picture" UNION ALL SELECT NULL)")});
        // PostgreSQL-only column types: boolean, numeric with a set precision, and date.
        cases.push_back({"boolean", QStringLiteral(R"(SELECT true AS "Flag", 12.5::numeric(18, 4) AS "Price", DATE '2026-12-01' AS "Day")")});
    }
    expectSamePackets(cases);
}

YC_INSTANTIATE_BACKENDS(StreamedRowsPacket);
