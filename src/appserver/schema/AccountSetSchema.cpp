/*
 * Computes SHA-256 hex digests of table plans and their initial rows, passing every piece of text
 * through addText so each one is length-prefixed. The per-table fingerprint covers the name, the
 * columns with their types, the key, and then each rows block in the order given, including every
 * value together with its stored type index. The list form covers table shapes only.
 */
#include "AccountSetSchema.h"

#include <QCryptographicHash>

namespace appserver::schema {

namespace {

// The UTF-8 byte length goes in before the bytes, so the pair "ab","c" and the pair "a","bc" give
// different digests.
void addText(QCryptographicHash &hash, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const qint64 size = bytes.size();
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));   // no two texts run together
    hash.addData(bytes);
}

void addTable(QCryptographicHash &hash, const TablePlan &table)
{
    addText(hash, table.name);
    for (const ColumnPlan &column : table.columns) {
        addText(hash, column.name);
        addText(hash, column.typeCode);
    }
    addText(hash, table.primaryKey.join(QLatin1Char(',')));
}

} // namespace

// Every rows block for the table, matched case-insensitively and kept in schema order; the
// pointers stay valid only while rows is not changed.
std::vector<const InitialRows *> AccountSetSchema::rowsOf(const QString &table) const
{
    std::vector<const InitialRows *> found;
    for (const InitialRows &r : rows)
        if (r.table.compare(table, Qt::CaseInsensitive) == 0)
            found.push_back(&r);
    return found;
}

QByteArray fingerprint(const TablePlan &table, const std::vector<const InitialRows *> &rows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addTable(hash, table);
    for (const InitialRows *r : rows) {
        addText(hash, r->columns.join(QLatin1Char(',')));
        for (const auto &row : r->rows) {
            // Row lengths and each value's variant index are hashed as well, so a value and the
            // same text held as another type give different digests.
            addText(hash, QString::number(row.size()));
            for (const core::Value &value : row) {
                addText(hash, QString::number(value.storage().index()));
                addText(hash, value.toString());
            }
        }
    }
    return hash.result().toHex();
}

QByteArray fingerprint(const std::vector<TablePlan> &tables)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const TablePlan &table : tables)
        addTable(hash, table);
    return hash.result().toHex();
}

} // namespace appserver::schema
