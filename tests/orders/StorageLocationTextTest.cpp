// The storage-location pair text: reading, writing, merging, refused characters, and the allocation of an
// outgoing quantity in the strategy's order.
#include "orders/StorageLocationText.h"

#include <gtest/gtest.h>

namespace {

// Parses a decimal text into a currency and dereferences the result unchecked, so only texts that
// parse may be given.
core::Currency C(const char *text)
{
    return *core::Currency::parse(QString::fromLatin1(text));
}

TEST(StorageLocationText, ReadSplitsTrimsAndSkipsEmptyPairs)
{
    // Commas split the pairs and each side is trimmed. The empty piece between ",," and the lone
    // ":" at the end give no row, while " C-03 " without a colon becomes a row whose quantity is
    // unset.
    const auto rows = orders::ReadStorageLocationText(QStringLiteral(" A-01 : 3 ,,B-02:1.5, C-03 ,:"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].code, QStringLiteral("A-01"));
    EXPECT_EQ(rows[0].quantity, C("3"));
    EXPECT_EQ(rows[1].code, QStringLiteral("B-02"));
    EXPECT_EQ(rows[1].quantity, C("1.5"));
    EXPECT_EQ(rows[2].code, QStringLiteral("C-03"));
    EXPECT_FALSE(rows[2].quantity.has_value());   // a pair without quantity
    // An empty text yields no rows rather than one empty row.
    EXPECT_TRUE(orders::ReadStorageLocationText(QString()).isEmpty());
}

TEST(StorageLocationText, WriteKeepsOnlyRowsWithCodeAndQuantity)
{
    // Each row is a code, an allocated quantity, and a third member that the allocation tests fill
    // with the stock.
    QList<orders::StorageLocationQuantity> rows = {
        {QStringLiteral("A"), C("2.5"), {}},
        {QStringLiteral("B"), C("0"), {}},
        {QStringLiteral("C"), std::nullopt, {}},
        {QString(), C("4"), {}},
        {QStringLiteral("D"), C("-1"), {}},
    };
    // B is dropped for its zero quantity, C for having none, and the fourth row for its empty
    // code. D's negative quantity is still written, so only zero, unset quantities and empty codes
    // are left out.
    EXPECT_EQ(orders::WriteStorageLocationText(rows), QStringLiteral("A:2.5,D:-1"));
    // What is written reads back the same.
    EXPECT_EQ(orders::WriteStorageLocationText(orders::ReadStorageLocationText(QStringLiteral("A:2.5,D:-1"))),
              QStringLiteral("A:2.5,D:-1"));
}

TEST(StorageLocationText, MergeAddsSameCodesAndAppendsTheRest)
{
    // B's 2 and 3 add to 5 in B's place. C, which the first text lacks, goes to the end. An empty
    // text on either side leaves the other unchanged.
    EXPECT_EQ(orders::MergeStorageLocationText(QStringLiteral("A:1,B:2"), QStringLiteral("B:3,C:4")), QStringLiteral("A:1,B:5,C:4"));
    EXPECT_EQ(orders::MergeStorageLocationText(QString(), QStringLiteral("B:3")), QStringLiteral("B:3"));
    EXPECT_EQ(orders::MergeStorageLocationText(QStringLiteral("A:1"), QString()), QStringLiteral("A:1"));
    // The first text's order stays; codes compare without case.
    EXPECT_EQ(orders::MergeStorageLocationText(QStringLiteral("b:2,A:1"), QStringLiteral("a:1.5,B:0.5")), QStringLiteral("b:2.5,A:2.5"));
}

TEST(StorageLocationText, CodesThatTheTextCannotHoldAreRefused)
{
    EXPECT_TRUE(orders::InvalidStorageLocationCharacter(QStringLiteral("A-01")).isNull());
    for (const char *code : {"A,1", "A:1", "A=1"}) {
        const QString message = orders::CheckStorageLocationCode(QString::fromLatin1(code));
        // The second character of each code is the refused one, so mid(1, 1) picks the ",", ":" or
        // "=" that the message must name.
        EXPECT_TRUE(message.contains(QString::fromLatin1(code).mid(1, 1))) << code;
        EXPECT_TRUE(message.contains(QStringLiteral("它包含有无效的字符。"))) << code;
    }
    // A code without refused characters gives an empty message.
    EXPECT_EQ(orders::CheckStorageLocationCode(QStringLiteral("B-2")), QString());
}

TEST(StorageLocationAllocation, LargestFirstTakesWhatItHolds)
{
    // Strategy "large quantity first": 8 before 6; a line of 10 takes 8 and 2.
    QList<orders::StorageLocationQuantity> rows = {{QStringLiteral("L2"), {}, C("8")}, {QStringLiteral("L1"), {}, C("6")}};
    // The locations are filled in list order: L2 gives all of its 8, and the 2 still needed come
    // from L1.
    orders::AllocateStorageLocations(rows, C("10"));
    EXPECT_EQ(rows[0].quantity, C("8"));
    EXPECT_EQ(rows[1].quantity, C("2"));
    EXPECT_EQ(orders::WriteStorageLocationText(rows), QStringLiteral("L2:8,L1:2"));
}

TEST(StorageLocationAllocation, SmallestFirstAndNothingLeftForTheRest)
{
    QList<orders::StorageLocationQuantity> rows = {
        {QStringLiteral("S"), {}, C("6")}, {QStringLiteral("M"), {}, C("8")}, {QStringLiteral("L"), {}, C("20")}};
    // S gives its 6, M the remaining 4, and L gets nothing. L's quantity stays unset rather than
    // zero, so writing skips it.
    orders::AllocateStorageLocations(rows, C("10"));
    EXPECT_EQ(orders::WriteStorageLocationText(rows), QStringLiteral("S:6,M:4"));
    EXPECT_FALSE(rows[2].quantity.has_value());

    // More than the stock: every location gives what it has, the rest stays unallocated.
    orders::AllocateStorageLocations(rows, C("40"));
    // The second call overwrites the earlier amounts. 6 + 8 + 20 = 34 is all the stock, so 6 of
    // the 40 stay unallocated.
    EXPECT_EQ(orders::WriteStorageLocationText(rows), QStringLiteral("S:6,M:8,L:20"));
}

} // namespace
