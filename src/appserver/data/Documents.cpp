/*
 * Gives the order methods one view of a document module. The constructor resolves the head and
 * line tables and their order-number columns once, and refuses modules that are not of type
 * "Order" or whose head lacks an order-number column. The query methods then read the head by
 * order number, optionally locking the row, and search child modules for documents that name an
 * order as their parent. deltaRefusal uses the locked audit state to decide whether a client delta
 * may be written, and checkOrderNo validates numbers sent on the wire.
 */
#include "Documents.h"

#include "ModuleTables.h"

#include "core/DataSet.h"

#include "appserver/tsql/Writer.h"

#include <stdexcept>

namespace appserver {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

const QString OrderNoName = QStringLiteral("OrderNo");

QString q(const QString &name) { return tsql::quoteIdentifier(name); }

} // namespace

DocumentTables::DocumentTables(ModuleCatalogue &catalogue, store::AccountSetStore &store, int moduleNo)
    : m_catalogue(catalogue), m_store(store), m_module(catalogue.module(moduleNo))
{
    if (!m_module)
        refuse(QStringLiteral("there is no module %1").arg(moduleNo));
    if (m_module->ModuleTypeCode != QLatin1String("Order"))
        refuse(QStringLiteral("module %1 (%2) is not a document").arg(moduleNo).arg(m_module->ModuleCode));
    // A module without a head table name gets no columns and so no order-number column, which is
    // refused just below.
    m_headColumns = m_module->TableName.isEmpty() ? QStringList() : store.tableColumns(m_module->TableName);
    m_orderNo = columnIn(m_headColumns, OrderNoName);
    if (m_orderNo.isEmpty())
        refuse(QStringLiteral("document module %1 has no stored head with an order number").arg(m_module->ModuleCode));
    m_headTable = m_module->TableName;
    if (!m_module->DetailTableName.isEmpty()) {
        m_lineColumns = store.tableColumns(m_module->DetailTableName);
        // Lines refer to their head through DetailTableRefKeyField, or OrderNo when that is blank.
        // Without that column the line table stays empty, so the document counts as having no
        // lines.
        m_lineOrderNo = columnIn(m_lineColumns, m_module->DetailTableRefKeyField.isEmpty() ? OrderNoName : m_module->DetailTableRefKeyField);
        if (!m_lineOrderNo.isEmpty())
            m_lineTable = m_module->DetailTableName;
    }
}

QString DocumentTables::headColumn(const QString &field) const
{
    return field.isEmpty() ? QString() : columnIn(m_headColumns, field);
}

QString DocumentTables::lineColumn(const QString &field) const
{
    return field.isEmpty() ? QString() : columnIn(m_lineColumns, field);
}

QString DocumentTables::lockSuffix() const
{
    // Only PostgreSQL gets a row-lock clause; other dialects get nothing appended.
    return m_store.dialect() == tsql::Dialect::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
}

bool DocumentTables::exists(qint64 orderNo)
{
    return !m_store.select(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = %3").arg(q(m_headTable), q(m_orderNo), m_store.placeholder(1)),
                           {core::Value(orderNo)}).rows.empty();
}

std::optional<bool> DocumentTables::auditState(qint64 orderNo, bool lockRow)
{
    const QString auditFlag = headColumn(m_module->AuditFlagField);
    // Without an audit flag column the query selects the constant 0, so it still tells whether the
    // order exists.
    const store::QueryRows rows = m_store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4%5")
                                                     .arg(auditFlag.isEmpty() ? QStringLiteral("0") : q(auditFlag), q(m_headTable),
                                                          q(m_orderNo), m_store.placeholder(1), lockRow ? lockSuffix() : QString()),
                                                 {core::Value(orderNo)});
    if (rows.rows.empty())
        return std::nullopt;
    return isFlagSet(rows.rows[0][0]);
}

std::optional<BlockingRecord> DocumentTables::firstFollower(qint64 orderNo)
{
    const metadata::ModuleStores &stores = m_catalogue.stores();
    // Modules are searched in catalogue order, and the first child table holding a reference wins.
    // Within it the lowest child order number is returned: children 12 and 15 naming order 7 give
    // "12".
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const metadata::TModuleClass &child = *stores.ModuleAt(i);
        if (child.ParentModuleNo != m_module->ModuleNo || child.TableName.isEmpty() || child.FieldRefToParentOrderNo.isEmpty())
            continue;
        const QStringList columns = m_store.tableColumns(child.TableName);
        const QString parent = columnIn(columns, child.FieldRefToParentOrderNo);
        const QString childOrderNo = columnIn(columns, OrderNoName);
        if (parent.isEmpty() || childOrderNo.isEmpty())
            continue;
        const store::QueryRows rows = m_store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4 ORDER BY %1 LIMIT 1")
                                                         .arg(q(childOrderNo), q(child.TableName), q(parent), m_store.placeholder(1)),
                                                     {core::Value(orderNo)});
        if (!rows.rows.empty())
            return BlockingRecord{child.ModuleNo, rows.rows[0][0].toString()};
    }
    return std::nullopt;
}

QString DocumentTables::deltaRefusal(int tableNo, const core::DataSet &delta)
{
    auto indexOf = [&](const QString &column) {
        const core::Field *field = column.isEmpty() ? nullptr : delta.findField(column);
        return field ? int(delta.fieldNames().indexOf(field->def().name)) : -1;
    };
    // A head delta is matched on the head's order number and may carry the audit flag; a line
    // delta only on its order reference, so audit stays -1 there.
    const int order = indexOf(tableNo == 1 ? m_orderNo : m_lineOrderNo);
    const int audit = tableNo == 1 ? indexOf(headColumn(m_module->AuditFlagField)) : -1;
    if (order < 0)
        return {};   // the delta applier refuses a delta without its key
    QList<qint64> touched, named;   // orders the delta changes; orders its rows will belong to
    auto add = [](QList<qint64> &list, const core::Value &value) {
        if (!value.isNull() && !list.contains(value.toInt64()))
            list << value.toInt64();
    };
    for (int row = 0; row < delta.recordCount(); ++row) {
        const core::UpdateStatus status = delta.statusAt(row);
        if (status == core::UpdateStatus::Unmodified)
            continue;
        // A stored row counts under its old order and, unless deleted, under its new one as well.
        // Moving a line from order 7 to 9 touches both 7 and 9 and names 9.
        if (status != core::UpdateStatus::Inserted)
            add(touched, delta.oldValueAt(row, order));
        if (status == core::UpdateStatus::Deleted)
            continue;
        add(touched, delta.valueAt(row, order));
        add(named, delta.valueAt(row, order));
        if (audit >= 0) {
            const bool flagged = isFlagSet(delta.valueAt(row, audit));
            // An inserted head may not arrive audited, and a modified head may not change its flag
            // either way.
            if (status == core::UpdateStatus::Inserted ? flagged : flagged != isFlagSet(delta.oldValueAt(row, audit)))
                return QStringLiteral("OrderHint_AlreadyAudited");
        }
    }
    // Each touched order is read with a lock, and an audited one refuses. For lines, an order that
    // a row will belong to but that has no head refuses with NotFound. A head delta that inserts a
    // new order reads nullopt for it and passes.
    for (qint64 orderNo : touched) {
        const std::optional<bool> audited = auditState(orderNo, true);
        if (audited.value_or(false))
            return QStringLiteral("OrderHint_AlreadyAudited");
        if (!audited && tableNo == 2 && named.contains(orderNo))
            return QStringLiteral("OrderHint_NotFound");
    }
    return {};
}

qint64 checkOrderNo(qint64 orderNo)
{
    if (orderNo <= 0)
        refuse(QStringLiteral("%1 is not an order number (order numbers are above 0)").arg(orderNo));
    return orderNo;
}

} // namespace appserver
