/*
 * Holds the module metadata and a cache of parsed module statements. stores() builds the module
 * stores from the system data, report compositions included, exactly once under call_once.
 * statement() chooses a statement text, parses it, resolves its columns, drops secret outputs and
 * records the sum fields. It caches the result by module and table number under a mutex, and
 * callers share the immutable result through shared_ptr.
 */
#include "ModuleCatalogue.h"

#include "SecretColumns.h"
#include "systemdata/SystemData.h"

#include "metadata/SystemDataSets.h"
#include "sql/ReportQuery.h"

#include <QRegularExpression>
#include <stdexcept>

namespace appserver {

namespace {

// Guards names pasted into composed SQL: a field or key failing it is skipped, and an OriFieldName
// failing it is taken as a verbatim expression.
bool isPlainIdentifier(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(text).hasMatch();
}

// The select behind a report whose columns and from-clause were composed while the metadata loaded: its
// columns over the from-clause, restricted by its fixed condition. A column looked up from another module is
// not in the from-clause: it comes as a typed empty column next to its key column, and the client fills it
// from its caches.
QString composedReportStatement(const metadata::ModuleStores &stores, int moduleNo, const metadata::TModuleSQLClass &record)
{
    QStringList columns;
    QStringList names;   // lower case, each output column once
    auto add = [&](const QString &piece, const QString &name) {
        if (names.contains(name.toLower()))
            return;
        names << name.toLower();
        columns << piece;
    };
    // Only table-1 fields are composed; temporary fields and names that are not plain identifiers
    // are skipped.
    for (const metadata::TModuleFieldClass *field : stores.TableFields(moduleNo, 1)) {
        if (field->IsTempField || !isPlainIdentifier(field->FieldName))
            continue;
        const QString alias = field->KeyFieldNameTableAlias.isEmpty() ? QStringLiteral("a") : field->KeyFieldNameTableAlias;
        const bool lookedUp = field->RefModuleNo > 0 && !field->KeyFieldName.isEmpty()
                           && field->KeyFieldName.compare(field->FieldName, Qt::CaseInsensitive) != 0;
        if (lookedUp) {
            for (const QString &key : field->KeyFieldName.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (isPlainIdentifier(key.trimmed()))
                    add(alias + QLatin1Char('.') + key.trimmed(), key.trimmed());
            // Key columns go before the typed null name column, and add keeps each output once.
            // Example: GoodsName keyed by GoodsNo with alias g adds "g.GoodsNo", then "cast(null
            // as nvarchar(3072)) as GoodsName".
            add(QStringLiteral("cast(null as nvarchar(3072)) as ") + field->FieldName, field->FieldName);
        } else if (!field->OriFieldName.isEmpty()) {
            add((isPlainIdentifier(field->OriFieldName) ? alias + QLatin1Char('.') + field->OriFieldName : field->OriFieldName)
                    + QStringLiteral(" as ") + field->FieldName,
                field->FieldName);
        } else {
            add(alias + QLatin1Char('.') + field->FieldName, field->FieldName);
        }
    }
    // No usable field gives an empty text, which statement() then refuses.
    if (columns.isEmpty())
        return {};
    QString statement = QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + record.TableName;
    if (!record.SQLCondition.trimmed().isEmpty())
        statement += QStringLiteral(" where ") + record.SQLCondition;
    return statement;
}

} // namespace

const metadata::ModuleStores &ModuleCatalogue::stores()
{
    std::call_once(m_built, [this] {
        metadata::SystemDataSets sets;
        m_systemData.fillDataSets(sets);
        auto stores = std::make_unique<metadata::ModuleStores>();
        sql::BuildModuleStoresWithReports(*stores, sets);
        m_stores = std::move(stores);
    });
    return *m_stores;
}

const metadata::TModuleClass *ModuleCatalogue::module(int moduleNo)
{
    return stores().GetModuleProperty(moduleNo);
}

std::shared_ptr<const ModuleStatement> ModuleCatalogue::statement(int moduleNo, int tableNo, const tsql::TableColumnsFn &tableColumns)
{
    // Module number in the high 32 bits, table number in the low: module 5, table 2 gives
    // 0x0000000500000002.
    const quint64 key = (quint64(quint32(moduleNo)) << 32) | quint32(tableNo);
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_statements.value(key))
            return found;
    }
    // The lock is not held while parsing, so two threads may build the same statement; the later
    // insert replaces the earlier one.
    const metadata::ModuleStores &all = stores();
    const metadata::TModuleSQLClass *record = all.GetModuleSQLRecord(moduleNo, tableNo);
    if (!all.GetModuleProperty(moduleNo))
        throw std::runtime_error(QStringLiteral("there is no module %1").arg(moduleNo).toStdString());
    // A stored statement; else a whole statement composed with the metadata (its "%s" takes the condition);
    // else the select over a composed report's from-clause.
    QString text = record ? record->SQLStatement : QString();
    if (text.trimmed().isEmpty() && record)
        text = record->NullRefFieldSQLStatement;
    // The composed select is only tried for table 1 of a Report module with a from-clause, after
    // both stored texts are blank.
    if (text.trimmed().isEmpty() && record && tableNo == 1 && !record->TableName.trimmed().isEmpty()
        && all.GetModuleProperty(moduleNo)->ModuleTypeCode == QLatin1String("Report"))
        text = composedReportStatement(all, moduleNo, *record);
    if (text.trimmed().isEmpty())
        throw std::runtime_error(QStringLiteral("module %1 has no statement for table %2").arg(moduleNo).arg(tableNo).toStdString());
    tsql::ParsedQuery parsed = tsql::parseStatement(text);
    if (!parsed.error.isEmpty())
        throw std::runtime_error(QStringLiteral("the statement of module %1 table %2 cannot be read: %3")
                                     .arg(moduleNo).arg(tableNo).arg(parsed.error).toStdString());
    auto statement = std::make_shared<ModuleStatement>();
    statement->moduleNo = moduleNo;
    statement->tableNo = tableNo;
    // record is non-null here: without a record the text stays empty and the throw above ends the
    // call.
    statement->tableName = record->TableName;
    statement->columns = tsql::statementColumns(*parsed.query, tableColumns);
    statement->columns.outputs = withoutSecretColumns(statement->columns.outputs);   // a statement naming one itself
    // Fields flagged SumFlag are the ones summed when grouping.
    for (const metadata::TModuleFieldClass *field : all.TableFields(moduleNo, tableNo))
        if (field->SumFlag)
            statement->sumFields << field->FieldName;
    statement->query = std::move(parsed.query);
    std::lock_guard lock(m_mutex);
    m_statements.insert(key, statement);
    return statement;
}

} // namespace appserver
