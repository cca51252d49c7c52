#pragma once
// Reading and changing the packet JSON files of a seed folder in tests.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

class SeedFiles final {
public:
    explicit SeedFiles(QString folder) : m_folder(std::move(folder)) {}

    // The number of a module code in Module.json, 0 when it is not there.
    int moduleNo(const QString &moduleCode) const;
    // The number of an interface hint code in InterfaceHint.json, 0 when it is not there.
    int hintNo(const QString &hintCode) const;
    int rowCount(const QString &file) const;   // path relative to the folder
    // Appends rows (JSON objects keyed by field name) to a file; throws std::runtime_error on failure.
    void appendRows(const QString &file, const QStringList &rows) const;
    // Removes the rows (written as objects) that match.
    void removeRows(const QString &file, const std::function<bool(const QJsonObject &)> &matches) const;

private:
    int numberOf(const QString &file, const QString &codeField, const QString &code, const QString &numberField) const;
    void rewriteRows(const QString &file, const std::function<void(QJsonArray &)> &change) const;
    QString m_folder;
};
