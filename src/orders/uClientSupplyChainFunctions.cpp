/*
 * Maps the partner's values on a foreign document's lines to own goods, material, colour and size
 * keys, and stores new choices in per-partner mapping tables. SupplyChainMappingsOf picks the
 * tables from the module's customer and supplier columns. MapForeignLines syncs their caches once
 * and builds a request per line with RequestOfLine. The caller's ask callback fills unknown values
 * and stores them through StoreLineMapping, and WriteLine writes each complete line. A per-run
 * hash of resolved partner values lets later lines reuse earlier answers.
 * RememberPartnerAccountSet runs on its own, after a save, to update the partner record.
 */
#include "orders/uClientSupplyChainFunctions.h"

#include "core/DataSet.h"
#include "forms/BaseDataAccess.h"
#include "forms/FormEnvironment.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "orders/OrderLines.h"
#include "orders/SupplyChainSend.h"
#include "server/BaseDataCaches.h"
#include "server/InterfaceHints.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"

#include <QHash>

namespace orders {
namespace Internal {
namespace {

const QString LineBreak = QStringLiteral("\r\n");
const QString ForeignPrefix = QStringLiteral("Foreign");
const QString GoodsSKUModule = QStringLiteral("frmGoodsSKU");

QString T(const char *text) { return forms::Translate(QString::fromUtf8(text)); }

// The customer side applies only when the module has a customer column and no supplier column.
// With a supplier column, material-use modules map through one material table and others through
// goods, colour and size tables. With neither column there are no tables, so SupplyChainMappingsOf
// returns nothing.
QStringList MappingModuleCodes(const metadata::TModuleClass &module)
{
    if (!module.CustomerNoField.isEmpty() && module.SupplierNoField.isEmpty())
        return {QStringLiteral("frmCustomerGoodsMapping"), QStringLiteral("frmCustomerColorMapping"),
                QStringLiteral("frmCustomerSizeMapping")};
    if (module.SupplierNoField.isEmpty())
        return {};
    if (metadata::ModuleStores::IsMaterialUseType(module))
        return {QStringLiteral("frmSupplierMaterialMapping")};
    return {QStringLiteral("frmSupplierGoodsMapping"), QStringLiteral("frmSupplierColorMapping"),
            QStringLiteral("frmSupplierSizeMapping")};
}

// Colour and size are identified on lines by their name and every other item kind by its code.
// That also makes every other kind a code mapping (byCode) that carries a partner name.
bool IsNamedItemModule(const metadata::TModuleClass &item)
{
    return item.ModuleCode == QLatin1String("frmColor") || item.ModuleCode == QLatin1String("frmSize");
}

// Returns trimmed cell text. A column the data set lacks reads as "" instead of failing, so the
// lookups below simply find no match.
QString CellText(const core::DataSet &rows, int row, const QString &column)
{
    const core::Field *field = rows.findField(column);
    return field ? rows.valueAt(row, field->index()).toString().trimmed() : QString();
}

// The own key the mapping table gives the partner's value, or 0.
qint64 MappedKey(const forms::FormEnvironment &env, const TSupplyChainMappingClass &mapping, const QString &partnerKey,
                 const QString &partnerValue, QString *storedName = nullptr)
{
    // Scans the cached mapping table row by row. The partner key must match exactly and the
    // partner value must match case-insensitively after trimming both, so "Red " and "RED" find
    // the same record. The first matching row wins, and a missing cache gives 0.
    const metadata::TModuleClass &table = *mapping.ModuleProperty;
    const core::DataSet *rows = forms::CachedBaseData(env, table.ModuleCode, false);
    if (!rows)
        return 0;
    for (int row = 0; row < rows->recordCount(); ++row) {
        if (CellText(*rows, row, table.FirstPrimaryKeyField) != partnerKey ||
            CellText(*rows, row, mapping.partnerValueColumn()).compare(partnerValue.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        if (storedName)
            *storedName = CellText(*rows, row, table.PrimaryNameField);
        return CellText(*rows, row, table.SecondPrimaryKeyField).toLongLong();
    }
    return 0;
}

// The partner value another record of the partner already maps to `ownKey` ("" when none): the table keeps
// one partner value per own item.
QString ValueMappedTo(const forms::FormEnvironment &env, const TSupplyChainMappingClass &mapping, const QString &partnerKey,
                      qint64 ownKey)
{
    const metadata::TModuleClass &table = *mapping.ModuleProperty;
    const core::DataSet *rows = forms::CachedBaseData(env, table.ModuleCode, false);
    // A missing cache means the loop never runs, so the result is "" as if nothing were mapped.
    for (int row = 0; rows && row < rows->recordCount(); ++row)
        if (CellText(*rows, row, table.FirstPrimaryKeyField) == partnerKey &&
            CellText(*rows, row, table.SecondPrimaryKeyField).toLongLong() == ownKey)
            return CellText(*rows, row, mapping.partnerValueColumn());
    return {};
}


// Declared ahead because KeyOf and OwnKeyOf call each other. The recursion ends because only name
// mappings (colour, size) can be none, and the goods value OwnKeyOf asks for is mapped by code, so
// it returns its ownKey directly.
qint64 OwnKeyOf(const ForeignLineMappingRequest &request, const ForeignValueMapping &value);

// The own key a request gives `keyField` (the line's own when the request does not map that column).
qint64 KeyOf(const ForeignLineMappingRequest &request, const QString &keyField)
{
    // The column comparison ignores case, and the first value mapping that column decides.
    for (const ForeignValueMapping &value : request.values)
        if (value.mapping->KeyField.compare(keyField, Qt::CaseInsensitive) == 0)
            return OwnKeyOf(request, value);
    return ColumnText(*request.context->detail, keyField).toLongLong();
}

// Whether the goods has an SKU whose `column` (ColorNo, SizeNo) is 0: no colour, one size.
bool HasNoneSku(const forms::FormEnvironment &env, qint64 goods, const QString &column)
{
    const core::DataSet *skus = forms::CachedBaseData(env, GoodsSKUModule, false);
    // Looks up an SKU row with this goods and the given column set to 0. A missing cache or no
    // such row yields false.
    return skus && !skus->lookup(QStringLiteral("GoodsNo;") + column, {core::Value(goods), core::Value(qint64(0))}, QStringLiteral("SKU")).isNull();
}

// An empty partner colour or size is the goods' own 0 when it has an SKU there (a goods without colours or
// sizes), else the first one; the goods decides, so it is settled only once the goods is known.
qint64 OwnKeyOf(const ForeignLineMappingRequest &request, const ForeignValueMapping &value)
{
    if (!value.none)
        return value.ownKey;
    // Example: an empty partner colour on a line whose goods resolves to 57 gives 0 if goods 57
    // has an SKU with ColorNo 0, otherwise 1. While the goods is still unknown (0), the answer is
    // 1.
    const qint64 goods = KeyOf(request, QStringLiteral("GoodsNo"));
    return goods > 0 && HasNoneSku(*request.context->env, goods, value.mapping->KeyField) ? 0 : 1;
}

// A none value counts as mapped even when its key resolves to 0, so Complete and the checks below
// treat it as settled.
bool Mapped(const ForeignValueMapping &value) { return value.ownKey > 0 || value.none; }

bool MapsGoodsColourAndSize(const ForeignLineMappingRequest &request)
{
    // Counts the values whose key column is GoodsNo, ColorNo or SizeNo. Only a request with all
    // three is checked against the SKU table, so any other set, such as a material mapping alone,
    // skips that check.
    int mapped = 0;
    for (const ForeignValueMapping &value : request.values)
        for (const char *column : {"GoodsNo", "ColorNo", "SizeNo"})
            mapped += value.mapping->KeyField.compare(QLatin1String(column), Qt::CaseInsensitive) == 0 ? 1 : 0;
    return mapped == 3;
}

// The SKU text of the line's goods, colour and size; "" when the goods has no such SKU.
QString SkuOf(const ForeignLineMappingRequest &request)
{
    const core::DataSet *skus = forms::CachedBaseData(*request.context->env, GoodsSKUModule, false);
    if (!skus)
        return {};
    // Each part comes through KeyOf, so a column the request does not map is read from the line
    // itself, and none values resolve against this line's goods.
    const std::vector<core::Value> key = {core::Value(KeyOf(request, QStringLiteral("GoodsNo"))), core::Value(KeyOf(request, QStringLiteral("ColorNo"))),
                                          core::Value(KeyOf(request, QStringLiteral("SizeNo")))};
    return skus->lookup(QStringLiteral("GoodsNo;ColorNo;SizeNo"), key, QStringLiteral("SKU")).toString();
}

QString MissingSkuText(const ForeignLineMappingRequest &request)
{
    const forms::FormEnvironment &env = *request.context->env;
    QStringList items;
    for (const ForeignValueMapping &value : request.values)
        items << ItemText(env, *value.mapping->itemModule, OwnKeyOf(request, value));
    return QStringLiteral("SKU") + Bracketed(items.join(QStringLiteral(", "))) + T("不存在。");
}

QString UnmappedText(const ForeignLineMappingRequest &request, const ForeignValueMapping &value)
{
    const metadata::TModuleClass &module = *request.context->module;
    // The caption is the document's own line-field caption for the identifying column. lineNo is
    // the record number RequestOfLine took from the detail.
    const QString caption = request.context->env->modules->GetModuleFieldCaption(module.ModuleNo, 2, value.mapping->UniqueField);
    return QStringLiteral("(") + QString::number(request.lineNo) + QStringLiteral("): ") + caption + Bracketed(value.partnerValue) +
           T("未建立映射关系。");
}

// A base-data record (a mapping, a partner) written through the server's base-data save; "" when saved. `key`: the record's key.
QString SaveBaseDataRecord(const forms::FormEnvironment &env, const metadata::TModuleClass &table, const QString &condition,
                          const QList<QPair<QString, QString>> &columns, QString &key)
{
    // Reads the rows the condition selects. If there is one, the first is edited; if there are
    // none, a new record is appended. Only columns the data set has are written, and any others
    // are silently dropped.
    core::DataSet record;
    if (!server::GetModuleData(record, sql::ModuleDataRequest{.kind = sql::ModuleRequestKind::TableData, .moduleNo = table.ModuleNo,
                                                              .condition = condition}))
        return T("映射关系未能保存。");
    record.first();
    if (record.isEmpty())
        record.append();
    else
        record.edit();
    for (const auto &[column, value] : columns)
        if (core::Field *field = record.findField(column))
            field->setText(value);
    record.post();
    QString otherKey;
    // The save returns a hint code, 0 meaning success. The cache is synced whatever the outcome,
    // so later cache lookups in this run reflect the attempt.
    const int hint = server::SaveBaseData(record, table.ModuleNo, key, otherKey, env.employee.employeeNo);
    env.caches->SyncBaseData(table.ModuleCode);
    return hint == 0 ? QString() : server::HintText(hint);
}

QString StoreValue(const ForeignLineMappingRequest &request, const ForeignValueMapping &value, QString &key)
{
    const metadata::TModuleClass &table = *value.mapping->ModuleProperty;
    QList<QPair<QString, QString>> columns{{table.FirstPrimaryKeyField, request.partnerKey},
                                           {table.SecondPrimaryKeyField, QString::number(value.ownKey)},
                                           {value.mapping->partnerValueColumn(), value.partnerValue}};
    if (value.mapping->byCode())
        columns.append({table.PrimaryNameField, value.partnerName});
    // The condition "1=2" selects no row, so every call appends a new record. It holds the partner
    // key, own key and partner value, plus the partner's name for code mappings.
    return SaveBaseDataRecord(*request.context->env, table, QStringLiteral("1=2"), columns, key);
}

// The partner renamed an item it still codes the same: the mapping record follows, without asking.
void FollowPartnerName(const ForeignLineMappingRequest &request, const ForeignValueMapping &value)
{
    const metadata::TModuleClass &table = *value.mapping->ModuleProperty;
    // The record is found by partner key and own key. The partner key goes through toLongLong, so
    // a non-numeric key becomes 0. The save result is ignored, since lookups match on the code and
    // not the name.
    const QString condition = QStringLiteral("a.%1=%2 and a.%3=%4")
                                  .arg(table.FirstPrimaryKeyField, QString::number(request.partnerKey.toLongLong()),
                                       table.SecondPrimaryKeyField, QString::number(value.ownKey));
    QString key;
    SaveBaseDataRecord(*request.context->env, table, condition, {{table.PrimaryNameField, value.partnerName}}, key);
}

// The key under which a partner value's own item is remembered from line to line.
QString SeenKey(const TSupplyChainMappingClass &mapping, const QString &partnerValue)
{
    // Example: module "frmSupplierColorMapping" and value "Red" give
    // "frmSupplierColorMapping\nred". "RED" on another line therefore shares the entry, in line
    // with the case-insensitive table lookups.
    return mapping.ModuleProperty->ModuleCode + QLatin1Char('\n') + partnerValue.toLower();
}

// The line's values, with the own keys the line, earlier lines or the mapping tables know.
ForeignLineMappingRequest RequestOfLine(const OrderLineContext &context, const SupplyChainPartner &partner,
                                        const std::vector<TSupplyChainMappingClass> &mappings,
                                        QHash<QString, qint64> &seen)
{
    const core::DataSet &lines = *context.detail;
    // lineNo is the detail's current record number, so the caller must position the data set on
    // the line first.
    ForeignLineMappingRequest request{&context, partner.key, partner.name, lines.recNo(), {}};
    for (const TSupplyChainMappingClass &mapping : mappings) {
        ForeignValueMapping value{&mapping, ColumnText(lines, mapping.ForeignKeyField).trimmed(),
                                  mapping.ForeignNameField.isEmpty() ? QString() : ColumnText(lines, mapping.ForeignNameField).trimmed()};
        const QString seenKey = SeenKey(mapping, value.partnerValue);
        // Precedence is: a key already on the line, then one remembered from an earlier line, then
        // none for an empty name-mapped value, then the mapping table. An empty code-mapped value
        // goes to the table like any other value.
        value.ownKey = ColumnText(lines, mapping.KeyField).toLongLong();
        if (value.ownKey > 0) {
            if (!value.partnerValue.isEmpty())   // an empty value's key depends on the line's goods
                seen.insert(seenKey, value.ownKey);
        } else if (seen.contains(seenKey))
            value.ownKey = seen.value(seenKey);
        else if (value.partnerValue.isEmpty() && !mapping.byCode())
            value.none = true;
        else if (QString storedName; (value.ownKey = MappedKey(*context.env, mapping, partner.key, value.partnerValue, &storedName)) > 0) {
            if (mapping.byCode() && storedName != value.partnerName)
                FollowPartnerName(request, value);
        }
        // known marks values settled before asking. StoreLineMapping skips them, so only the
        // user's new choices are written.
        value.known = Mapped(value);
        request.values.push_back(value);
    }
    return request;
}

void RememberValues(const ForeignLineMappingRequest &request, QHash<QString, qint64> &seen)
{
    // Runs after ask, so choices made on this line map the same partner values on later lines.
    // Empty values are skipped because their key depends on each line's goods.
    for (const ForeignValueMapping &value : request.values)
        if (value.ownKey > 0 && !value.partnerValue.isEmpty())
            seen.insert(SeenKey(*value.mapping, value.partnerValue), value.ownKey);
}

bool Complete(const ForeignLineMappingRequest &request)
{
    for (const ForeignValueMapping &value : request.values)
        if (!Mapped(value))
            return false;
    return true;
}

// True when every mapped key column already holds the resolved key. MapForeignLines then skips the
// write, and the line does not count as changed.
bool LineAlreadyOwn(const ForeignLineMappingRequest &request)
{
    for (const ForeignValueMapping &value : request.values)
        if (ColumnText(*request.context->detail, value.mapping->KeyField).toLongLong() != OwnKeyOf(request, value))
            return false;
    return true;
}

// Writes the own keys into the current line with the columns shown through them (its price stays).
void WriteLine(const ForeignLineMappingRequest &request, const QString &sku)
{
    const OrderLineContext &context = *request.context;
    core::DataSet &lines = *context.detail;
    // For each item module, FillReferencedFields writes the own key and the columns looked up
    // through it. The SKU column is written only when a SKU was found and the data set has that
    // column.
    for (const ForeignValueMapping &value : request.values)
        context.env->caches->FillReferencedFields(lines, context.module->ModuleNo, 2, value.mapping->itemModule->ModuleNo,
                                                  QString::number(OwnKeyOf(request, value)), value.mapping->KeyField, false);
    if (core::Field *skuField = lines.findField(QStringLiteral("SKU")); skuField && !sku.isEmpty())
        skuField->setText(sku);
    lines.post();
}

} // namespace
} // namespace Internal

using namespace Internal;

QString ItemText(const forms::FormEnvironment &env, const metadata::TModuleClass &item, qint64 key)
{
    // Example: code "A01" and name "Shirt" give "A01 Shirt". No code column, an empty code or a
    // code equal to the name shows the name alone, and a key of 0 or below gives "".
    if (key <= 0)
        return {};
    const QString keyText = QString::number(key);
    const QString code = item.PrimaryCodeField.isEmpty() ? QString()
                                                         : env.caches->GetBaseDataFieldValue(item.ModuleCode, keyText, item.PrimaryCodeField, false);
    const QString name = env.caches->GetBaseDataName(item.ModuleNo, keyText);
    return code.isEmpty() || code == name ? name : code + QLatin1Char(' ') + name;
}

QString TSupplyChainMappingClass::partnerValueColumn() const
{
    // Code mappings keep the partner value in the table's code column, and name mappings (colour,
    // size) in its name column.
    return byCode() ? ModuleProperty->PrimaryCodeField : ModuleProperty->PrimaryNameField;
}

std::vector<TSupplyChainMappingClass> SupplyChainMappingsOf(const OrderLineContext &context)
{
    const metadata::TModuleClass &module = *context.module;
    const metadata::ModuleStores &stores = *context.env->modules;
    std::vector<TSupplyChainMappingClass> mappings;
    // Requires both the foreign flag and a partner module on the head; otherwise the result is
    // empty and MapForeignLines does nothing.
    if (!module.IsForeign || !PartnerOfHead(context).module)
        return mappings;
    for (const QString &code : MappingModuleCodes(module)) {
        TSupplyChainMappingClass mapping;
        // Each table's own item module is the module referenced by the table field that holds its
        // second primary key. If any table's module, field or referenced module is missing, the
        // whole result is empty and no partial set is returned.
        mapping.ModuleProperty = stores.GetModulePropertyByCode(code);
        const metadata::TModuleFieldClass *own =
            mapping.ModuleProperty ? stores.GetModuleFieldByKeyField(mapping.ModuleProperty->ModuleNo, 1, mapping.ModuleProperty->SecondPrimaryKeyField)
                                   : nullptr;
        mapping.itemModule = own ? stores.GetModuleProperty(own->RefModuleNo) : nullptr;
        if (!mapping.itemModule)
            return {};
        const bool named = IsNamedItemModule(*mapping.itemModule);
        mapping.UniqueField = named ? mapping.itemModule->PrimaryNameField : mapping.itemModule->PrimaryCodeField;
        // The document's line field for the identifying column must name a key column, which
        // becomes KeyField. The partner's value comes from the same column name with the Foreign
        // prefix, e.g. "GoodsCode" gives "ForeignGoodsCode".
        const metadata::TModuleFieldClass *lineField = stores.GetModuleFieldRecord(module.ModuleNo, 2, mapping.UniqueField);
        if (!lineField || lineField->KeyFieldName.isEmpty())
            return {};
        mapping.KeyField = lineField->KeyFieldName;
        mapping.ForeignKeyField = ForeignPrefix + mapping.UniqueField;
        if (!named)
            mapping.ForeignNameField = ForeignPrefix + mapping.itemModule->PrimaryNameField;
        mappings.push_back(mapping);
    }
    return mappings;
}

// The mapping tables and the SKUs, brought up to date once per run: the lookups of every line read them as they are.
void SyncMappingCaches(const forms::FormEnvironment &env, const std::vector<const TSupplyChainMappingClass *> &mappings)
{
    for (const TSupplyChainMappingClass *mapping : mappings)
        forms::CachedBaseData(env, mapping->ModuleProperty->ModuleCode, true);
    forms::CachedBaseData(env, GoodsSKUModule, true);
}

QString StoreLineMapping(const ForeignLineMappingRequest &request)
{
    const forms::FormEnvironment &env = *request.context->env;
    std::vector<const TSupplyChainMappingClass *> mappings;
    for (const ForeignValueMapping &value : request.values)
        mappings.push_back(value.mapping);
    // Synced first so the checks below see records saved since MapForeignLines last synced the
    // caches, including those stored for earlier lines.
    SyncMappingCaches(env, mappings);
    // Checks run in a fixed order and stop at the first failure: an unmapped value, then a missing
    // SKU, then an own item already mapped from another partner value. Nothing is stored until all
    // pass.
    for (const ForeignValueMapping &value : request.values)
        if (!Mapped(value))
            return UnmappedText(request, value);
    if (MapsGoodsColourAndSize(request) && SkuOf(request).isEmpty())
        return MissingSkuText(request);
    for (const ForeignValueMapping &value : request.values) {
        if (value.known)
            continue;
        // Example: the user maps partner colour "Red" to own colour 3, but this partner's table
        // already maps "Crimson" to 3. The error then names colour 3 and the table with "Crimson".
        // The same value in another case passes.
        const QString other = ValueMappedTo(env, *value.mapping, request.partnerKey, value.ownKey);
        if (!other.isEmpty() && other.compare(value.partnerValue, Qt::CaseInsensitive) != 0)
            return Bracketed(ItemText(env, *value.mapping->itemModule, value.ownKey)) + T("该项已经存在于另一个记录中了。") + LineBreak +
                   forms::Translate(value.mapping->ModuleProperty->ModuleName) + Bracketed(other);
    }
    // All or none: a record refused takes back those stored before it.
    QList<QPair<const TSupplyChainMappingClass *, QString>> stored;
    for (const ForeignValueMapping &value : request.values) {
        // Skips values whose own key already has a record for this partner. Past the check above,
        // that record holds this same partner value, so storing would duplicate it.
        if (value.known || !ValueMappedTo(env, *value.mapping, request.partnerKey, value.ownKey).isEmpty())
            continue;
        QString key;
        // On a failed save, each record stored earlier in this call is deleted and its cache
        // resynced, and then the save's hint text is returned.
        if (const QString error = StoreValue(request, value, key); !error.isEmpty()) {
            for (const auto &[mapping, storedKey] : stored) {
                server::DeleteBaseData(mapping->ModuleProperty->ModuleNo, storedKey);
                env.caches->SyncBaseData(mapping->ModuleProperty->ModuleCode);
            }
            return error;
        }
        stored.append({value.mapping, key});
    }
    return {};
}

ForeignMappingResult MapForeignLines(const OrderLineContext &context, const AskForeignLineMapping &ask)
{
    ForeignMappingResult result;
    // The requests and the pointers in tables point into this vector, which is never resized, so
    // they stay valid for the whole run.
    const std::vector<TSupplyChainMappingClass> mappings = SupplyChainMappingsOf(context);
    core::DataSet &lines = *context.detail;
    if (mappings.empty() || !lines.isActive())
        return result;
    std::vector<const TSupplyChainMappingClass *> tables;
    for (const TSupplyChainMappingClass &mapping : mappings)
        tables.push_back(&mapping);
    SyncMappingCaches(*context.env, tables);
    const SupplyChainPartner partner = PartnerOfHead(context);
    QHash<QString, qint64> seen;
    QStringList unmapped;
    const int current = lines.recNo();
    // Record numbers are 1-based. Each line is made current before RequestOfLine and WriteLine,
    // which both work on the current record.
    for (int row = 1; row <= lines.recordCount(); ++row) {
        lines.setRecNo(row);
        ForeignLineMappingRequest request = RequestOfLine(context, partner, mappings, seen);
        // ask is called only for lines with unknown values, and only when a callback is given. Its
        // return is ignored, and completeness is checked again on the request it may have filled.
        if (!Complete(request) && ask)
            ask(request);
        RememberValues(request, seen);
        // A line still incomplete collects one text per unmapped value and stays foreign, while
        // the loop goes on with later lines.
        if (!Complete(request)) {
            QStringList texts;
            for (const ForeignValueMapping &value : request.values)
                if (!Mapped(value))
                    texts << UnmappedText(request, value);
            unmapped << texts.join(LineBreak);
            continue;
        }
        if (LineAlreadyOwn(request))
            continue;
        const QString sku = MapsGoodsColourAndSize(request) ? SkuOf(request) : QString();
        // When the goods has no SKU for the chosen colour and size, the line is not written and is
        // reported with its row number.
        if (MapsGoodsColourAndSize(request) && sku.isEmpty()) {
            unmapped << QStringLiteral("(") + QString::number(row) + QStringLiteral("): ") + MissingSkuText(request);
            continue;
        }
        WriteLine(request, sku);
        result.changed = true;
    }
    // Restores the earlier position when there was one; otherwise the last line stays current.
    if (current > 0)
        lines.setRecNo(current);
    // Example: two unreported lines give "2", the bracketed data text and the translated message,
    // then each line's texts on their own lines.
    if (!unmapped.isEmpty())
        result.error = QString::number(unmapped.size()) + Bracketed(T("数据")) + QStringLiteral(": ") + T("未建立映射关系。") +
                       LineBreak + unmapped.join(LineBreak);
    return result;
}

QString RememberPartnerAccountSet(const OrderLineContext &context)
{
    const metadata::TModuleClass &module = *context.module;
    // Nothing is saved when the module has no account-set column, the head holds none, the partner
    // is unknown or lacks such a column, or it already names the same set ignoring case.
    const QString accountSet = module.UserDatabaseNameField.isEmpty() ? QString() : ColumnText(*context.master, module.UserDatabaseNameField).trimmed();
    const SupplyChainPartner partner = PartnerOfHead(context);
    if (accountSet.isEmpty() || !partner.module || partner.key.isEmpty() || partner.module->UserDatabaseNameField.isEmpty() ||
        partner.accountSetName.compare(accountSet, Qt::CaseInsensitive) == 0)
        return {};
    const metadata::TModuleClass &partners = *partner.module;
    QString key = partner.key;
    // The partner record is selected by its primary key and only its account-set column is
    // written. The key copy keeps partner unchanged.
    return SaveBaseDataRecord(*context.env, partners, QStringLiteral("a.%1=%2").arg(partners.PrimaryKeyField, QString::number(partner.key.toLongLong())),
                             {{partners.UserDatabaseNameField, accountSet}}, key);
}

} // namespace orders
