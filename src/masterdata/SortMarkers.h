#pragma once
// Sorting a list by several columns: a click on a column title sorts by that column alone (a second click
// turns the direction), Ctrl+click adds the column as a further key. The markers survive a new copy of the
// rows: applying them again sorts the new rows the same way.
#include <QList>
#include <QString>

namespace core {
class DataSet;
}

namespace masterdata {

struct SortMarker {
    QString fieldName;
    bool descending = false;
};

class SortMarkers final {
public:
    // The index the markers put on a data set.
    static inline const QString IndexName = QStringLiteral("SortMarkers");

    void click(const QString &fieldName, bool addKey);
    void clear() { m_markers.clear(); }
    const QList<SortMarker> &markers() const { return m_markers; }
    // The title mark of a column: "▲" or "▼", numbered when several columns sort; "" when it does not sort.
    QString markOf(const QString &fieldName) const;
    // Sorts the data set by the markers (insertion order when there are none); markers for fields the data
    // set lacks are dropped.
    void apply(core::DataSet &dataSet);

private:
    QList<SortMarker> m_markers;
};

} // namespace masterdata
