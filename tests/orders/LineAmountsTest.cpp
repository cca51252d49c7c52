// The amount arithmetic of a line, as a table of cases, and the same arithmetic driven through a line's
// fields whichever of them changes.
#include "core/DataSet.h"
#include "metadata/uModuleClass.h"
#include "orders/LineAmounts.h"

#include <gtest/gtest.h>

namespace {

// Parses a decimal literal; the dereference relies on every literal in this file parsing.
core::Currency C(const char *text)
{
    return *core::Currency::parse(QString::fromLatin1(text));
}

// One row of the table: the inputs of ComputeLineAmounts as text, then the amount, pre-tax amount
// and tax it must return.
struct AmountCase {
    const char *name;
    const char *quantity;
    const char *price;
    const char *pricePercentage;
    bool splitsTax;
    bool includesTax;
    const char *taxRate;
    const char *amount;
    const char *preTax;
    const char *tax;
};

class LineAmountTable : public ::testing::TestWithParam<AmountCase> {};

TEST_P(LineAmountTable, AmountsFollowTheInputs)
{
    const AmountCase &c = GetParam();
    orders::LineAmountInput input;
    input.quantity = C(c.quantity);
    input.price = C(c.price);
    input.pricePercentage = C(c.pricePercentage);
    input.splitsTax = c.splitsTax;
    input.priceIncludesTax = c.includesTax;
    input.taxRate = C(c.taxRate);
    const orders::LineAmountResult result = orders::ComputeLineAmounts(input);
    EXPECT_EQ(result.amount, C(c.amount)) << result.amount.toString().toStdString();
    EXPECT_EQ(result.preTaxAmount, C(c.preTax)) << result.preTaxAmount.toString().toStdString();
    EXPECT_EQ(result.taxAmount, C(c.tax)) << result.taxAmount.toString().toStdString();
}

// Amounts round to cents half to even: 0.125 gives 0.12, 0.375 gives 0.38 and -0.125 gives -0.12.
// The percentage scales the price: 2 × 9.99 × 85% = 16.983 gives 16.98. Without tax splitting, the
// pre-tax amount and the tax stay 0. With tax included, 30 at 13% gives pre-tax 30 / 1.13 =
// 26.548…, so 26.55, and tax 3.45, which together make 30. With tax excluded, the pre-tax amount
// is 30, the tax 3.9 and the amount 33.9. A tax of 0.5 at 5% = 0.025 rounds to 0.02.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineAmountTable,
    ::testing::Values(
        AmountCase{"plain", "3", "10", "100", false, false, "0", "30", "0", "0"},
        AmountCase{"halfCentDownToEven", "1", "0.125", "100", false, false, "0", "0.12", "0", "0"},
        AmountCase{"halfCentUpToEven", "1", "0.375", "100", false, false, "0", "0.38", "0", "0"},
        AmountCase{"overHalfRoundsUp", "1", "0.1251", "100", false, false, "0", "0.13", "0", "0"},
        AmountCase{"negativeHalfToEven", "-1", "0.125", "100", false, false, "0", "-0.12", "0", "0"},
        AmountCase{"discount15", "2", "9.99", "85", false, false, "0", "16.98", "0", "0"},
        AmountCase{"fractionalQuantity", "2.5", "3.3333", "100", false, false, "0", "8.33", "0", "0"},
        AmountCase{"taxIncluded13", "3", "10", "100", true, true, "13", "30", "26.55", "3.45"},
        AmountCase{"taxExcluded13", "3", "10", "100", true, false, "13", "33.9", "30", "3.9"},
        AmountCase{"taxExcludedHalfCentTax", "1", "0.5", "100", true, false, "5", "0.52", "0.5", "0.02"},
        AmountCase{"taxIncludedWithDiscount", "4", "25", "90", true, true, "6", "90", "84.91", "5.09"},
        AmountCase{"taxIncludedZeroRate", "1", "12.34", "100", true, true, "0", "12.34", "12.34", "0"},
        AmountCase{"zeroQuantity", "0", "10", "100", true, false, "13", "0", "0", "0"},
        AmountCase{"largeValues", "100000", "99999.9999", "100", false, false, "0", "9999999990", "0", "0"}),
    [](const ::testing::TestParamInfo<AmountCase> &info) { return std::string(info.param.name); });

TEST(LinePercentages, DiscountAndPricePercentageComplementEachOther)
{
    // The price percentage is 100 minus the discount; only values above 0 and up to 100 count as
    // valid.
    EXPECT_EQ(orders::ComplementPercentage(C("15")), C("85"));
    EXPECT_EQ(orders::ComplementPercentage(C("100")), C("0"));
    EXPECT_TRUE(orders::IsValidPricePercentage(C("100")));
    EXPECT_TRUE(orders::IsValidPricePercentage(C("0.01")));
    EXPECT_FALSE(orders::IsValidPricePercentage(C("0")));
    EXPECT_FALSE(orders::IsValidPricePercentage(C("120")));
    EXPECT_FALSE(orders::IsValidPricePercentage(C("-5")));
}

TEST(LineBoxes, WholeBoxesAndQuantityOfBoxes)
{
    // Only whole boxes count: 25 at 12 a box is 2, a part box is 0, and 0 per box gives 0 rather
    // than a division.
    EXPECT_EQ(orders::BoxQuantity(C("25"), C("12")), 2);
    EXPECT_EQ(orders::BoxQuantity(C("25"), C("0")), 0);
    EXPECT_EQ(orders::BoxQuantity(C("11.9"), C("12")), 0);
    // Going back keeps the fraction: 1.5 boxes of 0.25 is 0.375, not rounded to cents.
    EXPECT_EQ(orders::QuantityOfBoxes(C("3"), C("12")), C("36"));
    EXPECT_EQ(orders::QuantityOfBoxes(C("1.5"), C("0.25")), C("0.375"));
}

TEST(LineQuantityAssistant, ProductsWithFourDecimals)
{
    // The empty product is 1; results keep four decimals and round half away from zero, so 0.00005
    // becomes 0.0001 and -0.00005 becomes -0.0001.
    EXPECT_EQ(orders::MultiplyQuantities({}), C("1"));
    EXPECT_EQ(orders::MultiplyQuantities({C("3"), C("12")}), C("36"));
    EXPECT_EQ(orders::MultiplyQuantities({C("1.25"), C("0.8"), C("2.5")}), C("2.5"));
    EXPECT_EQ(orders::MultiplyQuantities({C("0.0001"), C("0.5")}), C("0.0001"));   // half away from zero
    EXPECT_EQ(orders::MultiplyQuantities({C("-0.0001"), C("0.5")}), C("-0.0001"));
    EXPECT_EQ(orders::MultiplyQuantities({C("2"), C("0")}), C("0"));
}

TEST(LineQuantityText, NumbersOnly)
{
    // Surrounding spaces are trimmed, but a comma as decimal separator is rejected along with
    // letters.
    EXPECT_EQ(orders::ParseQuantity(QStringLiteral(" 12 ")), C("12"));
    EXPECT_EQ(orders::ParseQuantity(QStringLiteral("3.5")), C("3.5"));
    EXPECT_FALSE(orders::ParseQuantity(QStringLiteral("abc")).has_value());
    EXPECT_FALSE(orders::ParseQuantity(QStringLiteral("1,5")).has_value());
}

// A line with every amount column, as a sales document with tax has them.
class LineArithmeticOnLines : public ::testing::Test {
protected:
    // The module names each amount column; PricePercentage has no module field here yet still
    // takes part, as the tests below show. Every column forwards its changes to FieldChanged, so
    // the arithmetic must exist before the handlers and the handlers before the first values.
    // Those values, 3 × 10 at 13% with tax included, leave the line at 30, 26.55 and 3.45.
    void SetUp() override
    {
        module.QuantityField = QStringLiteral("Quantity");
        module.PriceField = QStringLiteral("Price");
        module.DiscountRateField = QStringLiteral("DiscountRate");
        module.PriceIncludeTaxField = QStringLiteral("PriceIncludeTax");
        module.PreTaxAmountField = QStringLiteral("PreTaxAmount");
        module.TaxRateField = QStringLiteral("TaxRate");
        module.TaxAmountField = QStringLiteral("TaxAmount");
        module.AmountField = QStringLiteral("Amount");
        module.BoxQuantityField = QStringLiteral("BoxQuantity");
        module.QuantityInBoxField = QStringLiteral("QuantityInBox");
        for (const char *name : {"Quantity", "Price", "DiscountRate", "PricePercentage", "PreTaxAmount", "TaxRate", "TaxAmount",
                                 "Amount", "BoxQuantity", "QuantityInBox"})
            lines.addField(QString::fromLatin1(name), core::FieldKind::Currency);
        lines.addField(QStringLiteral("PriceIncludeTax"), core::FieldKind::Boolean);
        lines.createDataSet();
        arithmetic = std::make_unique<orders::LineArithmetic>(module, lines);
        for (int i = 0; i < lines.fieldCount(); ++i)
            lines.field(i).setChangeHandler([this](core::Field &f) { arithmetic->FieldChanged(f.name()); });
        lines.append();
        set("Quantity", "3");
        set("Price", "10");
        set("PricePercentage", "100");
        set("TaxRate", "13");
        lines.fieldByName(QStringLiteral("PriceIncludeTax")).setValue(true);
    }
    // Writing through setValue fires the column's change handler, so each set recomputes the line.
    void set(const char *field, const char *value) { lines.fieldByName(QString::fromLatin1(field)).setValue(C(value)); }
    core::Currency get(const char *field) const { return lines.fieldByName(QString::fromLatin1(field)).asCurrency(); }

    metadata::TModuleClass module;
    core::DataSet lines;
    std::unique_ptr<orders::LineArithmetic> arithmetic;
};

TEST_F(LineArithmeticOnLines, EveryFieldThatChangesKeepsTheLineConsistent)
{
    EXPECT_EQ(get("Amount"), C("30"));
    EXPECT_EQ(get("PreTaxAmount"), C("26.55"));
    EXPECT_EQ(get("TaxAmount"), C("3.45"));

    set("Quantity", "4");   // quantity
    EXPECT_EQ(get("Amount"), C("40"));
    // The pre-tax amount is 40 / 1.13 = 35.398…, so 35.4.
    EXPECT_EQ(get("PreTaxAmount"), C("35.4"));

    set("Price", "12.5");   // price
    EXPECT_EQ(get("Amount"), C("50"));

    set("DiscountRate", "15");   // discount: percentage follows
    EXPECT_EQ(get("PricePercentage"), C("85"));
    EXPECT_EQ(get("Amount"), C("42.5"));

    set("PricePercentage", "120");   // out of range: back to 100, discount 0
    EXPECT_EQ(get("PricePercentage"), C("100"));
    EXPECT_EQ(get("DiscountRate"), C("0"));
    // The amount returns to 4 × 12.5 = 50.
    EXPECT_EQ(get("Amount"), C("50"));

    set("PricePercentage", "80");   // percentage: discount follows
    EXPECT_EQ(get("DiscountRate"), C("20"));
    EXPECT_EQ(get("Amount"), C("40"));

    lines.fieldByName(QStringLiteral("PriceIncludeTax")).setValue(false);   // tax added on top
    EXPECT_EQ(get("PreTaxAmount"), C("40"));
    // 40 × 13% = 5.2, added to the unchanged pre-tax 40.
    EXPECT_EQ(get("TaxAmount"), C("5.2"));
    EXPECT_EQ(get("Amount"), C("45.2"));

    set("TaxRate", "6");   // tax rate
    // 40 × 6% = 2.4.
    EXPECT_EQ(get("TaxAmount"), C("2.4"));
    EXPECT_EQ(get("Amount"), C("42.4"));
}

TEST_F(LineArithmeticOnLines, BoxesAndQuantityFollowEachOther)
{
    set("QuantityInBox", "12");
    set("Quantity", "25");
    // 25 / 12 gives 2 whole boxes.
    EXPECT_EQ(get("BoxQuantity"), C("2"));
    set("BoxQuantity", "3");
    // Three boxes of 12 give 36, and the quantity change carries on to the amount: 36 × 10 = 360.
    EXPECT_EQ(get("Quantity"), C("36"));
    EXPECT_EQ(get("Amount"), C("360"));
}

TEST_F(LineArithmeticOnLines, RecomputingAllLinesKeepsTheCurrentLine)
{
    lines.post();
    lines.append();
    set("Quantity", "1");
    set("Price", "0.125");
    set("PricePercentage", "100");
    lines.fieldByName(QStringLiteral("PriceIncludeTax")).setValue(true);
    lines.post();
    lines.first();
    // A head-wide change written silently into every line, then one recomputation.
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.edit();
        // Clearing the handler first keeps this write from recomputing, so every line still
        // carries its 13% amounts until RecomputeAllLines runs.
        lines.fieldByName(QStringLiteral("TaxRate")).setChangeHandler({});
        lines.fieldByName(QStringLiteral("TaxRate")).setValue(C("0"));
        lines.post();
    }
    lines.setRecNo(2);
    arithmetic->RecomputeAllLines();
    EXPECT_EQ(lines.recNo(), 2);
    EXPECT_EQ(get("Amount"), C("0.12"));
    EXPECT_EQ(get("TaxAmount"), C("0"));
    lines.first();
    EXPECT_EQ(get("TaxAmount"), C("0"));
    EXPECT_EQ(get("PreTaxAmount"), C("30"));
}

TEST(LineArithmeticWithoutTaxColumns, AmountIsTheGrossAlone)
{
    metadata::TModuleClass module;
    module.QuantityField = QStringLiteral("Quantity");
    module.PriceField = QStringLiteral("Price");
    module.AmountField = QStringLiteral("Amount");
    module.TaxRateField = QStringLiteral("TaxRate");   // named, but the lines lack it
    core::DataSet lines;
    for (const char *name : {"Quantity", "Price", "Amount"})
        lines.addField(QString::fromLatin1(name), core::FieldKind::Currency);
    lines.createDataSet();
    orders::LineArithmetic arithmetic(module, lines);
    // TaxRate is named by the module but absent from the lines, so tax splitting is off.
    EXPECT_FALSE(arithmetic.columns().splitsTax());
    lines.append();
    lines.fieldByName(QStringLiteral("Quantity")).setValue(C("3"));
    lines.fieldByName(QStringLiteral("Price")).setValue(C("0.375"));
    // The lowercase "price" still counts as the price column; with no price percentage column the
    // full price applies, so 3 × 0.375 = 1.125 rounds to even 1.12.
    EXPECT_TRUE(arithmetic.FieldChanged(QStringLiteral("price")));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("Amount")).asCurrency(), C("1.12"));
    // A column that takes no part in the arithmetic returns false.
    EXPECT_FALSE(arithmetic.FieldChanged(QStringLiteral("Remark")));
}

} // namespace
