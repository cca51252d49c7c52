// Query rows written straight into a packet: the kinds follow the values, every value arrives in its kind.
#include "data/RowsPacket.h"

#include "core/DataSet.h"

#include <gtest/gtest.h>

using core::FieldKind;
using core::Value;

TEST(RowsPacket, KindsFollowTheValuesAndEveryValueArrives)
{
    appserver::store::QueryRows rows;
    rows.columns = {QStringLiteral("No"), QStringLiteral("Price"), QStringLiteral("Code"), QStringLiteral("Picture"),
                    QStringLiteral("Empty"), QStringLiteral("Secret"), QStringLiteral("no")};
    const QByteArray picture("\x00\x01\xff", 3);
    rows.rows = {
        {Value(qint64(1)), Value(qint64(5)), Value(QStringLiteral("G1")), Value(picture), Value(), Value(QStringLiteral("x")), Value(qint64(9))},
        {Value(qint64(2)), Value(7.25), Value(qint64(42)), Value(), Value(), Value(QStringLiteral("y")), Value(qint64(9))},
        {Value(), Value(), Value(), Value(), Value(), Value(), Value()},
    };
    core::DataSet data;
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
    EXPECT_EQ(data.valueAt(0, 1), Value(5.0));   // an integer of a decimal column becomes a decimal
    EXPECT_EQ(data.valueAt(1, 1), Value(7.25));
    EXPECT_EQ(data.valueAt(1, 2), Value(QStringLiteral("42")));   // a number in a text column becomes text
    EXPECT_EQ(data.valueAt(0, 3), Value(picture));
    for (int c = 0; c < data.fieldCount(); ++c)
        EXPECT_TRUE(data.valueAt(2, c).isNull());
}

TEST(RowsPacket, AllColumnsHiddenIsAnError)
{
    appserver::store::QueryRows rows;
    rows.columns = {QStringLiteral("Secret")};
    rows.rows = {{Value(QStringLiteral("x"))}};
    EXPECT_THROW(appserver::rowsToPacket(rows, {QStringLiteral("secret")}), std::runtime_error);
}
