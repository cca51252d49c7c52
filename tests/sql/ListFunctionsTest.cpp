/*
 * Tests the comma-list text helpers: taking items off the front of a list, appending with a
 * separator, splitting and joining, reading and writing booleans as text, stripping the part
 * before a dot, and membership tests that ignore case.
 */
#include "sql/ListFunctions.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace sql;

// Each call removes the first item and its separator from list. The last item leaves list empty,
// and a call on an empty list returns a null QString.
TEST(ListFunctions, TakeFirstItemConsumesTheList)
{
    QString list = QStringLiteral("GoodsNo,ColorNo,SizeNo");
    EXPECT_EQ(TakeFirstItem(list), QStringLiteral("GoodsNo"));
    EXPECT_EQ(list, QStringLiteral("ColorNo,SizeNo"));
    EXPECT_EQ(TakeFirstItem(list), QStringLiteral("ColorNo"));
    EXPECT_EQ(TakeFirstItem(list), QStringLiteral("SizeNo"));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(TakeFirstItem(list), QString());
}

// The separator may be longer than one character; the whole " and " is removed along with the
// first item.
TEST(ListFunctions, TakeFirstItemWithLongerSeparator)
{
    QString list = QStringLiteral("a and b");
    EXPECT_EQ(TakeFirstItem(list, QStringLiteral(" and ")), QStringLiteral("a"));
    EXPECT_EQ(list, QStringLiteral("b"));
}

TEST(ListFunctions, AppendItemAddsSeparatorOnlyBetweenItems)
{
    QString text;
    EXPECT_EQ(AppendItem(text, QStringLiteral("A")), QStringLiteral("A"));
    EXPECT_EQ(AppendItem(text, QStringLiteral("B")), QStringLiteral("A,B"));
    EXPECT_EQ(text, QStringLiteral("A,B"));
}

TEST(ListFunctions, SplitToList)
{
    // list starts with "stale" to show that SplitToList replaces the old contents. Empty items,
    // including a trailing one, are kept. Empty text yields false and an empty list.
    struct Case { const char *text; QStringList items; bool result; };
    const Case cases[] = {
        {"a,b,", {"a", "b", ""}, true},
        {"", {}, false},
        {"a", {"a"}, true},
        {",a", {"", "a"}, true},
    };
    for (const Case &c : cases) {
        QStringList list{QStringLiteral("stale")};
        EXPECT_EQ(SplitToList(QString::fromUtf8(c.text), ListSeparator, list), c.result) << c.text;
        EXPECT_EQ(list, c.items) << c.text;
    }
}

TEST(ListFunctions, JoinListRoundTripsSplit)
{
    QStringList list;
    SplitToList(QStringLiteral("a,b,"), ListSeparator, list);
    EXPECT_EQ(JoinList(list), QStringLiteral("a,b,"));
    EXPECT_EQ(JoinList({}), QString());
}

// Accepted words ignore case, but the text must match a whole word: " 1" with a leading space and
// the short "y" both read as false.
TEST(ListFunctions, TextToBoolAndBack)
{
    for (const char *yes : {"true", "TRUE", "1", "Yes", "是"})
        EXPECT_TRUE(TextToBool(QString::fromUtf8(yes))) << yes;
    for (const char *no : {"", "0", "false", "y", "否", " 1"})
        EXPECT_FALSE(TextToBool(QString::fromUtf8(no))) << no;
    EXPECT_EQ(BoolToText(true), QStringLiteral("1"));
    EXPECT_EQ(BoolToText(false), QStringLiteral("0"));
}

TEST(ListFunctions, TextAfterFirstDot)
{
    // Only the part before the first dot is removed; text with no dot comes back whole.
    EXPECT_EQ(TextAfterFirstDot(QStringLiteral("a.GoodsName")), QStringLiteral("GoodsName"));
    EXPECT_EQ(TextAfterFirstDot(QStringLiteral("x.y.z")), QStringLiteral("y.z"));
    EXPECT_EQ(TextAfterFirstDot(QStringLiteral("GoodsName")), QStringLiteral("GoodsName"));
}

TEST(ListFunctions, ListContainsIgnoresCase)
{
    // Only whole items match, so "Serial" is not found in "OrderNo,SerialNo", and an empty list
    // contains nothing.
    EXPECT_TRUE(ListContains(QStringLiteral("OrderNo,SerialNo"), QStringLiteral("serialno")));
    EXPECT_FALSE(ListContains(QStringLiteral("OrderNo,SerialNo"), QStringLiteral("Serial")));
    EXPECT_FALSE(ListContains(QString(), QString()));
}
