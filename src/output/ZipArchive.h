#pragma once
// The zip package under an .xlsx workbook: bounded reads of its parts, and a copy with some parts replaced.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <memory>

namespace output::Internal {

class ZipReader final {
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // The package is read from memory; false when the bytes are no zip archive.
    bool open(const QByteArray &bytes);
    bool contains(const QString &name) const;
    // A part's bytes; false when it is missing, larger than the bound or damaged (error says which).
    bool read(const QString &name, QByteArray &bytes, QString &error) const;

    static constexpr qint64 MaxPartBytes = 1024LL * 1024 * 1024;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Writes a copy of the package at sourcePath to targetPath with the given parts replaced or added; a part given
// as a null byte array is left out.
QString WriteZipCopy(const QString &sourcePath, const QString &targetPath, const QMap<QString, QByteArray> &parts);

// "xl/worksheets/sheet1.xml" from a relationship target seen from the part "xl/workbook.xml".
QString ResolvePartPath(const QString &fromPart, const QString &target);

} // namespace output::Internal
