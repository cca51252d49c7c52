/*
 * Builds the standard field records that modules get besides their stored ones, by copying
 * attributes from the order or report template dictionaries or from a referenced module's table-1
 * fields, and adding the copies to the stores. The New* helpers make unstored copies, and the Add*
 * functions pass them to stores.AddModuleFieldCopy together with a running counter owned by the
 * caller. Where a source is missing, the Add* functions record a message and still add a field
 * without attributes, while the New* helpers and AddTemplateFieldToList give nullptr and add
 * nothing. BaseDataBuilder lays out table 1 of a base-data module: CheckedFlag first, then one
 * special layout or the key/code/name trio, then the stored fields, then the business fields. The
 * order of the add calls is the column order.
 */
#include "metadata/ModuleFieldTemplates.h"

#include "core/FieldText.h"
#include "metadata/Language.h"
#include "metadata/LoadModuleData.h"

namespace metadata {

namespace {

const QString Finish = QStringLiteral("Finish");

// Field names are matched without regard to case, so "checkedflag" and "CheckedFlag" count as the
// same field.
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A use-type number by code; an unlisted code is reported and plays no role.
int useTypeNo(ModuleStores &stores, int moduleNo, const QString &code)
{
    if (stores.FieldUseTypes.containsCode(code))
        return stores.FieldUseTypes.number(code);
    // The message names the module through DescribeModule, and the build goes on; the caller
    // stores 0 as FieldUseTypeNo.
    stores.AddMessage(QStringLiteral("%1: the use type \"%2\" is not in the system data \"FieldUseType\"")
                          .arg(stores.DescribeModule(moduleNo), code));
    return 0;
}

// A null field passes through as nullptr without a message. The unique_ptr is destroyed on return,
// so callers must use the returned store pointer, which is nullptr when the store refuses the
// name.
TModuleFieldClass *storeField(ModuleStores &stores, int moduleNo, int tableNo, std::unique_ptr<TModuleFieldClass> field,
                              int &counter)
{
    return field ? stores.AddModuleFieldCopy(moduleNo, tableNo, *field, counter) : nullptr;
}

// Order template copy for a module; a name the template lacks gives an empty field and a message.
std::unique_ptr<TModuleFieldClass> templateFieldFor(ModuleStores &stores, int moduleNo, const QString &plainName,
                                                    const QString &fieldName)
{
    // Falls back to a field that carries only FieldName, so AddTemplateFieldAs always hands
    // storeField a field.
    auto field = NewTemplateField(stores, plainName, fieldName);
    if (field)
        return field;
    stores.AddMessage(QStringLiteral("%1: the order template has no field \"%2\"; \"%3\" is added without attributes")
                          .arg(stores.DescribeModule(moduleNo), plainName, fieldName));
    field = std::make_unique<TModuleFieldClass>();
    field->FieldName = fieldName;
    return field;
}

// Clears the data type and use type so that a code or name copied from the referenced module loses
// its role there (for example PrimaryCode), which ApplyFieldRole would otherwise map onto this
// module's properties. It then makes the field a searchable equality lookup that shows oriField of
// `ref` through keyField of this module.
void setReferenceAttributes(ModuleStores &stores, TModuleFieldClass &field, const TModuleClass &ref,
                            const QString &oriField, const QString &keyField, const QString &controlCode)
{
    field.FieldDataTypeCode.clear();
    field.FieldUseTypeNo = 0;
    field.ReportVisibleFlag = true;
    field.SearchFlag = true;
    field.ControlTypeNo = stores.GetControlTypeNo(controlCode);
    field.OperatorTypeNo = stores.GetOperatorTypeNo(Codes::OperatorEqual);
    field.OriFieldName = oriField;
    field.KeyFieldName = keyField;
    field.RefModuleNo = ref.ModuleNo;
}

// Captions become the referenced module's name plus a word, and the column names get namePrefix;
// the other options keep their defaults, so key, code and name are all added, and the name is
// required and editable.
ReferenceOptions ownerReference(const TModuleClass &ref, const QString &namePrefix)
{
    ReferenceOptions options;
    options.captionPrefix = ref.ModuleName;
    options.namePrefix = namePrefix;
    return options;
}

} // namespace

// Example: a ref named "Goods" with key GoodsNo, code GoodsCode and name GoodsName, given
// namePrefix "SelfMade", yields SelfMadeGoodsNo, SelfMadeGoodsCode and SelfMadeGoodsName. The code
// and name fields look up through KeyFieldName SelfMadeGoodsNo.
std::vector<std::unique_ptr<TModuleFieldClass>> NewReferenceFields(ModuleStores &stores, int moduleNo,
                                                                   const TModuleClass &ref, const ReferenceOptions &o)
{
    std::vector<std::unique_ptr<TModuleFieldClass>> fields;
    const QString key = ref.PrimaryKeyField;
    const QString p = o.namePrefix;
    // Copies the ref's table-1 field when there is one, else keeps a blank field after a message;
    // either way a field is returned, so the list length depends only on the options. The key copy
    // keeps every copied attribute, use type included.
    auto copyOf = [&](const QString &column, const QString &captionWord) {
        auto field = std::make_unique<TModuleFieldClass>();
        if (const TModuleFieldClass *source = stores.GetModuleFieldRecord(ref.ModuleNo, 1, column))
            *field = *source;
        else
            stores.AddMessage(QStringLiteral("%1: the referenced %2 has no master field \"%3\"")
                                  .arg(stores.DescribeModule(moduleNo), stores.DescribeModule(ref.ModuleNo), column));
        field->FieldName = p + column;
        if (!o.captionPrefix.isEmpty())
            field->FieldCaption = o.captionPrefix + captionWord;
        return field;
    };
    // Key, code, name is the column order. The name field is always last, and AddReferenceFields
    // relies on that.
    if (o.addKey)
        fields.push_back(copyOf(key, QStringLiteral("序号")));
    if (o.addCode) {
        auto code = copyOf(ref.PrimaryCodeField, QStringLiteral("编号"));
        // KeyFieldName is the prefixed key name even when addKey is false, in which case this call
        // adds no key column.
        setReferenceAttributes(stores, *code, ref, ref.PrimaryCodeField, p + key, Codes::ControlComboBox);
        // The code is display-only: it is read-only, not edited and never required.
        code->ReadOnlyFlag = true;
        code->EditFlag = false;
        code->RequiredFlag = false;
        fields.push_back(std::move(code));
    }
    auto name = copyOf(ref.PrimaryNameField, QStringLiteral("名称"));
    setReferenceAttributes(stores, *name, ref, ref.PrimaryNameField, p + key, Codes::ControlPopUpBox);
    // The name is picked through the popup box; it is read-only only when the options say it is
    // not editable.
    name->ReadOnlyFlag = !o.nameEditable;
    name->EditFlag = true;
    name->RequiredFlag = o.nameRequired;
    fields.push_back(std::move(name));
    return fields;
}

// ---- the template operations

TModuleFieldClass *DetailFieldList::add(const QString &plainName, std::unique_ptr<TModuleFieldClass> field)
{
    // Linear search by field name. A replaced entry keeps its place in the list, so its column
    // position does not change. A pointer returned earlier for the replaced field no longer points
    // at a live field.
    for (DetailField &item : m_items) {
        if (sameName(item.field->FieldName, field->FieldName)) {
            item = {plainName, std::move(field)};
            return item.field.get();
        }
    }
    m_items.push_back({plainName, std::move(field)});
    return m_items.back().field.get();
}

// Returns the first entry whose name matches, or nullptr when none does.
TModuleFieldClass *DetailFieldList::find(const QString &fieldName) const
{
    for (const DetailField &item : m_items)
        if (sameName(item.field->FieldName, fieldName))
            return item.field.get();
    return nullptr;
}

// Copies the whole template record and then renames it. No message is recorded here; each caller
// decides what a missing template means.
std::unique_ptr<TModuleFieldClass> NewTemplateField(const ModuleStores &stores, const QString &plainName,
                                                    const QString &fieldName)
{
    const TModuleFieldClass *source = stores.OrderTemplateField(plainName);
    if (!source)
        return nullptr;
    auto field = std::make_unique<TModuleFieldClass>(*source);
    field->FieldName = fieldName;
    return field;
}

// Example: plainName "Quantity" with prefix "Detail" adds "DetailQuantity" with the attributes of
// the template's "Quantity".
TModuleFieldClass *AddTemplateField(ModuleStores &stores, int moduleNo, int tableNo, const QString &plainName,
                                    int &counter, const QString &prefix)
{
    return AddTemplateFieldAs(stores, moduleNo, tableNo, plainName, counter, prefix + plainName);
}

TModuleFieldClass *AddTemplateFieldAs(ModuleStores &stores, int moduleNo, int tableNo, const QString &templateName,
                                      int &counter, const QString &fieldName)
{
    return storeField(stores, moduleNo, tableNo, templateFieldFor(stores, moduleNo, templateName, fieldName), counter);
}

// Unlike AddTemplateField, a missing template adds nothing to the list and records no message.
TModuleFieldClass *AddTemplateFieldToList(const ModuleStores &stores, DetailFieldList &list, const QString &plainName,
                                          const QString &prefix)
{
    auto field = NewTemplateField(stores, plainName, prefix + plainName);
    return field ? list.add(plainName, std::move(field)) : nullptr;
}

// The lookup order is the report template, then the order template with its output flags cleared,
// then a blank field with a message. The field name is `name` without a prefix, and SourceModuleNo
// records where the column comes from.
TModuleFieldClass *AddReportTemplateField(ModuleStores &stores, int moduleNo, int tableNo, const QString &name,
                                          int &counter, int sourceModuleNo)
{
    TModuleFieldClass field;
    if (const TModuleFieldClass *report = stores.ReportTemplateField(name)) {
        field = *report;
    } else if (const TModuleFieldClass *order = stores.OrderTemplateField(name)) {
        field = *order;
        ModuleStores::ClearModuleFieldOutputFlags(field);
    } else {
        stores.AddMessage(QStringLiteral("%1: neither template has a field \"%2\"; it is added without attributes")
                              .arg(stores.DescribeModule(moduleNo), name));
    }
    field.FieldName = name;
    field.SourceModuleNo = sourceModuleNo;
    return stores.AddModuleFieldCopy(moduleNo, tableNo, field, counter);
}

// The copy reads `column` of refModule through KeyFieldName. An empty keyColumn means refModule's
// primary key.
std::unique_ptr<TModuleFieldClass> NewLookupField(const ModuleStores &stores, const TModuleClass &refModule,
                                                  const QString &column, const QString &keyColumn, bool editable,
                                                  bool readOnly)
{
    const TModuleFieldClass *source = stores.GetModuleFieldRecord(refModule.ModuleNo, 1, column);
    if (!source)
        return nullptr;
    auto field = std::make_unique<TModuleFieldClass>(*source);
    field->FieldName = column;
    field->OriFieldName = column;
    field->ReadOnlyFlag = readOnly;
    field->EditFlag = editable;
    // A field the user cannot fill is never left required; an editable field that is not read-only
    // keeps the copied RequiredFlag.
    if (readOnly || !editable)
        field->RequiredFlag = false;
    field->KeyFieldName = keyColumn.isEmpty() ? refModule.PrimaryKeyField : keyColumn;
    field->RefModuleNo = refModule.ModuleNo;
    return field;
}

TModuleFieldClass *AddLookupField(ModuleStores &stores, int moduleNo, int tableNo, const TModuleClass &refModule,
                                  const QString &column, int &counter, const QString &prefix)
{
    // Called as read-only and not editable, so the found copy is never required. When the column
    // is missing, a read-only field with the same reference links is still added.
    auto field = NewLookupField(stores, refModule, column, {}, false, true);
    if (!field) {
        stores.AddMessage(QStringLiteral("%1: the referenced %2 has no master field \"%3\"")
                              .arg(stores.DescribeModule(moduleNo), stores.DescribeModule(refModule.ModuleNo), column));
        field = std::make_unique<TModuleFieldClass>();
        field->ReadOnlyFlag = true;
        field->OriFieldName = column;
        field->KeyFieldName = refModule.PrimaryKeyField;
        field->RefModuleNo = refModule.ModuleNo;
    }
    // The prefix is applied on both paths. Example: prefix "Material" and column "Price" give
    // FieldName "MaterialPrice", while OriFieldName stays "Price".
    field->FieldName = prefix + column;
    return storeField(stores, moduleNo, tableNo, std::move(field), counter);
}

TModuleFieldClass *AddReferenceFields(ModuleStores &stores, int moduleNo, int tableNo, const TModuleClass &refModule,
                                      const ReferenceOptions &options, int &counter)
{
    // Holds the last stored pointer, which belongs to the name field. It is nullptr if the store
    // refuses the name, even when the key and code were stored.
    TModuleFieldClass *last = nullptr;
    for (auto &field : NewReferenceFields(stores, moduleNo, refModule, options))
        last = storeField(stores, moduleNo, tableNo, std::move(field), counter);
    return last;
}

// ---- base-data modules

namespace {

// Binds one module to the stores. A single counter is passed to every add call for that module, so
// all its table-1 fields share one running count.
class BaseDataBuilder final {
public:
    BaseDataBuilder(ModuleStores &stores, TModuleClass &module) : s(stores), m(module) {}

    // The && chain tries the layouts in this order and stops at the first that returns true, so at
    // most one layout adds fields. A layout whose required module is missing returns false, and
    // the trio can then be added instead. The trio is skipped when a stored field already has the
    // PrimaryKey use type.
    void build(FieldRecords stored)
    {
        // `stored` is owned by this call, so erasing CheckedFlag from it does not touch the
        // caller's data.
        takeCheckedFlagFirst(stored);
        if (!materialSourceLayout() && !componentLayout() && !manufactureProcessLayout() && !hasPrimaryKey(stored))
            standardTrio();
        // Stored fields come after the generated ones. The return value is ignored, so a stored
        // field whose name was already added is left to the store's handling of duplicates.
        for (const auto &field : stored)
            s.AddModuleFieldCopy(m.ModuleNo, 1, *field, counter);
        // The business fields are checked for existence first, so stored Remark, StopFlag or
        // EditDate definitions take precedence.
        if (!ModuleStores::IsSystemModule(m.ModuleNo))
            businessFields();
    }

private:
    void takeCheckedFlagFirst(FieldRecords &stored)
    {
        // Moves only the first CheckedFlag. The loop returns right after erase, so the invalidated
        // iterator is never used.
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (sameName((*it)->FieldName, QStringLiteral("CheckedFlag"))) {
                s.AddModuleFieldCopy(m.ModuleNo, 1, **it, counter);
                stored.erase(it);
                return;
            }
        }
    }

    bool hasPrimaryKey(const FieldRecords &stored) const
    {
        for (const auto &field : stored)
            if (s.GetFieldUseTypeCode(field->FieldUseTypeNo) == Codes::PrimaryKey)
                return true;
        return false;
    }

    // A missing module gives a message and nullptr, and the calling layout then returns false.
    const TModuleClass *requireModule(const QString &code)
    {
        const TModuleClass *module = s.GetModulePropertyByCode(code);
        if (!module)
            s.AddMessage(QStringLiteral("%1: the module \"%2\" that its layout needs is not in the system data")
                             .arg(s.DescribeModule(m.ModuleNo), code));
        return module;
    }

    // Modules that show a filtered view of the material table. Example: if SelfMade is number 2
    // and Outsourcing is number 3, frmSemiMadeMaterial gets the condition "MaterialSourceTypeNo=2
    // or MaterialSourceTypeNo=3". A module with a single source also defaults MaterialSourceTypeNo
    // to that number.
    bool materialSourceLayout()
    {
        static const QHash<QString, QStringList> sources = {
            {QStringLiteral("frmPurchasedMaterial"), {QStringLiteral("Purchase")}},
            {QStringLiteral("frmSelfMadeMaterial"), {QStringLiteral("SelfMade")}},
            {QStringLiteral("frmOutsourcingMaterial"), {QStringLiteral("Outsourcing")}},
            {QStringLiteral("frmSemiMadeMaterial"), {QStringLiteral("SelfMade"), QStringLiteral("Outsourcing")}},
        };
        const auto it = sources.constFind(m.ModuleCode);
        if (it == sources.cend())
            return false;
        const TModuleClass *material = requireModule(QStringLiteral("frmMaterial"));
        if (!material)
            return false;
        // The SQL record is added before anything is copied. If the material module has none, the
        // new record stays as created, and TableName comes from it.
        TModuleSQLClass *sql = s.AddModuleSQLRecord(m.ModuleNo, 1);
        if (const TModuleSQLClass *materialSQL = s.GetModuleSQLRecord(material->ModuleNo, 1))
            ModuleStores::CopyModuleSQLRecord(*materialSQL, *sql);
        m.TableName = sql->TableName;
        QStringList conditions;
        for (const QString &source : *it)
            conditions.append(QStringLiteral("MaterialSourceTypeNo=") + QString::number(s.GetMaterialSourceTypeNo(source)));
        sql->SQLCondition = conditions.join(QStringLiteral(" or "));
        // Copies whatever table-1 fields the material module has in the store at this point.
        for (const TModuleFieldClass *field : s.TableFields(material->ModuleNo, 1)) {
            TModuleFieldClass *copy = s.AddModuleFieldCopy(m.ModuleNo, 1, *field, counter);
            if (copy && it->size() == 1 && sameName(copy->FieldName, QStringLiteral("MaterialSourceTypeNo")))
                copy->DefaultValue = QString::number(s.GetMaterialSourceTypeNo(it->first()));
        }
        return true;
    }

    bool componentLayout()
    {
        struct Owner {
            const char *owner;
            const char *prefix;
        };
        static const QHash<QString, Owner> owners = {
            {QStringLiteral("frmSelfMadeMaterialComponent"), {"frmSelfMadeMaterial", "SelfMade"}},
            {QStringLiteral("frmOutsourcingMaterialComponent"), {"frmOutsourcingMaterial", "Outsourcing"}},
            {QStringLiteral("frmGoodsComponent"), {"frmGoods", ""}},
        };
        const auto it = owners.constFind(m.ModuleCode);
        if (it == owners.cend())
            return false;
        // Both modules are looked up before any field is added, so two missing modules give two
        // messages and nothing is added.
        const TModuleClass *owner = requireModule(QString::fromLatin1(it->owner));
        const TModuleClass *material = requireModule(QStringLiteral("frmMaterial"));
        if (!owner || !material)
            return false;
        // The owner's columns carry the owner's prefix. For frmGoodsComponent the prefix is empty,
        // so its column names are not prefixed.
        AddReferenceFields(s, m.ModuleNo, 1, *owner, ownerReference(*owner, QString::fromLatin1(it->prefix)), counter);
        AddReferenceFields(s, m.ModuleNo, 1, *material, ownerReference(*material, {}), counter);
        AddTemplateField(s, m.ModuleNo, 1, QStringLiteral("Quantity"), counter);
        for (const char *column : {"MaterialSourceTypeName", "SupplierName", "Specification", "Price", "WasteRate"}) {
            // AddLookupField gives nullptr when the store refuses the name, and the flag change is
            // then skipped.
            TModuleFieldClass *field = AddLookupField(s, m.ModuleNo, 1, *material, QString::fromLatin1(column), counter);
            if (field && (qstrcmp(column, "MaterialSourceTypeName") == 0 || qstrcmp(column, "SupplierName") == 0))
                field->SearchFlag = false;
        }
        return true;
    }

    bool manufactureProcessLayout()
    {
        static const QHash<QString, QString> owners = {
            {QStringLiteral("frmSelfMadeMaterialManufactureProcess"), QStringLiteral("frmSelfMadeMaterial")},
            {QStringLiteral("frmOutsourcingMaterialManufactureProcess"), QStringLiteral("frmOutsourcingMaterial")},
            {QStringLiteral("frmGoodsManufactureProcess"), QStringLiteral("frmGoods")},
        };
        const auto it = owners.constFind(m.ModuleCode);
        if (it == owners.cend())
            return false;
        const TModuleClass *owner = requireModule(*it);
        const TModuleClass *process = requireModule(QStringLiteral("frmManufactureProcess"));
        if (!owner || !process)
            return false;
        AddReferenceFields(s, m.ModuleNo, 1, *owner, ownerReference(*owner, {}), counter);
        AddTemplateField(s, m.ModuleNo, 1, QStringLiteral("SerialNo"), counter);
        // Only the process name is added, keyed by the process's unprefixed primary key; the
        // captions keep their copied text, and the name stays required and editable.
        ReferenceOptions nameOnly;
        nameOnly.addKey = false;
        nameOnly.addCode = false;
        AddReferenceFields(s, m.ModuleNo, 1, *process, nameOnly, counter);
        AddTemplateField(s, m.ModuleNo, 1, QStringLiteral("Quantity"), counter);
        AddLookupField(s, m.ModuleNo, 1, *process, QStringLiteral("ProcessPrice"), counter);
        return true;
    }

    // Example: TableName "Color" gives ColorNo (integer primary key), ColorCode and ColorName. An
    // empty TableName would give the names "No", "Code" and "Name".
    void standardTrio()
    {
        const QString &t = m.TableName;
        const bool systemParameter = m.ModuleCode == QLatin1String("frmSystemParameter");
        const int text = s.GetControlTypeNo(Codes::ControlText);
        const int contains = s.GetOperatorTypeNo(Codes::OperatorContains);
        if (TModuleFieldClass *no = s.AddModuleFieldRecord(m.ModuleNo, 1, t + QStringLiteral("No"), counter)) {
            no->FieldDataTypeCode = core::DataTypeCodes::Integer;
            no->FieldUseTypeNo = useTypeNo(s, m.ModuleNo, Codes::PrimaryKey);
            no->FieldCaption = m.ModuleName + QStringLiteral("序号");
        }
        // Sets the attributes shared by code and name. A field the store refused (nullptr) is
        // skipped. frmSystemParameter widens both columns to 240.
        auto textField = [&](TModuleFieldClass *f, const QString &type, const char *useType, const char *word, int width) {
            if (!f)
                return;
            f->FieldDataTypeCode = type;
            f->FieldUseTypeNo = useTypeNo(s, m.ModuleNo, QString::fromLatin1(useType));
            f->FieldCaption = m.ModuleName + QString::fromUtf8(word);
            f->VisibleFlag = true;
            f->ColumnWidth = systemParameter ? 240 : width;
            f->EditFlag = true;
            f->RequiredFlag = true;
            f->SearchFlag = true;
            f->ControlTypeNo = text;
            f->OperatorTypeNo = contains;
        };
        TModuleFieldClass *code = s.AddModuleFieldRecord(m.ModuleNo, 1, t + QStringLiteral("Code"), counter);
        textField(code, core::DataTypeCodes::CodeText, "PrimaryCode", "编号", 80);
        if (code) {
            code->IsUnique = true;
            // The code is read-only when the module is its own parent.
            code->ReadOnlyFlag = m.ParentModuleNo == m.ModuleNo;
        }
        TModuleFieldClass *name = s.AddModuleFieldRecord(m.ModuleNo, 1, t + QStringLiteral("Name"), counter);
        textField(name, core::DataTypeCodes::NameText, "PrimaryName", "名称", 120);
        if (name)
            name->IsUnique = m.ModuleCode == QLatin1String("frmColor") || m.ModuleCode == QLatin1String("frmSize");
    }

    void businessFields()
    {
        // Each business field is added only when table 1 has no field of that name yet; this runs
        // after the stored fields have been added.
        auto missing = [&](const char *name) { return !s.GetModuleFieldRecord(m.ModuleNo, 1, QString::fromLatin1(name)); };
        if (missing("Remark")) {
            if (TModuleFieldClass *f = s.AddModuleFieldRecord(m.ModuleNo, 1, QStringLiteral("Remark"), counter)) {
                f->FieldDataTypeCode = core::DataTypeCodes::NameText;
                f->FieldCaption = QStringLiteral("备注");
                f->VisibleFlag = true;
                f->ColumnWidth = 152;
                f->EditFlag = true;
                f->SearchFlag = true;
                f->ControlTypeNo = s.GetControlTypeNo(Codes::ControlText);
                f->OperatorTypeNo = s.GetOperatorTypeNo(Codes::OperatorContains);
            }
        }
        if (missing("StopFlag")) {
            if (TModuleFieldClass *f = s.AddModuleFieldRecord(m.ModuleNo, 1, QStringLiteral("StopFlag"), counter)) {
                f->FieldDataTypeCode = core::DataTypeCodes::Bit;
                f->FieldCaption = QStringLiteral("停用");
                f->ColumnWidth = 48;
                f->ControlTypeNo = s.GetControlTypeNo(Codes::ControlCheckBox);
                f->OperatorTypeNo = s.GetOperatorTypeNo(Codes::OperatorEqual);
            }
        }
        if (missing("EditDate")) {
            if (TModuleFieldClass *f = s.AddModuleFieldRecord(m.ModuleNo, 1, QStringLiteral("EditDate"), counter)) {
                f->FieldDataTypeCode = core::DataTypeCodes::DateTime;
                f->FieldCaption = QStringLiteral("编辑时间");
                f->VisibleFlag = true;
                f->ColumnWidth = 120;
                f->ReadOnlyFlag = true;
            }
        }
    }

    ModuleStores &s;
    TModuleClass &m;
    // Starts at 0 for each builder, that is, for each call of BuildBaseDataModuleFields.
    int counter = 0;
};

} // namespace

// storedMaster is moved into the builder, which consumes it.
void BuildBaseDataModuleFields(ModuleStores &stores, TModuleClass &module, FieldRecords storedMaster)
{
    BaseDataBuilder(stores, module).build(std::move(storedMaster));
}

} // namespace metadata
