/*
 * Loads the interface language table, from a given data set or from the cached SystemLanguage file
 * on disk, and then selects the language index stored under [Language] LanguageFlag in the config
 * INI.
 */
#include "shell/InterfaceLanguage.h"

#include "core/DataSet.h"
#include "core/IniFile.h"
#include "metadata/Language.h"

#include <QDir>
#include <QFile>

namespace shell {

QString UseInterfaceLanguage(const core::DataSet &languageTable, const QString &configIniFileName)
{
    const QString error = metadata::LoadLanguageTable(languageTable);
    // The index is set even when loading the table returned an error. A missing or non-numeric
    // flag reads as 0 through toInt.
    metadata::SetLanguageIndex(
        core::IniReadString(configIniFileName, QStringLiteral("Language"), QStringLiteral("LanguageFlag")).toInt());
    return error;
}

QString UseCachedInterfaceLanguage(const QString &softwareDataPath, const QString &configIniFileName)
{
    const QString cacheFile = QDir(softwareDataPath).filePath(QStringLiteral("SystemData/SystemLanguage.CacheData"));
    if (!QFile::exists(cacheFile))
        return {};
    core::DataSet table;
    if (const QString error = table.loadFromFile(cacheFile); !error.isEmpty())
        return error;
    return UseInterfaceLanguage(table, configIniFileName);
}

} // namespace shell
