/*
 * Reads and writes a line's storage locations held as "code:quantity" pairs joined by commas,
 * merges two such texts code by code, finds separator characters a typed code may not contain, and
 * shares a quantity over stock rows in the order given. Reading keeps a pair that has a code but
 * no quantity, while writing drops it, so reading and then writing keeps only the rows with a code
 * and a quantity other than zero.
 */
#include "orders/StorageLocationText.h"

#include "forms/Translate.h"

#include <QStringList>

namespace orders {

QList<StorageLocationQuantity> ReadStorageLocationText(const QString &text)
{
    QList<StorageLocationQuantity> rows;
    for (const QString &pair : text.split(QLatin1Char(','))) {
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        StorageLocationQuantity row;
        // Without a colon the whole pair is the code: " A1 " reads as code "A1" with no quantity.
        row.code = (colon < 0 ? pair : pair.left(colon)).trimmed();
        const QString quantityText = colon < 0 ? QString() : pair.mid(colon + 1).trimmed();
        // A doubled comma, as in "A:1,,B:2", gives an empty pair, which is skipped instead of
        // becoming a blank row.
        if (row.code.isEmpty() && quantityText.isEmpty())
            continue;
        if (!quantityText.isEmpty())
            row.quantity = core::Currency::parse(quantityText);
        rows.append(row);
    }
    return rows;
}

QString WriteStorageLocationText(const QList<StorageLocationQuantity> &rows)
{
    QStringList pairs;
    for (const StorageLocationQuantity &row : rows) {
        // Rows {A, 5}, {B, none}, {C, 0} and {"", 3} write as "A:5", because the other three have
        // no quantity, a zero quantity or no code.
        if (row.code.isEmpty() || !row.quantity || *row.quantity == core::Currency())
            continue;
        pairs.append(row.code + QLatin1Char(':') + row.quantity->toString());
    }
    return pairs.join(QLatin1Char(','));
}

QString MergeStorageLocationText(const QString &first, const QString &second)
{
    // An empty side returns the other text as it stands, without passing it through a read and a
    // write.
    if (first.trimmed().isEmpty())
        return second;
    if (second.trimmed().isEmpty())
        return first;
    QList<StorageLocationQuantity> merged = ReadStorageLocationText(first);
    for (const StorageLocationQuantity &pair : ReadStorageLocationText(second)) {
        auto same = std::find_if(merged.begin(), merged.end(), [&pair](const StorageLocationQuantity &row) {
            // Codes match without regard to case, and the first text's spelling is kept: "A:2"
            // merged with "a:3,B:1" gives "A:5,B:1".
            return row.code.compare(pair.code, Qt::CaseInsensitive) == 0;
        });
        if (same == merged.end()) {
            merged.append(pair);
            continue;
        }
        // A matching pair without a quantity leaves the row's quantity as it was; a row that had
        // none takes the added quantity on top of zero.
        if (pair.quantity)
            same->quantity = same->quantity.value_or(core::Currency()) + *pair.quantity;
    }
    return WriteStorageLocationText(merged);
}

QChar InvalidStorageLocationCharacter(const QString &code)
{
    for (const QChar c : code)
        if (c == QLatin1Char(',') || c == QLatin1Char(':') || c == QLatin1Char('='))
            return c;
    return {};
}

QString CheckStorageLocationCode(const QString &code)
{
    const QChar invalid = InvalidStorageLocationCharacter(code);
    if (invalid.isNull())
        return {};
    return QStringLiteral("【") + code + QStringLiteral("】：\n") + forms::Translate(QStringLiteral("它包含有无效的字符。"))
           + QStringLiteral("\n【") + invalid + QStringLiteral("】");
}

void AllocateStorageLocations(QList<StorageLocationQuantity> &rowsInStrategyOrder, core::Currency quantity)
{
    core::Currency remaining = quantity;
    for (StorageLocationQuantity &row : rowsInStrategyOrder) {
        // Once nothing remains, each later row loses any quantity it held; a quantity of zero or
        // less clears every row.
        if (remaining <= core::Currency()) {
            row.quantity.reset();
            continue;
        }
        // Quantity 7 over stocks 5, 4 and 3 gives 5, 2 and none; a quantity above all the stock
        // leaves the excess with no row.
        const core::Currency taken = std::min(remaining, row.inventoryQuantity);
        row.quantity = taken;
        remaining -= taken;
    }
}

} // namespace orders
