/*
 * Computes the five figures of the statement of financial position, each at the beginning and at
 * the end of a period, and packs them as rows. Account money is summed from the AccountBalance
 * entries of the posting journal, counting only documents whose head is dated before the point.
 * Receivables and payables are signed sums of audited document heads less their payments. Fixed
 * assets come from the asset table, either at original amount or as capped straight-line
 * depreciation. Every figure is rounded to four decimals.
 */
#include "FinancialPosition.h"

#include "PlanningTables.h"
#include "data/RowsPacket.h"
#include "data/ModuleQueries.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace appserver::planning {

namespace {

// The posting journal and the account balances its entries move.
const QString JournalTable = QStringLiteral("PostingJournal");
const QString AccountBalanceTable = QStringLiteral("AccountBalance");

// Rounds to four decimals: 1.234567 becomes 12345.67, rounds to 12346, and gives 1.2346.
double rounded(double v) { return std::round(v * 10000) / 10000; }

} // namespace

double FinancialPosition::headSum(const metadata::TModuleClass &module, const QString &column, const QString &before)
{
    // The table is the first word of the trimmed TableName, so a name such as "Orders a" yields
    // "Orders".
    const QString table = module.TableName.trimmed().section(QLatin1Char(' '), 0, 0);
    // An empty column, or one the table does not have (compared case-insensitively), yields 0
    // instead of a failing query.
    if (column.isEmpty() || !m_store.tableColumns(table).contains(column, Qt::CaseInsensitive))
        return 0;
    // Only audited heads dated strictly before the point count, and the date is passed as a bound
    // parameter.
    const auto rows = m_store.select(QStringLiteral("SELECT sum(%1) FROM %2 WHERE \"AuditFlag\" = 1 AND \"OrderDate\" < %3")
                                         .arg(quoted(column), quoted(table), m_store.placeholder(1)),
                                     {core::Value(before)});
    // A result with no row gives 0.
    return rows.rows.empty() ? 0 : rows.rows[0][0].toDouble();
}

// For each module code and its sign, adds sign times the module's amount sum and subtracts sign
// times what its payment module paid. For example, sales of 1000 with 600 paid and returns of 100
// with 40 refunded give (1000 - 600) - (100 - 40) = 340. Unknown codes are skipped, and a module
// with no payment module contributes its whole sum.
double FinancialPosition::openAmount(const std::vector<std::pair<QString, int>> &modules, const QString &before)
{
    const metadata::ModuleStores &stores = m_catalogue.stores();
    double open = 0;
    for (const auto &[code, sign] : modules) {
        const metadata::TModuleClass *module = stores.GetModulePropertyByCode(code);
        if (!module)
            continue;
        open += sign * headSum(*module, module->SumAmountField, before);
        if (const metadata::TModuleClass *payment = stores.GetModuleProperty(module->PaymentModuleNo))
            open -= sign * headSum(*payment, payment->SumAccountPaymentAmountField, before);
    }
    return open;
}

double FinancialPosition::accountAmount(const QString &before)
{
    // Without a journal table there is no account money.
    if (m_store.tableColumns(JournalTable).isEmpty())
        return 0;
    // The date of every journalled document, from its own head table.
    const auto journal = m_store.select(QStringLiteral("SELECT \"ModuleNo\", \"OrderNo\", \"Entries\" FROM %1").arg(quoted(JournalTable)));
    double amount = 0;
    for (const auto &row : journal.rows) {
        // Text that is not a JSON array yields an empty array, so that row moves nothing.
        const QJsonArray entries = QJsonDocument::fromJson(row[2].toString().toUtf8()).array();
        double moved = 0;
        for (const QJsonValue &entry : entries) {
            const QJsonObject e = entry.toObject();
            // Only entries on AccountBalance count, and only their first delta. Entries with
            // deltas starting 500 and -200 move 300.
            if (e.value(QLatin1String("table")).toString() == AccountBalanceTable)
                moved += e.value(QLatin1String("deltas")).toArray().at(0).toDouble();
        }
        // A document with no net movement needs no date lookup.
        if (moved == 0)
            continue;
        const metadata::TModuleClass *module = m_catalogue.module(int(row[0].toInt64()));
        if (!module)
            continue;
        // The movement counts only if the document's head row with this OrderNo is dated before
        // the point.
        const auto date = m_store.select(QStringLiteral("SELECT count(*) FROM %1 WHERE \"OrderNo\" = %2 AND \"OrderDate\" < %3")
                                             .arg(quoted(module->TableName.trimmed().section(QLatin1Char(' '), 0, 0)), m_store.placeholder(1),
                                                  m_store.placeholder(2)),
                                         {row[1], core::Value(before)});
        if (!date.rows.empty() && date.rows[0][0].toInt64() > 0)
            amount += moved;
    }
    return amount;
}

// With depreciation false, sums original amounts. With depreciation true, subtracts each asset's
// depreciation, so the result is zero or negative.
double FinancialPosition::fixedAssets(const QDateTime &at, bool depreciation)
{
    const QString table = moduleTable(m_catalogue, QStringLiteral("frmFixedAsset"));
    if (m_store.tableColumns(table).isEmpty())
        return 0;
    double sum = 0;
    for (const auto &row : m_store.select(QStringLiteral("SELECT \"ObtainDate\", \"OriginalAmount\", \"DepreciationRate\" FROM %1").arg(quoted(table))).rows) {
        // Only the first ten characters are parsed as an ISO date. Unparseable dates and assets
        // obtained at or after the point are skipped.
        const QDate obtained = QDate::fromString(row[0].toString().left(10), Qt::ISODate);
        if (!obtained.isValid() || QDateTime(obtained, QTime(0, 0)) >= at)
            continue;
        const double original = row[1].toDouble();
        if (!depreciation) {
            sum += original;
            continue;
        }
        // Years are days divided by 365, and depreciation never exceeds the original amount. With
        // 1000 at 20% over 730 days, 2 years give 400. After 2000 days, 5.48 years would give
        // 1096, so it is capped at 1000.
        const double years = obtained.daysTo(at.date()) / 365.0;
        sum -= std::min(original, original * row[2].toDouble() / 100 * years);
    }
    return sum;
}

QByteArray FinancialPosition::rows(const QDateTime &begin, const QDateTime &end)
{
    // A period where begin equals end is accepted.
    if (!begin.isValid() || !end.isValid() || end < begin)
        throw std::runtime_error("the period of the statement is not a valid date range");
    const std::vector<std::pair<QString, int>> receivable = {{QStringLiteral("frmSaleOrder"), 1}, {QStringLiteral("frmSaleReturnOrder"), -1}};
    const std::vector<std::pair<QString, int>> payable = {{QStringLiteral("frmPurchaseOrder"), 1}, {QStringLiteral("frmPurchaseReturnOrder"), -1},
                                                          {QStringLiteral("frmPurchaseMaterialOrder"), 1},
                                                          {QStringLiteral("frmPurchaseMaterialReturnOrder"), -1}};
    struct Item {
        const char *code;
        bool asset;
        std::function<double(const QDateTime &)> at;
    };
    const auto text = [](const QDateTime &t) { return ModuleQueries::storedTime(t); };
    // Each item is evaluated twice, at begin and then at end, and the output rows keep this order.
    // The lambdas capture by reference, so they are only valid during this call.
    const Item items[] = {
        {"AccountAmount", true, [&](const QDateTime &t) { return accountAmount(text(t)); }},
        {"ReceivableAmount", true, [&](const QDateTime &t) { return openAmount(receivable, text(t)); }},
        {"FixedAssetsOriginalAmount", true, [&](const QDateTime &t) { return fixedAssets(t, false); }},
        {"FixedAssetsDepreciationAmount", true, [&](const QDateTime &t) { return fixedAssets(t, true); }},
        {"PayableAmount", false, [&](const QDateTime &t) { return openAmount(payable, text(t)); }},
    };
    store::QueryRows result;
    result.columns = {QStringLiteral("Code"), QStringLiteral("BeginningAmount"), QStringLiteral("EndingAmount"), QStringLiteral("IsAsset")};
    for (const Item &item : items)
        result.rows.push_back({QString::fromLatin1(item.code), rounded(item.at(begin)), rounded(item.at(end)), item.asset});
    return rowsToPacket(result);
}

} // namespace appserver::planning
