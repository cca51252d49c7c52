/*
 * Unpacks a zip with libzip into a single flat folder, in two passes. Every entry name is checked
 * first, so a package with an absolute or parent-relative name is refused before any file is
 * written. Each file entry is then streamed through a QSaveFile to its bare file name in the
 * target's folder. Stored Unix permission bits are applied after each commit.
 */
#include "shell/ZipExtract.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <memory>

namespace shell {

namespace {

struct ZipCloser {
    // The archive is only read, so it is released with zip_discard, which writes nothing back.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

bool IsUnsafeEntryName(const QString &name)
{
    // A leading slash or backslash, or a colon as the second character as in C:x, counts as
    // absolute.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return true;
    // Backslashes become slashes first, so a\..\b is refused like a/../b. A segment that merely
    // contains two dots, such as a..b, passes.
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

// The owner, group and other permission bits stored by a Unix zip tool; none otherwise.
QFileDevice::Permissions StoredPermissions(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX)
        return {};
    // The Unix mode sits in the top 16 bits, and masking with 0777 drops the file type and the
    // set-id and sticky bits.
    const unsigned mode = (attributes >> 16) & 0777;
    if (mode == 0)
        return {};
    // The owner may always read and write, while group and other never get write. Mode 0755 gives
    // the owner read, write and execute, and group and other read and execute.
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const struct {
        unsigned bit;
        QFileDevice::Permission permission;
    } bits[] = {{0100, QFileDevice::ExeOwner},
                {0040, QFileDevice::ReadGroup},
                {0010, QFileDevice::ExeGroup},
                {0004, QFileDevice::ReadOther},
                {0001, QFileDevice::ExeOther}};
    for (const auto &b : bits)
        if (mode & b.bit)
            permissions |= b.permission;
    if (permissions & QFileDevice::ExeOwner)
        permissions |= QFileDevice::ExeUser;
    return permissions | QFileDevice::ReadUser | QFileDevice::WriteUser;
}

QString ExtractEntry(zip_t *archive, zip_uint64_t index, const QString &target)
{
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> entry(zip_fopen_index(archive, index, 0), &zip_fclose);
    if (!entry)
        return QString::fromUtf8(zip_strerror(archive));
    // QSaveFile replaces the target only on commit; an early return discards what was written.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
        if (got < 0)
            return QString::fromUtf8(zip_file_strerror(entry.get()));
        if (got == 0)
            break;
        if (out.write(buffer, got) != got)
            return out.errorString();
    }
    if (!out.commit())
        return out.errorString();
    if (const QFileDevice::Permissions permissions = StoredPermissions(archive, index))
        QFile::setPermissions(target, permissions);
    return {};
}

}   // namespace

QString ExtractZip(const QString &zipFile, const QString &targetFile)
{
    int errorCode = 0;
    ZipHandle archive(zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &errorCode));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return QStringLiteral("%1: %2").arg(zipFile, text);
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(i), 0));
        if (IsUnsafeEntryName(name))
            return QStringLiteral("%1: refused entry \"%2\"").arg(zipFile, name);
        names << name;
    }
    const QDir folder = QFileInfo(targetFile).absoluteDir();
    for (zip_int64_t i = 0; i < count; ++i) {
        // Only the last segment is kept, so same-named files from different folders write one file
        // and the later entry wins.
        const QString fileName = QFileInfo(names.at(int(i))).fileName();
        if (fileName.isEmpty())
            continue;   // a folder entry
        if (const QString error = ExtractEntry(archive.get(), zip_uint64_t(i), folder.filePath(fileName));
            !error.isEmpty())
            return QStringLiteral("%1: %2: %3").arg(zipFile, names.at(int(i)), error);
    }
    return {};
}

}   // namespace shell
