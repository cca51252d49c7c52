// What the report window computes from fetched rows: percentages, chart points, the search time, the
// grouping's columns, the jump target, expiry colours and the salary formula.
#include "QtTestApp.h"

#include "core/DataSet.h"
#include "metadata/uModuleFieldClass.h"
#include "reports/ReportFigures.h"
#include "reports/StatementOfFinancialPosition.h"

#include <array>
#include <optional>
#include <tuple>
#include <gtest/gtest.h>

namespace {

// Builds a detached data set with one field per name. Names starting with Goods, and ModuleName,
// become wide memo text, and every other field is a float, so whole numbers such as an order
// number go in as 5.0. Rows are appended unlogged and the cursor is left on the first row.
std::unique_ptr<core::DataSet> rowsOf(const QStringList &names, const std::vector<std::vector<core::Value>> &values)
{
    auto rows = std::make_unique<core::DataSet>();
    for (const QString &name : names)
        rows->addField(name, name.startsWith(QLatin1String("Goods")) || name == QLatin1String("ModuleName") ? core::FieldKind::WideMemo
                                                                                                           : core::FieldKind::Float);
    rows->createDataSet();
    for (const auto &row : values)
        rows->appendRowUnlogged(row);
    rows->first();
    return rows;
}

// Quantities 1, 3 and 4 total 8, giving 12.5, 37.5 and 50 percent. The Amount column totals 0, so
// its percentages stay null and it is left out of the returned list, as is the column the rows
// lack.
TEST(ReportFigures, PercentagesOfAColumnSumTo100AndAZeroTotalLeavesThem)
{
    auto rows = rowsOf({QStringLiteral("GoodsName"), QStringLiteral("Quantity"), QStringLiteral("QuantityPercentage"), QStringLiteral("Amount"),
                        QStringLiteral("AmountPercentage")},
                       {{QStringLiteral("a"), 1.0, core::Value(), 0.0, core::Value()},
                        {QStringLiteral("b"), 3.0, core::Value(), 0.0, core::Value()},
                        {QStringLiteral("c"), 4.0, core::Value(), 0.0, core::Value()}});
    // The cursor is moved off the first row to check that the calculation puts it back where it
    // was.
    rows->setRecNo(2);
    EXPECT_EQ(reports::CalculatePercentage(*rows, {QStringLiteral("Quantity"), QStringLiteral("Amount"), QStringLiteral("Missing")}),
              QStringList{QStringLiteral("QuantityPercentage")});
    EXPECT_EQ(rows->recNo(), 2);
    const double expected[] = {12.5, 37.5, 50};
    for (int row = 0; row < 3; ++row) {
        // Columns 2 and 4 are QuantityPercentage and AmountPercentage.
        EXPECT_DOUBLE_EQ(rows->valueAt(row, 2).toDouble(), expected[row]);
        EXPECT_TRUE(rows->valueAt(row, 4).isNull());
    }
}

TEST(ReportFigures, ChartPointsAddUpEqualLabelsAndFoldTheSmallestIntoTheRest)
{
    auto rows = rowsOf({QStringLiteral("GoodsName"), QStringLiteral("Quantity")},
                       {{QStringLiteral("a"), 5.0}, {QStringLiteral("b"), 1.0}, {QStringLiteral("a"), 2.0}, {QStringLiteral("c"), 9.0}, {QStringLiteral("d"), 0.5}});
    // A limit of 10 is above the four labels, so nothing folds; a comes first though c is larger,
    // and its value is 5 + 2 = 7.
    const auto all = reports::ChartPoints(*rows, QStringLiteral("GoodsName"), QStringLiteral("Quantity"), 10, QStringLiteral("rest"));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].label, QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(all[0].value, 7);
    // With a limit of 3 the two largest stay, c (9) then a (7), and b (1) and d (0.5) fold into
    // the rest as 1.5.
    const auto folded = reports::ChartPoints(*rows, QStringLiteral("GoodsName"), QStringLiteral("Quantity"), 3, QStringLiteral("rest"));
    ASSERT_EQ(folded.size(), 3u);
    EXPECT_EQ(folded[0].label, QStringLiteral("c"));
    EXPECT_EQ(folded[1].label, QStringLiteral("a"));
    EXPECT_EQ(folded[2].label, QStringLiteral("rest"));
    EXPECT_DOUBLE_EQ(folded[2].value, 1.5);
    // A value column the rows lack yields no points.
    EXPECT_TRUE(reports::ChartPoints(*rows, QStringLiteral("GoodsName"), QStringLiteral("Amount"), 3, QStringLiteral("rest")).empty());
}

TEST(ReportFigures, SearchTimeShowsSecondsWithUpToThreeDecimals)
{
    // Milliseconds become seconds with trailing zeros dropped: 2000 gives 2s, 7 gives 0.007s, and
    // 61001 stays in seconds rather than turning into minutes.
    const std::pair<qint64, const char *> cases[] = {{1250, "1.25s"}, {2000, "2s"}, {7, "0.007s"}, {0, "0s"}, {61001, "61.001s"}};
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(reports::SearchTimeText(ms), QString::fromLatin1(text)) << ms;
}

TEST(ReportFigures, AGroupingShowsItsFieldsAndTheSummedOnes)
{
    // Price is visible but neither grouped nor summed, so it shows only when nothing is grouped.
    // Amount is summed and is a finance field, so the last argument decides whether it shows.
    metadata::TModuleFieldClass goods, quantity, price, cost;
    goods.FieldName = QStringLiteral("GoodsName");
    goods.VisibleFlag = true;
    quantity.FieldName = QStringLiteral("Quantity");
    quantity.VisibleFlag = true;
    quantity.SumFlag = true;
    price.FieldName = QStringLiteral("Price");
    price.VisibleFlag = true;
    cost.FieldName = QStringLiteral("Amount");
    cost.SumFlag = true;
    cost.VisibleFlag = true;
    cost.FinanceFieldFlag = true;
    const QStringList grouped{QStringLiteral("GoodsName")};
    EXPECT_TRUE(reports::GroupedColumnVisible(goods, grouped, true));
    EXPECT_TRUE(reports::GroupedColumnVisible(quantity, grouped, true));
    EXPECT_FALSE(reports::GroupedColumnVisible(price, grouped, true));
    EXPECT_TRUE(reports::GroupedColumnVisible(price, {}, true));
    EXPECT_TRUE(reports::GroupedColumnVisible(cost, grouped, true));
    EXPECT_FALSE(reports::GroupedColumnVisible(cost, grouped, false));
}

TEST(ReportFigures, ARowJumpsToItsOwnModuleOrTheNamedOneOrTheColumnsSource)
{
    // Order and module numbers are float fields here, as rowsOf makes them, so 13004.0 comes back
    // as the integer 13004.
    auto own = rowsOf({QStringLiteral("OrderNo"), QStringLiteral("ModuleNo")}, {{5.0, 13004.0}});
    // A document column with a ModuleNo field in the row jumps to that module.
    EXPECT_EQ(reports::SourceModuleOfRow(*own, QStringLiteral("OrderNo"), 99), 13004);
    auto named = rowsOf({QStringLiteral("OrderNo"), QStringLiteral("ModuleNo2")}, {{5.0, 14005.0}});
    // Both ModuleName2 and PaymentModuleName2 are answered from the row's ModuleNo2.
    EXPECT_EQ(reports::SourceModuleOfRow(*named, QStringLiteral("ModuleName2"), 99), 14005);
    EXPECT_EQ(reports::SourceModuleOfRow(*named, QStringLiteral("PaymentModuleName2"), 99), 14005);
    // OrderNo with no ModuleNo field in the row falls back to the module passed last, 99.
    EXPECT_EQ(reports::SourceModuleOfRow(*named, QStringLiteral("OrderNo"), 99), 99);
}

TEST(SpecialReports, ExpiryColoursByShelfLifeMargin)
{
    const struct {
        int shelfLife, remaining;
        QColor colour;
    } cases[] = {{20, 2, QColor(Qt::magenta)}, {20, 0, QColor(Qt::red)}, {20, 3, QColor()}, {10, 1, QColor(Qt::magenta)}, {10, 2, QColor()},
                 {40, 3, QColor(Qt::magenta)}, {40, -5, QColor(Qt::red)}, {0, -5, QColor()}};
    // In these cases 20 days of shelf life turn magenta at 2 left and stay plain at 3, 10 days
    // turn magenta at 1 and not at 2, and 40 days at 3. Nothing left, or less, is red, and a zero
    // shelf life has no colour even 5 days over.
    for (const auto &c : cases)
        EXPECT_EQ(reports::ExpiryColour(c.shelfLife, c.remaining), c.colour) << c.shelfLife << " " << c.remaining;
}

TEST(SpecialReports, TheSalaryFormula)
{
    // In the second case 3000 + 250.5 + 100 + 80 + 50 + 300 + 20 = 3800.5, and less the 200
    // housing fund and 30.5 deduction that is 3570; 3 percent tax is 107.1, leaving 3462.9. A
    // negative pre-tax amount gives a negative tax. 7.5 percent of 1234.5678 is 92.592585, matched
    // only as 92.5926, so the tax is rounded to four decimals.
    const struct {
        reports::SalaryLine line;
        double preTax, tax, paid;
    } cases[] = {
        {{.basic = 5000, .socialInsurance = 500, .taxRate = 10}, 4500, 450, 4050},
        {{.basic = 3000, .sale = 250.5, .piece = 100, .hourly = 80, .housingFund = 200, .subsidy = 50, .bonus = 300, .other = 20, .deduction = 30.5, .taxRate = 3},
         3570, 107.1, 3462.9},
        {{.basic = 1000, .taxRate = 0}, 1000, 0, 1000},
        {{.basic = 100, .deduction = 150, .taxRate = 10}, -50, -5, -45},
        {{.basic = 1234.5678, .taxRate = 7.5}, 1234.5678, 92.5926, 1141.9752},
    };
    for (const auto &c : cases) {
        const reports::SalaryFigures f = reports::SalaryOf(c.line);
        EXPECT_DOUBLE_EQ(f.preTax, c.preTax);
        EXPECT_DOUBLE_EQ(f.tax, c.tax);
        EXPECT_DOUBLE_EQ(f.paid, c.paid);
    }
}

TEST(SpecialReports, TheStatementOfFinancialPositionSumsBothSidesAndBalancesWithTheProfit)
{
    // The argument is prefixed to each item name, as rows[1] shows.
    std::vector<reports::StatementRow> rows = reports::StatementLayout(QStringLiteral("    "));
    ASSERT_EQ(rows.size(), 44u);
    EXPECT_EQ(rows[1].asset.rowNo, 1);
    EXPECT_EQ(rows[1].asset.name, QStringLiteral("    货币资金"));
    EXPECT_EQ(rows[1].debt.rowNo, 26);   // the right side numbers on after the 25 asset items
    EXPECT_EQ(rows[0].asset.rowNo, 0);   // a header

    // AccountAmount 100 to 150 and ReceivableAmount 0 to 320 give current assets of 100, 370 and
    // 470. Fixed assets of 1000, less depreciation of 100 then 110, give 900, -10 and 890. The
    // NoSuchRow entry finds no row and changes no total, so assets stay 1000 at the start.
    reports::FillStatement(rows, {{QStringLiteral("AccountAmount"), 100, 150, true},
                                  {QStringLiteral("ReceivableAmount"), 0, 320, true},
                                  {QStringLiteral("FixedAssetsOriginalAmount"), 1000, 1000, true},
                                  {QStringLiteral("FixedAssetsDepreciationAmount"), -100, -110, true},
                                  {QStringLiteral("PayableAmount"), 0, 500, false},
                                  {QStringLiteral("PayableSalaryAmount"), 0, 60, false},
                                  {QStringLiteral("NoSuchRow"), 5, 5, true}});
    // Finds a row by its name with the indent trimmed, on the chosen side, and returns its
    // beginning, change and ending. A name that is not found fails the test and returns zeros, so
    // the comparison fails as well.
    const auto named = [&](bool asset, const char *name) {
        for (const reports::StatementRow &row : rows) {
            const reports::StatementHalf &half = asset ? row.asset : row.debt;
            if (half.name.trimmed() == QString::fromUtf8(name))
                return std::array{half.beginning, half.amount, half.ending};
        }
        ADD_FAILURE() << name;
        return std::array{0.0, 0.0, 0.0};
    };
    // The undistributed profit balances the sides: 1000 assets less 0 debts at the start and 1360
    // less 560 at the end give 1000, -200 and 800, so the right side's total meets the assets at
    // 1360.
    const struct {
        bool asset;
        const char *name;
        std::array<double, 3> figures;
    } expected[] = {{true, "货币资金", {100, 50, 150}},
                    {true, "流动资产合计", {100, 370, 470}},
                    {true, "非流动资产合计", {0, 0, 0}},
                    {true, "固定资产合计", {900, -10, 890}},
                    {true, "资产总计", {1000, 360, 1360}},
                    {false, "流动负债合计", {0, 560, 560}},
                    {false, "负债合计", {0, 560, 560}},
                    {false, "未分配利润", {1000, -200, 800}},
                    {false, "所有者权益合计", {1000, -200, 800}},
                    {false, "负债及所有者权益总计", {1000, 360, 1360}}};
    for (const auto &e : expected)
        EXPECT_EQ(named(e.asset, e.name), e.figures) << e.name;
}

// Rows of one parent share its finished amount in their order, each row's own payment counting
// first. In the fourth case 100, less 30 paid, less 50 finished, leaves 20 unfinished. In every
// case here a covered row that is not its group's last keeps a null unfinished amount.
TEST(ReportFigures, AParentsFinishedAmountIsSpreadOverItsRowsAndTheExcessStaysOnItsLastRow)
{
    struct Row {
        const char *parent;
        double finished, paid, amount;
        double expectedFinished;
        std::optional<double> expectedUnfinished;
    };
    const std::vector<std::vector<Row>> cases = {
        // 150 paid on the parent: the first row is covered, the second gets the rest
        {{"P1", 150, 0, 100, 100, {}}, {"P1", 150, 0, 100, 50, 50}},
        // more paid than the rows need: the excess on the last row, as a negative unfinished amount
        {{"P1", 300, 0, 100, 100, {}}, {"P1", 300, 0, 100, 200, -100}},
        // ... also when another parent follows; a row's own payment counts first
        {{"P1", 300, 0, 100, 100, {}}, {"P1", 300, 0, 100, 200, -100}, {"P2", 0, 10, 50, 0, 40}},
        {{"P1", 50, 30, 100, 50, 20}},
        // rows of no parent are groups of their own
        {{"", 20, 0, 50, 20, 30}, {"", 60, 0, 50, 60, -10}},
    };
    // In the last case the two rows without a parent settle alone: 50 less 20 leaves 30, and 50
    // less 60 leaves -10.
    for (size_t c = 0; c < cases.size(); ++c) {
        std::vector<reports::ParentFinishRow> rows;
        for (const Row &row : cases[c])
            rows.push_back({QString::fromLatin1(row.parent), row.finished, row.paid, row.amount});
        reports::SpreadParentFinishAmount(rows);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_DOUBLE_EQ(rows[i].finished, cases[c][i].expectedFinished) << "case " << c << " row " << i;
            EXPECT_EQ(rows[i].unfinishedNull, !cases[c][i].expectedUnfinished.has_value()) << "case " << c << " row " << i;
            if (cases[c][i].expectedUnfinished)
                EXPECT_DOUBLE_EQ(rows[i].unfinished, *cases[c][i].expectedUnfinished) << "case " << c << " row " << i;
        }
    }
}

TEST(ReportFigures, AllocatingOnAReportsRowsSortsByParentAndBackByOrder)
{
    core::DataSet rows;
    rows.addField(QStringLiteral("OrderNo"), core::FieldKind::Integer);
    rows.addField(QStringLiteral("ParentOrderNo"), core::FieldKind::Integer);
    rows.addField(QStringLiteral("ParentFinish"), core::FieldKind::Float);
    rows.addField(QStringLiteral("Paid"), core::FieldKind::Float);
    rows.addField(QStringLiteral("Amount"), core::FieldKind::Float);
    rows.addField(QStringLiteral("Unfinished"), core::FieldKind::Float);
    rows.createDataSet();
    // Order 3 belongs to parent 1 with order 1; order 2 to parent 2.
    for (const auto &[order, parent, finish, amount] : std::vector<std::tuple<qint64, qint64, double, double>>{{3, 1, 120, 80}, {2, 2, 0, 40}, {1, 1, 120, 80}}) {
        rows.append();
        rows.fieldByName(QStringLiteral("OrderNo")).setValue(core::Value(order));
        rows.fieldByName(QStringLiteral("ParentOrderNo")).setValue(core::Value(parent));
        rows.fieldByName(QStringLiteral("ParentFinish")).setValue(core::Value(finish));
        rows.fieldByName(QStringLiteral("Paid")).setValue(core::Value(0.0));
        rows.fieldByName(QStringLiteral("Amount")).setValue(core::Value(amount));
        rows.post();
    }
    // The field names are given as parent, parent's finished amount, paid, amount and unfinished;
    // the ParentFinish column is overwritten with each row's share.
    ASSERT_TRUE(reports::AllocateParentFinishAmount(rows, {QStringLiteral("ParentOrderNo"), QStringLiteral("ParentFinish"), QStringLiteral("Paid"),
                                                          QStringLiteral("Amount"), QStringLiteral("Unfinished")}));
    std::vector<std::pair<double, double>> got;
    for (rows.first(); !rows.eof(); rows.next())
        got.emplace_back(rows.fieldByName(QStringLiteral("ParentFinish")).value().toDouble(),
                         rows.fieldByName(QStringLiteral("Unfinished")).value().toDouble());
    // By order number again: 1 (parent 1, covered), 2 (parent 2, nothing paid), 3 (parent 1, 40 of 80).
    EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{80, 0}, {0, 40}, {40, 40}}));
    // An unknown parent field makes the allocation return false.
    EXPECT_FALSE(reports::AllocateParentFinishAmount(rows, {QStringLiteral("NoSuchField"), {}, {}, {}, {}}));
}

} // namespace
