#pragma once
// Query rows as the data packet a client loads into its data set.
#include "store/Store.h"

#include <QByteArray>
#include <QSet>
#include <optional>

namespace appserver {

// Column kinds follow the values (integers, decimals, texts, blobs); a column without any value is text.
// Columns named in `hidden` (lower case) are left out.
QByteArray rowsToPacket(const store::QueryRows &rows, const QSet<QString> &hidden = {});

// A column whose empty cells are filled from another table afterwards (LookedUpColumns), by its key columns.
struct FilledColumn {
    QString name;
    QStringList keys;
};

// The same packet written as the engine hands the cells over, with no row form in between. Nothing is answered
// (the caller reads the rows through rowsToPacket) where that cannot give the same packet: a column that mixes
// texts or blobs with other values, or a row whose filled column is empty while one of its keys is not.
std::optional<QByteArray> selectAsPacket(store::AccountSetStore &store, const QString &sql, const QSet<QString> &hidden = {},
                                         const std::vector<FilledColumn> &filled = {});

} // namespace appserver
