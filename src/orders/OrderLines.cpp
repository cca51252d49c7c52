/*
 * Turns typed codes, picked keys and SKU matrix rows into lines of the context's detail data set,
 * and keeps each line's price, discount, tax, quantity and dates consistent as its fields change.
 * The SKU, key and SKU-row paths locate first: with superposeSameItem set, an equal line only
 * gains quantity through AddToQuantity. Otherwise CheckSingleItem may refuse, and if not a new
 * line is appended, filled from the base-data caches, priced and posted through PostLine.
 * AttachFieldHandlers hooks the line columns to LineFieldChanged, which dispatches to the
 * quantity, date, invoice-code or arithmetic handlers under a reentrancy flag. Impl holds the
 * LineArithmetic, that flag, and each line's last accepted price, which RefusedNegativePrice puts
 * back.
 */
#include "orders/OrderLines.h"

#include "forms/BaseDataAccess.h"

#include "core/DataSet.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "orders/InvoiceCodes.h"
#include "orders/ShelfLife.h"
#include "server/BaseDataCaches.h"
#include "server/RemoteCalls.h"
#include "sql/FieldValues.h"

#include <QHash>
#include <QStringList>

namespace orders {

namespace Internal {

// Module codes used to reach the base-data caches for SKUs, unique codes and goods.
const QString GoodsSKUModule = QStringLiteral("frmGoodsSKU");
const QString GoodsUniqueCodeModule = QStringLiteral("frmGoodsUniqueCode");
const QString GoodsModule = QStringLiteral("frmGoods");
// The column order goods, colour, size matters: AddSKURows compares the first three entries, and
// CheckSingleItem receives the first value (GoodsNo).
const QString GoodsKeyFields = QStringLiteral("GoodsNo,ColorNo,SizeNo");

// The material test comes from the module store. Account lines count only when the module updates
// accounts and is not frmEmployeeSalaryOrder. Every other use type gives None, which hides the
// entry line.
LineItemKind ItemKindOf(const metadata::TModuleClass &module)
{
    const QString &type = module.ModuleUseTypeCode;
    if (type == QLatin1String("Goods"))
        return LineItemKind::Goods;
    if (metadata::ModuleStores::IsMaterialUseTypeCode(type))
        return LineItemKind::Material;
    if (type == QLatin1String("ManufactureProcess") || type == QLatin1String("EmployeeManufactureProcess"))
        return LineItemKind::Process;
    if (type == QLatin1String("EmployeeManufactureDuration"))
        return LineItemKind::Employee;
    if (type == QLatin1String("Account") && module.UpdateAccountFlag != 0
        && module.ModuleCode != QLatin1String("frmEmployeeSalaryOrder"))
        return LineItemKind::Account;
    return LineItemKind::None;
}

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}


// Moves to the first line whose columns equal `values` (texts compared without case); false when none.
bool LocateLine(core::DataSet &lines, const QStringList &columns, const QStringList &values)
{
    // A missing column gives false before the cursor moves. When a line is found the cursor stays
    // on it, and otherwise it ends past the last line. values.value(i) yields empty text for a
    // missing value, and a column {"SKU"} with the value {"a1"} matches a line holding "A1".
    for (const QString &column : columns)
        if (!lines.findField(column))
            return false;
    for (lines.first(); !lines.eof(); lines.next()) {
        bool equal = true;
        for (qsizetype i = 0; i < columns.size() && equal; ++i)
            equal = SameText(lines.fieldByName(columns[i]).asString(), values.value(i));
        if (equal)
            return true;
    }
    return false;
}

} // namespace Internal

QString ColumnText(const core::DataSet &dataSet, const QString &column)
{
    // An empty column name or a missing column reads as empty text, so optional columns can be
    // read without checking them first.
    const core::Field *field = column.isEmpty() ? nullptr : dataSet.findField(column);
    return field ? field->asString() : QString();
}

core::Currency ColumnCurrency(const core::DataSet &dataSet, const QString &column)
{
    const core::Field *field = column.isEmpty() ? nullptr : dataSet.findField(column);
    // As ColumnText, with zero for an empty name or a missing column.
    return field ? field->asCurrency() : core::Currency();
}

QString Bracketed(const QString &text)
{
    return QStringLiteral("【") + text + QStringLiteral("】");
}

bool IsTrueText(const QString &text)
{
    // Accepts "true" and "yes" in any case, "1", or the remaining literal, all after trimming.
    // Anything else, including empty text, is false.
    const QString t = text.trimmed();
    return Internal::SameText(t, QStringLiteral("true")) || t == QLatin1String("1") || Internal::SameText(t, QStringLiteral("yes"))
           || t == QStringLiteral("是");
}

bool PromotionApplies(const GoodsPromotion &promotion, const QDate &today, core::Currency quantity)
{
    // A promotion with its flag off or a type number of 0 or less never applies.
    if (!promotion.flag || promotion.typeNo <= 0)
        return false;
    // Dates compare as fixed-width yyyyMMdd text, so string order is date order. An empty begin or
    // end leaves that side open.
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    const QString begin = promotion.beginDate.left(8);
    const QString end = promotion.endDate.left(8);
    if (!begin.isEmpty() && day < begin)
        return false;
    if (!end.isEmpty() && day > end)
        return false;
    // A start quantity of zero lets any non-negative quantity qualify.
    return quantity >= promotion.startQuantity;
}

struct OrderLines::Impl {
    // Dereferences the context's module and detail, so both must be set before OrderLines is
    // constructed.
    explicit Impl(const OrderLineContext &context) : arithmetic(*context.module, *context.detail) {}
    LineArithmetic arithmetic;
    // True while LineFieldChanged is handling a change; values written meanwhile are not handled
    // again.
    bool handlingField = false;
    // The last price each line was left with, for putting a refused price back.
    QHash<core::Bookmark, core::Value> acceptedPrices;
};

OrderLines::OrderLines(const OrderLineContext &context)
    : m_context(context), d(std::make_unique<Impl>(context))
{
    // The item module's primary key and code columns come first. The kind then overrides them:
    // goods use GoodsNo/SKU, employee lines use the module's employee column, and account lines
    // use its account column. Any other kind with no item module leaves both empty, which makes
    // AddItemByKey return 0.
    const metadata::TModuleClass &module = *m_context.module;
    m_itemKind = Internal::ItemKindOf(module);
    if (const metadata::TModuleClass *item = m_context.itemModule()) {
        m_detailInputKeyField = item->PrimaryKeyField;
        m_detailInputCodeField = item->PrimaryCodeField;
    }
    switch (m_itemKind) {
    case LineItemKind::Goods:
        m_detailInputKeyField = QStringLiteral("GoodsNo");
        m_detailInputCodeField = QStringLiteral("SKU");
        break;
    case LineItemKind::Employee:
        m_detailInputKeyField = module.ManufactureEmployeeNoField;
        break;
    case LineItemKind::Account:
        m_detailInputKeyField = module.AccountNoField;
        break;
    default:
        break;
    }
}

OrderLines::~OrderLines() = default;

LineArithmetic &OrderLines::arithmetic()
{
    return d->arithmetic;
}

QString OrderLines::EntryQuantityField() const
{
    // Account lines enter an amount, so the amount column stands in for the quantity everywhere
    // the entry quantity is written.
    return m_itemKind == LineItemKind::Account ? m_context.module->AccountPaymentAmountField : m_context.module->QuantityField;
}

QString OrderLines::ItemKeyFields() const
{
    return m_context.env->modules->GetItemKeyFields(m_context.module->ModuleNo);
}

QString OrderLines::CheckSingleItem(const QString &key) const
{
    // Returns the refusal text only when the module allows a single line item and some existing
    // line has a non-null key different from `key`. For example, with lines keyed 7, adding 7
    // passes and adding 8 is refused. The comparison here is case-sensitive, and the cursor is
    // restored through the bookmark.
    if (!m_context.module->OnlyOneRecordInDetail || m_detailInputKeyField.isEmpty())
        return {};
    core::DataSet &lines = *m_context.detail;
    const core::Field *keyField = lines.findField(m_detailInputKeyField);
    if (!keyField)
        return {};
    const core::Bookmark current = lines.bookmark();
    QString message;
    for (lines.first(); !lines.eof() && message.isEmpty(); lines.next())
        if (!keyField->isNull() && keyField->asString() != key)
            message = forms::Translate(QStringLiteral("本单据只允许有一个明细。"));
    lines.gotoBookmark(current);
    return message;
}

// ---- adding lines

// Adds to the current line's quantity and lets the line follow.
void OrderLines::AddToQuantity(const QString &quantityField, core::Currency quantity)
{
    // The cursor must already be on the line to add to; callers reach it through LocateLine. The
    // silent write followed by an explicit LineFieldChanged runs the quantity handler exactly
    // once, and PostLine then records the price.
    core::DataSet &lines = *m_context.detail;
    lines.edit();
    core::Field &field = lines.fieldByName(quantityField);
    sql::SetFieldCurrencySilently(field, field.asCurrency() + quantity);
    LineFieldChanged(field.name());
    PostLine();
}

int OrderLines::Refuse(const QString &message)
{
    // Marks a refusal, as opposed to a code that was not found. It returns 0 so callers can return
    // it directly.
    m_refused = true;
    forms::ShowHintMessage(message);
    return 0;
}

int OrderLines::AddSKU(const QString &sku, core::Currency quantity)
{
    // Reset on each entry, so the refused state refers to this call alone.
    m_refused = false;
    core::DataSet &lines = *m_context.detail;
    const QString quantityField = m_context.module->QuantityField;
    // An existing line with the same SKU, compared without case, only gains quantity; the
    // single-item check is not needed for it.
    if (superposeSameItem && Internal::LocateLine(lines, {QStringLiteral("SKU")}, {sku})) {
        AddToQuantity(quantityField, quantity);
        return 1;
    }
    server::BaseDataCache *cache = m_context.env->caches->PointToAndSyncBaseData(Internal::GoodsSKUModule);
    // A cache that is missing, inactive or lacks the SKU gives 0 with no refusal, which the entry
    // line treats as not found.
    if (!cache || !cache->dtsDetailSource.isActive()
        || !cache->dtsDetailSource.locate(QStringLiteral("SKU"), {core::Value(sku)}, core::LocateOptions{true, false}))
        return 0;
    const core::DataSet &record = cache->dtsDetailSource;
    // Checked by the goods number, so another colour or size of the same goods passes a
    // single-item module.
    if (const QString refusal = CheckSingleItem(ColumnText(record, QStringLiteral("GoodsNo"))); !refusal.isEmpty()) {
        return Refuse(refusal);
    }
    lines.append();
    FillGoodsLine(record, quantity);
    PostLine();
    return 1;
}

int OrderLines::AddUniqueCode(const QString &uniqueCode)
{
    m_refused = false;
    core::DataSet &lines = *m_context.detail;
    // Duplicates are refused whatever superposeSameItem says, because a unique code stands for one
    // piece.
    if (lines.findField(QStringLiteral("UniqueCode")) && Internal::LocateLine(lines, {QStringLiteral("UniqueCode")}, {uniqueCode})) {
        return Refuse(forms::Translate(QStringLiteral("该商品的唯一码已经存在于本单据的明细列表中。")));
    }
    server::BaseDataCache *cache = m_context.env->caches->PointToAndSyncBaseData(Internal::GoodsUniqueCodeModule);
    if (!cache || !cache->dtsDetailSource.isActive()
        || !cache->dtsDetailSource.locate(QStringLiteral("UniqueCode"), {core::Value(uniqueCode)}, core::LocateOptions{true, false}))
        return 0;
    const core::DataSet &record = cache->dtsDetailSource;
    const QStringList keyColumns = Internal::GoodsKeyFields.split(QLatin1Char(','));
    QStringList keyValues;
    for (const QString &column : keyColumns)
        keyValues.append(ColumnText(record, column));
    const QString storedCode = ColumnText(record, QStringLiteral("UniqueCode"));
    // A line of the same goods, colour and size without a code yet may take it.
    if (lines.findField(QStringLiteral("UniqueCode"))) {
        for (lines.first(); !lines.eof(); lines.next()) {
            // A candidate line must have no unique code yet, and its goods, colour and size texts
            // must equal the record's exactly. Each candidate is offered in turn, and declining
            // moves on to the next one.
            bool sameItem = lines.fieldByName(QStringLiteral("UniqueCode")).asString().isEmpty();
            for (qsizetype i = 0; i < keyColumns.size() && sameItem; ++i)
                sameItem = ColumnText(lines, keyColumns[i]) == keyValues[i];
            if (!sameItem)
                continue;
            const QString question = Bracketed(ColumnText(lines, QStringLiteral("GoodsCode")))
                                     + forms::Translate(QStringLiteral("已存在")) + QStringLiteral("\n\n")
                                     + forms::Translate(QStringLiteral("是否要将唯一码填入该商品？"));
            if (!forms::AskQuestion(question, forms::Translate(QStringLiteral("填入"))))
                continue;
            lines.edit();
            lines.fieldByName(QStringLiteral("UniqueCode")).setValue(storedCode);
            lines.fieldByName(m_context.module->QuantityField).setValue(core::Currency::fromInteger(1));
            lines.post();
            return 1;
        }
    }
    // keyValues.value(0) is the GoodsNo, following the order of GoodsKeyFields.
    if (const QString refusal = CheckSingleItem(keyValues.value(0)); !refusal.isEmpty()) {
        return Refuse(refusal);
    }
    lines.append();
    // The code is written before FillGoodsLine, so that FillGoodsLine sees a coded line and sets
    // the quantity to 1.
    if (core::Field *code = lines.findField(QStringLiteral("UniqueCode")))
        code->setValue(storedCode);
    FillGoodsLine(record, core::Currency::fromInteger(1));
    PostLine();
    return 1;
}

int OrderLines::AddItemByCode(const QString &code, core::Currency quantity)
{
    m_refused = false;
    const metadata::TModuleClass *item = m_context.itemModule();
    if (!item)
        return 0;
    // An empty key from the cache means the code is unknown, so 0 is returned without a refusal.
    const QString key = m_context.env->caches->FindBaseDataKeyByCode(item->ModuleCode, code);
    return key.isEmpty() ? 0 : AddItemByKey(key, quantity);
}

int OrderLines::AddItemByKey(const QString &key, core::Currency quantity)
{
    m_refused = false;
    core::DataSet &lines = *m_context.detail;
    const metadata::TModuleClass *item = m_context.itemModule();
    const QString quantityField = EntryQuantityField();
    // Returns 0, as not found rather than refused, when the item module, the key column or the
    // quantity column is missing.
    if (!item || m_detailInputKeyField.isEmpty() || !lines.findField(m_detailInputKeyField) || !lines.findField(quantityField))
        return 0;
    if (superposeSameItem && Internal::LocateLine(lines, {m_detailInputKeyField}, {key})) {
        AddToQuantity(quantityField, quantity);
        return 1;
    }
    if (const QString refusal = CheckSingleItem(key); !refusal.isEmpty()) {
        return Refuse(refusal);
    }
    lines.append();
    // Reference columns are filled first so the price steps can read the new line's key. The
    // quantity is written last, then the amounts are computed from it.
    m_context.env->caches->FillReferencedFields(lines, m_context.module->ModuleNo, 2, item->ModuleNo, key, m_detailInputKeyField);
    SetLinePrice();
    SetFullPricePercentage();
    ApplyDiscount();
    lines.fieldByName(quantityField).setValue(quantity);
    d->arithmetic.QuantityChanged();
    PostLine();
    return 1;
}

int OrderLines::AddSKURows(const core::DataSet &skuRows,
                           const std::function<bool(const QString &, int, QDateTime &)> &askProductionDate)
{
    // The cursor of the caller's rows is moved during the loop and put back through the bookmark,
    // so the rows end where they began.
    core::DataSet &rows = const_cast<core::DataSet &>(skuRows);
    core::DataSet &lines = *m_context.detail;
    const QString quantityField = m_context.module->QuantityField;
    const bool linesHaveProductionDate = lines.findField(QStringLiteral("ProductionDate")) != nullptr;
    int changed = 0;
    const core::Bookmark current = rows.bookmark();
    for (rows.first(); !rows.eof(); rows.next()) {
        const core::Currency quantity = ColumnCurrency(rows, QStringLiteral("Quantity"));
        // Rows with a zero or negative quantity, or with no SKU, are skipped.
        if (quantity <= core::Currency() || ColumnText(rows, QStringLiteral("SKU")).isEmpty())
            continue;
        std::optional<QDateTime> productionDate;
        const int shelfLifeDays = ColumnText(rows, QStringLiteral("ShelfLifeDays")).toInt();
        // A production date is asked only when the lines have that column, the row's shelf life is
        // enabled and the row has at least one day. The proposal starts at the environment's
        // current time, and cancelling skips only this row.
        if (linesHaveProductionDate && IsTrueText(ColumnText(rows, QStringLiteral("ShelfLifeEnabled"))) && shelfLifeDays >= 1) {
            QDateTime chosen = m_context.env->now();
            if (!askProductionDate || !askProductionDate(ColumnText(rows, QStringLiteral("SKU")), shelfLifeDays, chosen))
                continue;
            productionDate = chosen;
        }
        QStringList columns = Internal::GoodsKeyFields.split(QLatin1Char(','));
        QStringList values;
        for (const QString &column : columns)
            values.append(ColumnText(rows, column));
        if (productionDate) {
            columns.append(QStringLiteral("ProductionDate"));
            values.append(productionDate->toString(Qt::ISODate));
        }
        // Only the first line with equal goods, colour and size is looked at, and the production
        // date is compared on that line alone. When that line's date differs, a new line is
        // appended even if a later line has the same date.
        if (superposeSameItem && Internal::LocateLine(lines, columns.mid(0, 3), values.mid(0, 3))
            && (!productionDate || lines.fieldByName(QStringLiteral("ProductionDate")).asDateTime() == *productionDate)) {
            AddToQuantity(quantityField, quantity);
            ++changed;
            continue;
        }
        if (const QString refusal = CheckSingleItem(values.value(0)); !refusal.isEmpty()) {
            forms::ShowHintMessage(refusal);
            // A refusal ends the whole loop: earlier rows stay added, later rows are not tried,
            // and the count so far is returned.
            break;
        }
        lines.append();
        FillGoodsLine(rows, quantity);
        if (productionDate) {
            lines.fieldByName(QStringLiteral("ProductionDate")).setValue(*productionDate);
            // The expiration date is derived from the production date just written.
            ApplyShelfLifeDates(lines, ShelfLifeSource::ProductionDate, m_context.env->now().date());
        }
        PostLine();
        ++changed;
    }
    rows.gotoBookmark(current);
    return changed;
}

void OrderLines::FillGoodsLine(const core::DataSet &record, core::Currency quantity)
{
    core::DataSet &lines = *m_context.detail;
    const metadata::TModuleClass &module = *m_context.module;
    const forms::FormEnvironment &env = *m_context.env;
    // Key columns with the reference columns shown through them (goods, colour, size).
    QList<QPair<QString, metadata::TModuleClass *>> keyModules;
    // Each item key column is paired with the module it refers to. A referenced module fills the
    // columns shown through that key; a key without one is copied as plain text.
    env.modules->GetItemKeyModules(module.ModuleNo, keyModules);
    for (const auto &[column, referenced] : keyModules) {
        const QString key = ColumnText(record, column);
        if (referenced)
            env.caches->FillReferencedFields(lines, module.ModuleNo, 2, referenced->ModuleNo, key, column);
        else if (core::Field *field = lines.findField(column))
            field->setText(key);
    }
    // The SKU is taken from the record only when the reference fill left it empty.
    if (core::Field *sku = lines.findField(QStringLiteral("SKU")); sku && sku->asString().isEmpty())
        sku->setText(ColumnText(record, QStringLiteral("SKU")));
    SetLinePrice();
    SetFullPricePercentage();
    ApplyDiscount();
    // A line with a unique code always gets quantity 1, whatever quantity was passed.
    const bool coded = !ColumnText(lines, QStringLiteral("UniqueCode")).isEmpty();
    if (core::Field *field = lines.findField(module.QuantityField))
        field->setValue(coded ? core::Currency::fromInteger(1) : quantity);
    // Price-includes-tax and the default tax rate come from system parameters each time a goods
    // line is filled.
    if (core::Field *includesTax = lines.findField(module.PriceIncludeTaxField))
        includesTax->setValue(IsTrueText(server::ServerGetSystemParameter(QStringLiteral("PriceIncludeTaxByDefault"))));
    if (core::Field *taxRate = lines.findField(module.TaxRateField)) {
        // The goods record's own rate wins. Otherwise the default rate applies only when it parses
        // and is positive, and else the column is left as it was.
        const QString goodsRate = env.caches->GetBaseDataFieldValue(Internal::GoodsModule, ColumnText(lines, QStringLiteral("GoodsNo")),
                                                                     QStringLiteral("TaxRate"), false);
        if (!goodsRate.trimmed().isEmpty()) {
            taxRate->setText(goodsRate.trimmed());
        } else {
            const auto defaultRate = core::Currency::parse(server::ServerGetSystemParameter(QStringLiteral("DefaultTaxRate")));
            if (defaultRate && *defaultRate > core::Currency())
                taxRate->setValue(*defaultRate);
        }
    }
    d->arithmetic.QuantityChanged();
}

// ---- prices

QString OrderLines::ItemKeyValue() const
{
    // Joins the line's values for the module's item key columns, for example "12,3,5" for goods
    // 12, colour 3, size 5; empty names in the key list are dropped.
    QStringList values;
    for (const QString &column : ItemKeyFields().split(QLatin1Char(','), Qt::SkipEmptyParts))
        values.append(ColumnText(*m_context.detail, column));
    return values.join(QLatin1Char(','));
}

bool OrderLines::IsSalesSide() const
{
    // Counts as sales side when the module has a customer column or its UpdateInventoryFlag is -1.
    return !m_context.module->CustomerNoField.isEmpty() || m_context.module->UpdateInventoryFlag == -1;
}

bool OrderLines::HeadHasCustomer() const
{
    const QString &column = m_context.module->CustomerNoField;
    return !column.isEmpty() && m_context.master && m_context.master->findField(column);
}

// Reads a column of the item module's cached record, keyed by the line's key column. A missing
// module, an empty column name or text that does not parse gives zero.
core::Currency OrderLines::CatalogueValue(const QString &column) const
{
    const metadata::TModuleClass *item = m_context.itemModule();
    if (!item || column.isEmpty())
        return {};
    const QString key = ColumnText(*m_context.detail, m_detailInputKeyField);
    const QString text = m_context.env->caches->GetBaseDataFieldValue(item->ModuleCode, key, column, false);
    return core::Currency::parse(text).value_or(core::Currency());
}

// Three sources are tried in order, and each later one is used only while the price is still zero.
core::Currency OrderLines::PriceOfNewLine()
{
    const metadata::TModuleClass &module = *m_context.module;
    core::DataSet &lines = *m_context.detail;
    // 1. The parent order's price.
    if (const metadata::TModuleClass *parent = m_context.parentModule(); parent && !parent->PriceField.isEmpty()) {
        core::Currency price;
        // With a reference to a parent order, the server supplies that order's price for this item
        // key. A parent order number of 0 or a zero answer falls through to the catalogue.
        if (!module.FieldRefToParentOrderNo.isEmpty()) {
            const qint64 parentOrderNo = ColumnText(*m_context.master, module.FieldRefToParentOrderNo).toLongLong();
            if (parentOrderNo != 0)
                price = server::GetOrderDetailPrice(parent->ModuleNo, parentOrderNo, ItemKeyValue());
        } else if (const core::Currency own = ColumnCurrency(lines, parent->PriceField); own > core::Currency()) {
            price = own;
        }
        if (price != core::Currency())
            return price;
    }
    // 2. The catalogue.
    core::Currency price;
    // Sales use SalePrice, which a return module or a special-price promotion may then replace.
    // Purchase goods use PurchasePrice, and Material uses the item module's price column. Other
    // kinds start at zero.
    if (IsSalesSide()) {
        price = CatalogueValue(QStringLiteral("SalePrice"));
        price = PromotionOrReturnPrice(price);
    } else if (m_itemKind == LineItemKind::Goods) {
        price = CatalogueValue(QStringLiteral("PurchasePrice"));
    } else if (module.ModuleUseTypeCode == QLatin1String("Material")) {
        if (const metadata::TModuleClass *item = m_context.itemModule())
            price = CatalogueValue(item->PriceField);
    }
    // 3. What this customer paid last time.
    if (price == core::Currency() && HeadHasCustomer()) {
        // Customer and item key are read as integers, so a non-numeric text reaches the server as
        // 0.
        const int customerNo = ColumnText(*m_context.master, module.CustomerNoField).toInt();
        const int itemKey = ColumnText(lines, m_detailInputKeyField).toInt();
        price = server::GetOrderLastPrice(module.ModuleNo, customerNo, itemKey);
    }
    return price;
}

void OrderLines::SetLinePrice()
{
    core::Field *price = m_context.detail->findField(m_context.module->PriceField);
    if (price)
        price->setValue(PriceOfNewLine());
}

void OrderLines::SetFullPricePercentage()
{
    const QString &column = d->arithmetic.columns().pricePercentage;
    // 100 is written silently only when the column is null, so a percentage already on the line is
    // kept.
    if (!column.isEmpty() && m_context.detail->fieldByName(column).isNull())
        sql::SetFieldCurrencySilently(m_context.detail->fieldByName(column), core::Currency::fromInteger(100));
}

GoodsPromotion OrderLines::PromotionOfLine() const
{
    GoodsPromotion promotion;
    const QString goodsNo = ColumnText(*m_context.detail, QStringLiteral("GoodsNo"));
    server::BaseDataCaches &caches = *m_context.env->caches;
    const auto value = [&](const char *column) {
        return caches.GetBaseDataFieldValue(Internal::GoodsModule, goodsNo, QString::fromLatin1(column), false);
    };
    // Without a GoodsNo the default promotion is returned, and PromotionApplies rejects it.
    if (goodsNo.isEmpty())
        return promotion;
    promotion.flag = IsTrueText(value("PromotionFlag"));
    promotion.typeNo = value("PromotionTypeNo").toInt();
    promotion.discountRate = core::Currency::parse(value("PromotionDiscountRate")).value_or(core::Currency());
    promotion.price = core::Currency::parse(value("PromotionPrice")).value_or(core::Currency());
    // Dates are normalised to yyyyMMdd for PromotionApplies. Text that does not parse keeps its
    // first eight characters as they stand.
    const auto dayText = [](const QString &text) {
        QDateTime when;
        return sql::TextToDateTime(text, when) ? when.toString(QStringLiteral("yyyyMMdd")) : text.left(8);
    };
    promotion.beginDate = dayText(value("PromotionBeginDate"));
    promotion.endDate = dayText(value("PromotionEndDate"));
    promotion.startQuantity = core::Currency::parse(value("PromotionStartQuantity")).value_or(core::Currency());
    return promotion;
}

bool OrderLines::LinePromotionApplies(int typeNo, GoodsPromotion &promotion) const
{
    if (m_itemKind != LineItemKind::Goods)
        return false;
    // The promotion is filled in before the type check, so callers may read it even when false is
    // returned.
    promotion = PromotionOfLine();
    const core::Currency quantity = ColumnCurrency(*m_context.detail, m_context.module->QuantityField);
    return promotion.typeNo == typeNo && PromotionApplies(promotion, m_context.env->now().date(), quantity);
}

core::Currency OrderLines::PromotionOrReturnPrice(core::Currency price) const
{
    const metadata::TModuleClass &module = *m_context.module;
    // A return module takes the line's parent-price column whenever that column exists, even when
    // it is zero, and never applies a promotion.
    if (module.IsReturnModule) {
        const metadata::TModuleClass *parent = m_context.parentModule();
        return parent && m_context.detail->findField(parent->PriceField) ? ColumnCurrency(*m_context.detail, parent->PriceField)
                                                                          : price;
    }
    GoodsPromotion promotion;
    // A special price applies only on the sales side with a customer column on the head.
    if (IsSalesSide() && HeadHasCustomer() && LinePromotionApplies(PromotionTypeSpecialPrice, promotion))
        return promotion.price;
    return price;
}

void OrderLines::ApplyPromotionOrReturnPrice()
{
    core::Field *price = m_context.detail->findField(m_context.module->PriceField);
    if (!price)
        return;
    const core::Currency current = price->asCurrency();
    const core::Currency adjusted = PromotionOrReturnPrice(current);
    // Writes only when the price differs, so an unchanged price causes no field write.
    if (adjusted != current)
        price->setValue(adjusted);
}

void OrderLines::ApplyDiscount()
{
    const metadata::TModuleClass &module = *m_context.module;
    core::Field *discount = m_context.detail->findField(module.DiscountRateField);
    // Applies only to goods lines that have a discount column, under a head that has a customer
    // column.
    if (m_itemKind != LineItemKind::Goods || !discount || !HeadHasCustomer())
        return;
    core::Currency rate = ColumnCurrency(*m_context.master, QStringLiteral("CustomerDiscountRate"));
    GoodsPromotion promotion;
    // The head's customer rate is replaced by a promotion's rate only when the promotion's rate is
    // larger; for example, 5 against 8 gives 8.
    if (LinePromotionApplies(PromotionTypeDiscount, promotion) && promotion.discountRate > rate)
        rate = promotion.discountRate;
    // A null column is also written, so every goods line ends with a rate.
    if (discount->asCurrency() != rate || discount->isNull())
        discount->setValue(rate);
}

void OrderLines::HeadCustomerChanged()
{
    core::DataSet &lines = *m_context.detail;
    if (lines.isEmpty() || !lines.findField(QStringLiteral("GoodsNo")))
        return;
    const core::Bookmark current = lines.bookmark();
    // Each line with a goods number is edited, given the new customer's discount, recomputed and
    // posted. Lines without one are skipped, and the cursor is restored afterwards.
    for (lines.first(); !lines.eof(); lines.next()) {
        if (ColumnText(lines, QStringLiteral("GoodsNo")).isEmpty())
            continue;
        lines.edit();
        ApplyDiscount();
        d->arithmetic.RecomputeAmounts();
        lines.post();
    }
    lines.gotoBookmark(current);
}

// ---- field handlers

void OrderLines::PostLine()
{
    m_context.detail->post();
    // Remembered after posting, so the stored price is the one the line was saved with.
    RememberPrice();
}

void OrderLines::RememberPrice()
{
    core::DataSet &lines = *m_context.detail;
    const QString column = m_context.module->PriceField;
    const core::Field *price = column.isEmpty() ? nullptr : lines.findField(column);
    // A zero bookmark is not recorded.
    if (price && lines.bookmark() != 0)
        d->acceptedPrices.insert(lines.bookmark(), price->value());
}

bool OrderLines::RefusedNegativePrice()
{
    core::DataSet &lines = *m_context.detail;
    core::Field &price = lines.fieldByName(m_context.module->PriceField);
    // Null and non-negative prices are accepted unchanged.
    if (price.isNull() || price.asCurrency() >= core::Currency())
        return false;
    // Money going back is a return document of its own; a line's price is never below zero.
    const QString typed = price.asString();
    // Puts back the line's last accepted price, falling back to the field's old value; when that
    // is null, the field becomes null again. The typed text is captured first so the hint can show
    // it.
    const core::Value before = d->acceptedPrices.value(lines.bookmark(), price.oldValue());
    if (before.isNull())
        sql::SetFieldNullSilently(price);
    else
        sql::SetFieldCurrencySilently(price, before.toCurrency());
    const QString caption = m_context.env->modules->GetModuleFieldCaption(m_context.module->ModuleNo, 2, price.name());
    forms::ShowHintMessage(Bracketed(caption) + QStringLiteral(": ") + typed + QStringLiteral("\n")
                           + forms::Translate(QStringLiteral("价格不允许小于 0。")));
    return true;
}

void OrderLines::AttachFieldHandlers()
{
    core::DataSet &lines = *m_context.detail;
    // Column names are resolved anew and the accepted-price table starts empty on each call.
    // Account lines also watch their amount column, and empty column names are skipped.
    d->arithmetic.ResolveColumns();
    d->acceptedPrices.clear();
    const LineAmountColumns &c = d->arithmetic.columns();
    QStringList columns = {c.quantity, c.price, c.discountRate, c.pricePercentage, c.priceIncludeTax, c.taxRate,
                           c.boxQuantity, c.quantityInBox, QStringLiteral("ProductionDate"), QStringLiteral("ExpirationDate"),
                           QStringLiteral("InvoiceCode")};
    if (m_itemKind == LineItemKind::Account)
        columns.append(EntryQuantityField());
    for (const QString &column : columns)
        if (core::Field *field = column.isEmpty() ? nullptr : lines.findField(column))
            field->setChangeHandler([this](core::Field &changed) { LineFieldChanged(changed.name()); });
}

void OrderLines::QuantityChanged()
{
    const metadata::TModuleClass &module = *m_context.module;
    core::DataSet &lines = *m_context.detail;
    core::Field &quantity = lines.fieldByName(module.QuantityField);
    // A piece with its own unique code is there once or not at all.
    if (!ColumnText(lines, QStringLiteral("UniqueCode")).isEmpty()) {
        const core::Currency q = quantity.asCurrency();
        if (q != core::Currency() && q != core::Currency::fromInteger(1)) {
            forms::ShowHintMessage(Bracketed(ColumnText(lines, QStringLiteral("GoodsCode"))) + QStringLiteral("\n")
                                   + forms::Translate(QStringLiteral("该商品启用了唯一码，数量必须是 0 或者 1，或者不填数量。")));
            sql::SetFieldCurrencySilently(quantity, core::Currency::fromInteger(1));
        }
    }
    if (const metadata::TModuleClass *parent = m_context.parentModule()) {
        core::Field *taxRate = lines.findField(module.TaxRateField);
        // A zero tax rate takes the parent rate from the same line when that rate is positive.
        if (taxRate && taxRate->asCurrency() == core::Currency()) {
            const core::Currency parentRate = ColumnCurrency(lines, parent->TaxRateField);
            if (parentRate > core::Currency())
                sql::SetFieldCurrencySilently(*taxRate, parentRate);
        }
        core::Field *parentQuantity = parent->QuantityField.isEmpty() ? nullptr : lines.findField(parent->QuantityField);
        // The quantity is capped at the parent quantity only when the module forbids more and
        // shares the parent's detail table; for example, a parent quantity of 5 with 8 typed gives
        // 5. Comparing against the quantity field itself is skipped.
        if (parentQuantity && parentQuantity != &quantity && !module.AllowQuantityMoreThanParentQuantity
            && m_context.env->modules->SharesParentDetailTable(module) && quantity.asCurrency() > parentQuantity->asCurrency()) {
            forms::ShowHintMessage(forms::Translate(QStringLiteral("数量不允许大于上级单据的数量。")));
            sql::SetFieldCurrencySilently(quantity, parentQuantity->asCurrency());
        }
    }
    // Price, discount and amounts follow the settled quantity, in that order.
    ApplyPromotionOrReturnPrice();
    ApplyDiscount();
    d->arithmetic.QuantityChanged();
}

void OrderLines::DateChanged(const QString &fieldName)
{
    core::DataSet &lines = *m_context.detail;
    core::Field &field = lines.fieldByName(fieldName);
    // An empty date is cleared first. A non-null date that the shelf-life settings reject is
    // nulled, with a timed hint, and the other date is then derived from the one that changed.
    sql::ClearEmptyDateField(field);
    if (!field.isNull()) {
        const bool enabled = IsTrueText(ColumnText(lines, QStringLiteral("ShelfLifeEnabled")));
        const int days = ColumnText(lines, QStringLiteral("ShelfLifeDays")).toInt();
        if (const QString message = CheckShelfLifeDateEntry(enabled, days); !message.isEmpty()) {
            sql::SetFieldNullSilently(field);
            forms::ShowTimedHint(message);
        }
    }
    const ShelfLifeSource source = Internal::SameText(fieldName, QStringLiteral("ProductionDate")) ? ShelfLifeSource::ProductionDate
                                                                                                   : ShelfLifeSource::ExpirationDate;
    ApplyShelfLifeDates(lines, source, m_context.env->now().date());
}

// A wrong code is told but kept (the user may still be typing it); what it designates follows it.
void OrderLines::InvoiceCodeChanged()
{
    core::DataSet &lines = *m_context.detail;
    const QString message = CheckInvoiceCode(lines.fieldByName(QStringLiteral("InvoiceCode")).value().toString(),
                                             [](const QString &text) { return forms::Translate(text); });
    if (!message.isEmpty())
        forms::ShowHintMessage(message);
    // The caches as they are: a change of the code is typing, not a moment to ask the server.
    const forms::FormEnvironment *env = m_context.env;
    FillInvoiceFields(lines, [env](const QString &moduleCode) { return env ? forms::CachedBaseData(*env, moduleCode, false) : nullptr; });
}

void OrderLines::LineFieldChanged(const QString &fieldName)
{
    // Values written while handling a change do not start another round.
    if (d->handlingField)
        return;
    // The Reset object clears the flag on every exit, including the early return after a refused
    // price.
    d->handlingField = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{d->handlingField};
    // A refused negative price returns before dispatch and before RememberPrice, so the restored
    // value stays the remembered one.
    if (Internal::SameText(fieldName, m_context.module->PriceField) && RefusedNegativePrice())
        return;
    if (Internal::SameText(fieldName, QStringLiteral("InvoiceCode")))
        InvoiceCodeChanged();
    else if (Internal::SameText(fieldName, m_context.module->QuantityField))
        QuantityChanged();
    else if (Internal::SameText(fieldName, QStringLiteral("ProductionDate")) || Internal::SameText(fieldName, QStringLiteral("ExpirationDate")))
        DateChanged(fieldName);
    else
        d->arithmetic.FieldChanged(fieldName);
    // The price after every handled change is recorded, so a later negative entry restores this
    // value.
    RememberPrice();
}

} // namespace orders
