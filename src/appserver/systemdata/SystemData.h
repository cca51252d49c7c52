#pragma once
// The thirteen system data sets common to all account sets: loaded from the seed files into system.db,
// versioned by an edit count each, and kept in memory in their wire form.
#include "store/Store.h"

#include "metadata/SystemDataSets.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace appserver {

// In the order the client asks for them by index; the order is part of the protocol.
const QStringList &systemDataNames();

struct SystemDataSet {
    QString name;
    int editCount = 0;      // 0: the server has no data for it
    QByteArray packet;      // uncompressed
    QByteArray wrapped;     // compressed for the wire
};

class SystemData final {
public:
    // Reads "<seedDir>/<Name>.json" (packet JSON) for every name; a file whose content changed since the
    // last start replaces the stored copy and raises its edit count. A missing file keeps the stored copy.
    // Returns warnings for the log; throws std::runtime_error for a file that cannot be read or parsed.
    QStringList load(store::SystemStore &store, const QString &seedDir);

    int size() const { return int(m_sets.size()); }
    const SystemDataSet *at(int index) const;
    const SystemDataSet *byName(const QString &name) const;
    // The sets as the metadata library reads them (sets without data stay empty); throws
    // std::runtime_error for a packet that cannot be read.
    void fillDataSets(metadata::SystemDataSets &sets) const;

private:
    std::vector<SystemDataSet> m_sets;
};

} // namespace appserver
