#include "DeltaApplier.h"

#include "FinanceFigures.h"
#include "ModuleQueries.h"
#include "ModuleTables.h"
#include "SecretColumns.h"
#include "schema/AccountSetSchema.h"
#include "schema/TableKeys.h"
#include "systemdata/SystemData.h"

#include "core/DataSet.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace appserver {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

struct EditedByOthers {};
struct Refused {};
struct SystemRecordRefused {};

// Values are compared by their text, so that a stored integer matches the same number sent as a decimal.
bool sameValue(const core::Value &stored, const core::Value &original)
{
    if (stored.isNull() || original.isNull())
        return stored.isNull() && original.isNull();
    if (stored.toString() == original.toString())
        return true;
    bool a = false, b = false;
    const double x = stored.toString().toDouble(&a), y = original.toString().toDouble(&b);
    return a && b && qFuzzyCompare(x + 1.0, y + 1.0);
}

QString placeholders(store::AccountSetStore &store, int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << store.placeholder(i);
    return list.join(QLatin1String(", "));
}

} // namespace

void backupRow(store::AccountSetStore &store, const QString &table, const QString &key, const store::QueryRows &stored,
               qint64 editorNo, const QString &time)
{
    QJsonObject json;
    for (int c = 0; c < stored.columns.size(); ++c)
        if (!isSecretColumn(stored.columns[c]))
            json.insert(stored.columns[c], stored.rows.at(0)[size_t(c)].toString());
    store.ensureChangeLogTables();
    store.execute(QStringLiteral(R"(INSERT INTO %1 ("TableName", "KeyValue", "DeleteTime", "EditorNo", "RowJson") VALUES (%2))")
                      .arg(tsql::quoteIdentifier(store::ChangeLogTables::DeletedBackup), placeholders(store, 5)),
                  {core::Value(table), core::Value(key), core::Value(time), core::Value(editorNo),
                   core::Value(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)))});
}

void recordDeletion(store::AccountSetStore &store, const QString &table, const QString &key, const store::QueryRows &stored,
                    qint64 editorNo, const QString &time)
{
    backupRow(store, table, key, stored, editorNo, time);
    store.execute(QStringLiteral(R"(INSERT INTO %1 ("TableName", "KeyValue", "DeleteTime", "EditorNo") VALUES (%2))")
                      .arg(tsql::quoteIdentifier(store::ChangeLogTables::DeletionLog), placeholders(store, 4)),
                  {core::Value(table), core::Value(key), core::Value(time), core::Value(editorNo)});
}

int interfaceHintNo(const SystemData &systemData, const QString &code)
{
    const SystemDataSet *set = systemData.byName(QStringLiteral("InterfaceHint"));
    core::DataSet hints;
    if (set && hints.loadPacket(set->packet).isEmpty()) {
        for (hints.first(); !hints.eof(); hints.next())
            if (hints.fieldByName(QStringLiteral("InterfaceHintCode")).value().toString() == code)
                return int(hints.fieldByName(QStringLiteral("InterfaceHintNo")).value().toInt64());
    }
    refuse(QStringLiteral("the system data has no interface hint %1").arg(code));
}

DeltaApplier::Outcome DeltaApplier::apply(int moduleNo, int tableNo, const QByteArray &deltaPacket, qint64 editorNo,
                                          const std::function<void(const DeltaRowKinds &)> &checkKinds)
{
    const metadata::ModuleStores &stores = m_catalogue.stores();
    const metadata::TModuleClass *module = stores.GetModuleProperty(moduleNo);
    if (!module)
        refuse(QStringLiteral("there is no module %1").arg(moduleNo));
    const QString table = tableNo == 1 ? module->TableName : tableNo == 2 ? module->DetailTableName : QString();
    const QStringList tableColumns = table.isEmpty() ? QStringList() : m_store.tableColumns(table);
    if (tableColumns.isEmpty())
        refuse(QStringLiteral("module %1 has no stored table %2").arg(module->ModuleCode).arg(tableNo));
    const QStringList keys = schema::tableKeyFields(stores, *module, tableNo);
    if (keys.isEmpty())
        refuse(QStringLiteral("module %1 table %2 has no key fields").arg(module->ModuleCode).arg(tableNo));

    core::DataSet delta;
    if (const QString error = delta.loadPacket(deltaPacket); !error.isEmpty())
        refuse(QStringLiteral("the delta cannot be read: %1").arg(error));
    // Delta column -> table column, for the columns the table has. An employee's password and system flag are
    // never taken from a delta: they are set through the employee's own save, which hashes the password and
    // lets only a system employee make another.
    // Nor are the finance figures of an editor who was answered them empty: neither compared nor written.
    const bool employeeTable = table.compare(schema::EmployeeTablePlan().table, Qt::CaseInsensitive) == 0;
    const std::optional<store::EmployeeLogin> editorLogin = m_store.employee(editorNo);
    const FinanceMask keptFinance = financeColumnsKeptFrom(stores, editorLogin, moduleNo);
    std::vector<std::pair<int, QString>> columns;
    for (int c = 0; c < delta.fieldCount(); ++c) {
        const QString column = columnIn(tableColumns, delta.field(c).def().name);
        if (column.isEmpty() || keptFinance.hides(column)
            || (employeeTable && (column.compare(schema::EmployeeTablePlan::PasswordField, Qt::CaseInsensitive) == 0
                                  || column.compare(SystemFlagColumn, Qt::CaseInsensitive) == 0)))
            continue;
        columns.emplace_back(c, column);
    }
    if (checkKinds) {
        DeltaRowKinds kinds;
        for (int row = 0; row < delta.recordCount(); ++row) {
            const core::UpdateStatus status = delta.statusAt(row);
            kinds.inserts |= status == core::UpdateStatus::Inserted;
            kinds.modifies |= status == core::UpdateStatus::Modified;
            kinds.deletes |= status == core::UpdateStatus::Deleted;
        }
        checkKinds(kinds);
    }
    std::vector<int> keyIndexes;
    for (const QString &k : keys) {
        const int index = delta.findField(k) ? delta.fieldNames().indexOf(delta.findField(k)->def().name) : -1;
        if (index < 0)
            refuse(QStringLiteral("the delta lacks the key field %1").arg(k));
        keyIndexes.push_back(index);
    }
    const QString editDate = columnIn(tableColumns, EditDateColumn);
    const QString editor = columnIn(tableColumns, EditorNoColumn);
    const QString systemFlag = columnIn(tableColumns, SystemFlagColumn);
    const QString now = ModuleQueries::storedTime(QDateTime::currentDateTime());
    const bool editorIsSystem = editorLogin && editorLogin->system;
    auto q = [](const QString &name) { return tsql::quoteIdentifier(name); };
    auto require = [&](SystemRecordChange change) {
        if (!systemRecordChangeAllowed(change, editorIsSystem))
            throw SystemRecordRefused();
    };
    // The new values of a row that would make it a system record.
    auto makesSystemRecord = [&](int row) {
        for (const auto &[index, column] : columns)
            if (column == systemFlag && isFlagSet(delta.valueAt(row, index)))
                return true;
        return false;
    };
    auto storedValue = [](const store::QueryRows &rows, const QString &column) {
        const qsizetype i = column.isEmpty() ? -1 : rows.columns.indexOf(column);
        return i < 0 ? core::Value() : rows.rows[0][size_t(i)];
    };
    // "AND EditDate IS <stored>": the write finds its row only while no other write came between.
    auto whereVersion = [&](const store::QueryRows &stored, std::vector<core::Value> &params) {
        if (editDate.isEmpty())
            return QString();
        params.push_back(storedValue(stored, editDate));
        return QStringLiteral(" AND ") + sameValueCondition(m_store.dialect(), q(editDate), m_store.placeholder(int(params.size())));
    };

    auto whereKey = [&](int row, std::vector<core::Value> &params) {
        QStringList parts;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            params.push_back(delta.oldValueAt(row, keyIndexes[i]));
            parts << QStringLiteral("%1 = %2").arg(q(columnIn(tableColumns, keys[int(i)])), m_store.placeholder(int(params.size())));
        }
        return parts.join(QLatin1String(" AND "));
    };
    // The stored row must still hold the original values the client saw.
    auto storedRow = [&](int row) {
        std::vector<core::Value> params;
        const QString where = whereKey(row, params);
        const store::QueryRows rows = m_store.select(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(q(table), where), params);
        if (rows.rows.size() != 1)
            throw EditedByOthers();
        for (const auto &[index, column] : columns) {
            const int stored = rows.columns.indexOf(column);
            const bool stamp = column == editDate;
            if (stored >= 0 && (stamp ? editTimeText(rows.rows[0][size_t(stored)]) != editTimeText(delta.oldValueAt(row, index))
                                      : !sameValue(rows.rows[0][size_t(stored)], delta.oldValueAt(row, index))))
                throw EditedByOthers();
        }
        return rows;
    };
    auto keyText = [&](int row) {
        QStringList parts;
        for (int index : keyIndexes)
            parts << delta.oldValueAt(row, index).toString();
        return parts.join(QLatin1Char(','));
    };

    try {
        m_store.transaction([&] {
            m_store.lockTableForWrite(table);
            if (m_guard) {
                m_refusalHint = m_guard(delta);
                if (!m_refusalHint.isEmpty())
                    throw Refused();
            }
            for (int row = 0; row < delta.recordCount(); ++row) {
                switch (delta.statusAt(row)) {
                case core::UpdateStatus::Inserted: {
                    if (makesSystemRecord(row))
                        require(SystemRecordChange::Make);
                    QStringList names, marks;
                    std::vector<core::Value> params;
                    for (const auto &[index, column] : columns) {
                        if (column == editDate || column == editor)
                            continue;
                        names << q(column);
                        params.push_back(delta.valueAt(row, index));
                        marks << m_store.placeholder(int(params.size()));
                    }
                    for (const auto &[column, value] : {std::pair{editDate, core::Value(nextEditTime())}, std::pair{editor, core::Value(editorNo)}}) {
                        if (column.isEmpty())
                            continue;
                        names << q(column);
                        params.push_back(value);
                        marks << m_store.placeholder(int(params.size()));
                    }
                    m_store.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q(table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))), params);
                    break;
                }
                case core::UpdateStatus::Modified: {
                    const store::QueryRows stored = storedRow(row);
                    if (isFlagSet(storedValue(stored, systemFlag)))
                        require(SystemRecordChange::Change);
                    if (makesSystemRecord(row))
                        require(SystemRecordChange::Make);
                    QStringList sets;
                    std::vector<core::Value> params;
                    for (const auto &[index, column] : columns) {
                        if (column == editDate || column == editor || sameValue(delta.valueAt(row, index), delta.oldValueAt(row, index)))
                            continue;
                        params.push_back(delta.valueAt(row, index));
                        sets << QStringLiteral("%1 = %2").arg(q(column), m_store.placeholder(int(params.size())));
                    }
                    const core::Value stamp(nextEditTime(storedValue(stored, editDate)));
                    for (const auto &[column, value] : {std::pair{editDate, stamp}, std::pair{editor, core::Value(editorNo)}}) {
                        if (column.isEmpty())
                            continue;
                        params.push_back(value);
                        sets << QStringLiteral("%1 = %2").arg(q(column), m_store.placeholder(int(params.size())));
                    }
                    if (sets.isEmpty())
                        break;
                    QString where = whereKey(row, params);
                    where += whereVersion(stored, params);
                    if (m_store.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(q(table), sets.join(QLatin1String(", ")), where), params) != 1)
                        throw EditedByOthers();
                    break;
                }
                case core::UpdateStatus::Deleted: {
                    const store::QueryRows stored = storedRow(row);
                    if (isFlagSet(storedValue(stored, systemFlag)))
                        require(SystemRecordChange::Delete);
                    recordDeletion(m_store, table, keyText(row), stored, editorNo, now);
                    std::vector<core::Value> params;
                    QString where = whereKey(row, params);
                    where += whereVersion(stored, params);
                    if (m_store.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(table), where), params) != 1)
                        throw EditedByOthers();
                    break;
                }
                case core::UpdateStatus::Unmodified:
                    break;
                }
            }
        });
    } catch (const EditedByOthers &) {
        return Outcome::EditedByOthers;
    } catch (const Refused &) {
        return Outcome::Refused;
    } catch (const SystemRecordRefused &) {
        return Outcome::SystemRecord;
    } catch (const store::StoreError &e) {
        if (e.kind() != store::StoreError::Kind::UniqueViolation)
            throw;
        return Outcome::DuplicateValue;   // a key or unique value another row holds
    }
    return Outcome::Applied;
}

} // namespace appserver
