/*
 * Reads and rewrites ini files line by line, so comments, blank lines, key order and the file's
 * line endings survive a write. readIni loads the lines, and locate finds a section's header, its
 * first matching key and the place for a new key. IniWriteString then edits that one line and
 * saves the file through QSaveFile.
 */
#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <optional>

namespace core {

namespace {

struct IniText {
    QStringList lines;
    // Rewritten files use "\r\n" when the file had any, otherwise "\n".
    QString lineEnd = QStringLiteral("\n");
};

IniText readIni(const QString &fileName)
{
    IniText ini;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    QByteArray bytes = file.readAll();
    // A leading byte-order mark is dropped so it does not stick to the first section header.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.contains("\r\n"))
        ini.lineEnd = QStringLiteral("\r\n");
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ini.lines = text.split(QLatin1Char('\n'));
    // A final newline would leave an empty last entry; dropping it keeps IniWriteString's join
    // plus lineEnd from adding one more blank line on each write.
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty())
        ini.lines.removeLast();
    return ini;
}

std::optional<QString> sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

bool isKeyLine(const QString &line, const QString &key, QString *value)
{
    const QString t = line.trimmed();
    // Lines starting with ";" or "#" are comments and never match a key, even when they contain
    // "=".
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0 || t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

struct Location {
    qsizetype sectionLine = -1;   // the [Section] header
    qsizetype keyLine = -1;
    qsizetype insertAt = -1;      // after the last non-blank line of the section
    QString value;
};

Location locate(const IniText &ini, const QString &section, const QString &key)
{
    Location loc;
    bool inSection = false;
    for (qsizetype i = 0; i < ini.lines.size(); ++i) {
        const QString &line = ini.lines[i];
        if (const auto name = sectionName(line)) {
            if (inSection)
                break;   // only the first section of that name counts
            inSection = name->compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                loc.sectionLine = i;
                loc.insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        // For example, with the header at 0, keys at 1 and 2, a blank at 3 and the next header at
        // 4, insertAt is 3, so a new key goes in before the blank line.
        if (!line.trimmed().isEmpty())
            loc.insertAt = i + 1;
        // Later duplicates of a key in the section are ignored by reads and left as they are by
        // writes.
        if (loc.keyLine < 0 && isKeyLine(line, key, &loc.value))
            loc.keyLine = i;
    }
    return loc;
}

bool unsafeName(const QString &text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

} // namespace

QString IniReadString(const QString &fileName, const QString &section, const QString &key, const QString &defaultValue)
{
    const Location loc = locate(readIni(fileName), section.trimmed(), key.trimmed());
    return loc.keyLine >= 0 ? loc.value : defaultValue;
}

bool IniWriteString(const QString &fileName, const QString &section, const QString &key, const QString &value)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    // A line break or a misplaced bracket or "=" would let a value write other keys or sections.
    if (s.isEmpty() || k.isEmpty() || unsafeName(s) || unsafeName(k) || unsafeName(value) || s.contains(QLatin1Char(']'))
        || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')))
        return false;
    IniText ini = readIni(fileName);
    const Location loc = locate(ini, s, k);
    // Values are stored trimmed, so blanks around value are lost, and the unchanged check compares
    // trimmed text.
    const QString stored = value.trimmed();
    if (loc.keyLine >= 0 && loc.value == stored)
        return true;   // unchanged: the file is not touched
    const QString line = k + QLatin1Char('=') + stored;
    if (loc.keyLine >= 0) {
        ini.lines[loc.keyLine] = line;
    } else if (loc.sectionLine >= 0) {
        ini.lines.insert(loc.insertAt, line);
    } else {
        // A new section is appended after one blank line, unless the file already ends with one.
        if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty())
            ini.lines << QString();
        ini.lines << QLatin1Char('[') + s + QLatin1Char(']') << line;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = (ini.lines.join(ini.lineEnd) + ini.lineEnd).toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace core
