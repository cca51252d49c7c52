/*
 * Lets a statement group on the key columns of looked-up name columns and fills the names in
 * afterwards. The constructor keeps each field of a module table that references another module
 * through a differently named key, as long as the name and every key are among the outputs. onKeys
 * rewrites comma lists onto those keys, and filledColumns reports which names fill can supply.
 * fill appends requested name columns, reads each referenced table once and copies the source
 * column into empty cells whose keys match as text.
 */
#include "LookedUpColumns.h"

#include "SecretColumns.h"
#include "schema/SchemaBuilder.h"
#include "store/StoreError.h"

#include "appserver/tsql/Writer.h"

#include <QHash>
#include <algorithm>

namespace appserver {

namespace {

// Column names match without case; -1 when absent.
int indexOf(const QStringList &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Blank items are dropped and the rest trimmed, so "a, ,b," gives a and b.
QStringList splitList(const QString &list)
{
    QStringList items;
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// Keys compare as text; 3, 3.0 and "3" are one key whichever way the backend typed the column.
QString keyText(const core::Value &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString().trimmed();
    bool number = false;
    const double d = text.toDouble(&number);
    // A whole number loses its fraction: 3.0 gives "3", "3.5" stays "3.5", and non-numeric text
    // stays as trimmed; null gives empty text.
    if (number && d == double(qint64(d)))
        return QString::number(qint64(d));
    return text;
}

// Parts are joined with 0x1f so composite keys (1, 23) and (12, 3) stay apart; an index of -1
// contributes an empty part.
QString rowKey(const std::vector<core::Value> &row, const std::vector<int> &indexes)
{
    QStringList parts;
    for (int i : indexes)
        parts << (i < 0 ? QString() : keyText(row[size_t(i)]));
    return parts.join(QChar(0x1f));
}

} // namespace

LookedUpColumns::LookedUpColumns(const metadata::ModuleStores &stores, int moduleNo, int tableNo, const QStringList &outputs)
{
    for (const metadata::TModuleFieldClass *field : stores.TableFields(moduleNo, tableNo)) {
        // A field counts as looked up when it references another module through a key named
        // differently from itself; a field that is its own key is stored in the table.
        const bool lookedUp = field->RefModuleNo > 0 && !field->KeyFieldName.isEmpty()
                           && field->KeyFieldName.compare(field->FieldName, Qt::CaseInsensitive) != 0;
        const metadata::TModuleClass *referenced = lookedUp ? stores.GetModuleProperty(field->RefModuleNo) : nullptr;
        if (!referenced || indexOf(outputs, field->FieldName) < 0)
            continue;
        const QStringList keys = splitList(field->KeyFieldName);
        const QStringList referencedKeys = splitList(referenced->PrimaryKeyField);
        // The local keys must match the referenced primary key in number, because fill pairs them
        // by position; every key must also be an output.
        bool keysShown = !keys.isEmpty() && keys.size() == referencedKeys.size();
        for (const QString &key : keys)
            keysShown = keysShown && indexOf(outputs, key) >= 0;
        if (keysShown)
            m_columns.push_back({field->FieldName, keys, referenced, metadata::ModuleStores::GetSourceColumnName(*field)});
    }
}

std::vector<FilledColumn> LookedUpColumns::filledColumns() const
{
    std::vector<FilledColumn> filled;
    for (const Column &c : m_columns)
        filled.push_back({c.name, c.keys});
    return filled;
}

const LookedUpColumns::Column *LookedUpColumns::find(const QString &name) const
{
    for (const Column &c : m_columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Example: "GoodsName,Qty" with GoodsName keyed by GoodsNo gives "GoodsNo,Qty" and adds GoodsName
// to replaced; repeated columns are kept once, compared without case.
QString LookedUpColumns::onKeys(const QString &list, QStringList &replaced) const
{
    QStringList items;
    auto add = [&items](const QString &item) {
        if (indexOf(items, item) < 0)
            items << item;
    };
    for (const QString &item : splitList(list)) {
        if (const Column *column = find(item)) {
            for (const QString &key : column->keys)
                add(key);
            if (indexOf(replaced, column->name) < 0)
                replaced << column->name;
        } else {
            add(item);
        }
    }
    return items.join(QLatin1Char(','));
}

void LookedUpColumns::fill(store::QueryRows &rows, store::AccountSetStore &store, const QStringList &appended) const
{
    // Only looked-up names the rows lack are appended, and every row gets a null cell so rows stay
    // as wide as the column list.
    for (const QString &name : appended) {
        if (indexOf(rows.columns, name) >= 0 || !find(name))
            continue;
        rows.columns << find(name)->name;
        for (auto &row : rows.rows)
            row.emplace_back();
    }
    // One read per referenced table, of the source columns the rows need.
    QHash<const metadata::TModuleClass *, QList<const Column *>> byTable;
    // Secret source columns and source names that are not valid identifiers are never read.
    for (const Column &c : m_columns)
        if (indexOf(rows.columns, c.name) >= 0 && !isSecretColumn(c.sourceColumn) && schema::SchemaBuilder::isValidIdentifier(c.sourceColumn))
            byTable[c.referenced] << &c;
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
        const metadata::TModuleClass &referenced = *it.key();
        // Only the first word of TableName is used, so "Goods g" reads Goods.
        const QString table = referenced.TableName.trimmed().section(QLatin1Char(' '), 0, 0);
        const QStringList tableColumns = store.tableColumns(table);
        const QStringList referencedKeys = splitList(referenced.PrimaryKeyField);
        if (!schema::SchemaBuilder::isValidIdentifier(table) || tableColumns.isEmpty())
            continue;
        QStringList selected;
        for (const QString &key : referencedKeys)
            selected << tsql::quoteIdentifier(key);
        QList<const Column *> columns;
        // Source columns the referenced table lacks are dropped; selected starts with the keys, so
        // the value of columns[k] sits at key count plus k.
        for (const Column *c : it.value())
            if (indexOf(tableColumns, c->sourceColumn) >= 0) {
                columns << c;
                selected << tsql::quoteIdentifier(c->sourceColumn);
            }
        if (columns.isEmpty())
            continue;
        store::QueryRows source;
        try {
            source = store.select(QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QStringLiteral(", ")), tsql::quoteIdentifier(table)));
        } catch (const store::StoreError &) {
            continue;
        }
        std::vector<int> sourceKeys;
        for (int i = 0; i < referencedKeys.size(); ++i)
            sourceKeys.push_back(i);
        QHash<QString, const std::vector<core::Value> *> sourceRows;
        for (const auto &row : source.rows)
            sourceRows.insert(rowKey(row, sourceKeys), &row);
        for (int k = 0; k < columns.size(); ++k) {
            const Column &c = *columns[k];
            const int target = indexOf(rows.columns, c.name);
            std::vector<int> keys;
            for (const QString &key : c.keys)
                keys.push_back(indexOf(rows.columns, key));
            for (auto &row : rows.rows) {
                // Cells already filled and rows whose keys are all null or absent are left alone;
                // a key with no source row leaves the cell null.
                if (!row[size_t(target)].isNull()
                    || std::all_of(keys.begin(), keys.end(), [&row](int key) { return key < 0 || row[size_t(key)].isNull(); }))
                    continue;
                if (const auto *found = sourceRows.value(rowKey(row, keys)))
                    row[size_t(target)] = (*found)[size_t(referencedKeys.size() + k)];
            }
        }
    }
}

} // namespace appserver
