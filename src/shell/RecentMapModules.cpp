/*
 * Keeps the recent-map list both in memory and in the user parameters file. load rebuilds it from
 * the stored numbers through a lookup the caller passes in. log moves a map to the front or
 * inserts it there, then writes the whole list back through text. Call load first. log writes only
 * what the list holds, so tokens that load dropped also disappear from the file at the next write.
 */
#include "RecentMapModules.h"

#include "core/IniFile.h"
#include "shell/MainMenu.h"

#include <QStringList>

namespace shell {

RecentMapModuleList::RecentMapModuleList(QString userParametersIniFileName) : m_fileName(std::move(userParametersIniFileName)) {}

void RecentMapModuleList::load(const RecentMapLookup &lookup)
{
    m_entries.clear();
    const QString stored = core::IniReadString(m_fileName, RecentMapSection, RecentMapKey);
    const QStringList tokens = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        bool isNumber = false;
        const int moduleNo = token.trimmed().toInt(&isNumber);
        if (!isNumber)
            continue;
        // Without a lookup, every token is dropped and the list stays empty.
        const std::optional<RecentMapModule> module = lookup ? lookup(moduleNo) : std::nullopt;
        if (!module)
            continue;
        m_entries << RecentMapEntry{moduleNo, module->caption, module->imageIndex};
    }
}

bool RecentMapModuleList::log(const RecentMapModule &map)
{
    if (IsTopLevelMapModule(map.moduleTypeCode, map.moduleNo, map.moduleCode)
        || map.moduleCode == QLatin1String("frmMapSystemNavigation"))
        return false;
    if (!m_entries.isEmpty() && m_entries.first().moduleNo == map.moduleNo)
        return false;

    // Search from the last entry down to the second; a listed map moves, a new one is added.
    qsizetype position = -1;
    for (qsizetype i = m_entries.size() - 1; i >= 1; --i) {
        if (m_entries[i].moduleNo == map.moduleNo) {
            position = i;
            break;
        }
    }
    if (position < 0) {
        m_entries.append(RecentMapEntry{});
        position = m_entries.size() - 1;
    }
    // Shifts entries 0..position-1 down one place over the old slot. E.g. with 5,7,9 and map 9:
    // position is 2, shifting gives 5,5,7, and setting the front gives 9,5,7.
    for (qsizetype k = position; k >= 1; --k)
        m_entries[k] = m_entries[k - 1];
    m_entries[0] = RecentMapEntry{map.moduleNo, map.caption, map.imageIndex};
    core::IniWriteString(m_fileName, RecentMapSection, RecentMapKey, text());
    return true;
}

QString RecentMapModuleList::text() const
{
    QStringList numbers;
    for (const RecentMapEntry &entry : m_entries)
        numbers << QString::number(entry.moduleNo);
    return numbers.join(QLatin1Char(','));
}

} // namespace shell
