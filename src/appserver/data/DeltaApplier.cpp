/*
 * Turns a client delta into SQL against one module table. apply maps the delta's fields to stored
 * columns and builds the shared statements once. Then, inside one transaction holding the table's
 * write lock, it runs the guard and checks each modified or deleted row against its stored row.
 * Inserts are written through InsertBatch; updates and deletes go one statement per row. Private
 * exception types carry each refusal out of the transaction lambda to the Outcome it maps to,
 * while backupRow and recordDeletion copy a deleted row to the change-log tables ahead of its
 * DELETE.
 */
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
#include <QHash>
#include <QJsonObject>
#include <algorithm>
#include <stdexcept>

namespace appserver {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Thrown inside the transaction and caught in apply only to pick its Outcome; they carry no data.
struct EditedByOthers {};
struct Refused {};
struct SystemRecordRefused {};

// Values are compared by their text, so that a stored integer matches the same number sent as a decimal.
bool sameValue(const core::Value &stored, const core::Value &original)
{
    // A null matches only another null, so clearing a value or filling an empty one always counts
    // as a difference.
    if (stored.isNull() || original.isNull())
        return stored.isNull() && original.isNull();
    if (stored.toString() == original.toString())
        return true;
    // Texts that differ may still be one number: "5" and "5.0" both parse to 5.0 and match. Adding
    // 1.0 to both sides keeps qFuzzyCompare usable at zero, where a relative comparison alone
    // fails. A side that does not parse never matches.
    bool a = false, b = false;
    const double x = stored.toString().toDouble(&a), y = original.toString().toDouble(&b);
    return a && b && qFuzzyCompare(x + 1.0, y + 1.0);
}

// The dialect's placeholders numbered 1 to count, joined with ", ", for a single VALUES tuple; a
// count of 5 gives five marks.
QString placeholders(store::AccountSetStore &store, int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << store.placeholder(i);
    return list.join(QLatin1String(", "));
}

// Inserted rows that follow each other in a delta go to the engine together, up to RowsPerStatement rows per
// INSERT, so that a delta of many new rows costs a few statements (and round trips), not one per row. Rows
// of other kinds flush it first, so the delta's order holds.
class InsertBatch final {
public:
    // Rows per statement is MaxParameters divided by the column count, held between 1 and MaxRows.
    // For example, 12 columns give 999/12 = 83 rows, 5 columns give 199, which is cut to 100, and
    // 1200 columns give 0, which is raised to 1. A zero column count divides by 1.
    InsertBatch(store::AccountSetStore &store, const QString &quotedTable, const QStringList &quotedColumns)
        : m_store(store), m_head(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quotedTable, quotedColumns.join(QLatin1String(", ")))),
          m_columns(int(quotedColumns.size())), m_rowsPerStatement(std::clamp(MaxParameters / std::max(m_columns, 1), 1, MaxRows))
    {
    }
    // One row's values, in the order of the columns.
    void add(std::vector<core::Value> &&values)
    {
        // Values are queued flat, so row r's values start at r times the column count, matching
        // the placeholder numbering in statement().
        std::move(values.begin(), values.end(), std::back_inserter(m_values));
        // A full batch is written at once, so the queue never holds more than one statement's
        // parameters.
        if (++m_rows == m_rowsPerStatement)
            flush();
    }
    void flush()
    {
        // With nothing queued no statement runs, which makes the flush before every non-insert row
        // cheap.
        if (m_rows == 0)
            return;
        // The last batch of a delta is usually short; its own row count picks or builds a
        // statement with just that many tuples.
        m_store.execute(statement(m_rows), m_values);
        m_values.clear();
        m_rows = 0;
    }

private:
    static constexpr int MaxParameters = 999;   // the smallest limit of the engines' builds
    static constexpr int MaxRows = 100;

    // Placeholders run on across tuples: with 3 columns row 0 takes 1 to 3 and row 1 takes 4 to 6.
    const QString &statement(int rows)
    {
        // operator[] adds an empty text on first use, which marks that row count's statement as
        // not yet built.
        QString &text = m_statements[rows];
        if (text.isEmpty()) {
            QStringList tuples;
            for (int r = 0; r < rows; ++r) {
                QStringList marks;
                for (int c = 1; c <= m_columns; ++c)
                    marks << m_store.placeholder(r * m_columns + c);
                tuples << QLatin1Char('(') + marks.join(QLatin1String(", ")) + QLatin1Char(')');
            }
            text = m_head + tuples.join(QLatin1String(", "));
        }
        return text;
    }

    store::AccountSetStore &m_store;
    const QString m_head;
    const int m_columns;
    const int m_rowsPerStatement;
    std::vector<core::Value> m_values;
    int m_rows = 0;
    QHash<int, QString> m_statements;   // by row count: a full batch's text is made once
};

} // namespace

// Stores the row as a compact JSON object of column name to text, without secret columns, so the
// values stay readable after the delete. Only the first row of stored is read; the callers in this
// file pass a row that storedRow found exactly once.
void backupRow(store::AccountSetStore &store, const QString &table, const QString &key, const store::QueryRows &stored,
               qint64 editorNo, const QString &time)
{
    QJsonObject json;
    for (int c = 0; c < stored.columns.size(); ++c)
        if (!isSecretColumn(stored.columns[c]))
            json.insert(stored.columns[c], stored.rows.at(0)[size_t(c)].toString());
    // Creates the change-log tables when needed, before the first write to one.
    store.ensureChangeLogTables();
    store.execute(QStringLiteral(R"(INSERT INTO %1 ("TableName", "KeyValue", "DeleteTime", "EditorNo", "RowJson") VALUES (%2))")
                      .arg(tsql::quoteIdentifier(store::ChangeLogTables::DeletedBackup), placeholders(store, 5)),
                  {core::Value(table), core::Value(key), core::Value(time), core::Value(editorNo),
                   core::Value(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)))});
}

// The backup comes first, then the log entry; both take the same key text and time and run in the
// caller's transaction, ahead of the DELETE.
void recordDeletion(store::AccountSetStore &store, const QString &table, const QString &key, const store::QueryRows &stored,
                    qint64 editorNo, const QString &time)
{
    backupRow(store, table, key, stored, editorNo, time);
    store.execute(QStringLiteral(R"(INSERT INTO %1 ("TableName", "KeyValue", "DeleteTime", "EditorNo") VALUES (%2))")
                      .arg(tsql::quoteIdentifier(store::ChangeLogTables::DeletionLog), placeholders(store, 4)),
                  {core::Value(table), core::Value(key), core::Value(time), core::Value(editorNo)});
}

// Loads the InterfaceHint system data set and scans it for the code. A missing set, a packet that
// does not load or an absent code all end in refuse.
int interfaceHintNo(const SystemData &systemData, const QString &code)
{
    const SystemDataSet *set = systemData.byName(QStringLiteral("InterfaceHint"));
    core::DataSet hints;
    // loadPacket answers an error text, and empty means the packet loaded.
    if (set && hints.loadPacket(set->packet).isEmpty()) {
        for (hints.first(); !hints.eof(); hints.next())
            if (hints.fieldByName(QStringLiteral("InterfaceHintCode")).value().toString() == code)
                return int(hints.fieldByName(QStringLiteral("InterfaceHintNo")).value().toInt64());
    }
    refuse(QStringLiteral("the system data has no interface hint %1").arg(code));
}

DeltaApplier::Outcome DeltaApplier::apply(int moduleNo, int tableNo, const QByteArray &deltaPacket, const store::EmployeeLogin &editorLogin,
                                          const std::function<void(const DeltaRowKinds &)> &checkKinds)
{
    // Only the editor's number and system status are read directly; the whole login also decides
    // which finance columns stay hidden.
    const qint64 editorNo = editorLogin.employeeNo;
    const metadata::ModuleStores &stores = m_catalogue.stores();
    const metadata::TModuleClass *module = stores.GetModuleProperty(moduleNo);
    if (!module)
        refuse(QStringLiteral("there is no module %1").arg(moduleNo));
    // Table 1 is the module's head table and 2 its detail table. Any other number leaves the name
    // empty, which is refused like a table with no stored columns.
    const QString table = tableNo == 1 ? module->TableName : tableNo == 2 ? module->DetailTableName : QString();
    const QStringList tableColumns = table.isEmpty() ? QStringList() : m_store.tableColumns(table);
    if (tableColumns.isEmpty())
        refuse(QStringLiteral("module %1 has no stored table %2").arg(module->ModuleCode).arg(tableNo));
    // Key fields come from the schema, not the delta; each must also be a field of the delta,
    // which is checked after the column map.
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
    const FinanceMask keptFinance = financeColumnsKeptFrom(stores, editorLogin, moduleNo);
    std::vector<std::pair<int, QString>> columns;
    // A delta field with no matching stored column is dropped without error, so fields the table
    // does not store never reach a statement.
    for (int c = 0; c < delta.fieldCount(); ++c) {
        const QString column = columnIn(tableColumns, delta.field(c).def().name);
        if (column.isEmpty() || keptFinance.hides(column)
            || (employeeTable && (column.compare(schema::EmployeeTablePlan::PasswordField, Qt::CaseInsensitive) == 0
                                  || column.compare(SystemFlagColumn, Qt::CaseInsensitive) == 0)))
            continue;
        columns.emplace_back(c, column);
    }
    // Runs before the transaction starts, so a throw from checkKinds leaves the store untouched.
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
        // The position is looked up by the name the delta's own field carries, as findField
        // returned it for the schema's key name; -1 when the delta has no such field.
        const int index = delta.findField(k) ? delta.fieldNames().indexOf(delta.findField(k)->def().name) : -1;
        if (index < 0)
            refuse(QStringLiteral("the delta lacks the key field %1").arg(k));
        keyIndexes.push_back(index);
    }
    // Each stamp column is empty when the table lacks it, and every step that uses one then leaves
    // it out.
    const QString editDate = columnIn(tableColumns, EditDateColumn);
    const QString editor = columnIn(tableColumns, EditorNoColumn);
    const QString systemFlag = columnIn(tableColumns, SystemFlagColumn);
    // One time for every deletion this delta logs.
    const QString now = ModuleQueries::storedTime(QDateTime::currentDateTime());
    const bool editorIsSystem = editorLogin.system;
    auto q = [](const QString &name) { return tsql::quoteIdentifier(name); };
    // Turns a refused system-record change into an exception, so that it unwinds the whole
    // transaction.
    auto require = [&](SystemRecordChange change) {
        if (!systemRecordChangeAllowed(change, editorIsSystem))
            throw SystemRecordRefused();
    };
    // The new values of a row that would make it a system record.
    auto makesSystemRecord = [&](int row) {
        // Only a SystemFlag column that survived the column map counts; on the employee table it
        // is dropped, so there this always answers false.
        for (const auto &[index, column] : columns)
            if (column == systemFlag && isFlagSet(delta.valueAt(row, index)))
                return true;
        return false;
    };
    // An empty column name, or one the result lacks, reads as null.
    auto storedValue = [](const store::QueryRows &rows, const QString &column) {
        const qsizetype i = column.isEmpty() ? -1 : rows.columns.indexOf(column);
        return i < 0 ? core::Value() : rows.rows[0][size_t(i)];
    };
    // "AND EditDate IS <stored>": the write finds its row only while no other write came between.
    auto versionCondition = [&](int placeholderNo) {
        // Without an EditDate column the version part is left out, and the key plus the
        // stored-value comparison in storedRow are the only guard.
        return editDate.isEmpty() ? QString()
                                  : QStringLiteral(" AND ") + sameValueCondition(m_store.dialect(), q(editDate), m_store.placeholder(placeholderNo));
    };
    // Appends the stored EditDate as the next parameter and numbers the condition's placeholder
    // after it, so it can follow any SET and key parameters.
    auto whereVersion = [&](const store::QueryRows &stored, std::vector<core::Value> &params) {
        if (editDate.isEmpty())
            return QString();
        params.push_back(storedValue(stored, editDate));
        return versionCondition(int(params.size()));
    };

    // Key columns and the statements every row of a kind shares are made once per delta; a row binds its values.
    QStringList keyColumns;
    // Key columns are quoted in the table's spelling. keyCondition numbers their placeholders from
    // firstPlaceholder, so two keys starting at 1 bind placeholders 1 and 2.
    for (const QString &k : keys)
        keyColumns << q(columnIn(tableColumns, k));
    auto keyCondition = [&](int firstPlaceholder) {
        QStringList parts;
        for (qsizetype i = 0; i < keyColumns.size(); ++i)
            parts << keyColumns[i] + QStringLiteral(" = ") + m_store.placeholder(firstPlaceholder + int(i));
        return parts.join(QLatin1String(" AND "));
    };
    // A row is found by its old key values, so a modified row that changes its key still finds its
    // stored row.
    auto appendOldKey = [&](int row, std::vector<core::Value> &params) {
        for (int index : keyIndexes)
            params.push_back(delta.oldValueAt(row, index));
    };
    auto whereKey = [&](int row, std::vector<core::Value> &params) {
        const int first = int(params.size()) + 1;
        appendOldKey(row, params);
        return keyCondition(first);
    };
    // Both statements bind the key from placeholder 1; the delete adds the version after the key,
    // so with two keys EditDate is placeholder 3.
    const QString selectStored = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(q(table), keyCondition(1));
    const QString deleteStored = QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(table), keyCondition(1)) + versionCondition(int(keys.size()) + 1);
    // An insert writes the delta's columns, then the stamps.
    std::vector<int> insertedIndexes;
    QStringList insertedNames;
    // Stamp columns sent by the client are skipped here and appended last with the server's
    // values, so each inserted row ends with EditDate, then EditorNo, when the table has them.
    for (const auto &[index, column] : columns) {
        if (column == editDate || column == editor)
            continue;
        insertedIndexes.push_back(index);
        insertedNames << q(column);
    }
    for (const QString &stamp : {editDate, editor})
        if (!stamp.isEmpty())
            insertedNames << q(stamp);
    InsertBatch inserts(m_store, q(table), insertedNames);
    // The rows a delta inserts are stamped alike: they land in one transaction.
    const QString insertedStamp = nextEditTime();

    // The stored row must still hold the original values the client saw.
    auto storedRow = [&](int row) {
        // Selects by old key; no row or several rows both count as edited by others.
        std::vector<core::Value> params;
        appendOldKey(row, params);
        const store::QueryRows rows = m_store.select(selectStored, params);
        if (rows.rows.size() != 1)
            throw EditedByOthers();
        for (const auto &[index, column] : columns) {
            const int stored = rows.columns.indexOf(column);
            const bool stamp = column == editDate;
            // EditDate is compared through editTimeText on both sides and other columns with
            // sameValue. A mapped column the select did not return is not compared. Only mapped
            // columns are checked, so hidden finance figures and, on the employee table, the
            // password and flag never cause a conflict.
            if (stored >= 0 && (stamp ? editTimeText(rows.rows[0][size_t(stored)]) != editTimeText(delta.oldValueAt(row, index))
                                      : !sameValue(rows.rows[0][size_t(stored)], delta.oldValueAt(row, index))))
                throw EditedByOthers();
        }
        return rows;
    };
    // The key as the change log stores it: the old key values joined with commas, for example
    // "7,2".
    auto keyText = [&](int row) {
        QStringList parts;
        for (int index : keyIndexes)
            parts << delta.oldValueAt(row, index).toString();
        return parts.join(QLatin1Char(','));
    };

    try {
        m_store.transaction([&] {
            // The lock is taken before the guard runs, so the guard's checks and the row checks
            // below are made under the same lock as the writes.
            m_store.lockTableForWrite(table);
            if (m_guard) {
                // Kept for refusalHint after apply returns Refused.
                m_refusalHint = m_guard(delta);
                if (!m_refusalHint.isEmpty())
                    throw Refused();
            }
            for (int row = 0; row < delta.recordCount(); ++row) {
                // Queued inserts are written before any other row, so a delete followed by an
                // insert of the same key runs in the delta's order.
                if (delta.statusAt(row) != core::UpdateStatus::Inserted)
                    inserts.flush();
                switch (delta.statusAt(row)) {
                case core::UpdateStatus::Inserted: {
                    // A new row with SystemFlag set needs the Make right.
                    if (makesSystemRecord(row))
                        require(SystemRecordChange::Make);
                    std::vector<core::Value> params;
                    params.reserve(insertedNames.size());
                    for (int index : insertedIndexes)
                        params.push_back(delta.valueAt(row, index));
                    if (!editDate.isEmpty())
                        params.emplace_back(insertedStamp);
                    if (!editor.isEmpty())
                        params.emplace_back(editorNo);
                    inserts.add(std::move(params));
                    break;
                }
                case core::UpdateStatus::Modified: {
                    // Throws EditedByOthers before any of this row is written when the stored row
                    // no longer matches what the client saw.
                    const store::QueryRows stored = storedRow(row);
                    // Changing a stored system record needs Change, and setting the flag needs
                    // Make, so one row may need both.
                    if (isFlagSet(storedValue(stored, systemFlag)))
                        require(SystemRecordChange::Change);
                    if (makesSystemRecord(row))
                        require(SystemRecordChange::Make);
                    QStringList sets;
                    std::vector<core::Value> params;
                    for (const auto &[index, column] : columns) {
                        // Only columns whose new value differs from the old one are written.
                        if (column == editDate || column == editor || sameValue(delta.valueAt(row, index), delta.oldValueAt(row, index)))
                            continue;
                        params.push_back(delta.valueAt(row, index));
                        sets << QStringLiteral("%1 = %2").arg(q(column), m_store.placeholder(int(params.size())));
                    }
                    // nextEditTime derives the new EditDate from the stored one; it and EditorNo
                    // follow the changed columns.
                    const core::Value stamp(nextEditTime(storedValue(stored, editDate)));
                    for (const auto &[column, value] : {std::pair{editDate, stamp}, std::pair{editor, core::Value(editorNo)}}) {
                        if (column.isEmpty())
                            continue;
                        params.push_back(value);
                        sets << QStringLiteral("%1 = %2").arg(q(column), m_store.placeholder(int(params.size())));
                    }
                    // Reached only when nothing changed and the table has neither stamp column.
                    if (sets.isEmpty())
                        break;
                    // Key and version placeholders are numbered after the SET parameters. With one
                    // key, two changed columns and both stamps, the key is placeholder 5 and
                    // EditDate is 6.
                    QString where = whereKey(row, params);
                    where += whereVersion(stored, params);
                    // Exactly one affected row is required; zero means the key or version changed
                    // after storedRow read the row.
                    if (m_store.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(q(table), sets.join(QLatin1String(", ")), where), params) != 1)
                        throw EditedByOthers();
                    break;
                }
                case core::UpdateStatus::Deleted: {
                    // Deleting a system record needs the Delete right. The backup and log entry
                    // are written first, in the same transaction as the DELETE.
                    const store::QueryRows stored = storedRow(row);
                    if (isFlagSet(storedValue(stored, systemFlag)))
                        require(SystemRecordChange::Delete);
                    recordDeletion(m_store, table, keyText(row), stored, editorNo, now);
                    std::vector<core::Value> params;
                    appendOldKey(row, params);
                    if (!editDate.isEmpty())
                        params.push_back(storedValue(stored, editDate));
                    // The prebuilt statement binds the old key from 1 and the stored EditDate
                    // after it; any other row count means another writer came between.
                    if (m_store.execute(deleteStored, params) != 1)
                        throw EditedByOthers();
                    break;
                }
                case core::UpdateStatus::Unmodified:
                    break;
                }
            }
            // The trailing run of inserts is written inside the transaction, so their unique
            // violations are still caught below.
            inserts.flush();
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
