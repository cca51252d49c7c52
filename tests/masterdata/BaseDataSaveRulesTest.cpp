// The save rules that need only cached rows: automatic codes of a self-typed module, valid codes, the
// parent walk of a type tree, and the component cycle of a bill of material.
#include "masterdata/BaseDataSaveRules.h"
#include "core/DataSet.h"
#include "masterdata/MaterialStructure.h"

#include <gtest/gtest.h>

namespace {

using masterdata::ComponentRow;

// Types: key, code, parent.
void FillTypes(core::DataSet &types, const QList<std::tuple<int, QString, int>> &rows)
{
    types.addField(QStringLiteral("TypeNo"), core::FieldKind::Integer);
    types.addField(QStringLiteral("TypeCode"), core::FieldKind::WideString, 40);
    types.addField(QStringLiteral("ParentNo"), core::FieldKind::Integer);
    types.createDataSet();
    for (const auto &[key, code, parent] : rows)
        types.appendRowUnlogged({core::Value(key), core::Value(code), core::Value(parent)});
}

TEST(SelfTypeCode, TopLevelAndChildCodesFollowTheGreatestSegment)
{
    core::DataSet types;
    FillTypes(types,
              {{1, "001", 0}, {2, "002", 0}, {3, "003", 0}, {4, "003001", 3}, {5, "002001", 2}, {6, "002009", 2}});
    struct Case {
        qint64 parent;
        QString entered;
        QString expected;
    };
    const Case cases[] = {
        {0, "", "004"},   // the greatest code is 003001: its first segment counts
        {3, "", "003002"},       {2, "", "002010"}, {1, "whatever", "001001"},   // no child yet
        {3, "003777", "003777"},   // the entered code already extends the parent's
        {3, "004777", "003002"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(
            masterdata::NextSelfTypeCode(
                types,
                {.keyColumn = "TypeNo", .codeColumn = "TypeCode", .parentNo = c.parent, .enteredCode = c.entered}),
            c.expected);
    }
    core::DataSet empty;
    FillTypes(empty, {});
    EXPECT_EQ(masterdata::NextSelfTypeCode(empty, {.keyColumn = "TypeNo", .codeColumn = "TypeCode"}), "001");
}

TEST(RecordCode, TheServerTimeMadeUniqueWithinOneSecond)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(19, 5, 7));
    QStringList taken;
    for (int i = 0; i < 3; ++i)
        taken << masterdata::TimeRecordCode(now, [&](const QString &code) { return taken.contains(code); });
    EXPECT_EQ(taken, (QStringList{"20261213190507", "20261213190507-2", "20261213190507-3"}));
    for (const QString &code : taken)
        EXPECT_TRUE(masterdata::IsValidRecordCode(code));
}

TEST(RecordCode, PrintableAsciiWithoutCommaOrBar)
{
    EXPECT_TRUE(masterdata::IsValidRecordCode("A-01_x/9~"));
    EXPECT_TRUE(masterdata::IsValidRecordCode("a|b"));
    for (const char *bad : {"A 01", "A,01", "A | B", "客户01", "A\t1"})
        EXPECT_FALSE(masterdata::IsValidRecordCode(QString::fromUtf8(bad))) << bad;
}

TEST(ParentWalk, FindsTheDescendantChosenAsParent)
{
    core::DataSet types;
    // 1 <- 2 <- 3 <- 4 ; 5 alone; 6 <-> 7 a loop already stored
    FillTypes(
        types,
        {{1, "001", 0}, {2, "001001", 1}, {3, "001001001", 2}, {4, "x", 3}, {5, "002", 0}, {6, "y", 7}, {7, "z", 6}});
    auto walk = [&](const char *own, const char *parent) {
        return masterdata::DescendantChosenAsParent(types, "TypeNo", "ParentNo", own, parent);
    };
    EXPECT_EQ(walk("1", "4"), "2");   // 4 -> 3 -> 2, whose parent is 1
    EXPECT_EQ(walk("1", "2"), "2");
    EXPECT_EQ(walk("2", "2"), "2");   // itself
    EXPECT_EQ(walk("4", "1"), "");
    EXPECT_EQ(walk("1", "5"), "");
    EXPECT_EQ(walk("1", "99"), "");   // not cached
    EXPECT_EQ(walk("1", "6"), "");   // a stored loop ends the walk
    EXPECT_EQ(walk("1", "0"), "");
}

TEST(ComponentCycle, FoundDirectlyAndThroughSeveralLevels)
{
    const QList<ComponentRow> rows = {{10, 20, 1}, {20, 30, 2}, {30, 40, 1}, {50, 60, 1}, {20, 50, 1}};
    struct Case {
        qint64 assembly;
        qint64 component;
        QList<qint64> cycle;
    };
    const Case cases[] = {
        {20, 10, {20, 10, 20}},   // two levels: 10 holds 20
        {40, 10, {40, 10, 20, 30, 40}},   // three levels down
        {60, 20, {60, 20, 50, 60}},
        {10, 10, {10, 10}},   // itself
        {10, 60, {}},
        {70, 10, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(masterdata::ComponentCycle(rows, c.assembly, c.component), c.cycle)
            << c.assembly << " <- " << c.component;
    // A loop already stored does not hold the walk.
    EXPECT_EQ(masterdata::ComponentCycle({{1, 2, 1}, {2, 1, 1}}, 9, 1), QList<qint64>{});
}

}   // namespace
