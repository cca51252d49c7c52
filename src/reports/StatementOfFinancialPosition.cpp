/*
 * Builds the fixed statement rows and fills them. Two static line lists, assets and debts, are
 * paired by index into StatementRow, and items are numbered in one run across both sides.
 * FillStatement copies each server figure into the half whose code matches, zeroes the
 * undistributed profit, and sums both sides. It then sets that profit to the asset total less the
 * first debt-side total and sums the debt side again. StatementLayout must therefore run before
 * FillStatement, which expects its codes and row numbers.
 */
#include "reports/StatementOfFinancialPosition.h"

#include "forms/Translate.h"

#include <functional>

namespace reports {

namespace {

// Only Item lines get a row number, and only Item and the three sum kinds get a code.
enum class Line { Header, Item, Sum, Total, GrandTotal, Blank };

struct LayoutLine {
    Line kind;
    const char *name;
    // Items listed without a code keep this empty code: they show no figures but still go through
    // the sums with zero amounts.
    const char *code = "";
};

const std::vector<LayoutLine> &AssetLines()
{
    // Built once on first use. The asset list has 44 lines with 25 items, numbered 1 to 25, and a
    // single Total as its last line.
    static const std::vector<LayoutLine> lines = {
        {Line::Header, "流动资产"}, {Line::Item, "货币资金", "AccountAmount"}, {Line::Item, "应收票据"}, {Line::Item, "应收股利"},
        {Line::Item, "应收利息"}, {Line::Item, "应收账款", "ReceivableAmount"}, {Line::Item, "其他应收款"}, {Line::Item, "预付账款"},
        {Line::Item, "存货"}, {Line::Item, "待摊费用"}, {Line::Item, "其他流动资产"}, {Line::Sum, "流动资产合计"}, {Line::Blank, ""},
        {Line::Header, "非流动资产"}, {Line::Item, "可供出售金融资产"}, {Line::Item, "持有出售金融资产"}, {Line::Item, "持有至到期投资"},
        {Line::Item, "投资性房地产"}, {Line::Sum, "非流动资产合计"}, {Line::Blank, ""},
        {Line::Header, "长期投资"}, {Line::Item, "长期投资"}, {Line::Blank, ""},
        {Line::Header, "固定资产"}, {Line::Item, "固定资产原价", "FixedAssetsOriginalAmount"},
        {Line::Item, "减：累计折旧", "FixedAssetsDepreciationAmount"}, {Line::Item, "固定资产净值"}, {Line::Item, "固定资产清理"},
        {Line::Item, "在建工程"}, {Line::Item, "待处理固定资产净损失"}, {Line::Sum, "固定资产合计"}, {Line::Blank, ""},
        {Line::Header, "无形资产及递延资产"}, {Line::Item, "无形资产"}, {Line::Item, "长期待摊费用"}, {Line::Sum, "无形资产及递延资产合计"},
        {Line::Blank, ""}, {Line::Header, "其他长期资产"}, {Line::Item, "其他长期资产"}, {Line::Blank, ""},
        {Line::Header, "递延税项"}, {Line::Item, "递延税款借项"}, {Line::Blank, ""}, {Line::Total, "资产总计"}};
    return lines;
}

const std::vector<LayoutLine> &DebtLines()
{
    // 41 lines with 25 items, numbered 26 to 50. A first Total closes the liabilities and a second
    // closes the equity, and the GrandTotal comes last.
    static const std::vector<LayoutLine> lines = {
        {Line::Header, "流动负债"}, {Line::Item, "短期借款"}, {Line::Item, "应付票据"}, {Line::Item, "应付账款", "PayableAmount"},
        {Line::Item, "预收账款"}, {Line::Item, "其他应付款"}, {Line::Item, "应付工资", "PayableSalaryAmount"}, {Line::Item, "应付福利费"},
        {Line::Item, "未交税金"}, {Line::Item, "未付利润"}, {Line::Item, "其他应交款"}, {Line::Item, "预提费用"}, {Line::Item, "预计负债"},
        {Line::Item, "一年内到期的长期负债"}, {Line::Item, "其他流动负债"}, {Line::Sum, "流动负债合计"}, {Line::Blank, ""},
        {Line::Header, "长期负债"}, {Line::Item, "长期借款"}, {Line::Item, "应付债券"}, {Line::Item, "长期应付款"},
        {Line::Item, "其他长期负债"}, {Line::Item, "其中：住房周转金"}, {Line::Sum, "长期负债合计"}, {Line::Blank, ""},
        {Line::Header, "递延税项"}, {Line::Item, "递延税款贷项"}, {Line::Blank, ""}, {Line::Total, "负债合计"}, {Line::Blank, ""},
        {Line::Blank, ""}, {Line::Header, "所有者权益"}, {Line::Item, "实收资本"}, {Line::Item, "资本公积"}, {Line::Item, "盈余公积"},
        {Line::Item, "其中：公益金"}, {Line::Item, "未分配利润", "UndistributedProfit"}, {Line::Total, "所有者权益合计"},
        {Line::Blank, ""}, {Line::Blank, ""}, {Line::GrandTotal, "负债及所有者权益总计"}};
    return lines;
}

QString CodeOf(const LayoutLine &line)
{
    switch (line.kind) {
    case Line::Item:
        // An item with no code yields an empty string here.
        return QString::fromLatin1(line.code);
    case Line::Sum:
        return StatementSumCode;
    case Line::Total:
        return StatementTotalCode;
    case Line::GrandTotal:
        return StatementGrandTotalCode;
    case Line::Header:
    case Line::Blank:
        break;
    }
    return {};
}

StatementHalf HalfOf(const LayoutLine &line, const QString &indent, int &rowNo)
{
    const bool item = line.kind == Line::Item;
    // Blank lines have an empty name, which is left untranslated.
    const QString name = line.name[0] ? forms::Translate(QString::fromUtf8(line.name)) : QString();
    // rowNo is shared by reference and is incremented only for items, so numbering continues
    // across both passes of StatementLayout.
    return {CodeOf(line), item ? indent + name : name, item ? ++rowNo : 0};
}

struct RunningPair {
    double beginning = 0, ending = 0;
    void add(const StatementHalf &half)
    {
        beginning += half.beginning;
        ending += half.ending;
    }
    // After writing its sums the pair resets itself, so the next sum row of the same kind starts
    // from zero; amount is always ending minus beginning.
    void moveInto(StatementHalf &half)
    {
        half.beginning = beginning;
        half.ending = ending;
        half.amount = ending - beginning;
        *this = {};
    }
};

// The sums down one side, top to bottom.
void SumSide(std::vector<StatementRow> &rows, const std::function<StatementHalf &(StatementRow &)> &side)
{
    // Only items add to the three pairs, so a total is built from the items themselves and never
    // from the sum rows above it.
    RunningPair section, total, grand;
    for (StatementRow &row : rows) {
        StatementHalf &half = side(row);
        const bool sumRow = half.code == StatementSumCode || half.code == StatementTotalCode || half.code == StatementGrandTotalCode;
        if (half.rowNo > 0 && !sumRow) {
            section.add(half);
            total.add(half);
            grand.add(half);
        } else if (half.code == StatementSumCode) {
            // A Sum row takes the items since the last non-item row, since every header, blank or
            // sum row clears section below.
            section.moveInto(half);
        } else if (half.code == StatementTotalCode) {
            // On the debt side the first Total takes every liability item. The second takes only
            // the equity items, because the first Total reset the pair.
            total.moveInto(half);
        } else if (half.code == StatementGrandTotalCode) {
            // The grand pair is never reset by another kind, so the GrandTotal takes every item on
            // its side; the asset side has no GrandTotal line.
            grand.moveInto(half);
        }
        // Sum rows also have row number zero, so this clears section after them as well as after
        // headers and blanks.
        if (half.rowNo == 0)
            section = {};
    }
}

StatementHalf &AssetSide(StatementRow &row) { return row.asset; }
StatementHalf &DebtSide(StatementRow &row) { return row.debt; }

// Only the first half with the code is returned, on the chosen side.
StatementHalf *FindHalf(std::vector<StatementRow> &rows, bool asset, const QString &code)
{
    for (StatementRow &row : rows) {
        StatementHalf &half = asset ? row.asset : row.debt;
        if (half.code == code)
            return &half;
    }
    return nullptr;
}

} // namespace

std::vector<StatementRow> StatementLayout(const QString &indent)
{
    const std::vector<LayoutLine> &assets = AssetLines();
    const std::vector<LayoutLine> &debts = DebtLines();
    // With 44 asset lines and 41 debt lines, the debt half of the last three rows stays default:
    // empty and without figures.
    std::vector<StatementRow> rows(std::max(assets.size(), debts.size()));
    int rowNo = 0;
    for (size_t i = 0; i < assets.size(); ++i)
        rows[i].asset = HalfOf(assets[i], indent, rowNo);
    for (size_t i = 0; i < debts.size(); ++i)
        rows[i].debt = HalfOf(debts[i], indent, rowNo);
    return rows;
}

void FillStatement(std::vector<StatementRow> &rows, const std::vector<StatementFigure> &figures)
{
    for (const StatementFigure &figure : figures) {
        // An empty code would match a header or blank half, so figures without a code are dropped.
        if (figure.code.isEmpty())
            continue;
        // Figures for a code not in the layout are ignored; when a code repeats, the later figure
        // overwrites the earlier one.
        if (StatementHalf *half = FindHalf(rows, figure.isAsset, figure.code)) {
            half->beginning = figure.beginning;
            half->ending = figure.ending;
            half->amount = figure.ending - figure.beginning;
        }
    }
    StatementHalf *profit = FindHalf(rows, false, UndistributedProfitCode);
    // Zeroed so that no server figure for the profit enters the first debt-side sums.
    if (profit)
        *profit = {profit->code, profit->name, profit->rowNo, 0, 0, 0};
    SumSide(rows, AssetSide);
    SumSide(rows, DebtSide);
    const StatementHalf *assetTotal = FindHalf(rows, true, StatementTotalCode);
    // This is the first debt-side Total, which closes the liabilities.
    const StatementHalf *liabilities = FindHalf(rows, false, StatementTotalCode);
    if (!profit || !assetTotal || !liabilities)
        return;
    // Example: asset total ending 1000 and liabilities ending 600 give a profit ending of 400.
    // With no other equity figures, the second sum then shows equity 400 and grand total 1000.
    profit->beginning = assetTotal->beginning - liabilities->beginning;
    profit->amount = assetTotal->amount - liabilities->amount;
    profit->ending = assetTotal->ending - liabilities->ending;
    // A second pass, because the equity total and the grand total were computed while the profit
    // was still zero.
    SumSide(rows, DebtSide);
}

} // namespace reports
