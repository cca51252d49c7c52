#pragma once
// The interface language of the process: the language table of the system data and the language the user
// chose in Config.ini. The windows shown before the server is asked for its system data (the download
// window of --download and of an upgrade) take the table from the disk copy of the system data.
#include <QString>

namespace core {
class DataSet;
}

namespace shell {

// Loads the table and chooses the language of Config.ini ([Language] LanguageFlag). Error text ("" = ok).
QString UseInterfaceLanguage(const core::DataSet &languageTable, const QString &configIniFileName);
// The same from the cached "SystemLanguage" set under softwareDataPath's SystemData folder; nothing changes
// when there is no readable copy (the texts then show as they are written). Error text ("" = ok).
QString UseCachedInterfaceLanguage(const QString &softwareDataPath, const QString &configIniFileName);

} // namespace shell
