#pragma once
// Query rows as the data packet a client loads into its data set.
#include "store/Store.h"

#include <QByteArray>
#include <QSet>

namespace appserver {

// Column kinds follow the values (integers, decimals, texts, blobs); a column without any value is text.
// Columns named in `hidden` (lower case) are left out.
QByteArray rowsToPacket(const store::QueryRows &rows, const QSet<QString> &hidden = {});

} // namespace appserver
