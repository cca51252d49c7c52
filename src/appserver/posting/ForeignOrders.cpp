/*
 * Copies a partner document from one account set into another. readForeignOrder runs against the
 * sender: it finds the receiving module through Routes, reads the partner's account set name from
 * the sender's customer or supplier record, and turns each line into a ForeignLine that carries
 * codes and names instead of the sender's own numbers. saveForeignOrder runs against the receiver
 * inside one transaction. It finds the receiver's partner that names the sender, replaces an
 * earlier unaudited copy or takes a new number, and writes the head and lines. While writing, it
 * maps codes and names back to the receiver's own keys through the receiver's mapping modules.
 */
#include "ForeignOrders.h"

#include <QDateTime>

namespace appserver::posting {

namespace {

// One sending module code and the module codes its documents become. receivingMaterial is nullptr
// when material documents use receiving as well.
struct Route {
    const char *sending;
    const char *receiving;           // for goods (or any item type)
    const char *receivingMaterial;   // for material documents, when another module takes them
};

// partnerModule takes the first entry whose sending code matches. Several sending modules may
// share one receiving module.
const Route Routes[] = {
    {"frmPurchasePlanOrder", "frmCustomerPurchasePlanOrder", nullptr},
    {"frmPurchaseMaterialPlanOrder", "frmCustomerPurchasePlanOrder", nullptr},
    {"frmPurchasePlanOrderPayment", "frmCustomerPurchasePlanOrderPayment", nullptr},
    {"frmPurchaseOrder", "frmCustomerPurchaseOrder", nullptr},
    {"frmPurchaseMaterialOrder", "frmCustomerPurchaseOrder", nullptr},
    {"frmPurchaseOrderPayment", "frmCustomerPurchaseOrderPayment", nullptr},
    {"frmPurchaseMaterialOrderPayment", "frmCustomerPurchaseOrderPayment", nullptr},
    {"frmPurchaseReturnOrder", "frmCustomerPurchaseReturnOrder", nullptr},
    {"frmPurchaseMaterialReturnOrder", "frmCustomerPurchaseReturnOrder", nullptr},
    {"frmPurchaseReturnOrderPayment", "frmCustomerPurchaseReturnOrderPayment", nullptr},
    {"frmSalePlanOrder", "frmSupplierSalePlanOrder", "frmSupplierSaleMaterialPlanOrder"},
    {"frmSaleOrder", "frmSupplierSaleOrder", "frmSupplierSaleMaterialOrder"},
};

// Line columns that travel as they are, where both sides have them.
const QStringList FigureColumns = {QStringLiteral("Quantity"), QStringLiteral("Price"), QStringLiteral("Amount"), QStringLiteral("Remark")};

// Local time to the second, used for the copy's CreateDate.
QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString partnerColumn(const metadata::TModuleClass &module)
{
    // A module with a supplier field names its partner by that field, otherwise by its customer
    // field. The result is empty when it has neither.
    return module.SupplierNoField.isEmpty() ? module.CustomerNoField : module.SupplierNoField;
}

// The partner module (customers or suppliers) of a document module.
const metadata::TModuleClass &partnerListOf(const metadata::ModuleStores &modules, const metadata::TModuleClass &module)
{
    // Chooses the list the same way partnerColumn chooses the field, so the partner number and the
    // partner table agree.
    const char *code = module.SupplierNoField.isEmpty() ? "frmCustomer" : "frmSupplier";
    const metadata::TModuleClass *list = modules.GetModulePropertyByCode(QString::fromLatin1(code));
    // Refuses through badInput when the system data lacks the partner module or that module has no
    // table.
    if (!list || list->TableName.isEmpty())
        badInput(QStringLiteral("the system data has no module %1").arg(QString::fromLatin1(code)));
    return *list;
}

QString userDatabaseColumn(const metadata::TModuleClass &partners)
{
    // Falls back to the column name UserDatabaseName when the partner module names none.
    return partners.UserDatabaseNameField.isEmpty() ? QStringLiteral("UserDatabaseName") : partners.UserDatabaseNameField;
}

Row rowOf(store::AccountSetStore &store, const QString &table, const QString &keyColumn, qint64 key)
{
    // Returns an empty Row when the table does not exist in this account set or no row has the
    // key. Callers then read empty texts; for example, with no Company table the company name is
    // empty.
    if (store.tableColumns(table).isEmpty())
        return {};
    const store::QueryRows rows = store.select(QStringLiteral("SELECT * FROM %1 WHERE %2 = %3").arg(quoted(table), quoted(keyColumn), store.placeholder(1)),
                                               {core::Value(key)});
    return rows.rows.empty() ? Row() : Row(rows, 0);
}

ForeignLine foreignLine(store::AccountSetStore &sender, const Document &doc, const Row &line)
{
    ForeignLine out;
    // Material lines send the material's code and name, and goods lines also send SKU, colour and
    // size names. Lines of any other item type carry only their figures.
    if (doc.isMaterial()) {
        const Row material = rowOf(sender, QStringLiteral("Material"), QStringLiteral("MaterialNo"), line.integer(QStringLiteral("MaterialNo")));
        out.code = material.text(QStringLiteral("MaterialCode"));
        out.name = material.text(QStringLiteral("MaterialName"));
    } else if (doc.isGoods()) {
        const Row goods = rowOf(sender, QStringLiteral("Goods"), QStringLiteral("GoodsNo"), line.integer(QStringLiteral("GoodsNo")));
        out.code = goods.text(QStringLiteral("GoodsCode"));
        out.name = goods.text(QStringLiteral("GoodsName"));
        out.sku = line.text(QStringLiteral("SKU"));
        // Colour and size 0 (no colour, one size) travel as empty names: every account set has its own.
        const auto nameOf = [&](const QString &table, const QString &column) {
            const qint64 key = line.integer(column);
            // The name column is the table name plus "Name", so ColorNo 5 is read as ColorName
            // from Color.
            return key == 0 ? QString() : rowOf(sender, table, column, key).text(table + QStringLiteral("Name"));
        };
        out.colorName = nameOf(QStringLiteral("Color"), QStringLiteral("ColorNo"));
        out.sizeName = nameOf(QStringLiteral("Size"), QStringLiteral("SizeNo"));
    }
    // Only the figure columns the line actually has are sent; the receiver's insertRow later drops
    // any it lacks.
    for (const QString &column : FigureColumns)
        if (line.has(column))
            out.figures.emplace_back(column, line.value(column));
    return out;
}

// The receiver's own number of the partner that names the sender's account set, or 0.
qint64 linkedPartner(const metadata::ModuleStores &modules, store::AccountSetStore &receiver, const metadata::TModuleClass &target,
                     const QString &senderAccountSet)
{
    const metadata::TModuleClass &partners = partnerListOf(modules, target);
    const QString nameColumn = userDatabaseColumn(partners);
    // The partner's own key column, falling back to the target document's partner field when the
    // partner module names no first primary key.
    const QString key = partners.FirstPrimaryKeyField.isEmpty() ? partnerColumn(target) : partners.FirstPrimaryKeyField;
    // A partner table without the account set column cannot link anyone, so 0 is returned.
    if (!receiver.tableColumns(partners.TableName).contains(nameColumn, Qt::CaseInsensitive))
        return 0;
    // Both sides are trimmed and lowercased before comparing. When several partners name the same
    // account set, ordering by key picks the lowest number.
    const store::QueryRows rows = receiver.select(QStringLiteral("SELECT %1 FROM %2 WHERE LOWER(TRIM(%3)) = %4 ORDER BY %1")
                                                      .arg(quoted(key), quoted(partners.TableName), quoted(nameColumn), receiver.placeholder(1)),
                                                  {core::Value(senderAccountSet.trimmed().toLower())});
    return rows.rows.empty() ? 0 : rows.rows[0][0].toInt64();
}

// Maps the partner's value through one of the receiver's mapping modules: the own key, or 0 when unmapped.
qint64 mapped(const metadata::ModuleStores &modules, store::AccountSetStore &receiver, const char *mappingCode, bool byName, qint64 partnerNo,
              const QString &value)
{
    const metadata::TModuleClass *mapping = modules.GetModulePropertyByCode(QString::fromLatin1(mappingCode));
    // The mapping module must have a table and both keys. The first key holds the partner and the
    // second holds the receiver's own item, colour or size.
    if (!mapping || mapping->TableName.isEmpty() || mapping->FirstPrimaryKeyField.isEmpty() || mapping->SecondPrimaryKeyField.isEmpty())
        return 0;
    // Colours and sizes match on the mapping's name column, and items on its code column.
    const QString match = byName ? mapping->PrimaryNameField : mapping->PrimaryCodeField;
    // An empty value never maps and returns 0. So does a mapping table that is missing from this
    // account set.
    if (match.isEmpty() || value.isEmpty() || receiver.tableColumns(mapping->TableName).isEmpty())
        return 0;
    // Filters on the partner and the foreign code or name. If several rows match, the lowest own
    // key wins.
    const store::QueryRows rows = receiver.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4 AND %5 = %6 ORDER BY %1")
                                                      .arg(quoted(mapping->SecondPrimaryKeyField), quoted(mapping->TableName),
                                                           quoted(mapping->FirstPrimaryKeyField), receiver.placeholder(1), quoted(match),
                                                           receiver.placeholder(2)),
                                                  {core::Value(partnerNo), core::Value(value)});
    return rows.rows.empty() ? 0 : rows.rows[0][0].toInt64();
}

// Mapping module codes for items, colours and sizes. colour and size are nullptr where only items
// are mapped.
struct MappingCodes {
    const char *item;
    const char *color;
    const char *size;
};

MappingCodes mappingsOf(const metadata::TModuleClass &target)
{
    // A target without a supplier field uses the customer mappings whatever its item type. A
    // material supplier target maps items only.
    if (target.SupplierNoField.isEmpty())
        return {"frmCustomerGoodsMapping", "frmCustomerColorMapping", "frmCustomerSizeMapping"};
    if (metadata::ModuleStores::IsMaterialUseTypeCode(target.ModuleUseTypeCode))
        return {"frmSupplierMaterialMapping", nullptr, nullptr};
    return {"frmSupplierGoodsMapping", "frmSupplierColorMapping", "frmSupplierSizeMapping"};
}

// Inserts a row of the columns the table has; others are left out.
void insertRow(store::AccountSetStore &store, const QString &table, const std::vector<std::pair<QString, core::Value>> &values)
{
    // Keeps only the pairs whose column exists in the table, compared case-insensitively, and
    // numbers their placeholders 1..n in the same order.
    const QStringList columns = store.tableColumns(table);
    QStringList names;
    std::vector<core::Value> params;
    for (const auto &[name, value] : values) {
        if (!columns.contains(name, Qt::CaseInsensitive))
            continue;
        names << quoted(name);
        params.push_back(value);
    }
    store.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(table), names.join(QLatin1String(", ")), marks(store, 1, int(params.size()))),
                  params);
}

std::vector<std::pair<QString, core::Value>> lineValues(const metadata::ModuleStores &modules, store::AccountSetStore &receiver,
                                                        const metadata::TModuleClass &target, qint64 partnerNo, const ForeignLine &line)
{
    const MappingCodes mappings = mappingsOf(target);
    const bool material = metadata::ModuleStores::IsMaterialUseTypeCode(target.ModuleUseTypeCode);
    // Starts from the figures as they arrived and appends the receiver's own keys plus the foreign
    // texts.
    std::vector<std::pair<QString, core::Value>> values = line.figures;
    // A non-positive key, meaning unmapped, becomes NULL rather than 0.
    auto own = [](qint64 key) { return key > 0 ? core::Value(key) : core::Value(); };
    if (material) {
        // Materials map by code only. The foreign code and name are kept beside the own number so
        // an unmapped line can be mapped later.
        values.emplace_back(QStringLiteral("MaterialNo"), own(mapped(modules, receiver, mappings.item, false, partnerNo, line.code)));
        values.emplace_back(QStringLiteral("ForeignMaterialCode"), core::Value(line.code));
        values.emplace_back(QStringLiteral("ForeignMaterialName"), core::Value(line.name));
        return values;
    }
    const qint64 goods = mapped(modules, receiver, mappings.item, false, partnerNo, line.code);
    // No colour or size: the goods' own 0 when it has an SKU there (a goods without colours or sizes), else the
    // first one (a material bought as goods); undecided while the goods is not mapped.
    auto byName = [&](const char *mappingCode, const QString &name, const QString &column) {
        // A name that came with the line is mapped by name. If it is not mapped, the value is
        // NULL.
        if (!name.isEmpty())
            return own(mapped(modules, receiver, mappingCode, true, partnerNo, name));
        // With no name and no mapped goods there is nothing to check against, so the value stays
        // NULL.
        if (goods <= 0)
            return core::Value();
        const store::QueryRows none = receiver.select(QStringLiteral("SELECT 1 FROM \"GoodsSKU\" WHERE \"GoodsNo\" = %1 AND %2 = 0")
                                                          .arg(receiver.placeholder(1), quoted(column)),
                                                      {core::Value(goods)});
        // Example: goods 7 with a GoodsSKU row where ColorNo is 0 gets ColorNo 0. Without such a
        // row it gets 1.
        return core::Value(qint64(none.rows.empty() ? 1 : 0));
    };
    values.emplace_back(QStringLiteral("GoodsNo"), own(goods));
    values.emplace_back(QStringLiteral("ColorNo"), byName(mappings.color, line.colorName, QStringLiteral("ColorNo")));
    values.emplace_back(QStringLiteral("SizeNo"), byName(mappings.size, line.sizeName, QStringLiteral("SizeNo")));
    // The foreign texts are written on every goods line, whether mapped or not, wherever the
    // target table has these columns.
    for (const auto &[column, text] : {std::pair{"ForeignSKU", line.sku}, std::pair{"ForeignGoodsCode", line.code},
                                       std::pair{"ForeignGoodsName", line.name}, std::pair{"ForeignColorName", line.colorName},
                                       std::pair{"ForeignSizeName", line.sizeName}})
        values.emplace_back(QString::fromLatin1(column), core::Value(text));
    return values;
}

// The receiver's copy of the sender's document, or 0.
qint64 existingCopy(store::AccountSetStore &receiver, const metadata::TModuleClass &target, const QString &senderAccountSet, qint64 senderOrderNo)
{
    // A copy is identified by the sender's account set name and the sender's order number. If
    // there are duplicates, the lowest OrderNo is used.
    const store::QueryRows rows = receiver.select(QStringLiteral("SELECT \"OrderNo\" FROM %1 WHERE \"ForeignUserDatabaseName\" = %2 AND \"ForeignOrderNo\" = %3 "
                                                                 "ORDER BY \"OrderNo\"")
                                                      .arg(quoted(target.TableName), receiver.placeholder(1), receiver.placeholder(2)),
                                                  {core::Value(senderAccountSet), core::Value(senderOrderNo)});
    return rows.rows.empty() ? 0 : rows.rows[0][0].toInt64();
}

} // namespace

// Returns nullptr when no route names this module. A route's code that is not in the system data
// also yields whatever the lookup gives, and readForeignOrder refuses that.
const metadata::TModuleClass *partnerModule(const metadata::ModuleStores &modules, const metadata::TModuleClass &sending)
{
    for (const Route &route : Routes) {
        if (sending.ModuleCode != QLatin1String(route.sending))
            continue;
        const bool material = metadata::ModuleStores::IsMaterialUseTypeCode(sending.ModuleUseTypeCode);
        // A material sending module goes to receivingMaterial when the route has one, otherwise to
        // receiving.
        const char *code = material && route.receivingMaterial ? route.receivingMaterial : route.receiving;
        return modules.GetModulePropertyByCode(QString::fromLatin1(code));
    }
    return nullptr;
}

ForeignOrder readForeignOrder(const metadata::ModuleStores &modules, store::AccountSetStore &sender, int moduleNo, qint64 orderNo)
{
    const metadata::TModuleClass &module = documentModule(modules, moduleNo);
    ForeignOrder order;
    order.target = partnerModule(modules, module);
    // Refuses before reading the document when the module has no route or the target has no head
    // table.
    if (!order.target || order.target->TableName.isEmpty())
        badInput(QStringLiteral("documents of module %1 (%2) are not sent to partners").arg(moduleNo).arg(module.ModuleCode));
    const Document doc = readDocument(modules, sender, moduleNo, orderNo);
    const QString partnerField = partnerColumn(module);
    // A module without a partner field sends with partner number 0.
    const qint64 partnerNo = partnerField.isEmpty() ? 0 : doc.head.integer(partnerField);
    const metadata::TModuleClass &partners = partnerListOf(modules, module);
    const Row partner = rowOf(sender, partners.TableName, partnerField, partnerNo);
    // The partner's account set name, lowercased. If it is empty the send is refused, and the
    // message carries the partner's name.
    order.receiverAccountSet = partner.text(userDatabaseColumn(partners)).toLower();
    if (order.receiverAccountSet.isEmpty())
        badInput(QStringLiteral("%1【%2】: no account set is entered for this partner. 请邀请对方注册账套。")
                     .arg(partners.ModuleName, partner.text(partners.PrimaryNameField)));
    order.orderNo = orderNo;
    order.audited = doc.audited();
    order.orderDate = doc.head.text(module.OrderDateField.isEmpty() ? QStringLiteral("OrderDate") : module.OrderDateField);
    order.remark = doc.head.text(QStringLiteral("Remark"));
    // The sender's company name is read from the Company row with CompanyNo 1.
    order.companyName = rowOf(sender, QStringLiteral("Company"), QStringLiteral("CompanyNo"), 1).text(QStringLiteral("CompanyName"));
    for (const Row &line : doc.lines)
        order.lines.push_back(foreignLine(sender, doc, line));
    return order;
}

qint64 saveForeignOrder(const metadata::ModuleStores &modules, store::AccountSetStore &receiver, const ForeignOrder &order,
                        const QString &senderAccountSet, const std::function<qint64()> &newOrderNo)
{
    const metadata::TModuleClass &target = *order.target;
    // Trimmed and lowercased the same way as in linkedPartner. It is stored in
    // ForeignUserDatabaseName, so existingCopy finds copies saved before under the same form.
    const QString sender = senderAccountSet.trimmed().toLower();
    qint64 receiverNo = 0;
    receiver.transaction([&] {
        // The link is checked first, so an unlinked sender is refused before any lock or write.
        const qint64 partnerNo = linkedPartner(modules, receiver, target, sender);
        if (partnerNo <= 0)
            badInput(QStringLiteral("the account set \"%1\" has not linked the account set \"%2\" to any of its partners; nothing was sent. "
                                    "请邀请对方注册账套。")
                         .arg(order.receiverAccountSet, sender));
        // Locks the head table before looking for an existing copy, so this check and the insert
        // below are not interleaved with another send into the same table.
        receiver.lockTableForWrite(target.TableName);
        receiverNo = existingCopy(receiver, target, sender, order.orderNo);
        // An earlier copy is replaced under the same number: its lines and then its head are
        // deleted and written again. This is refused once the receiver has audited the copy.
        if (receiverNo > 0) {
            if (readDocument(modules, receiver, target.ModuleNo, receiverNo).audited())
                badInput(QStringLiteral("the partner has audited its copy (%1 %2) of this document already; it is not changed")
                             .arg(target.ModuleName).arg(receiverNo));
            receiver.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(quoted(target.DetailTableName), quoted(target.DetailTableRefKeyField.isEmpty()
                                                                                                                    ? QStringLiteral("OrderNo")
                                                                                                                    : target.DetailTableRefKeyField),
                                                                                  receiver.placeholder(1)),
                             {core::Value(receiverNo)});
            receiver.execute(QStringLiteral("DELETE FROM %1 WHERE \"OrderNo\" = %2").arg(quoted(target.TableName), receiver.placeholder(1)),
                             {core::Value(receiverNo)});
        } else if (!order.audited) {
            badInput(QStringLiteral("only an audited document is sent to the partner"));
        } else {
            // A new number is drawn only for a first copy, inside the transaction.
            receiverNo = newOrderNo();
        }
        // The head total is the sum of the lines' Amount figures, skipping NULLs. For example,
        // lines of 100 and 50.5 give 150.5.
        double sum = 0;
        for (const ForeignLine &line : order.lines)
            for (const auto &[column, value] : line.figures)
                if (column == QLatin1String("Amount") && !value.isNull())
                    sum += value.toDouble();
        // Head values for columns the target lacks are dropped by insertRow. ForeignAuditFlag
        // records whether the sender had audited the document.
        std::vector<std::pair<QString, core::Value>> head{
            {QStringLiteral("OrderNo"), core::Value(receiverNo)},
            {target.OrderDateField.isEmpty() ? QStringLiteral("OrderDate") : target.OrderDateField, core::Value(order.orderDate)},
            {partnerColumn(target), core::Value(partnerNo)},
            {QStringLiteral("ForeignUserDatabaseName"), core::Value(sender)},
            {QStringLiteral("ForeignCompanyName"), core::Value(order.companyName)},
            {QStringLiteral("ForeignOrderNo"), core::Value(order.orderNo)},
            {QStringLiteral("ForeignAuditFlag"), core::Value(qint64(order.audited ? 1 : 0))},
            {QStringLiteral("Remark"), core::Value(order.remark)},
            {QStringLiteral("CreateDate"), core::Value(now())},
        };
        if (!target.SumAmountField.isEmpty())
            head.emplace_back(target.SumAmountField, core::Value(sum));
        insertRow(receiver, target.TableName, head);
        const QString link = target.DetailTableRefKeyField.isEmpty() ? QStringLiteral("OrderNo") : target.DetailTableRefKeyField;
        // Lines are renumbered from 1 in the order they were sent, whatever SerialNo they had at
        // the sender.
        int serialNo = 0;
        for (const ForeignLine &line : order.lines) {
            std::vector<std::pair<QString, core::Value>> values{{link, core::Value(receiverNo)}, {QStringLiteral("SerialNo"), core::Value(qint64(++serialNo))}};
            for (auto &value : lineValues(modules, receiver, target, partnerNo, line))
                values.push_back(std::move(value));
            insertRow(receiver, target.DetailTableName, values);
        }
    });
    return receiverNo;
}

} // namespace appserver::posting
