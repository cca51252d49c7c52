/*
 * Keeps the module, field and SQL records in owning vectors and indexes each through a hash from
 * its key to the vector position, so every lookup is one hash probe followed by a vector access.
 * Modules are keyed by number and by case-folded code, fields by the text
 * "module,table,case-folded name", and SQL records by module and table packed into 64 bits.
 * Records are only ever appended, so the stored positions stay valid. Getters return an empty
 * string, 0, -1 or nullptr for an unknown key. Field adders refuse empty or duplicate names with a
 * message rather than an exception. FinishBuilding switches the audit and finish flag queries from
 * module scans to set probes.
 */
#include "metadata/ModuleStores.h"

#include "core/FieldText.h"
#include "metadata/Language.h"

namespace metadata {

namespace {

// Case-insensitive equality, used wherever field or table names from different modules are
// compared.
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool commaListContains(const QString &list, const QString &item)
{
    // Wrapping both sides in commas makes only whole entries match: the list "OrderNo,SerialNo"
    // becomes ",OrderNo,SerialNo,", which contains ",SerialNo," but not ",Serial,". An empty item
    // matches an empty list, since both become ",,".
    return (QLatin1Char(',') + list + QLatin1Char(',')).contains(QLatin1Char(',') + item + QLatin1Char(','),
                                                                  Qt::CaseInsensitive);
}

} // namespace

ModuleStores::ModuleStores() = default;
ModuleStores::~ModuleStores() = default;

QString ModuleStores::DescribeModule(int moduleNo) const
{
    const TModuleClass *module = GetModuleProperty(moduleNo);
    // The code is left out when the module is unknown, and this includes numbers below 1.
    return module ? QStringLiteral("module %1 %2").arg(moduleNo).arg(module->ModuleCode)
                  : QStringLiteral("module %1").arg(moduleNo);
}

// ---- codes

int ModuleStores::GetFieldUseTypeNo(const QString &code) const
{
    // Unlike the other code getters, this checks membership first and throws MetadataError, so an
    // unlisted use-type code cannot pass as whatever number the dictionary would return for it.
    if (!FieldUseTypes.containsCode(code))
        throw MetadataError(QStringLiteral("the field use type \"%1\" is not in the system data \"FieldUseType\"").arg(code));
    return FieldUseTypes.number(code);
}

// ---- modules

TModuleClass *ModuleStores::AddModule(std::unique_ptr<TModuleClass> module)
{
    // Codes are indexed case-folded, so "frmX" and "FRMX" collide and the second is refused. An
    // empty code is never indexed, so any number of modules may have no code, but none of them can
    // be found by code.
    const QString codeKey = module->ModuleCode.toCaseFolded();
    if (m_moduleByNo.contains(module->ModuleNo) || (!codeKey.isEmpty() && m_moduleByCode.contains(codeKey)))
        return nullptr;
    // The position is taken before push_back, so it is exactly the slot that the module will
    // occupy in m_modules.
    const int index = int(m_modules.size());
    m_moduleByNo.insert(module->ModuleNo, index);
    if (!codeKey.isEmpty())
        m_moduleByCode.insert(codeKey, index);
    m_modules.push_back(std::move(module));
    return m_modules.back().get();
}

TModuleClass *ModuleStores::GetModuleProperty(int moduleNo) const
{
    // Numbers below 1 are rejected before the probe, so 0, which fields use for "no reference",
    // never resolves to a module.
    if (moduleNo < 1)
        return nullptr;
    const auto it = m_moduleByNo.constFind(moduleNo);
    return it == m_moduleByNo.cend() ? nullptr : m_modules[size_t(*it)].get();
}

TModuleClass *ModuleStores::GetModulePropertyByCode(const QString &moduleCode) const
{
    // The argument is case-folded the same way as the index. An empty code never matches because
    // empty codes are not indexed.
    const auto it = m_moduleByCode.constFind(moduleCode.toCaseFolded());
    return it == m_moduleByCode.cend() ? nullptr : m_modules[size_t(*it)].get();
}

int ModuleStores::GetModuleNoByCode(const QString &moduleCode) const
{
    const TModuleClass *module = GetModulePropertyByCode(moduleCode);
    return module ? module->ModuleNo : 0;
}

QString ModuleStores::GetModuleCodeByNo(int moduleNo) const
{
    const TModuleClass *module = GetModuleProperty(moduleNo);
    return module ? module->ModuleCode : QString();
}

QString ModuleStores::GetModuleNameByNo(int moduleNo) const
{
    const TModuleClass *module = GetModuleProperty(moduleNo);
    return module ? Translate(module->ModuleName) : QString();
}

QString ModuleStores::GetModuleNameByCode(const QString &moduleCode) const
{
    const TModuleClass *module = GetModulePropertyByCode(moduleCode);
    return module ? Translate(module->ModuleName) : QString();
}

int ModuleStores::GetModuleImageIndex(const QString &moduleCode) const
{
    const TModuleClass *module = GetModulePropertyByCode(moduleCode);
    // Returns -1 rather than 0 for an unknown code.
    return module ? module->ImageIndex : -1;
}

QString ModuleStores::GetModuleTypeCodeByNo(int moduleNo) const
{
    const TModuleClass *module = GetModuleProperty(moduleNo);
    return module ? module->ModuleTypeCode : QString();
}

QString ModuleStores::GetModulePrimaryKeyField(int moduleNo) const
{
    const TModuleClass *module = GetModuleProperty(moduleNo);
    return module ? module->PrimaryKeyField : QString();
}

bool ModuleStores::IsMaterialModuleCode(const TModuleClass &module)
{
    // This is an exact, case-sensitive match on ModuleCode, unlike the case-folded code index.
    static const QStringList codes = {QStringLiteral("frmMaterial"), QStringLiteral("frmPurchasedMaterial"),
                                      QStringLiteral("frmSelfMadeMaterial"), QStringLiteral("frmOutsourcingMaterial"),
                                      QStringLiteral("frmSemiMadeMaterial")};
    return codes.contains(module.ModuleCode);
}

bool ModuleStores::IsMaterialUseTypeCode(const QString &useTypeCode)
{
    // An exact, case-sensitive match against the material use-type codes. GetItemKeyFields and the
    // order builder use this to send all five codes down the same path.
    static const QStringList codes = {QStringLiteral("Material"), QStringLiteral("PurchasedMaterial"),
                                      QStringLiteral("SelfMadeMaterial"), QStringLiteral("OutsourcingMaterial"),
                                      QStringLiteral("SemiMadeMaterial")};
    return codes.contains(useTypeCode);
}

bool ModuleStores::IsMaterialUseType(const TModuleClass &module) { return IsMaterialUseTypeCode(module.ModuleUseTypeCode); }

bool ModuleStores::SharesParentDetailTable(const TModuleClass &module) const
{
    // A module without a detail table never shares one. Otherwise its parent must exist
    // (ParentModuleNo of 1 or more) and must name the same detail table, compared
    // case-insensitively.
    if (module.DetailTableName.isEmpty())
        return false;
    const TModuleClass *parent = GetModuleProperty(module.ParentModuleNo);
    return parent && sameName(parent->DetailTableName, module.DetailTableName);
}

namespace {
QStringList finishFlagNames(const TModuleClass &m)
{
    return {m.QuantityFinishFlagField, m.QuantityAbandonFinishFlagField, m.DetailQuantityFinishFlagField,
            m.PaymentFinishFlagField};
}
} // namespace

void ModuleStores::FinishBuilding()
{
    // Clearing first means a repeated call rebuilds both sets from the current modules and does
    // not keep names that are no longer in use.
    m_auditFlagNames.clear();
    m_finishFlagNames.clear();
    for (const auto &module : m_modules) {
        if (!module->AuditFlagField.isEmpty())
            m_auditFlagNames.insert(module->AuditFlagField.toCaseFolded());
        // The name of each of the four finish-flag columns of a module goes into one set, so the
        // later query cannot tell which kind of flag a name is.
        for (const QString &name : finishFlagNames(*module))
            if (!name.isEmpty())
                m_finishFlagNames.insert(name.toCaseFolded());
    }
    m_built = true;
}

bool ModuleStores::IsAuditFlagFieldName(const QString &fieldName) const
{
    if (fieldName.isEmpty())
        return false;
    // After FinishBuilding the answer comes from the set, which holds the flag names as they were
    // when FinishBuilding ran. Before it, the modules are scanned case-insensitively on each call.
    if (m_built)
        return m_auditFlagNames.contains(fieldName.toCaseFolded());
    for (const auto &module : m_modules)
        if (sameName(module->AuditFlagField, fieldName))
            return true;
    return false;
}

bool ModuleStores::IsFinishFlagFieldName(const QString &fieldName) const
{
    if (fieldName.isEmpty())
        return false;
    // The same split as IsAuditFlagFieldName. An empty name is refused first, so modules without
    // finish flags never match it.
    if (m_built)
        return m_finishFlagNames.contains(fieldName.toCaseFolded());
    for (const auto &module : m_modules)
        for (const QString &name : finishFlagNames(*module))
            if (sameName(name, fieldName))
                return true;
    return false;
}

QString ModuleStores::GetItemKeyFields(int moduleNo) const
{
    const TModuleClass *module = GetModuleProperty(moduleNo);
    if (!module)
        return {};
    // The item key columns follow from the use type. Goods give three columns, the material codes
    // give "MaterialNo", the two process codes give "ManufactureProcessNo", duration uses the
    // module's own employee column, and any other code gives "".
    const QString &useType = module->ModuleUseTypeCode;
    if (useType == QLatin1String("Goods"))
        return QStringLiteral("GoodsNo,ColorNo,SizeNo");
    if (IsMaterialUseTypeCode(useType))
        return QStringLiteral("MaterialNo");
    if (useType == QLatin1String("ManufactureProcess") || useType == QLatin1String("EmployeeManufactureProcess"))
        return QStringLiteral("ManufactureProcessNo");
    if (useType == QLatin1String("EmployeeManufactureDuration"))
        return module->ManufactureEmployeeNoField;
    return {};
}

bool ModuleStores::GetItemKeyModules(int moduleNo, QList<QPair<QString, TModuleClass *>> &list) const
{
    // Without item keys this returns false and leaves `list` as it was. Otherwise it appends and
    // does not clear, and it returns true even when no column matched.
    const QString keys = GetItemKeyFields(moduleNo);
    if (keys.isEmpty())
        return false;
    for (const QString &column : keys.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Only detail-table (table 2) fields keyed by the column count. A match whose RefModuleNo
        // is unknown appends a nullptr module.
        const TModuleFieldClass *field = GetModuleFieldByKeyField(moduleNo, 2, column);
        if (field)
            list.append({column, GetModuleProperty(field->RefModuleNo)});
    }
    return true;
}

QString ModuleStores::GetReferencedModuleList(int moduleNo, int tableNo) const
{
    // `listed` keeps the order in which modules are first met and holds no duplicates. It becomes
    // the comma-joined result, for example "10020,10030".
    QList<int> listed;
    for (const TModuleFieldClass *field : TableFields(moduleNo, tableNo)) {
        // System modules and 0 (no reference) are skipped at this first step.
        if (field->RefModuleNo < FirstBusinessModuleNo)
            continue;
        if (!listed.contains(field->RefModuleNo))
            listed.append(field->RefModuleNo);
        // A self-reference is listed but not followed.
        if (field->RefModuleNo == moduleNo)
            continue;
        // Follow chains of looked-up columns into the modules they come from.
        int current = field->RefModuleNo;
        QString column = GetSourceColumnName(*field);
        // Each step looks up the source column in the referenced module's master table (table 1).
        // Example: a field that references 10020 with OriFieldName "c.CustomerName" looks up
        // CustomerName in 10020. If that field references 10030, then 10030 is listed and its own
        // source column is followed. The walk stops at 0, at a self-reference, or at an already
        // listed module, and the last of these also ends cycles.
        while (const TModuleFieldClass *next = GetModuleFieldRecord(current, 1, column)) {
            const int ref = next->RefModuleNo;
            if (ref == 0 || ref == current || listed.contains(ref))
                break;
            listed.append(ref);
            current = ref;
            column = GetSourceColumnName(*next);
        }
    }
    QStringList texts;
    for (int no : listed)
        texts.append(QString::number(no));
    return texts.join(QLatin1Char(','));
}

int ModuleStores::CountInputControls(int moduleNo, int tableNo, InputPanel panel) const
{
    int count = 0;
    for (const TModuleFieldClass *field : TableFields(moduleNo, tableNo)) {
        // The panel chooses the flag that is checked. Fields without a control type (ControlTypeNo
        // of 0 or less) are not counted.
        const bool considered = panel == InputPanel::Edit ? field->EditFlag : field->SearchFlag;
        if (!considered || field->ControlTypeNo <= 0)
            continue;
        // A field with the range operator counts as two controls.
        count += field->OperatorTypeNo == Codes::RangeOperatorNo ? 2 : 1;
    }
    return count;
}

QString ModuleStores::StripNumericSuffix(const QString &name)
{
    // Only the first underscore is examined. "Amount_2" gives "Amount", but "Sum_Amount_2" stays
    // unchanged because "Amount_2" is not a number, and "Amount_" stays unchanged because the
    // empty tail does not parse.
    const int underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return name;
    bool isNumber = false;
    name.mid(underscore + 1).toLongLong(&isNumber);
    return isNumber ? name.left(underscore) : name;
}

// ---- fields

QString ModuleStores::FieldKey(int moduleNo, int tableNo, const QString &fieldName)
{
    // For example, module 10010, table 2 and "OrderNo" give "10010,2,orderno". Case folding makes
    // the field index case-insensitive in the name only.
    return QString::number(moduleNo) + QLatin1Char(',') + QString::number(tableNo) + QLatin1Char(',')
           + fieldName.toCaseFolded();
}

TModuleFieldClass *ModuleStores::AddModuleFieldRecord(int moduleNo, int tableNo, const QString &fieldName, int &counter)
{
    // A record with only its name set goes through AddModuleFieldCopy, so both adders share the
    // refusal rule and the counter handling.
    TModuleFieldClass empty;
    empty.FieldName = fieldName;
    return AddModuleFieldCopy(moduleNo, tableNo, empty, counter);
}

TModuleFieldClass *ModuleStores::AddModuleFieldCopy(int moduleNo, int tableNo, const TModuleFieldClass &source, int &counter)
{
    const QString key = FieldKey(moduleNo, tableNo, source.FieldName);
    // The check runs before the counter is touched, so a refused field uses up no serial number.
    if (source.FieldName.isEmpty() || m_fieldByKey.contains(key)) {
        AddMessage(QStringLiteral("%1: the field \"%2\" of table %3 %4; it is left out")
                       .arg(DescribeModule(moduleNo), source.FieldName)
                       .arg(tableNo)
                       .arg(source.FieldName.isEmpty() ? QStringLiteral("has no name") : QStringLiteral("is duplicated")));
        return nullptr;
    }
    auto field = std::make_unique<TModuleFieldClass>(source);
    // Module, table and serial always come from the arguments, whatever `source` carried.
    field->ModuleNo = moduleNo;
    field->TableNo = tableNo;
    // Pre-increment means a counter that starts at 0 gives the first accepted field SerialNo 1.
    field->SerialNo = ++counter;
    m_fieldByKey.insert(key, int(m_fields.size()));
    m_fields.push_back(std::move(field));
    return m_fields.back().get();
}

TModuleFieldClass *ModuleStores::GetModuleFieldRecord(int moduleNo, int tableNo, const QString &fieldName) const
{
    const auto it = m_fieldByKey.constFind(FieldKey(moduleNo, tableNo, fieldName));
    return it == m_fieldByKey.cend() ? nullptr : m_fields[size_t(*it)].get();
}

TModuleFieldClass *ModuleStores::FetchModuleFieldRecord(int moduleNo, int tableNo, int &cursor) const
{
    const int length = int(m_fields.size());
    // Single-table mode needs both numbers to be positive. Otherwise every record is walked in
    // store order.
    const bool oneTable = moduleNo > 0 && tableNo > 0;
    auto belongs = [&](int position) {
        const TModuleFieldClass &f = *m_fields[size_t(position - 1)];
        return f.ModuleNo == moduleNo && f.TableNo == tableNo;
    };
    // On a start, whole-store mode returns position 1. Single-table mode scans the store for the
    // first record of the table, so a start costs a linear pass.
    if (cursor <= 0) {
        if (!oneTable) {
            if (length == 0)
                return nullptr;
            cursor = 1;
            return m_fields.front().get();
        }
        for (int position = 1; position <= length; ++position) {
            if (belongs(position)) {
                cursor = position;
                return m_fields[size_t(position - 1)].get();
            }
        }
        return nullptr;
    }
    // On a continuation, only the next position is checked. This relies on the fields of one table
    // being contiguous. Example: for a table at positions 5 to 7, a cursor of 7 moves to 8, which
    // does not belong, so the call returns nullptr.
    ++cursor;
    if (cursor > length)
        return nullptr;
    if (oneTable && !belongs(cursor))
        return nullptr;
    return m_fields[size_t(cursor - 1)].get();
}

std::vector<TModuleFieldClass *> ModuleStores::TableFields(int moduleNo, int tableNo) const
{
    std::vector<TModuleFieldClass *> fields;
    // Nonpositive numbers return nothing here, so this never falls into the whole-store walk of
    // FetchModuleFieldRecord.
    if (moduleNo <= 0 || tableNo <= 0)
        return fields;
    int cursor = 0;
    while (TModuleFieldClass *field = FetchModuleFieldRecord(moduleNo, tableNo, cursor))
        fields.push_back(field);
    return fields;
}

TModuleFieldClass *ModuleStores::GetModuleFieldByKeyField(int moduleNo, int tableNo, const QString &keyField) const
{
    // An empty key never matches, even fields whose KeyFieldName is empty. Otherwise the first
    // field in store order whose key matches wins.
    if (keyField.isEmpty())
        return nullptr;
    for (TModuleFieldClass *field : TableFields(moduleNo, tableNo))
        if (sameName(field->KeyFieldName, keyField))
            return field;
    return nullptr;
}

QString ModuleStores::GetFieldNameByKeyField(int moduleNo, int tableNo, const QString &keyField) const
{
    const TModuleFieldClass *field = GetModuleFieldByKeyField(moduleNo, tableNo, keyField);
    return field ? field->FieldName : QString();
}

bool ModuleStores::GetModuleFieldNameList(int moduleNo, int tableNo, QStringList &list) const
{
    // The output list is cleared first, and false means the table has no fields.
    list.clear();
    for (const TModuleFieldClass *field : TableFields(moduleNo, tableNo))
        list.append(field->FieldName);
    return !list.isEmpty();
}

bool ModuleStores::GetModuleFieldCaptionList(int moduleNo, int tableNo, QStringList &list) const
{
    list.clear();
    for (const TModuleFieldClass *field : TableFields(moduleNo, tableNo))
        list.append(field->FieldCaption);
    return !list.isEmpty();
}

QString ModuleStores::GetModuleFieldCaption(int moduleNo, int tableNo, const QString &fieldName) const
{
    const TModuleFieldClass *field = GetModuleFieldRecord(moduleNo, tableNo, fieldName);
    return field ? Translate(field->FieldCaption) : QString();
}

bool ModuleStores::GetModuleFieldVisible(int moduleNo, int tableNo, const QString &fieldName) const
{
    const TModuleFieldClass *field = GetModuleFieldRecord(moduleNo, tableNo, fieldName);
    // False both for an unknown field and for a field that is hidden.
    return field && field->VisibleFlag;
}

QString ModuleStores::GetModuleFieldSourceModuleCode(int moduleNo, int tableNo, const QString &fieldName) const
{
    const TModuleFieldClass *field = GetModuleFieldRecord(moduleNo, tableNo, fieldName);
    return field ? GetModuleCodeByNo(field->SourceModuleNo) : QString();
}

QString ModuleStores::GetSourceColumnName(const TModuleFieldClass &field)
{
    // Without an OriFieldName the field's own name is used. Otherwise the part after the first dot
    // is used, so "a.CustomerName" gives "CustomerName", and a name without a dot is used whole.
    if (field.OriFieldName.isEmpty())
        return field.FieldName;
    const int dot = field.OriFieldName.indexOf(QLatin1Char('.'));
    return dot < 0 ? field.OriFieldName : field.OriFieldName.mid(dot + 1);
}

bool ModuleStores::IsPrimaryKeyFieldName(const TModuleFieldClass &field) const
{
    const TModuleClass *module = GetModuleProperty(field.ModuleNo);
    // The field's own module supplies the key list, and the match is on whole entries,
    // case-insensitive.
    return module && commaListContains(module->PrimaryKeyField, field.FieldName);
}

QString ModuleStores::GetSecondaryKeyFields(const TModuleClass &module)
{
    // Only multi-column keys have secondary columns. These are everything after the first comma,
    // so "OrderNo,SerialNo,LineNo" gives "SerialNo,LineNo".
    if (!module.PrimaryKeyFieldIsMulti)
        return {};
    const int comma = module.PrimaryKeyField.indexOf(QLatin1Char(','));
    return comma < 0 ? QString() : module.PrimaryKeyField.mid(comma + 1);
}

QString ModuleStores::GetDetailAccountNoFieldName(const TModuleClass &module) const
{
    // The module's account column is mapped to the detail-table (table 2) field keyed by it. The
    // result is empty when the module has no such column or no detail field is keyed by it.
    return module.AccountNoField.isEmpty() ? QString() : GetFieldNameByKeyField(module.ModuleNo, 2, module.AccountNoField);
}

QString ModuleStores::GetDetailPaymentHandlerFieldName(const TModuleClass &module) const
{
    return module.AccountPaymentHandlerNoField.isEmpty()
               ? QString()
               : GetFieldNameByKeyField(module.ModuleNo, 2, module.AccountPaymentHandlerNoField);
}

void ModuleStores::CopyModuleFieldProperty(const TModuleFieldClass &source, TModuleFieldClass &target)
{
    // Every attribute is taken from `source`, but the target keeps its module, table, name and
    // serial. Its index key therefore still matches where it is stored.
    const TModuleFieldClass keep = target;
    target = source;
    target.ModuleNo = keep.ModuleNo;
    target.TableNo = keep.TableNo;
    target.FieldName = keep.FieldName;
    target.SerialNo = keep.SerialNo;
}

std::unique_ptr<TModuleFieldClass> ModuleStores::CloneModuleFieldRecord(const TModuleFieldClass &field)
{
    return std::make_unique<TModuleFieldClass>(field);
}

void ModuleStores::ClearModuleFieldReference(TModuleFieldClass &field)
{
    // RefModuleNo 0 means no reference. GetReferencedModuleList skips it and GetModuleProperty
    // resolves it to nullptr.
    field.OriFieldName.clear();
    field.KeyFieldNameTableAlias.clear();
    field.KeyFieldName.clear();
    field.RefModuleNo = 0;
}

void ModuleStores::SetModuleFieldAsPlainText(TModuleFieldClass &field) const
{
    // The field becomes a read-only name text with no use type and no reference. The control and
    // operator numbers come from the dictionaries, so these must be loaded first.
    field.FieldDataTypeCode = core::DataTypeCodes::NameText;
    field.FieldUseTypeNo = 0;
    field.ReadOnlyFlag = true;
    field.RequiredFlag = false;
    field.SearchFlag = false;
    field.ControlTypeNo = GetControlTypeNo(Codes::ControlText);
    field.OperatorTypeNo = GetOperatorTypeNo(Codes::OperatorContains);
    ClearModuleFieldReference(field);
}

void ModuleStores::ClearModuleFieldOutputFlags(TModuleFieldClass &field)
{
    field.ReadOnlyFlag = false;
    field.PrintFlag = false;
    field.RequiredFlag = false;
}

// ---- SQL

TModuleSQLClass *ModuleStores::AddModuleSQLRecord(int moduleNo, int tableNo)
{
    // An existing record is returned unchanged, so a repeated call does not reset its statements.
    if (TModuleSQLClass *existing = GetModuleSQLRecord(moduleNo, tableNo))
        return existing;
    auto record = std::make_unique<TModuleSQLClass>();
    record->ModuleNo = moduleNo;
    record->TableNo = tableNo;
    m_sqlByKey.insert(SQLKey(moduleNo, tableNo), int(m_sqls.size()));
    m_sqls.push_back(std::move(record));
    return m_sqls.back().get();
}

TModuleSQLClass *ModuleStores::GetModuleSQLRecord(int moduleNo, int tableNo) const
{
    const auto it = m_sqlByKey.constFind(SQLKey(moduleNo, tableNo));
    return it == m_sqlByKey.cend() ? nullptr : m_sqls[size_t(*it)].get();
}

void ModuleStores::CopyModuleSQLRecord(const TModuleSQLClass &source, TModuleSQLClass &target)
{
    // Only the statements, condition, table name and hint are copied. The target keeps its module
    // and table, and so stays consistent with its SQL index key.
    target.SQLStatement = source.SQLStatement;
    target.NullRefFieldSQLStatement = source.NullRefFieldSQLStatement;
    target.SQLCondition = source.SQLCondition;
    target.TableName = source.TableName;
    target.Hint = source.Hint;
}

QString ModuleStores::GetModuleSQLCondition(int moduleNo, int tableNo) const
{
    const TModuleSQLClass *record = GetModuleSQLRecord(moduleNo, tableNo);
    return record ? record->SQLCondition : QString();
}

// ---- templates

void ModuleStores::AddOrderTemplateField(std::unique_ptr<TModuleFieldClass> field)
{
    const QString key = field->FieldName.toCaseFolded();
    // The first field added under a case-folded name wins. A later one with the same name is
    // dropped and destroyed when its unique_ptr goes out of scope.
    if (!m_orderTemplate.contains(key))
        m_orderTemplate.insert(key, std::shared_ptr<TModuleFieldClass>(std::move(field)));
}

void ModuleStores::AddReportTemplateFieldRecord(std::unique_ptr<TModuleFieldClass> field)
{
    const QString key = field->FieldName.toCaseFolded();
    if (!m_reportTemplate.contains(key))
        m_reportTemplate.insert(key, std::shared_ptr<TModuleFieldClass>(std::move(field)));
}

const TModuleFieldClass *ModuleStores::OrderTemplateField(const QString &fieldName) const
{
    // A missing name yields a default, empty shared_ptr, so get() returns nullptr. The pointer
    // stays valid for as long as the entry is in the dictionary.
    return m_orderTemplate.value(fieldName.toCaseFolded()).get();
}

const TModuleFieldClass *ModuleStores::ReportTemplateField(const QString &fieldName) const
{
    return m_reportTemplate.value(fieldName.toCaseFolded()).get();
}

} // namespace metadata
