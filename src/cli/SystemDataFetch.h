#pragma once
// The thirteen system data sets fetched from a server (for commands that need the module metadata).
#include "metadata/SystemDataSets.h"

#include <QString>

namespace cli {

// "" on success, else what went wrong. With allowMissing a set the server has no data for stays empty.
QString fetchSystemData(const QString &host, quint16 port, metadata::SystemDataSets &systemData, bool allowMissing = false);

} // namespace cli
