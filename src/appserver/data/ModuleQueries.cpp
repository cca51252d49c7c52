#include "ModuleQueries.h"

#include "LookedUpColumns.h"
#include "RowsPacket.h"
#include "SecretColumns.h"
#include "schema/AccountSetSchema.h"
#include "schema/TableKeys.h"
#include "net/Log.h"

#include "core/DataSet.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleFieldClass.h"

#include <stdexcept>

namespace appserver {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Pictures travel only when a caller names them: a module's list or cache would otherwise carry every one.
// The columns to read instead of all of them; "" when the statement has no picture column.
QString withoutPictures(const metadata::ModuleStores &stores, int moduleNo, int tableNo, const QStringList &outputs)
{
    QStringList kept;
    for (const QString &column : outputs) {
        const metadata::TModuleFieldClass *field = stores.GetModuleFieldRecord(moduleNo, tableNo, column);
        if (!field || field->FieldDataTypeCode.compare(QLatin1String("varbinary(max)"), Qt::CaseInsensitive) != 0)
            kept << column;
    }
    return kept.size() == outputs.size() ? QString() : kept.join(QLatin1Char(','));
}

} // namespace

ModuleQueries::Statement ModuleQueries::statement(const sql::ModuleDataRequest &query)
{
    // What a client may name leaves the secret columns out, so a condition cannot test them either.
    const auto statement = m_catalogue.statement(query.moduleNo, query.tableNo,
                                                 [this](const QString &table) { return withoutSecretColumns(m_store.tableColumns(table)); });
    sql::ModuleDataRequest request = query;
    request.sumFields = statement->sumFields;
    Statement composed{.lookedUp = LookedUpColumns(m_catalogue.stores(), query.moduleNo, query.tableNo, statement->columns.outputs)};
    request.groupBy = composed.lookedUp.onKeys(query.groupBy, composed.groupedNames);
    if (!request.groupBy.isEmpty())
        request.fieldList = composed.lookedUp.onKeys(query.fieldList, composed.groupedNames);
    else if (request.fieldList.isEmpty())
        request.fieldList = withoutPictures(m_catalogue.stores(), query.moduleNo, query.tableNo, statement->columns.outputs);
    const tsql::SqlText text = tsql::composeModuleQuery(*statement->query, request, statement->columns,
                                                        tsql::WriteOptions{m_store.dialect(), {}});
    if (!text.ok())
        refuse(text.error);
    composed.text = text.text;
    composed.emptyColumns = request.fieldList.isEmpty() ? statement->columns.outputs : request.fieldList.split(QLatin1Char(','));
    for (QString &c : composed.emptyColumns)
        c = c.trimmed();
    return composed;
}

QByteArray ModuleQueries::fetch(const sql::ModuleDataRequest &query)
{
    const Statement statement = this->statement(query);
    try {
        // The rows go straight from the engine into the packet unless a looked-up name is to be filled.
        if (statement.groupedNames.isEmpty())
            if (std::optional<QByteArray> packet = selectAsPacket(m_store, statement.text, secretColumnNames(), statement.lookedUp.filledColumns()))
                return *std::move(packet);
        store::QueryRows rows = m_store.select(statement.text);
        statement.lookedUp.fill(rows, m_store, statement.groupedNames);
        return rowsToPacket(rows, secretColumnNames());
    } catch (const store::StoreError &e) {
        if (e.kind() != store::StoreError::Kind::MissingTableOrColumn)
            throw;
        // A report over tables or columns this account set does not have (yet): nothing was recorded there,
        // so the answer is empty, not an error; the log names what is missing.
        log::warning(QStringLiteral("module %1 table %2 reads what the account set lacks, answered empty: %3")
                         .arg(query.moduleNo).arg(query.tableNo).arg(QString::fromUtf8(e.what())));
        store::QueryRows empty;
        empty.columns = statement.emptyColumns;
        return rowsToPacket(empty);
    }
}

std::optional<QDateTime> ModuleQueries::syncTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyyMMdd HH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString ModuleQueries::storedTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray ModuleQueries::deletedSince(int moduleNo, const QDateTime &since)
{
    const metadata::TModuleClass *module = m_catalogue.module(moduleNo);
    if (!module || module->TableName.isEmpty())
        refuse(QStringLiteral("there is no module %1 with a table").arg(moduleNo));
    m_store.ensureChangeLogTables();
    const QStringList keys = schema::tableKeyFields(m_catalogue.stores(), *module, 1);
    const store::QueryRows logged = m_store.select(
        QStringLiteral(R"(SELECT "KeyValue" FROM %1 WHERE "TableName" = %2 AND "DeleteTime" > %3)")
            .arg(tsql::quoteIdentifier(store::ChangeLogTables::DeletionLog), m_store.placeholder(1), m_store.placeholder(2)),
        {core::Value(module->TableName), core::Value(storedTime(since))});
    store::QueryRows rows;
    for (const QString &key : keys)
        rows.columns << key;
    for (const auto &row : logged.rows) {
        const QStringList parts = row.at(0).toString().split(QLatin1Char(','));
        std::vector<core::Value> values;
        for (int i = 0; i < keys.size(); ++i)
            values.push_back(i < parts.size() ? core::Value(parts[i]) : core::Value());
        rows.rows.push_back(std::move(values));
    }
    return rowsToPacket(rows);
}

QByteArray ModuleQueries::changedSince(int moduleNo, const QDateTime &since, const QString &fieldList)
{
    // The time was read as a date-time above, so the condition text is ours, not the client's.
    return fetch({.kind = sql::ModuleRequestKind::TableData, .moduleNo = moduleNo,
                  .condition = QStringLiteral("a.EditDate > '%1'").arg(storedTime(since)), .fieldList = fieldList});
}

} // namespace appserver
