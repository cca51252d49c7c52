/*
 * Reads one document for posting and gives case-insensitive access to its columns. readDocument
 * checks the module with documentModule, selects the head by OrderNo, then the lines by lineLink
 * in SerialNo order. Row::all makes the lines share one column index. parseOrderNo and the other
 * checks report bad input through badInput, which throws std::runtime_error. quoted and marks
 * build identifiers and placeholder lists in the store's SQL dialect.
 */
#include "Document.h"

#include "appserver/tsql/Writer.h"

#include <cmath>
#include <stdexcept>

namespace appserver::posting {

std::shared_ptr<const QHash<QString, int>> Row::indexOf(const QStringList &columns)
{
    // Maps each lowercased column name to its position. If two names differ only in case,
    // QHash::insert keeps the later position.
    auto index = std::make_shared<QHash<QString, int>>();
    for (int c = 0; c < columns.size(); ++c)
        index->insert(columns[c].toLower(), c);
    return index;
}

// rows.rows.at throws std::out_of_range for an index past the last row. This constructor builds
// its own index rather than sharing one.
Row::Row(const store::QueryRows &rows, size_t index) : m_index(indexOf(rows.columns)), m_values(rows.rows.at(index)) {}

std::vector<Row> Row::all(const store::QueryRows &rows)
{
    std::vector<Row> out;
    out.reserve(rows.rows.size());
    // One index is built for the whole select and shared by every Row, instead of one per row.
    const auto index = indexOf(rows.columns);
    for (const auto &values : rows.rows) {
        Row row;
        row.m_index = index;
        row.m_values = values;
        out.push_back(std::move(row));
    }
    return out;
}

core::Value Row::value(const QString &column) const
{
    // A default-constructed Row has no index, so every column reads as null.
    if (!m_index)
        return {};
    const auto it = m_index->constFind(column.toLower());
    // An unknown column yields a null Value rather than an error.
    return it == m_index->constEnd() ? core::Value() : m_values[size_t(*it)];
}

double Row::number(const QString &column) const
{
    const core::Value v = value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

qint64 Row::integer(const QString &column) const
{
    const core::Value v = value(column);
    // llround rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    return v.isNull() ? 0 : qint64(std::llround(v.toDouble()));
}

QString Row::text(const QString &column) const
{
    const core::Value v = value(column);
    return v.isNull() ? QString() : v.toString().trimmed();
}

bool Row::flag(const QString &column) const
{
    const QString t = text(column);
    // Anything non-empty other than "0" or "false" (in any case) counts as set, so "1", "-1" and
    // "yes" are true. Because text trims, " 0 " is false.
    return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

void badInput(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QString Document::lineLink() const
{
    // A module whose detail key field is empty links its lines by OrderNo.
    return module->DetailTableRefKeyField.isEmpty() ? QStringLiteral("OrderNo") : module->DetailTableRefKeyField;
}

bool Document::isMaterial() const
{
    return metadata::ModuleStores::IsMaterialUseTypeCode(module->ModuleUseTypeCode);
}

double Document::movedQuantity(const Row &line) const
{
    // The inventory field is used only when the module names it and the line actually has that
    // column. Otherwise the plain quantity is used, which reads as 0 if that column is missing.
    if (!module->InventoryQuantityField.isEmpty() && line.has(module->InventoryQuantityField))
        return line.number(module->InventoryQuantityField);
    return line.number(module->QuantityField);
}

qint64 parseOrderNo(const QString &text)
{
    bool ok = false;
    // Trimming lets " 42 " pass, while "4.2" or "" fail toLongLong.
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok)
        badInput(QStringLiteral("the order number \"%1\" is not a number").arg(text.left(40)));
    if (number <= 0)
        badInput(QStringLiteral("the order number %1 is not a valid order number").arg(number));
    return number;
}

const metadata::TModuleClass &documentModule(const metadata::ModuleStores &modules, int moduleNo)
{
    const metadata::TModuleClass *module = modules.GetModuleProperty(moduleNo);
    if (!module)
        badInput(QStringLiteral("there is no module %1").arg(moduleNo));
    // The checks run in order: the module exists, then it is an Order module with a head table,
    // then it is auditable with an audit flag field. The first failure is the one reported.
    if (module->ModuleTypeCode != QLatin1String("Order") || module->TableName.isEmpty())
        badInput(QStringLiteral("module %1 (%2) is not a document").arg(moduleNo).arg(module->ModuleCode));
    if (!module->CanAudit || module->AuditFlagField.isEmpty())
        badInput(QStringLiteral("documents of module %1 (%2) are not audited").arg(moduleNo).arg(module->ModuleCode));
    return *module;
}

Document readDocument(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo, qint64 orderNo)
{
    Document doc;
    doc.module = &documentModule(modules, moduleNo);
    doc.orderNo = orderNo;
    // SELECT * fetches every column, so later reads go by the role names the module defines.
    const store::QueryRows head = store.select(QStringLiteral("SELECT * FROM %1 WHERE %2 = %3")
                                                   .arg(quoted(doc.headTable()), quoted(QStringLiteral("OrderNo")), store.placeholder(1)),
                                               {core::Value(orderNo)});
    if (head.rows.empty())
        badInput(QStringLiteral("there is no order %1 of module %2 (%3) in this account set")
                     .arg(orderNo).arg(moduleNo).arg(doc.module->ModuleCode));
    // Only the first head row is kept.
    doc.head = Row(head, 0);
    // A module without a detail table leaves lines empty.
    if (!doc.lineTable().isEmpty()) {
        // every document's lines are numbered by SerialNo
        const store::QueryRows lines = store.select(QStringLiteral("SELECT * FROM %1 WHERE %2 = %3 ORDER BY \"SerialNo\"")
                                                        .arg(quoted(doc.lineTable()), quoted(doc.lineLink()), store.placeholder(1)),
                                                    {core::Value(orderNo)});
        doc.lines = Row::all(lines);
    }
    return doc;
}

QString quoted(const QString &identifier)
{
    return tsql::quoteIdentifier(identifier);
}

QString marks(store::AccountSetStore &store, int from, int count)
{
    QStringList list;
    // marks(store, 3, 2) gives placeholder(3), placeholder(4) joined by ", ". A count of 0 gives
    // an empty string.
    for (int i = 0; i < count; ++i)
        list << store.placeholder(from + i);
    return list.join(QLatin1String(", "));
}

} // namespace appserver::posting
