/*
 * Loads every JSON seed file under the source tree's src/appserver/seed folder once into a
 * process-wide Seed, turning each record into a Row of text values keyed by field name. instance()
 * builds it on first use. The constructor fills the named sets, the module indices by number and
 * by code, and the Chinese-to-English table, and the lookups below only read that state.
 */
#include "SeedFixture.h"

#include "core/PacketJson.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

namespace seedtest {

namespace {

// Returns an empty string on success or the reason the file failed; rows are appended only after
// the whole file has opened, parsed and converted, so a failing file adds none.
QString loadFile(const QString &path, std::vector<Row> &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open");
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return parseError.errorString();
    core::DataSet dataSet;
    const QString error = core::dataSetFromJson(doc.object(), dataSet);
    if (!error.isEmpty())
        return error;
    const QStringList names = dataSet.fieldNames();
    // Every field of each record is stored as text, so numeric columns must be converted again
    // when read.
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        Row row;
        for (const QString &name : names)
            row.text.insert(name, dataSet.fieldByName(name).value().toString());
        out.push_back(std::move(row));
    }
    return {};
}

} // namespace

const Seed &Seed::instance()
{
    // A function-local static: built on the first call and shared by all tests for the rest of the
    // run.
    static const Seed seed;
    return seed;
}

Seed::Seed()
{
    // The build passes the source folder too, for runs outside CTest.
    const QString sourceDir = QProcessEnvironment::systemEnvironment().value(QStringLiteral("YC_SOURCE_DIR"),
                                                                             QStringLiteral(YC_DEFAULT_SOURCE_DIR));
    seedDir = sourceDir + QStringLiteral("/src/appserver/seed");
    const QDir root(seedDir);
    QDirIterator it(seedDir, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        fileNames << relative;
        std::vector<Row> rows;
        const QString error = loadFile(path, rows);
        if (!error.isEmpty())
            loadErrors << relative + QStringLiteral(": ") + error;
        // chopped(5) drops the .json suffix, so SystemTables/Operation.json becomes the set
        // SystemTables/Operation; a file that failed still appears as an empty set.
        sets[relative.chopped(5)] = std::move(rows);
    }
    const auto &modules = rows(QStringLiteral("Module"));
    // Indices store positions in the Module vector, which is not changed after construction, so
    // they stay valid; a repeated number or code keeps the last position.
    for (int i = 0; i < int(modules.size()); ++i) {
        m_moduleIndex.insert(modules[i].number(QStringLiteral("ModuleNo")), i);
        m_codeIndex.insert(modules[i][QStringLiteral("ModuleCode")], i);
    }
    for (const Row &row : rows(QStringLiteral("SystemLanguage")))
        english.insert(row[QStringLiteral("Chinese")], row[QStringLiteral("English")]);
}

const std::vector<Row> &Seed::rows(const QString &set) const
{
    // Missing sets return a shared empty vector, so callers can iterate without checking whether a
    // file exists.
    static const std::vector<Row> none;
    const auto it = sets.find(set);
    return it == sets.end() ? none : it->second;
}

const Row *Seed::module(int moduleNo) const
{
    const auto it = m_moduleIndex.constFind(moduleNo);
    return it == m_moduleIndex.constEnd() ? nullptr : &rows(QStringLiteral("Module"))[*it];
}

const Row *Seed::moduleByCode(const QString &code) const
{
    const auto it = m_codeIndex.constFind(code);
    return it == m_codeIndex.constEnd() ? nullptr : &rows(QStringLiteral("Module"))[*it];
}

QString Seed::tableName(int moduleNo, int tableNo) const
{
    // Linear scan that returns the first matching ModuleSQL row's table name, or an empty string
    // when none matches.
    for (const Row &row : rows(QStringLiteral("ModuleSQL")))
        if (row.number(QStringLiteral("ModuleNo")) == moduleNo && row.number(QStringLiteral("TableNo")) == tableNo)
            return row[QStringLiteral("TableName")];
    return {};
}

} // namespace seedtest
