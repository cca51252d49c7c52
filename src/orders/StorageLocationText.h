#pragma once
// The storage-location quantities of a line, held in one text field as pairs "code:quantity" joined by ",":
// reading, writing and merging that text, checking a typed code, and sharing an outgoing quantity out over
// the locations in the order the warehouse's strategy gives.
#include "core/Currency.h"

#include <QList>
#include <QString>
#include <optional>

namespace orders {

struct StorageLocationQuantity {
    QString code;
    std::optional<core::Currency> quantity;   // empty when the pair named no quantity
    core::Currency inventoryQuantity;         // stock at the location (the dialog's third column)
};

// Splits at "," then ":", trims each part, skips empty pairs; an unreadable quantity counts as none.
QList<StorageLocationQuantity> ReadStorageLocationText(const QString &text);
// Rows in order, only those with a code and a quantity other than 0, the quantity as plain decimal text.
QString WriteStorageLocationText(const QList<StorageLocationQuantity> &rows);
// The first text's pairs, the second's quantities added to pairs of the same code, its other pairs after.
QString MergeStorageLocationText(const QString &first, const QString &second);

// The first character of the code that the pair text cannot hold (",", ":" or "="); a null QChar when none.
QChar InvalidStorageLocationCharacter(const QString &code);
// The message for such a code ("" when the code is fine).
QString CheckStorageLocationCode(const QString &code);

// Shares `quantity` out over the rows in their order (the strategy's order): each takes the smaller of what
// remains and its inventory, until nothing remains. Rows after that keep no quantity.
void AllocateStorageLocations(QList<StorageLocationQuantity> &rowsInStrategyOrder, core::Currency quantity);

} // namespace orders
