#pragma once
// Extraction of the upgrade package.
#include <QString>

namespace shell {

// Extracts every file of the zip into the folder of `targetFile`, without the folders stored in the zip
// and with each file's permission bits (never set-id bits). An entry with an absolute path or ".." refuses
// the whole package before anything is written. "" on success, else why not.
QString ExtractZip(const QString &zipFile, const QString &targetFile);

}   // namespace shell
