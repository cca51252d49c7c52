/*
 * Checks the INI helpers: IniReadString looks up a key in a section, and IniWriteString adds or
 * replaces one key while leaving the rest of the file as it was. The tests write files into a
 * temporary directory and inspect the bytes that result.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace core;

namespace {
QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened counts as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT is allowed here because the helper returns void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}

TEST(Ini, ReadsSectionsAndKeysWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    // A leading UTF-8 byte order mark, CRLF line ends, spaces around '=' and a ';' comment line
    // must all be accepted.
    write(path, "\xEF\xBB\xBF[Application]\r\nLanguage = 简体中文\r\n; Language=comment\r\n[MapModule]\r\nRecentMapModuleList=3,1,2\r\n");
    EXPECT_EQ(IniReadString(path, QStringLiteral("application"), QStringLiteral("LANGUAGE")), QStringLiteral("简体中文"));
    EXPECT_EQ(IniReadString(path, QStringLiteral("MapModule"), QStringLiteral("RecentMapModuleList")), QStringLiteral("3,1,2"));
    // A key that exists only in another section gives the default passed in.
    EXPECT_EQ(IniReadString(path, QStringLiteral("MapModule"), QStringLiteral("Language"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(IniReadString(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("A"), QStringLiteral("B")), QString());
}

TEST(Ini, WritesOnlyAChangedValueAndKeepsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UserParameters.ini"));
    ASSERT_TRUE(IniWriteString(path, QStringLiteral("frmSalesOrder"), QStringLiteral("LastCustomerNo"), QStringLiteral("12")));
    ASSERT_TRUE(IniWriteString(path, QStringLiteral("MapModule"), QStringLiteral("RecentMapModuleList"), QStringLiteral("1,2")));
    ASSERT_TRUE(IniWriteString(path, QStringLiteral("frmSalesOrder"), QStringLiteral("LastWarehouseNo"), QStringLiteral("仓库")));
    // A new section is appended after a blank line, and a new key goes at the end of its own
    // section, with LF line ends and UTF-8 text.
    EXPECT_EQ(contents(path), QByteArray("[frmSalesOrder]\nLastCustomerNo=12\nLastWarehouseNo=仓库\n\n[MapModule]\nRecentMapModuleList=1,2\n"));

    // The same value again leaves the file untouched (not even rewritten).
    const QDateTime before = QFileInfo(path).lastModified();
    // With the file read-only, a true result proves that the unchanged value caused no write at
    // all.
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_TRUE(IniWriteString(path, QStringLiteral("FRMSALESORDER"), QStringLiteral("lastcustomerno"), QStringLiteral("12")));
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
    // Write access comes back before the next write, which must change the file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    ASSERT_TRUE(IniWriteString(path, QStringLiteral("frmSalesOrder"), QStringLiteral("LastCustomerNo"), QStringLiteral("13")));
    EXPECT_EQ(IniReadString(path, QStringLiteral("frmSalesOrder"), QStringLiteral("LastCustomerNo")), QStringLiteral("13"));
    EXPECT_EQ(IniReadString(path, QStringLiteral("MapModule"), QStringLiteral("RecentMapModuleList")), QStringLiteral("1,2"));

    // A value cannot smuggle in other keys or sections.
    EXPECT_FALSE(IniWriteString(path, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("x\n[Evil]\nK=1")));
    EXPECT_FALSE(IniWriteString(path, QStringLiteral("A]"), QStringLiteral("B"), QStringLiteral("x")));
    EXPECT_FALSE(IniWriteString(path, QStringLiteral("A"), QStringLiteral("B=C"), QStringLiteral("x")));
    // A file in a directory that does not exist gives false rather than a created path.
    EXPECT_FALSE(IniWriteString(dir.filePath(QStringLiteral("no/dir/x.ini")), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("x")));
}
