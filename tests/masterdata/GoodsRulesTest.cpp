// The goods rules without windows: SKU records from the colour/size matrix, the default SKU, duplicates,
// the promotion inputs, and customers' birthdays.
#include "masterdata/GoodsPromotion.h"
#include "masterdata/uCustomerClass.h"
#include "masterdata/uGoodsClass.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using masterdata::TGoodsClass;

// A fixed clock passed to FormatSKU, so every record's EditDate can be compared exactly.
const QDateTime Now(QDate(2026, 3, 1), QTime(9, 0));

// The goods' SKU records as the SKU module answers them (none yet).
void openSkuRecords(core::DataSet &skus)
{
    // The column order here (GoodsNo, ColorNo, SizeNo, ColorCode, SizeCode, SKU, EditDate) is the
    // order of the seven values given to appendRowUnlogged in the duplicates test.
    for (const char *name : {"GoodsNo", "ColorNo", "SizeNo"})
        skus.addField(QString::fromLatin1(name), core::FieldKind::LargeInt);
    for (const char *name : {"ColorCode", "SizeCode", "SKU"})
        skus.addField(QString::fromLatin1(name), core::FieldKind::WideString, 64);
    skus.addField(QStringLiteral("EditDate"), core::FieldKind::DateTime);
    skus.createDataSet();
}

// A matrix of colours (number, code) by sizes (number, code), every cell empty.
void openMatrix(core::DataSet &matrix, const std::vector<std::pair<int, QString>> &colours, const std::vector<std::pair<int, QString>> &sizes)
{
    // Three fixed colour columns, then one text column per size, named SizeColumnPrefix plus the
    // size number and labelled with its code. ColorName and every size cell are left empty.
    matrix.addField(QStringLiteral("ColorNo"), core::FieldKind::LargeInt);
    matrix.addField(QStringLiteral("ColorCode"), core::FieldKind::WideString, 64);
    matrix.addField(QStringLiteral("ColorName"), core::FieldKind::WideString, 64);
    for (const auto &[no, code] : sizes)
        matrix.addField(masterdata::SizeColumnPrefix + QString::number(no), core::FieldKind::WideString, 64).setDisplayLabel(code);
    matrix.createDataSet();
    for (const auto &[no, code] : colours) {
        matrix.append();
        matrix.fieldByName(QStringLiteral("ColorNo")).setValue(core::Value(qint64(no)));
        matrix.fieldByName(QStringLiteral("ColorCode")).setValue(core::Value(code));
        matrix.post();
    }
}

// A set makes the comparison independent of record order, but it would collapse repeats, so the
// record count is checked on its own.
QSet<QString> skuTexts(core::DataSet &skus)
{
    QSet<QString> texts;
    for (skus.first(); !skus.eof(); skus.next())
        texts.insert(skus.fieldByName(QStringLiteral("SKU")).asString());
    return texts;
}

TEST(GoodsSkuRules, DefaultSkuJoinsTheCodesThatAreThere)
{
    // Parts are joined with hyphens and empty colour or size codes are dropped, e.g. A01 + RED +
    // nothing gives "A01-RED".
    EXPECT_EQ(TGoodsClass::FormatDefaultSKU(QStringLiteral("A01"), QStringLiteral("RED"), {}), QStringLiteral("A01-RED"));
    EXPECT_EQ(TGoodsClass::FormatDefaultSKU(QStringLiteral("A01"), {}, {}), QStringLiteral("A01"));
    EXPECT_EQ(TGoodsClass::FormatDefaultSKU(QStringLiteral("A01"), QStringLiteral("RED"), QStringLiteral("XL")), QStringLiteral("A01-RED-XL"));
}

// Three colours by four sizes give twelve cells, so FormatSKU should return 12 and append one
// record per cell. The cell for size 2 of the first colour is filled by hand before the call.
TEST(GoodsSkuRules, ThreeColoursByFourSizesMakeTwelveSkusAndARemovedColourTakesItsOwn)
{
    core::DataSet skus, matrix;
    openSkuRecords(skus);
    openMatrix(matrix, {{1, QStringLiteral("RED")}, {2, QStringLiteral("BLU")}, {3, QStringLiteral("BLK")}},
               {{1, QStringLiteral("S")}, {2, QStringLiteral("M")}, {3, QStringLiteral("L")}, {4, QStringLiteral("XL")}});
    // The first matrix row is colour 1 (RED), because openMatrix appends colours in the given
    // order. The "SizeNo2" column is size 2 (M), so the generated "T01-RED-M" is replaced by the
    // typed text.
    matrix.first();
    matrix.edit();
    matrix.fieldByName(QStringLiteral("SizeNo2")).setValue(core::Value(QStringLiteral("T01-RED-MEDIUM")));   // typed by hand
    matrix.post();

    EXPECT_EQ(TGoodsClass::FormatSKU(7, QStringLiteral("T01"), skus, matrix, Now), 12);
    ASSERT_EQ(skus.recordCount(), 12);
    // Eleven generated "T01-colour-size" texts plus the hand-typed one, which the loop skips for
    // RED/M.
    QSet<QString> expected{QStringLiteral("T01-RED-MEDIUM")};
    for (const char *colour : {"RED", "BLU", "BLK"})
        for (const char *size : {"S", "M", "L", "XL"})
            if (QLatin1String(colour) != QLatin1String("RED") || QLatin1String(size) != QLatin1String("M"))
                expected.insert(QStringLiteral("T01-%1-%2").arg(QLatin1String(colour), QLatin1String(size)));
    EXPECT_EQ(skuTexts(skus), expected);
    // Every record carries the goods number passed in (7) and the Now given to FormatSKU.
    for (skus.first(); !skus.eof(); skus.next()) {
        EXPECT_EQ(skus.fieldByName(QStringLiteral("GoodsNo")).asLargeInt(), 7);
        EXPECT_EQ(skus.fieldByName(QStringLiteral("EditDate")).value().toDateTime(), Now);
    }

    // Stored, then the blue row leaves the matrix: its four records are deleted, the others stay as they are.
    skus.mergeChangeLog();
    ASSERT_TRUE(matrix.locate(QStringLiteral("ColorNo"), {core::Value(qint64(2))}));
    matrix.remove();
    // Two colours remain, so 2 × 4 = 8. Exactly four changes means the blue records were deleted
    // and the other eight were not rewritten.
    EXPECT_EQ(TGoodsClass::FormatSKU(7, QStringLiteral("T01"), skus, matrix, Now), 8);
    EXPECT_EQ(skus.recordCount(), 8);
    EXPECT_EQ(skus.changeCount(), 4);
    EXPECT_FALSE(skuTexts(skus).contains(QStringLiteral("T01-BLU-S")));
}

TEST(GoodsSkuRules, SkuTextsDifferingOnlyInLetterCaseAreDuplicates)
{
    core::DataSet skus;
    openSkuRecords(skus);
    // Rows (1,1) "a01-red" and (2,1) "A01-RED" differ only in case, while (1,2) "A01-RED-M" is
    // distinct. The expected clash gives the first pair's colour/size first and carries the second
    // one's text.
    const std::tuple<int, int, const char *> rows[] = {{1, 1, "a01-red"}, {1, 2, "A01-RED-M"}, {2, 1, "A01-RED"}};
    for (const auto &[colour, size, sku] : rows)
        skus.appendRowUnlogged({core::Value(qint64(7)), core::Value(qint64(colour)), core::Value(qint64(size)), core::Value(),
                                core::Value(), core::Value(QString::fromLatin1(sku)), core::Value()});
    masterdata::SkuClash clash;
    ASSERT_TRUE(masterdata::TClientGoodsClass::IsSKUExistInThisGoods(skus, clash));
    EXPECT_EQ(std::tie(clash.colorNo1, clash.sizeNo1, clash.colorNo2, clash.sizeNo2), std::make_tuple(qint64(1), qint64(1), qint64(2), qint64(1)));
    EXPECT_EQ(clash.sku, QStringLiteral("A01-RED"));
}

TEST(GoodsPromotionRules, TheTypeOpensItsInputs)
{
    using masterdata::PromotionInputs;
    // Each promotion type maps to three input flags: 0 opens none, 10 opens the first two, and 20
    // and 30 open only the third.
    const struct {
        int type;
        PromotionInputs inputs;
    } cases[] = {
        {0, {false, false, false}},
        {10, {true, true, false}},
        {20, {false, false, true}},
        {30, {false, false, true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(masterdata::PromotionInputsOf(c.type), c.inputs) << c.type;
    // The price percentage and the discount rate are each 100 minus the other: 15 gives 85 and 85
    // gives 15.
    EXPECT_DOUBLE_EQ(masterdata::PricePercentageOf(15), 85);
    EXPECT_DOUBLE_EQ(masterdata::DiscountRateOf(85), 15);
    const QDate today(2026, 12, 13);
    // An empty period gets today as its begin and an end 30 days later: 13 Dec 2026 plus 30 days
    // is 12 Jan 2027.
    const auto filled = masterdata::DefaultPromotionPeriod({}, today);
    EXPECT_EQ(filled.begin, today);
    EXPECT_EQ(filled.end, QDate(2027, 1, 12));
    EXPECT_EQ(masterdata::DefaultPromotionPeriod({QDate(2026, 12, 1), {}}, today).begin, QDate(2026, 12, 1));
}

TEST(CustomerBirthdays, MonthAndDayAndTheTwentyNinthOfFebruaryInOtherYears)
{
    using masterdata::TCustomerClass;
    // A 29 February birth matches 28 February only in a year without 29 February. An invalid birth
    // date never matches.
    const struct {
        QDate birth;
        QDate today;
        bool birthday;
    } cases[] = {
        {QDate(1990, 5, 17), QDate(2026, 5, 17), true},
        {QDate(1990, 5, 17), QDate(2026, 5, 18), false},
        {QDate(2000, 2, 29), QDate(2026, 2, 28), true},    // no 29 February in 2026
        {QDate(2000, 2, 29), QDate(2028, 2, 28), false},   // a leap year has the day itself
        {QDate(2000, 2, 29), QDate(2028, 2, 29), true},
        {QDate(2000, 2, 28), QDate(2026, 2, 28), true},
        {QDate(), QDate(2026, 2, 28), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TCustomerClass::IsBirthDate(c.birth, c.today), c.birthday) << c.birth.toString().toStdString() << " "
                                                                               << c.today.toString().toStdString();

    core::DataSet customers;
    customers.addField(QStringLiteral("BirthDate"), core::FieldKind::Date);
    customers.addField(QStringLiteral("IsBirthDate"), core::FieldKind::Boolean);
    customers.createDataSet();
    for (const QDate &birth : {QDate(2000, 2, 29), QDate(1999, 2, 28), QDate(1999, 3, 1)})
        customers.appendRowUnlogged({core::Value(birth), core::Value(false)});
    // On 28 Feb 2026 the 2000-02-29 and 1999-02-28 rows match and 1999-03-01 does not, so the
    // returned count is 2 and each row's IsBirthDate flag is set accordingly.
    EXPECT_EQ(TCustomerClass::CalcIsBirthDate(customers, QDate(2026, 2, 28)), 2);
    customers.last();
    EXPECT_FALSE(customers.fieldByName(QStringLiteral("IsBirthDate")).asBoolean());
    customers.first();
    EXPECT_TRUE(customers.fieldByName(QStringLiteral("IsBirthDate")).asBoolean());
}

} // namespace
