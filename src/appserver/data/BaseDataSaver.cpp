/*
 * Saves one base-data record that a client sends as a data-set packet, either inserting a new
 * record or updating an existing one. A RecordSave is built for each request. Its constructor
 * resolves the module's table, stored columns and key columns, then reads the packet into column
 * and value pairs. run() performs every check and the write in one transaction, with the table
 * locked for writing. Conflicts come back as a BaseDataSaveOutcome, while a malformed request
 * throws std::runtime_error.
 */
#include "BaseDataSaver.h"

#include "ModuleTables.h"
#include "schema/AccountSetSchema.h"
#include "schema/TableKeys.h"

#include "core/DataSet.h"

#include <QSet>
#include <optional>
#include <stdexcept>

namespace appserver {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QString q(const QString &name)
{
    return tsql::quoteIdentifier(name);
}

// Walking up a type tree stops after this many steps, so that a loop already stored cannot hold a save.
constexpr int MaxTreeDepth = 100000;

// A NULL, blank or "0" parent (after trimming) all mean the record is a root of its tree.
bool isEmptyParent(const core::Value &value)
{
    return value.isNull() || value.toString().trimmed().isEmpty() || value.toString().trimmed() == QLatin1String("0");
}

// Holds references to the catalogue's stores, the store, the hasher and the request, so it must
// not outlive them; save() builds it and runs it as a temporary.
class RecordSave final {
public:
    RecordSave(ModuleCatalogue &catalogue, store::AccountSetStore &store, const PasswordHasher &hashPassword, const BaseDataSave &request)
        : m_stores(catalogue.stores()), m_store(store), m_hashPassword(hashPassword), m_request(request)
    {
        m_module = m_stores.GetModuleProperty(request.moduleNo);
        if (!m_module || m_module->TableName.isEmpty())
            refuse(QStringLiteral("there is no module %1 with a table").arg(request.moduleNo));
        m_table = m_module->TableName;
        m_columns = m_store.tableColumns(m_table);
        if (m_columns.isEmpty())
            refuse(QStringLiteral("module %1 has no stored table").arg(m_module->ModuleCode));
        // Every key field of the main table must be stored. m_keys keeps the names as columnIn
        // finds them among m_columns.
        for (const QString &k : schema::tableKeyFields(m_stores, *m_module, 1)) {
            const QString column = columnIn(m_columns, k);
            if (column.isEmpty())
                refuse(QStringLiteral("module %1 has no stored key column %2").arg(m_module->ModuleCode, k));
            m_keys << column;
        }
        if (m_keys.isEmpty())
            refuse(QStringLiteral("module %1 has no key fields").arg(m_module->ModuleCode));
        // The packet is read in the constructor, so a bad packet throws before any transaction
        // starts.
        readRecord();
    }

    BaseDataSaveOutcome run()
    {
        BaseDataSaveOutcome outcome;
        try {
            m_store.transaction([&] {
                m_store.lockTableForWrite(m_table);   // the checks below hold until the write lands
                outcome = saveInTransaction();
            });
        } catch (const store::StoreError &e) {
            // Only unique-key violations become an outcome; any other store error propagates. A
            // new record reports no key because none was stored.
            if (e.kind() != store::StoreError::Kind::UniqueViolation)
                throw;
            // A key or value the table keeps unique, taken by a writer the checks could not see.
            return {BaseDataSaveOutcome::Result::DuplicateValue, BaseDataSaver::createsRecord(m_request) ? QString() : m_request.keyValue, {}};
        }
        return outcome;
    }

private:
    void readRecord()
    {
        core::DataSet data;
        if (const QString error = data.loadPacket(m_request.packet); !error.isEmpty())
            refuse(QStringLiteral("the record cannot be read: %1").arg(error));
        // Exactly one record is accepted; an empty data set is refused as well.
        if (data.recordCount() != 1)
            refuse(QStringLiteral("SaveBaseData saves one record; the data set holds %1").arg(data.recordCount()));
        data.first();
        const bool employeeTable = m_table.compare(schema::EmployeeTablePlan().table, Qt::CaseInsensitive) == 0;
        for (int c = 0; c < data.fieldCount(); ++c) {
            const QString column = columnIn(m_columns, data.field(c).def().name);
            // Columns the table does not store are dropped. EditDate and EditorNo are never taken
            // from the client, because addStamps writes them. The client's EditDate is kept only
            // to detect changes by others.
            if (column.isEmpty() || column.compare(EditDateColumn, Qt::CaseInsensitive) == 0
                || column.compare(EditorNoColumn, Qt::CaseInsensitive) == 0) {
                if (column.compare(EditDateColumn, Qt::CaseInsensitive) == 0)
                    m_loadedEditTime = editTimeText(data.field(c).value());
                continue;
            }
            // A column hidden by keptFinance is not written, so its stored value stays as it is.
            if (m_request.keptFinance.hides(column))
                continue;
            core::Value value = data.field(c).value();
            if (employeeTable && column.compare(schema::EmployeeTablePlan::PasswordField, Qt::CaseInsensitive) == 0) {
                // A password arrives in clear only when the employee form sets one; it is kept as a hash, and
                // an empty one leaves the stored hash as it is.
                if (value.toString().isEmpty())
                    continue;
                value = core::Value(m_hashPassword(value.toString()));
            }
            m_values.emplace_back(column, value);
        }
        // Records whether the table stores EditDate at all; without it, neither the conflict check
        // nor the versioned update applies.
        m_hasEditDate = !columnIn(m_columns, EditDateColumn).isEmpty();
    }

    const core::Value *valueOf(const QString &column) const
    {
        // An exact, case-sensitive comparison; it works because callers pass names that columnIn
        // found in the same m_columns that m_values was filled from.
        for (const auto &[c, v] : m_values)
            if (c == column)
                return &v;
        return nullptr;
    }

    // "k1 = $n AND k2 = $n+1" for the key values, parameters appended.
    QString keyCondition(const QStringList &keyValues, std::vector<core::Value> &params) const
    {
        // The placeholders continue after the parameters already present: duplicateOf puts the
        // unique value at $1, so the keys there become $2, $3 and so on.
        QStringList parts;
        for (int i = 0; i < m_keys.size(); ++i) {
            params.push_back(keyParameter(keyValues[i]));
            parts << QStringLiteral("%1 = %2").arg(q(m_keys[i]), m_store.placeholder(int(params.size())));
        }
        return parts.join(QLatin1String(" AND "));
    }

    static QString joined(const std::vector<core::Value> &row)
    {
        QStringList parts;
        for (const core::Value &v : row)
            parts << v.toString();
        return parts.join(QLatin1Char(','));
    }

    bool isNumberedKey() const
    {
        // Only a single key whose metadata data type is integer can be numbered by the server.
        if (m_keys.size() != 1)
            return false;
        const metadata::TModuleFieldClass *field = m_stores.GetModuleFieldRecord(m_module->ModuleNo, 1, m_keys.front());
        return field && core::columnTypeOfCode(field->FieldDataTypeCode).kind == core::FieldKind::Integer;
    }

    // The key of a new record: the values it carries, or for a numbered key left empty the largest plus
    // one (as the stores number keys that are left out).
    QStringList newKey()
    {
        QStringList values;
        for (const QString &k : m_keys) {
            const core::Value *v = valueOf(k);
            // A key the client filled in is taken as it is; a NULL or empty one must be numbered.
            if (v && !v->isNull() && !v->toString().isEmpty()) {
                values << v->toString();
                continue;
            }
            if (!isNumberedKey())
                refuse(QStringLiteral("the new record of %1 lacks its key field %2").arg(m_module->ModuleCode, k));
            // For example, stored keys 1, 2 and 7 give 8, and an empty table gives coalesce(NULL,
            // 0) + 1 = 1. This runs under the write lock taken in run().
            const store::QueryRows rows = m_store.select(QStringLiteral("SELECT coalesce(max(%1), 0) + 1 FROM %2").arg(q(k), q(m_table)));
            values << rows.rows.at(0).at(0).toString();
        }
        return values;
    }

    // The stored record still carries the edit time the client loaded; nullopt when someone else changed or
    // deleted it. Otherwise whether it is a system record.
    std::optional<bool> storedSystemFlag(const QStringList &keyValues)
    {
        std::vector<core::Value> params;
        const QString where = keyCondition(keyValues, params);
        const QString systemFlag = columnIn(m_columns, SystemFlagColumn);
        // Without an EditDate column, NULL is selected in its place, so the stamp stays in column
        // 0 and the flag in column 1.
        const QString stamp = m_hasEditDate ? q(columnIn(m_columns, EditDateColumn)) : QStringLiteral("NULL");
        const store::QueryRows rows = m_store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
                                                         .arg(stamp, systemFlag.isEmpty() ? QStringLiteral("0") : q(systemFlag), q(m_table), where),
                                                     params);
        if (rows.rows.size() != 1)
            return std::nullopt;   // deleted by someone else
        // The stored stamp is kept for update(), which puts it in its WHERE clause and uses it for
        // the next stamp.
        m_storedEditTime = rows.rows[0][0];
        // The comparison is skipped when the packet carried no EditDate, so such a save is only
        // guarded by update's condition.
        if (m_hasEditDate && !m_loadedEditTime.isNull() && editTimeText(m_storedEditTime) != m_loadedEditTime)
            return std::nullopt;
        // A table without SystemFlag selects the constant 0, which is read as not a system record.
        return isFlagSet(rows.rows[0][1]);
    }

    bool makesSystemRecord() const
    {
        // True only when the packet itself sets SystemFlag, whether the record is new or already
        // stored.
        const QString systemFlag = columnIn(m_columns, SystemFlagColumn);
        const core::Value *value = systemFlag.isEmpty() ? nullptr : valueOf(systemFlag);
        return value && isFlagSet(*value);
    }

    // Another record holding the value of one of the module's unique fields; its key, or empty.
    QString duplicateOf(const QStringList &keyValues)
    {
        // Only unique, non-temporary fields that are stored and given a non-blank value are
        // checked.
        for (const metadata::TModuleFieldClass *field : m_stores.TableFields(m_module->ModuleNo, 1)) {
            if (!field->IsUnique || field->IsTempField)
                continue;
            const QString column = columnIn(m_columns, field->FieldName);
            const core::Value *value = column.isEmpty() ? nullptr : valueOf(column);
            if (!value || value->isNull() || value->toString().trimmed().isEmpty())
                continue;
            // The unique value takes $1, and NOT (own key) leaves the record itself out. For a new
            // record, the key is the one newKey produced.
            std::vector<core::Value> params{*value};
            const QString own = keyCondition(keyValues, params);
            QStringList keyList;
            for (const QString &k : m_keys)
                keyList << q(k);
            const store::QueryRows rows = m_store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4 AND NOT (%5) LIMIT 1")
                                                             .arg(keyList.join(QLatin1String(", ")), q(m_table), q(column),
                                                                  m_store.placeholder(1), own),
                                                         params);
            if (!rows.rows.empty())
                return joined(rows.rows[0]);
        }
        return {};
    }

    // The column that holds a record's parent in a type tree: ParentNo of a module that is its own type
    // module, or the key column of a field referring to the module itself.
    QString parentColumn() const
    {
        // Trees are only followed for single-key modules, because the walk compares one key
        // column.
        if (m_keys.size() != 1)
            return {};
        if (m_module->ParentModuleNo == m_module->ModuleNo)
            if (const QString column = columnIn(m_columns, QStringLiteral("ParentNo")); !column.isEmpty())
                return column;
        for (const metadata::TModuleFieldClass *field : m_stores.TableFields(m_module->ModuleNo, 1)) {
            // A field referring to the module itself gives the parent column, but not when its key
            // field is the record's own key column.
            if (field->RefModuleNo != m_module->ModuleNo || field->KeyFieldName.isEmpty())
                continue;
            const QString column = columnIn(m_columns, field->KeyFieldName);
            if (!column.isEmpty() && column != m_keys.front())
                return column;
        }
        return {};
    }

    // The record that would become the parent of its own ancestor: the descendant whose parent is the
    // saved record (the saved record itself when it names itself). Empty when the tree stays a tree.
    QString descendantChosenAsParent(const QString &ownKey)
    {
        const QString column = parentColumn();
        const core::Value *parent = column.isEmpty() ? nullptr : valueOf(column);
        if (!parent || isEmptyParent(*parent))
            return {};
        // For example, when saving 5 with parent 8, where 8's parent is 12 and 12's parent is 5,
        // the walk reads 8 and then 12, and returns "12".
        QString current = parent->toString().trimmed();
        if (current == ownKey)
            return ownKey;
        QSet<QString> seen;
        // seen ends the walk on a loop already stored that does not pass through the saved record;
        // MaxTreeDepth bounds a very long chain.
        for (int step = 0; step < MaxTreeDepth && !seen.contains(current); ++step) {
            seen.insert(current);
            const store::QueryRows rows = m_store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                                                             .arg(q(column), q(m_table), q(m_keys.front()), m_store.placeholder(1)),
                                                         {keyParameter(current)});
            // A missing row or a root ends the walk, and the tree stays a tree.
            if (rows.rows.empty() || isEmptyParent(rows.rows[0][0]))
                return {};
            const QString next = rows.rows[0][0].toString().trimmed();
            if (next == ownKey)
                return current;
            current = next;
        }
        return {};
    }

    void insert(const QStringList &keyValues)
    {
        QStringList names, marks;
        std::vector<core::Value> params;
        // Each added column gets the next placeholder number, so names, marks and params stay in
        // step.
        auto add = [&](const QString &column, const core::Value &value) {
            names << q(column);
            params.push_back(value);
            marks << m_store.placeholder(int(params.size()));
        };
        // Keys go first from keyValues, because a generated key is not in m_values; the keys are
        // then skipped in m_values so that no column is named twice.
        for (int i = 0; i < m_keys.size(); ++i)
            add(m_keys[i], keyParameter(keyValues[i]));
        for (const auto &[column, value] : m_values)
            if (!m_keys.contains(column))
                add(column, value);
        addStamps(add, nextEditTime());
        m_store.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q(m_table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))), params);
    }

    // False when the row is no longer the version read above (its stored EditDate is part of the statement).
    bool update(const QStringList &keyValues)
    {
        QStringList sets;
        std::vector<core::Value> params;
        auto add = [&](const QString &column, const core::Value &value) {
            params.push_back(value);
            sets << QStringLiteral("%1 = %2").arg(q(column), m_store.placeholder(int(params.size())));
        };
        for (const auto &[column, value] : m_values)
            if (!m_keys.contains(column))
                add(column, value);
        // The next stamp is derived from the stored stamp read by storedSystemFlag.
        addStamps(add, nextEditTime(m_storedEditTime));
        // Nothing to set means no non-key values and no stamp columns; this counts as saved
        // without a statement.
        if (sets.isEmpty())
            return true;
        QString where = keyCondition(keyValues, params);
        // The stored stamp becomes part of the WHERE clause, so a row changed since it was read
        // matches nothing and the update reports false.
        if (m_hasEditDate) {
            params.push_back(m_storedEditTime);
            where += QStringLiteral(" AND ") + sameValueCondition(m_store.dialect(), q(columnIn(m_columns, EditDateColumn)), m_store.placeholder(int(params.size())));
        }
        // Exactly one row must change; zero means another writer got there first.
        return m_store.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(q(m_table), sets.join(QLatin1String(", ")), where), params) == 1;
    }

    // The key of a record that already holds the new record's key (one the client gave), or empty.
    QString takenKey(const QStringList &keyValues)
    {
        std::vector<core::Value> params;
        const QString where = keyCondition(keyValues, params);
        // Only a key the client supplied can already be taken, because a generated one is max + 1
        // under the lock.
        return m_store.select(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(q(m_table), where), params).rows.empty()
                   ? QString()
                   : keyValues.join(QLatin1Char(','));
    }

    template <typename Add>
    void addStamps(Add &&add, const QString &stamp) const
    {
        if (const QString column = columnIn(m_columns, EditDateColumn); !column.isEmpty())
            add(column, core::Value(stamp));
        if (const QString column = columnIn(m_columns, EditorNoColumn); !column.isEmpty())
            add(column, core::Value(m_request.editorNo));
    }

    BaseDataSaveOutcome saveInTransaction()
    {
        using Result = BaseDataSaveOutcome::Result;
        // Whether the request creates a record is decided by BaseDataSaver::createsRecord from the
        // request alone.
        const bool creating = BaseDataSaver::createsRecord(m_request);
        QStringList keyValues;
        if (creating) {
            keyValues = newKey();
        } else {
            // An existing record's key value is comma-joined, one part per key column; a count
            // mismatch is a malformed request and throws.
            keyValues = m_request.keyValue.split(QLatin1Char(','));
            if (keyValues.size() != m_keys.size())
                refuse(QStringLiteral("module %1 has %2 key fields; the key value has %3").arg(m_module->ModuleCode).arg(m_keys.size()).arg(keyValues.size()));
            const std::optional<bool> systemRecord = storedSystemFlag(keyValues);
            if (!systemRecord)
                return {Result::EditedByOthers, m_request.keyValue, m_request.keyValue};
            if (*systemRecord && !systemRecordChangeAllowed(SystemRecordChange::Change, m_request.editorIsSystem))
                return {Result::SystemRecord, m_request.keyValue, {}};
        }
        // Setting the flag is checked for new and stored records alike; a new record reports no
        // key because none was saved.
        if (makesSystemRecord() && !systemRecordChangeAllowed(SystemRecordChange::Make, m_request.editorIsSystem))
            return {Result::SystemRecord, creating ? QString() : keyValues.join(QLatin1Char(',')), {}};
        const QString key = keyValues.join(QLatin1Char(','));
        if (creating)
            if (const QString taken = takenKey(keyValues); !taken.isEmpty())
                return {Result::DuplicateValue, QString(), taken};
        if (const QString other = duplicateOf(keyValues); !other.isEmpty())
            return {Result::DuplicateValue, creating ? QString() : key, other};
        // The tree check runs last among the checks, after the key is final, so a new record can
        // still be caught naming itself as its parent.
        if (const QString descendant = descendantChosenAsParent(key); !descendant.isEmpty())
            return {Result::ParentIsOwnDescendant, creating ? QString() : key, descendant};
        if (creating)
            insert(keyValues);
        else if (!update(keyValues))
            return {Result::EditedByOthers, m_request.keyValue, m_request.keyValue};
        // A new record reports its key, generated or given, so the client learns any number the
        // server assigned.
        return {Result::Saved, key, {}};
    }

    const metadata::ModuleStores &m_stores;
    store::AccountSetStore &m_store;
    const PasswordHasher &m_hashPassword;
    const BaseDataSave &m_request;
    const metadata::TModuleClass *m_module = nullptr;
    QString m_table;
    QStringList m_columns;
    QStringList m_keys;
    std::vector<std::pair<QString, core::Value>> m_values;   // stored columns of the record, stamps left out
    // Empty when the packet carried no EditDate column, which turns off the stamp comparison.
    QString m_loadedEditTime;
    core::Value m_storedEditTime;   // the row's version as stored, read with the system flag
    bool m_hasEditDate = false;
};

} // namespace

BaseDataSaveOutcome BaseDataSaver::save(const BaseDataSave &save)
{
    // A fresh RecordSave is built for every call; a bad packet or module throws from the
    // constructor before any transaction starts.
    return RecordSave(m_catalogue, m_store, m_hashPassword, save).run();
}

} // namespace appserver
