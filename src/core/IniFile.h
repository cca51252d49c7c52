#pragma once
// UTF-8 ini files: [Section] headers and Key=Value lines.
#include <QString>

namespace core {

// The value of Key in Section, or `defaultValue` when the file, the section or the key is missing.
QString IniReadString(const QString &fileName, const QString &section, const QString &key, const QString &defaultValue = {});
// Writes only when the stored value differs; creates the file and section when needed. False when the file cannot be written.
bool IniWriteString(const QString &fileName, const QString &section, const QString &key, const QString &value);

} // namespace core
