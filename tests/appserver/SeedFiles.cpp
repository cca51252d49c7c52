/*
 * Lets tests look up and edit the JSON packet files of a seed folder, each a JSON object whose
 * "rows" array holds one object per row. Every lookup reads its file again on each call. Each edit
 * goes through rewriteRows, which reads the whole object and lets a callback change the array. It
 * then puts the array back under "rows" and overwrites the file, so the object's other keys
 * survive. A read or write failure throws std::runtime_error, and so does any file or row text
 * that is not a JSON object.
 */
#include "SeedFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace {

QJsonObject readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    // Text that is not valid JSON gives a null document, so it fails the isObject check below as
    // well.
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject())
        throw std::runtime_error(path.toStdString() + " is not a JSON object");
    return doc.object();
}

} // namespace

int SeedFiles::numberOf(const QString &file, const QString &codeField, const QString &code, const QString &numberField) const
{
    const QJsonObject rows = readJson(QDir(m_folder).filePath(file));
    // The first row whose codeField text equals code wins. The answer is 0 when no row matches,
    // and also when the matching row lacks numberField, because toInt defaults to 0.
    for (const QJsonValue row : rows.value(QStringLiteral("rows")).toArray())
        if (row.toObject().value(codeField).toString() == code)
            return row.toObject().value(numberField).toInt();
    return 0;
}

int SeedFiles::moduleNo(const QString &moduleCode) const
{
    return numberOf(QStringLiteral("Module.json"), QStringLiteral("ModuleCode"), moduleCode, QStringLiteral("ModuleNo"));
}

int SeedFiles::hintNo(const QString &hintCode) const
{
    return numberOf(QStringLiteral("InterfaceHint.json"), QStringLiteral("InterfaceHintCode"), hintCode, QStringLiteral("InterfaceHintNo"));
}

int SeedFiles::rowCount(const QString &file) const
{
    // A file without a "rows" key gives an empty array and a count of 0.
    return int(readJson(QDir(m_folder).filePath(file)).value(QStringLiteral("rows")).toArray().size());
}

void SeedFiles::appendRows(const QString &file, const QStringList &rows) const
{
    QJsonArray added;
    // Every row is parsed before the file is touched, so one bad row leaves the file unchanged.
    for (const QString &row : rows) {
        const QJsonDocument doc = QJsonDocument::fromJson(row.toUtf8());
        if (!doc.isObject())
            throw std::runtime_error("not a JSON object: " + row.toStdString());
        added.append(doc.object());
    }
    rewriteRows(file, [&](QJsonArray &all) {
        for (const QJsonValue row : added)
            all.append(row);
    });
}

void SeedFiles::removeRows(const QString &file, const std::function<bool(const QJsonObject &)> &matches) const
{
    rewriteRows(file, [&](QJsonArray &all) {
        // Walking from the end keeps the indexes of rows not yet visited valid after removeAt.
        // Entries that are not objects are never matched and stay.
        for (qsizetype i = all.size() - 1; i >= 0; --i)
            if (all.at(i).isObject() && matches(all.at(i).toObject()))
                all.removeAt(i);
    });
}

void SeedFiles::rewriteRows(const QString &file, const std::function<void(QJsonArray &)> &change) const
{
    const QString path = QDir(m_folder).filePath(file);
    QJsonObject json = readJson(path);
    QJsonArray all = json.value(QStringLiteral("rows")).toArray();
    change(all);
    json.insert(QStringLiteral("rows"), all);
    QFile f(path);
    // Truncate keeps a shorter rewrite from leaving the old file's tail behind.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(QJsonDocument(json).toJson()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}
