/*
 * Checks goods SKU records on the server against the account-set store, after resolving the goods
 * and SKU modules once at construction. deleteSkusOf removes a goods' SKU and SKU-image rows
 * inside one store transaction, after BaseDataRecords finds no other user of the goods, and logs
 * each row before it is deleted. deletionRefusal walks the deleted rows of a delta and asks
 * skuInUse. skuInUse scans every metadata field that references the goods module for a table
 * carrying goods, colour and size. conflictOf looks for an SKU text, compared without case, that a
 * different goods already holds.
 */
#include "GoodsSkus.h"

#include "BaseDataRecords.h"
#include "ModuleTables.h"
#include "OrderDeletion.h"
#include "schema/TableKeys.h"

#include "appserver/tsql/Writer.h"
#include "core/DataSet.h"

#include <QSet>
#include <stdexcept>

namespace appserver {

namespace {

// Every refusal here reaches the caller as std::runtime_error carrying the message; [[noreturn]]
// lets callers end a path with it instead of a return.
[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QString q(const QString &name) { return tsql::quoteIdentifier(name); }

// An unknown code and a module without a table are refused alike, since the queries here all name
// the module's TableName.
const metadata::TModuleClass *moduleByCode(ModuleCatalogue &catalogue, const QString &code)
{
    const metadata::TModuleClass *module = catalogue.stores().GetModulePropertyByCode(code);
    if (!module || module->TableName.isEmpty())
        refuse(QStringLiteral("the metadata has no module %1 with a table").arg(code));
    return module;
}

} // namespace

GoodsSkus::GoodsSkus(ModuleCatalogue &catalogue, store::AccountSetStore &store)
    : m_catalogue(catalogue), m_store(store), m_goods(moduleByCode(catalogue, QStringLiteral("frmGoods"))),
      m_sku(moduleByCode(catalogue, QStringLiteral("frmGoodsSKU")))
{
}

bool GoodsSkus::skuInUse(qint64 goodsNo, qint64 colorNo, qint64 sizeNo)
{
    const metadata::ModuleStores &stores = m_catalogue.stores();
    const metadata::TModuleClass *images = stores.GetModulePropertyByCode(QStringLiteral("frmGoodsSKUImage"));
    // The SKU and image tables are marked as checked up front, so the goods' own parts never count
    // as a use; names are kept lower case so a table reached through several fields is queried
    // once.
    QSet<QString> checked{m_sku->TableName.toLower()};
    if (images)
        checked.insert(images->TableName.toLower());
    // Every table whose rows name a goods (by a reference to the goods module) and carry colour and size.
    for (int i = 0; i < stores.FieldCount(); ++i) {
        const metadata::TModuleFieldClass &field = *stores.FieldAt(i);
        // A field referencing the goods module makes its owning module a user; a field with
        // TableNo 2 is looked for in that module's detail table, any other in its main table.
        const metadata::TModuleClass *user = field.RefModuleNo == m_goods->ModuleNo ? stores.GetModuleProperty(field.ModuleNo) : nullptr;
        const QString table = !user ? QString() : field.TableNo == 2 ? user->DetailTableName : user->TableName;
        if (table.isEmpty() || checked.contains(table.toLower()))
            continue;
        checked.insert(table.toLower());
        const QStringList columns = m_store.tableColumns(table);
        const QString goods = columnIn(columns, QStringLiteral("GoodsNo"));
        const QString colour = columnIn(columns, QStringLiteral("ColorNo"));
        const QString size = columnIn(columns, QStringLiteral("SizeNo"));
        // A table lacking any of the three columns cannot name one SKU, so it is skipped without a
        // query.
        if (goods.isEmpty() || colour.isEmpty() || size.isEmpty())
            continue;
        // %5 to %7 receive store placeholders 1 to 3, so goods, colour and size are bound as
        // parameters; LIMIT 1 stops at the first use found.
        const store::QueryRows rows = m_store.select(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = %5 AND %3 = %6 AND %4 = %7 LIMIT 1")
                                                         .arg(q(table), q(goods), q(colour), q(size), m_store.placeholder(1),
                                                              m_store.placeholder(2), m_store.placeholder(3)),
                                                     {core::Value(goodsNo), core::Value(colorNo), core::Value(sizeNo)});
        if (!rows.rows.empty())
            return true;
    }
    return false;
}

QString GoodsSkus::deletionRefusal(const core::DataSet &delta)
{
    const int goods = delta.fieldNames().indexOf(QStringLiteral("GoodsNo"));
    const int colour = delta.fieldNames().indexOf(QStringLiteral("ColorNo"));
    const int size = delta.fieldNames().indexOf(QStringLiteral("SizeNo"));
    // A delta without all three fields cannot identify an SKU, so nothing is refused.
    if (goods < 0 || colour < 0 || size < 0)
        return {};
    // Only deleted rows are tested, with their old values, i.e. the key the row had when read; the
    // first one in use refuses the whole delta.
    for (int row = 0; row < delta.recordCount(); ++row)
        if (delta.statusAt(row) == core::UpdateStatus::Deleted
            && skuInUse(delta.oldValueAt(row, goods).toInt64(), delta.oldValueAt(row, colour).toInt64(), delta.oldValueAt(row, size).toInt64()))
            return QStringLiteral("SaveHint_UseByAnotherRecord");
    return {};
}

QString GoodsSkus::deleteSkusOf(qint64 goodsNo, qint64 editorNo)
{
    // The goods' own parts: its SKUs and the pictures of its colours.
    std::vector<const metadata::TModuleClass *> parts{m_sku};
    if (const metadata::TModuleClass *images = m_catalogue.stores().GetModulePropertyByCode(QStringLiteral("frmGoodsSKUImage")))
        if (!images->TableName.isEmpty())
            parts.push_back(images);
    QStringList partTables;
    for (const metadata::TModuleClass *part : parts)
        partTables << part->TableName;
    BaseDataRecords records(m_catalogue, m_store);
    QString hint;
    m_store.transaction([&] {
        // The part tables are passed to usage so the goods' own SKUs and images do not block it; a
        // nonzero moduleNo in the answer means something else uses the goods, and nothing is
        // deleted.
        if (records.usage(m_goods->ModuleNo, QString::number(goodsNo), partTables).moduleNo) {
            hint = QStringLiteral("SaveHint_UseByAnotherRecord");
            return;
        }
        for (const metadata::TModuleClass *part : parts) {
            // A part table without a GoodsNo column is skipped instead of failing the transaction.
            const QString goodsColumn = columnIn(m_store.tableColumns(part->TableName), QStringLiteral("GoodsNo"));
            if (goodsColumn.isEmpty())
                continue;
            const QString table = q(part->TableName);
            const QString where = QStringLiteral("%1 = %2").arg(q(goodsColumn), m_store.placeholder(1));
            const store::QueryRows rows = m_store.select(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), {core::Value(goodsNo)});
            // The rows are read before the DELETE so recordDeletedRows can log them with the
            // part's table-1 key fields and the editor.
            recordDeletedRows(m_store, part->TableName, schema::tableKeyFields(m_catalogue.stores(), *part, 1), rows, editorNo);
            m_store.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), {core::Value(goodsNo)});
        }
    });
    return hint;
}

std::optional<SkuConflict> GoodsSkus::conflictOf(const core::DataSet &skus)
{
    const core::Field *goodsField = skus.findField(QStringLiteral("GoodsNo"));
    const core::Field *skuField = skus.findField(QStringLiteral("SKU"));
    if (!goodsField || !skuField)
        refuse(QStringLiteral("the SKU records need the fields GoodsNo and SKU"));
    const QStringList names = skus.fieldNames();
    // The found fields' own names are looked up in fieldNames to get the column indexes the row
    // accessors take.
    const int goodsIndex = int(names.indexOf(goodsField->def().name));
    const int skuIndex = int(names.indexOf(skuField->def().name));
    const QStringList goodsColumns = m_store.tableColumns(m_goods->TableName);
    // The goods code column is PrimaryCodeField, else GoodsCode; when the goods table lacks it,
    // NULL is selected and the conflict carries an empty code.
    const QString goodsCode = columnIn(goodsColumns, m_goods->PrimaryCodeField.isEmpty() ? QStringLiteral("GoodsCode") : m_goods->PrimaryCodeField);
    // The LEFT JOIN keeps an SKU whose goods row is gone, and the <> on GoodsNo leaves out the
    // row's own goods, so an SKU repeated within one goods is no conflict.
    const QString sql = QStringLiteral(R"(SELECT s."SKU", %1 FROM %2 s LEFT JOIN %3 g ON g."GoodsNo" = s."GoodsNo" )"
                                       R"(WHERE LOWER(s."SKU") = LOWER(%4) AND s."GoodsNo" <> %5 LIMIT 1)")
                            .arg(goodsCode.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("g.") + q(goodsCode), q(m_sku->TableName),
                                 q(m_goods->TableName), m_store.placeholder(1), m_store.placeholder(2));
    for (int row = 0; row < skus.recordCount(); ++row) {
        if (skus.statusAt(row) == core::UpdateStatus::Deleted)
            continue;
        // Blank SKUs are skipped. Example: " ab1 " on goods 7 against a stored "AB1" on goods 9
        // with code G9 answers {"AB1", "G9"}: the stored spelling, and only the first conflict.
        const QString sku = skus.valueAt(row, skuIndex).toString().trimmed();
        if (sku.isEmpty())
            continue;
        const store::QueryRows found = m_store.select(sql, {core::Value(sku), core::Value(skus.valueAt(row, goodsIndex).toInt64())});
        if (!found.rows.empty())
            return SkuConflict{found.rows[0][0].toString(), found.rows[0][1].toString()};
    }
    return std::nullopt;
}

} // namespace appserver
