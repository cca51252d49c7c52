#pragma once
// Loads the seed files once per test program and offers small lookups over them.
#include "core/DataSet.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace seedtest {

struct Row {
    QHash<QString, QString> text;   // every column as text ("" for null)
    QString operator[](const QString &column) const { return text.value(column); }
    int number(const QString &column) const { return text.value(column).toInt(); }
    bool flag(const QString &column) const { return text.value(column) == QStringLiteral("True"); }
};

class Seed final {
public:
    static const Seed &instance();

    QString seedDir;
    QStringList loadErrors;                       // "file: error" for every file that did not load
    QStringList fileNames;                        // relative to the seed folder
    std::map<QString, std::vector<Row>> sets;     // by file base name: "Module", "tables/Operation", ...

    const std::vector<Row> &rows(const QString &set) const;
    const Row *module(int moduleNo) const;
    const Row *moduleByCode(const QString &code) const;
    QString tableName(int moduleNo, int tableNo) const;     // from "ModuleSQL", "" when none
    QHash<QString, QString> english;                        // SystemLanguage: Chinese -> English

private:
    Seed();
    QHash<int, int> m_moduleIndex;
    QHash<QString, int> m_codeIndex;
};

} // namespace seedtest
