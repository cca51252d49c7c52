/*
 * Wraps libzip so an .xlsx package can be read from a memory buffer and a changed copy written to
 * disk. ZipReader keeps the buffer and the libzip handle together in a private State; open must
 * succeed before contains or read return anything. read checks the declared size, encryption and
 * compression ratio before it reads a part in chunks. WriteZipCopy copies the source file and then
 * edits the copy in place, removing the target on every failure path. ResolvePartPath turns a
 * relationship target into a path from the package root.
 */
#include "output/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <zip.h>

namespace output::Internal {

struct ZipReader::State {
    QByteArray bytes;   // libzip reads from this buffer for the life of the archive
    zip_t *archive = nullptr;
};

ZipReader::ZipReader() : m_state(std::make_unique<State>()) {}

ZipReader::~ZipReader()
{
    if (m_state->archive)
        zip_discard(m_state->archive);
}

bool ZipReader::open(const QByteArray &bytes)
{
    // libzip is given a pointer into this copy and no ownership (freep 0), so the copy held in
    // State must outlive the archive.
    m_state->bytes = bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(m_state->bytes.constData(), zip_uint64_t(m_state->bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return false;
    }
    // When opening fails the source still belongs to the caller, hence the free.
    m_state->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!m_state->archive)
        zip_source_free(source);
    zip_error_fini(&error);
    return m_state->archive != nullptr;
}

bool ZipReader::contains(const QString &name) const
{
    // False while no archive is open; the name is matched as UTF-8.
    return m_state->archive && zip_name_locate(m_state->archive, name.toUtf8().constData(), 0) >= 0;
}

bool ZipReader::read(const QString &name, QByteArray &bytes, QString &error) const
{
    // Cleared first, so a caller never sees stale or partial bytes after a false return.
    bytes.clear();
    if (!m_state->archive) {
        error = QStringLiteral("no package");
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_state->archive, name.toUtf8().constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        error = QStringLiteral("part %1 is missing").arg(name);
        return false;
    }
    if (stat.encryption_method != ZIP_EM_NONE) {
        error = QStringLiteral("part %1 is encrypted").arg(name);
        return false;
    }
    if (stat.size > zip_uint64_t(MaxPartBytes)) {
        error = QStringLiteral("part %1 is too large").arg(name);
        return false;
    }
    // Deflate cannot expand more than about 1032 times: a larger declared size is a lie, refused before reading.
    constexpr zip_uint64_t MaxExpansion = 1100;
    // With 1000 compressed bytes the largest size accepted is 1000 * 1100 + 4096 = 1,104,096.
    if ((stat.valid & ZIP_STAT_COMP_SIZE) && stat.size > stat.comp_size * MaxExpansion + 4096) {
        error = QStringLiteral("part %1 is damaged").arg(name);
        return false;
    }
    zip_file_t *file = zip_fopen(m_state->archive, name.toUtf8().constData(), 0);
    if (!file) {
        error = QStringLiteral("part %1 cannot be opened").arg(name);
        return false;
    }
    // Read in chunks so that a declared size is never allocated ahead of the data that backs it.
    constexpr qsizetype Chunk = 1 << 20;
    bool ok = true;
    // A declared size of 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB; a short read of any chunk
    // discards everything.
    while (bytes.size() < qsizetype(stat.size)) {
        const qsizetype want = qMin(Chunk, qsizetype(stat.size) - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + want);
        const zip_int64_t got = zip_fread(file, bytes.data() + at, zip_uint64_t(want));
        if (got != want) {
            ok = false;
            break;
        }
    }
    zip_fclose(file);
    if (!ok) {
        bytes.clear();
        error = QStringLiteral("part %1 is damaged").arg(name);
        return false;
    }
    return true;
}

QString WriteZipCopy(const QString &sourcePath, const QString &targetPath, const QMap<QString, QByteArray> &parts)
{
    // QFile::copy refuses to overwrite, so any old target goes first; the copy keeps the source's
    // permissions, and owner write is restored so libzip can rewrite the file.
    QFile::remove(targetPath);
    if (!QFile::copy(sourcePath, targetPath))
        return QStringLiteral("cannot write %1").arg(targetPath);
    QFile(targetPath).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                     QFileDevice::ReadOther);
    int errorCode = 0;
    zip_t *archive = zip_open(QFile::encodeName(targetPath).constData(), 0, &errorCode);
    if (!archive) {
        QFile::remove(targetPath);
        return QStringLiteral("cannot open %1 as a package").arg(targetPath);
    }
    QList<QByteArray> keep;   // the buffers must live until zip_close
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        // Only a null array means deletion; an empty but non-null array is written as an empty
        // part, and a name that is not in the package is ignored.
        if (it.value().isNull()) {   // a part to leave out
            const zip_int64_t index = zip_name_locate(archive, it.key().toUtf8().constData(), 0);
            if (index >= 0)
                zip_delete(archive, zip_uint64_t(index));
            continue;
        }
        keep.append(it.value());
        // Data is read from this buffer only at zip_close, which is why every buffer is kept in
        // the list; ZIP_FL_OVERWRITE replaces a part of the same name.
        zip_source_t *source = zip_source_buffer(archive, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        if (!source || zip_file_add(archive, it.key().toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            QFile::remove(targetPath);
            return QStringLiteral("cannot write part %1").arg(it.key());
        }
    }
    // The changes reach the file only here; when writing fails the archive is still open, so it is
    // discarded and the half-written target is removed.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        QFile::remove(targetPath);
        return QStringLiteral("cannot finish %1").arg(targetPath);
    }
    return {};
}

QString ResolvePartPath(const QString &fromPart, const QString &target)
{
    // "/xl/styles.xml" gives "xl/styles.xml"; "worksheets/sheet1.xml" from "xl/workbook.xml" gives
    // "xl/worksheets/sheet1.xml"; "../drawings/d1.xml" from "xl/worksheets/sheet1.xml" folds to
    // "xl/drawings/d1.xml".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    const QString folder = QFileInfo(fromPart).path();
    // A part at the root has the folder ".", and the target is then used as it stands.
    return QDir::cleanPath(folder == QLatin1String(".") ? target : folder + QLatin1Char('/') + target);
}

} // namespace output::Internal
