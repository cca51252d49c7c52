/*
 * Keeps an ordered list of sort keys, each a field name with a direction. Header clicks change the
 * list, and apply turns it into a case-insensitive index on a data set.
 */
#include "masterdata/SortMarkers.h"

#include "core/DataSet.h"

namespace masterdata {

void SortMarkers::click(const QString &fieldName, bool addKey)
{
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        if (m_markers[i].fieldName.compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        // Example: markers [Code ▲, Name ▲] and a Ctrl-click on Code give [Code ▼, Name ▲]; a
        // plain click on Code gives [Code ▼] alone.
        SortMarker turned{m_markers[i].fieldName, !m_markers[i].descending};
        if (addKey)
            m_markers[i] = turned;
        else
            m_markers = {turned};
        return;
    }
    if (!addKey)
        m_markers.clear();
    m_markers.append({fieldName, false});
}

QString SortMarkers::markOf(const QString &fieldName) const
{
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        if (m_markers[i].fieldName.compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        const QString arrow = m_markers[i].descending ? QStringLiteral("▼") : QStringLiteral("▲");
        // Example: with three markers, a descending second one shows "▼2".
        return m_markers.size() > 1 ? arrow + QString::number(i + 1) : arrow;
    }
    return {};
}

void SortMarkers::apply(core::DataSet &dataSet)
{
    // An inactive data set leaves the markers as they are, ready for the next rows.
    if (!dataSet.isActive())
        return;
    m_markers.removeIf([&dataSet](const SortMarker &m) { return dataSet.findField(m.fieldName) == nullptr; });
    if (m_markers.isEmpty()) {
        if (dataSet.indexNames().contains(IndexName))
            dataSet.deleteIndex(IndexName);
        return;
    }
    core::IndexDef index;
    index.name = IndexName;
    index.caseInsensitive = true;
    for (const SortMarker &m : m_markers) {
        index.fields << m.fieldName;
        if (m.descending)
            index.descendingFields << m.fieldName;
    }
    dataSet.addIndex(index);
    dataSet.setIndexName(IndexName);
}

} // namespace masterdata
