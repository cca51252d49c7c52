/*
 * Applies a document's Effects to balance rows and unique-code rows, and journals them so they can
 * be undone. post sorts the effects by table and key, applies each one, and collects stock
 * shortages and unique-code refusals. It throws only after every effect has been applied;
 * otherwise it writes one journal row holding the effects as JSON, keyed by module and order
 * number. reverse reads that row back, negates every delta, applies the effects in the same order
 * and then deletes the row. When a reversal fails, blockedBy names the latest other journalled
 * document that touched the same row. Average-cost amounts are fixed at posting and journalled as
 * Given, so reversal undoes exactly the amount posted.
 */
#include "Ledger.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <mutex>

namespace appserver::posting {

namespace {

const QString UniqueCodeTable = QStringLiteral("GoodsUniqueCode");
// Tolerance for shortages and for a zero average quantity.
constexpr double Epsilon = 0.00005;   // below the fourth decimal

// Rounds to four decimals: 1.23456 becomes 1.2346. Deltas are rounded this way before they are
// written.
double round4(double x) { return std::round(x * 10000.0) / 10000.0; }

// A value whose text parses as a whole number becomes a JSON number, and any other value stays a
// string; for example "42" becomes 42 and "A1" stays "A1".
QJsonValue toJson(const core::Value &v)
{
    if (v.isNull())
        return QJsonValue();
    bool whole = false;
    const qint64 n = v.toString().toLongLong(&whole);
    return whole ? QJsonValue(double(n)) : QJsonValue(v.toString());
}

// JSON numbers come back as qint64. toJson writes numbers only for whole values, so key values
// survive the round trip.
core::Value fromJson(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return {};
    if (v.isDouble())
        return core::Value(qint64(v.toDouble()));
    return core::Value(v.toString());
}

// Stores the kind as "code" or "balance" and the deltas as they were applied. The cost mode is not
// stored.
QJsonObject effectToJson(const Effect &e)
{
    QJsonArray keys, deltas;
    for (const core::Value &v : e.keyValues)
        keys.append(toJson(v));
    for (double d : e.deltas)
        deltas.append(d);
    return QJsonObject{{QStringLiteral("kind"), e.kind == Effect::Kind::UniqueCode ? QStringLiteral("code") : QStringLiteral("balance")},
                       {QStringLiteral("table"), e.table},
                       {QStringLiteral("keyColumns"), QJsonArray::fromStringList(e.keyColumns)},
                       {QStringLiteral("keys"), keys},
                       {QStringLiteral("valueColumns"), QJsonArray::fromStringList(e.valueColumns)},
                       {QStringLiteral("deltas"), deltas},
                       {QStringLiteral("stock"), e.mustNotGoNegative},
                       {QStringLiteral("insert"), e.insertMissing},
                       {QStringLiteral("label"), e.label}};
}

// Every journalled effect reads back as Cost::Given, so reverse never recomputes an average but
// negates the stored amount.
Effect effectFromJson(const QJsonObject &o)
{
    Effect e;
    e.kind = o.value(QStringLiteral("kind")).toString() == QLatin1String("code") ? Effect::Kind::UniqueCode : Effect::Kind::Balance;
    e.table = o.value(QStringLiteral("table")).toString();
    for (const QJsonValue &v : o.value(QStringLiteral("keyColumns")).toArray())
        e.keyColumns << v.toString();
    for (const QJsonValue &v : o.value(QStringLiteral("keys")).toArray())
        e.keyValues.push_back(fromJson(v));
    for (const QJsonValue &v : o.value(QStringLiteral("valueColumns")).toArray())
        e.valueColumns << v.toString();
    for (const QJsonValue &v : o.value(QStringLiteral("deltas")).toArray())
        e.deltas.push_back(v.toDouble());
    e.mustNotGoNegative = o.value(QStringLiteral("stock")).toBool();
    e.insertMissing = o.value(QStringLiteral("insert")).toBool();
    e.label = o.value(QStringLiteral("label")).toString();
    e.cost = Effect::Cost::Given;
    return e;
}

// "a" = $1 AND "b" = $2 ..., numbering from `from`.
QString keyCondition(store::AccountSetStore &store, const QStringList &columns, int from)
{
    // Pairs each column with placeholders from, from+1 and so on, matching the order of keyValues.
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i)
        parts << QStringLiteral("%1 = %2").arg(quoted(columns[i]), store.placeholder(from + i));
    return parts.join(QLatin1String(" AND "));
}

// Balance rows are touched in key order, so that two audits never wait for each other crosswise.
bool touchesBefore(const Effect &a, const Effect &b)
{
    // Orders by table name, then by key values compared as text, so "10" sorts before "9". Effects
    // on the same row compare equal and keep their order under stable_sort.
    if (a.table != b.table)
        return a.table < b.table;
    for (size_t i = 0; i < a.keyValues.size() && i < b.keyValues.size(); ++i) {
        const QString x = a.keyValues[i].toString(), y = b.keyValues[i].toString();
        if (x != y)
            return x < y;
    }
    return false;
}

} // namespace

Effect uniqueCodeMove(const QString &code, qint64 warehouseNo, qint64 goodsNo, qint64 colorNo, qint64 sizeNo,
                      const core::Value &productionDate, int direction, const QString &label)
{
    // A positive direction moves the code in and a negative one moves it out; applyUniqueCode
    // reads only the sign of the delta.
    Effect e;
    e.kind = Effect::Kind::UniqueCode;
    e.table = UniqueCodeTable;
    e.keyColumns = {QStringLiteral("UniqueCode"), QStringLiteral("WarehouseNo"), QStringLiteral("GoodsNo"),
                    QStringLiteral("ColorNo"), QStringLiteral("SizeNo"), QStringLiteral("ProductionDate")};
    e.keyValues = {core::Value(code), core::Value(warehouseNo), core::Value(goodsNo), core::Value(colorNo),
                   core::Value(sizeNo), productionDate};
    e.valueColumns = {QStringLiteral("InWarehouseFlag")};
    e.deltas = {double(direction)};
    e.label = label;
    return e;
}

void Ledger::ensureTables(store::AccountSetStore &store)
{
    // CREATE ... IF NOT EXISTS keeps a second process harmless; the mutex keeps this one's calls apart.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // Returns early when both tables already exist in this account set.
    if (!store.tableColumns(JournalTable).isEmpty() && !store.tableColumns(AccountBalanceTable).isEmpty())
        return;
    store.transaction([&] {
        // The journal keeps one row per module and order number. Entries holds the JSON array
        // written by journal.
        store.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"ModuleNo\" BIGINT NOT NULL, \"OrderNo\" BIGINT NOT NULL, "
                                     "\"PostTime\" TEXT NOT NULL, \"Entries\" TEXT NOT NULL, PRIMARY KEY (\"ModuleNo\", \"OrderNo\"))")
                          .arg(quoted(JournalTable)));
        store.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"AccountNo\" BIGINT NOT NULL PRIMARY KEY, \"Amount\" NUMERIC(19, 4))")
                          .arg(quoted(AccountBalanceTable)));
    });
}

QString Ledger::keyText(const Effect &effect) const
{
    // Example: a balance effect on table "Stock" with keys 3 and 7 gives Stock[3,7]. blockedBy
    // compares rows by this text.
    QJsonArray keys;
    // a unique code is one row whatever warehouse it moves through
    const size_t count = effect.kind == Effect::Kind::UniqueCode ? 1 : effect.keyValues.size();
    for (size_t i = 0; i < count; ++i)
        keys.append(toJson(effect.keyValues[i]));
    return effect.table + QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact));
}

void Ledger::apply(Effect &e, bool allowNegative, std::vector<QString> &shortLines, std::optional<Refusal> &refusal)
{
    // Unique codes go their own way: their refusal replaces the balance arithmetic and shortage
    // check.
    if (e.kind == Effect::Kind::UniqueCode) {
        applyUniqueCode(e, refusal);
        return;
    }
    const int keys = int(e.keyColumns.size());
    const QString where = keyCondition(m_store, e.keyColumns, 1);
    // The average amount is the delta quantity times the current amount over the current quantity.
    // For example, a row of 20 at 300 with delta -4 gives -60. A row with no quantity left, or
    // with no row at all, gives 0.
    if (e.cost == Effect::Cost::Average) {
        // PostgreSQL: lock the row now, so that the average is the one the update below changes
        const QString lock = m_store.dialect() == tsql::Dialect::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
        const store::QueryRows rows = m_store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4%5")
                                                         .arg(quoted(e.valueColumns[0]), quoted(e.valueColumns[1]), quoted(e.table), where, lock),
                                                     e.keyValues);
        const double quantity = rows.rows.empty() || rows.rows[0][0].isNull() ? 0.0 : rows.rows[0][0].toDouble();
        const double amount = rows.rows.empty() || rows.rows[0][1].isNull() ? 0.0 : rows.rows[0][1].toDouble();
        e.deltas[1] = quantity > Epsilon ? round4(e.deltas[0] * amount / quantity) : 0.0;
        e.cost = Effect::Cost::Given;
    }
    // Key values come first and the rounded deltas after them, which is the numbering the UPDATE
    // below expects (keys+i+1).
    std::vector<core::Value> params = e.keyValues;
    for (double d : e.deltas)
        params.emplace_back(round4(d));
    store::QueryRows after;
    // Upsert: the ON CONFLICT target needs a unique index on exactly the key columns. On conflict
    // each value column adds the new delta, with NULL counting as 0. insertExtras appear only in
    // VALUES, so they take effect only when the row is new.
    if (e.insertMissing) {
        QStringList columns = e.keyColumns + e.valueColumns, sets;
        for (const auto &[column, value] : e.insertExtras) {
            columns << column;
            params.push_back(value);
        }
        QStringList quotedColumns, keyList;
        for (const QString &c : columns)
            quotedColumns << quoted(c);
        for (const QString &c : e.keyColumns)
            keyList << quoted(c);
        for (const QString &c : e.valueColumns)
            sets << QStringLiteral("%1 = COALESCE(%2.%1, 0) + excluded.%1").arg(quoted(c), quoted(e.table));
        after = m_store.select(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO UPDATE SET %5 RETURNING %6")
                                   .arg(quoted(e.table), quotedColumns.join(QLatin1String(", ")), marks(m_store, 1, int(params.size())),
                                        keyList.join(QLatin1String(", ")), sets.join(QLatin1String(", ")), quoted(e.valueColumns[0])),
                               params);
    } else {
        QStringList sets;
        for (int i = 0; i < e.valueColumns.size(); ++i)
            sets << QStringLiteral("%1 = COALESCE(%1, 0) + %2").arg(quoted(e.valueColumns[i]), m_store.placeholder(keys + i + 1));
        // RETURNING gives the first value column after the change. If no row matches, the effect
        // is refused with its label and key.
        after = m_store.select(QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
                                   .arg(quoted(e.table), sets.join(QLatin1String(", ")), where, quoted(e.valueColumns[0])),
                               params);
        if (after.rows.empty())
            badInput(QStringLiteral("%1: there is no row %2 in %3").arg(e.label, keyText(e), e.table));
    }
    // A shortage is recorded only for decreasing stock effects when negative stock is not allowed
    // and the new balance falls below -0.00005. All labels are gathered before post throws.
    if (e.mustNotGoNegative && !allowNegative && e.deltas[0] < 0 && !after.rows.empty()
        && !after.rows[0][0].isNull() && after.rows[0][0].toDouble() < -Epsilon)
        shortLines.push_back(e.label);
}

void Ledger::applyUniqueCode(const Effect &e, std::optional<Refusal> &refusal)
{
    const core::Value code = e.keyValues[0], warehouse = e.keyValues[1];
    const QString table = quoted(e.table);
    // Moving in: any row of this code that is not in a warehouse is moved into this one. If none
    // exists, a new row is inserted, and a conflict on UniqueCode means the code is already in a
    // warehouse. Only the first refusal is kept.
    if (e.deltas[0] > 0) {
        // in: the code must not be in any warehouse now
        const qint64 moved = m_store.execute(
            QStringLiteral("UPDATE %1 SET \"InWarehouseFlag\" = 1, \"WarehouseNo\" = %2 WHERE \"UniqueCode\" = %3 AND COALESCE(\"InWarehouseFlag\", 0) = 0")
                .arg(table, m_store.placeholder(1), m_store.placeholder(2)),
            {warehouse, code});
        if (moved > 0)
            return;
        const qint64 created = m_store.execute(
            QStringLiteral("INSERT INTO %1 (\"UniqueCode\", \"WarehouseNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"ProductionDate\", "
                           "\"InWarehouseFlag\", \"EditDate\") VALUES (%2, 1, %3) ON CONFLICT (\"UniqueCode\") DO NOTHING")
                .arg(table, marks(m_store, 1, 6), m_store.placeholder(7)),
            {code, warehouse, e.keyValues[2], e.keyValues[3], e.keyValues[4], e.keyValues[5],
             core::Value(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))});
        if (created == 0 && !refusal)
            refusal = Refusal{QStringLiteral("UniqueCodeAlreadyInWarehouseSoCanNotTakeInto"), 0, code.toString()};
        return;
    }
    // Moving out succeeds only when the code is in exactly this warehouse.
    const qint64 moved = m_store.execute(
        QStringLiteral("UPDATE %1 SET \"InWarehouseFlag\" = 0 WHERE \"UniqueCode\" = %2 AND \"InWarehouseFlag\" = 1 AND \"WarehouseNo\" = %3")
            .arg(table, m_store.placeholder(1), m_store.placeholder(2)),
        {code, warehouse});
    if (moved == 0 && !refusal)
        refusal = Refusal{QStringLiteral("UniqueCodeNotInWarehouseSoCanNotTakeOut"), 0, code.toString()};
}

void Ledger::post(std::vector<Effect> effects, bool allowNegativeStock)
{
    // Every effect is applied before refusing, so the refusal lists every short line. A
    // unique-code refusal takes precedence over shortages. Duplicate labels are removed and the
    // rest joined with CRLF.
    std::stable_sort(effects.begin(), effects.end(), touchesBefore);
    std::vector<QString> shortLines;
    std::optional<Refusal> refusal;
    for (Effect &e : effects)
        apply(e, allowNegativeStock, shortLines, refusal);
    if (refusal)
        throw *refusal;
    if (!shortLines.empty()) {
        QStringList unique;
        for (const QString &line : shortLines)
            if (!unique.contains(line))
                unique << line;
        throw Refusal{QStringLiteral("NoEnoughInventory"), 0, unique.join(QStringLiteral("\r\n"))};
    }
    // The journal row is written only when nothing was refused. Its primary key allows one row per
    // document, so a document is posted again only after reverse has deleted it.
    journal(effects);
}

void Ledger::journal(const std::vector<Effect> &effects)
{
    QJsonArray entries;
    for (const Effect &e : effects)
        entries.append(effectToJson(e));
    m_store.execute(QStringLiteral("INSERT INTO %1 (\"ModuleNo\", \"OrderNo\", \"PostTime\", \"Entries\") VALUES (%2)")
                        .arg(quoted(JournalTable), marks(m_store, 1, 4)),
                    {core::Value(qint64(m_doc.module->ModuleNo)), core::Value(m_doc.orderNo),
                     core::Value(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))),
                     core::Value(QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)))});
}

std::vector<Effect> Ledger::journalled()
{
    // Returns no effects when the document has no journal row.
    const store::QueryRows rows = m_store.select(QStringLiteral("SELECT \"Entries\" FROM %1 WHERE \"ModuleNo\" = %2 AND \"OrderNo\" = %3")
                                                     .arg(quoted(JournalTable), m_store.placeholder(1), m_store.placeholder(2)),
                                                 {core::Value(qint64(m_doc.module->ModuleNo)), core::Value(m_doc.orderNo)});
    std::vector<Effect> effects;
    if (rows.rows.empty())
        return effects;
    for (const QJsonValue &v : QJsonDocument::fromJson(rows.rows[0][0].toString().toUtf8()).array())
        effects.push_back(effectFromJson(v.toObject()));
    return effects;
}

Refusal Ledger::blockedBy(const Effect &effect, const QString &hintCode)
{
    // the latest other document that moved the same row
    const QString key = keyText(effect);
    // Scans other documents' journal rows from the newest PostTime. For unique codes, keyText uses
    // only the code, so any earlier move of that code matches. Without a match the refusal carries
    // 0 and the effect's label.
    const store::QueryRows rows = m_store.select(
        QStringLiteral("SELECT \"ModuleNo\", \"OrderNo\", \"Entries\" FROM %1 WHERE NOT (\"ModuleNo\" = %2 AND \"OrderNo\" = %3) "
                       "ORDER BY \"PostTime\" DESC")
            .arg(quoted(JournalTable), m_store.placeholder(1), m_store.placeholder(2)),
        {core::Value(qint64(m_doc.module->ModuleNo)), core::Value(m_doc.orderNo)});
    for (const auto &row : rows.rows) {
        for (const QJsonValue &v : QJsonDocument::fromJson(row[2].toString().toUtf8()).array())
            if (keyText(effectFromJson(v.toObject())) == key)
                return Refusal{hintCode, int(row[0].toInt64()), row[1].toString()};
    }
    return Refusal{hintCode, 0, effect.label};
}

void Ledger::reverse(bool allowNegativeStock)
{
    // Applies the negated effects one by one and throws at the first one that fails, after the
    // earlier ones have already been applied.
    std::vector<Effect> effects = journalled();
    std::stable_sort(effects.begin(), effects.end(), touchesBefore);
    for (Effect &e : effects) {
        for (double &d : e.deltas)
            d = -d;
        std::vector<QString> shortLines;
        std::optional<Refusal> refusal;
        apply(e, allowNegativeStock, shortLines, refusal);
        if (refusal || !shortLines.empty())
            throw blockedBy(e, QStringLiteral("OrderHint_UsedByAnotherOrder"));
    }
    // The journal row is deleted only after every effect has been reversed.
    m_store.execute(QStringLiteral("DELETE FROM %1 WHERE \"ModuleNo\" = %2 AND \"OrderNo\" = %3")
                        .arg(quoted(JournalTable), m_store.placeholder(1), m_store.placeholder(2)),
                    {core::Value(qint64(m_doc.module->ModuleNo)), core::Value(m_doc.orderNo)});
}

} // namespace appserver::posting
