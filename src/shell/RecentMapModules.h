#pragma once
// The recently opened navigation maps behind "关闭其它标签" in the tab strip's menu, most recent first,
// kept in UserParameters.ini (section "MapModule", key "RecentMapModuleList", module numbers joined by ",").
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace shell {

struct RecentMapEntry {
    int moduleNo = 0;
    QString caption;       // translated module name
    int imageIndex = -1;
};

// What the list needs to know of a map module.
struct RecentMapModule {
    int moduleNo = 0;
    QString moduleCode;
    QString moduleTypeCode;
    QString caption;       // translated module name
    int imageIndex = -1;
};

using RecentMapLookup = std::function<std::optional<RecentMapModule>(int moduleNo)>;

class RecentMapModuleList final {
public:
    explicit RecentMapModuleList(QString userParametersIniFileName);

    // Reads the list; tokens that are no number or name no module are skipped.
    void load(const RecentMapLookup &lookup);
    // Records an opened map at the front (moving it when listed) and writes the list.
    // False when nothing changed: a top-level map, the system map, or the map already first.
    bool log(const RecentMapModule &map);

    const QList<RecentMapEntry> &entries() const { return m_entries; }
    // The stored text: module numbers joined with ",".
    QString text() const;

private:
    QString m_fileName;
    QList<RecentMapEntry> m_entries;
};

inline const QString RecentMapSection = QStringLiteral("MapModule");
inline const QString RecentMapKey = QStringLiteral("RecentMapModuleList");

} // namespace shell
