/*
 * Builds the module stores from the system data sets in a fixed order of steps and then makes them
 * the current ones. The code dictionaries come first, because reading a field turns its data type
 * and use type numbers into codes through them. Modules are read next and linked to their parents
 * as they are added, so a parent row must come before its sub-modules. SQL records give each
 * module its table names, which the field step and the property derivation then use. Problems are
 * added to the stores' messages instead of stopping the load, and those messages are returned.
 */
#include "metadata/LoadModuleData.h"

#include "metadata/ModuleFieldTemplates.h"
#include "metadata/uModuleFunctions.h"
#include "metadata/ModuleRoles.h"
#include "metadata/SystemDataReader.h"

#include <QHash>

namespace metadata {

namespace Internal {

FieldRecordReader::FieldRecordReader(const ModuleStores &stores, const core::DataSet &dataSet,
                                     const QString &dataSetName, LoadMessages &messages)
    : m_dataSet(dataSet), m_stores(stores), m_dataSetName(dataSetName), m_messages(messages),
      m_reader(dataSet, dataSetName, ModuleFieldClassMembers(), messages, IsOptionalModuleFieldColumn)
{
    // Remembers the number column's index so that read can turn each row's number into a code.
    if (const core::Field *column = dataSet.findField(QStringLiteral("FieldDataTypeNo")))
        m_dataTypeColumn = column->index();
}

std::unique_ptr<TModuleFieldClass> FieldRecordReader::read(int row) const
{
    auto field = std::make_unique<TModuleFieldClass>();
    // The data type code is named apart from the other members; below it is set from the number
    // column when one was found.
    m_reader.fill(row, *field, "FieldDataTypeCode");
    // Builds the message prefix only when a message is due; ModuleNo 0 marks a template field,
    // which is named by its data set alone.
    auto where = [&] {
        if (field->ModuleNo == 0)   // a template field
            return QStringLiteral("system data \"%1\": the field \"%2\"").arg(m_dataSetName, field->FieldName);
        return QStringLiteral("%1: the field \"%2\" of table %3 (system data \"%4\")")
            .arg(m_stores.DescribeModule(field->ModuleNo), field->FieldName)
            .arg(field->TableNo)
            .arg(m_dataSetName);
    };
    if (m_dataTypeColumn >= 0) {
        const core::Value number = m_dataSet.valueAt(row, m_dataTypeColumn);
        field->FieldDataTypeCode = m_stores.GetFieldDataTypeCode(int(number.toInt64()));
        // A null or 0 number gives an empty code without a message; any other number missing from
        // the dictionary is reported, and the field keeps the empty code.
        if (!number.isNull() && number.toInt64() != 0 && field->FieldDataTypeCode.isEmpty())
            m_messages.append(where() + QStringLiteral(" has the unknown data type number %1").arg(number.toInt64()));
    }
    // An unknown use type number is only reported; the number stays on the field.
    if (field->FieldUseTypeNo != 0 && m_stores.GetFieldUseTypeCode(field->FieldUseTypeNo).isEmpty())
        m_messages.append(where() + QStringLiteral(" has the unknown use type number %1; it plays no role")
                                        .arg(field->FieldUseTypeNo));
    return field;
}

} // namespace Internal

namespace {

using Internal::FieldRecordReader;
using Internal::RecordReader;

const core::DataSet &systemSet(const SystemDataSets &systemData, const char *name)
{
    return *systemData.get(QString::fromLatin1(name));
}

// Step 1.
void buildCodeDictionaries(ModuleStores &stores, const SystemDataSets &systemData)
{
    // Each entry pairs a dictionary of the stores with its data set, and the columns are the name
    // plus "No" and "Code": "ControlType" maps "ControlTypeNo" to "ControlTypeCode".
    struct Source {
        CodeDictionary ModuleStores::*dictionary;
        const char *name;
    };
    static const Source sources[] = {
        {&ModuleStores::FieldDataTypes, "FieldDataType"}, {&ModuleStores::FieldUseTypes, "FieldUseType"},
        {&ModuleStores::ControlTypes, "ControlType"},     {&ModuleStores::OperatorTypes, "OperatorType"},
        {&ModuleStores::ProductTypes, "ProductType"},     {&ModuleStores::MaterialSourceTypes, "MaterialSourceType"},
    };
    for (const Source &source : sources) {
        const QString name = QString::fromLatin1(source.name);
        const QString error = (stores.*source.dictionary).load(systemSet(systemData, source.name), name + QStringLiteral("No"),
                                                               name + QStringLiteral("Code"));
        // A dictionary that fails to load is reported, and the others still load.
        if (!error.isEmpty())
            stores.AddMessage(QStringLiteral("system data \"%1\": %2").arg(name, error));
    }
}

// Step 3: the parent learns about its sub-module right after the sub-module was read.
void linkToParent(ModuleStores &stores, TModuleClass &module)
{
    // A number of 0 or below means there is no parent.
    if (module.ParentModuleNo <= 0)
        return;
    TModuleClass *parent = stores.GetModuleProperty(module.ParentModuleNo);
    // Only modules already added are found, so a sub-module listed before its parent stays
    // unlinked.
    if (!parent) {
        stores.AddMessage(QStringLiteral("%1: its parent module %2 is not read before it (sub-modules must follow "
                                         "their parent); it is not linked to the parent")
                              .arg(stores.DescribeModule(module.ModuleNo))
                              .arg(module.ParentModuleNo));
        return;
    }
    // Sub-module numbers are appended in read order: 12 then 15 gives "12,15". The other parent
    // links are overwritten by each matching sub-module, so the last one read wins.
    if (!parent->SubModuleNoList.isEmpty())
        parent->SubModuleNoList += QLatin1Char(',');
    parent->SubModuleNoList += QString::number(module.ModuleNo);
    if (module.IsPrimarySubModule)
        parent->PrimarySubModuleNo = module.ModuleNo;
    if (module.UpdateAccountFlag != 0)
        parent->PaymentModuleNo = module.ModuleNo;
    if (module.ModuleUseTypeCode == QLatin1String("Invoice"))
        parent->InvoiceModuleNo = module.ModuleNo;
    // A return module books inventory the opposite way to its parent, for example parent 1 and
    // sub-module -1, under the same use type, and it is not a "Finish" module.
    if (module.UpdateInventoryFlag != 0 && parent->UpdateInventoryFlag == -module.UpdateInventoryFlag
        && parent->ModuleUseTypeCode == module.ModuleUseTypeCode && module.PrefFieldName != QLatin1String("Finish")) {
        parent->ReturnModuleNo = module.ModuleNo;
        module.IsReturnModule = true;
    }
}

// Steps 2 and 3.
void readModules(ModuleStores &stores, const SystemDataSets &systemData)
{
    const core::DataSet &set = systemSet(systemData, "Module");
    // With no modules the later steps find nothing to work on.
    if (!set.isActive()) {
        stores.AddMessage(QStringLiteral("the system data \"Module\" is empty; there are no modules"));
        return;
    }
    const RecordReader<TModuleClass> reader(set, QStringLiteral("Module"), ModuleClassMembers(), stores.Messages);
    for (int row = 0; row < set.recordCount(); ++row) {
        auto module = std::make_unique<TModuleClass>();
        reader.fill(row, *module);
        const int no = module->ModuleNo;
        const QString code = module->ModuleCode;
        if (no < 1) {
            stores.AddMessage(QStringLiteral("system data \"Module\", row %1 (%2): the module number %3 is not positive; "
                                             "the row is left out").arg(row + 1).arg(code).arg(no));
            continue;
        }
        // A null result means the number or code was already taken; the row is then neither stored
        // nor linked.
        TModuleClass *added = stores.AddModule(std::move(module));
        if (!added) {
            stores.AddMessage(QStringLiteral("system data \"Module\", row %1: the module %2 %3 repeats a module number "
                                             "or code; the row is left out").arg(row + 1).arg(no).arg(code));
            continue;
        }
        // Linking right after adding is what lets a sub-module find its parent, which must be an
        // earlier row.
        linkToParent(stores, *added);
    }
}

// Step 4.
void markQuantitiesToBeFinished(ModuleStores &stores)
{
    // Each module that names an unfinished parent report marks its parent; since the flag is only
    // ever set to true, the walk order does not change the result.
    for (int i = stores.ModuleCount() - 1; i >= 0; --i) {
        const TModuleClass &module = *stores.ModuleAt(i);
        if (module.UnfinishedParentReportModuleNo <= 0)
            continue;
        if (TModuleClass *parent = stores.GetModuleProperty(module.ParentModuleNo))
            parent->QuantityNeedToBeFinished = true;
    }
}

// Step 5.
void readTemplates(ModuleStores &stores, const SystemDataSets &systemData)
{
    // Each template set is read on its own, and an inactive one is skipped without a message.
    for (const char *name : {"OrderModuleFieldTemplate", "ReportModuleFieldTemplate"}) {
        const core::DataSet &set = systemSet(systemData, name);
        if (!set.isActive())
            continue;
        const bool order = qstrcmp(name, "OrderModuleFieldTemplate") == 0;
        const FieldRecordReader reader(stores, set, QString::fromLatin1(name), stores.Messages);
        for (int row = 0; row < set.recordCount(); ++row) {
            auto field = reader.read(row);
            // Template names are unique within their own set only; the first field of a name is
            // kept.
            const bool known = order ? stores.OrderTemplateField(field->FieldName) != nullptr
                                     : stores.ReportTemplateField(field->FieldName) != nullptr;
            if (known) {
                stores.AddMessage(QStringLiteral("system data \"%1\": the template field \"%2\" is duplicated; the "
                                                 "first one is used").arg(QString::fromLatin1(name), field->FieldName));
                continue;
            }
            if (order)
                stores.AddOrderTemplateField(std::move(field));
            else
                stores.AddReportTemplateFieldRecord(std::move(field));
        }
    }
}

// Step 6.
void readSQLRecords(ModuleStores &stores, const SystemDataSets &systemData)
{
    const core::DataSet &set = systemSet(systemData, "ModuleSQL");
    if (!set.isActive())
        return;
    const RecordReader<TModuleSQLClass> reader(set, QStringLiteral("ModuleSQL"), ModuleSQLClassMembers(), stores.Messages);
    for (int row = 0; row < set.recordCount(); ++row) {
        TModuleSQLClass stored;
        reader.fill(row, stored);
        TModuleClass *module = stores.GetModuleProperty(stored.ModuleNo);
        // A table number of 0 is read as table 1, both for the duplicate check and for the record.
        const int tableNo = stored.TableNo == 0 ? 1 : stored.TableNo;
        if (!module) {
            stores.AddMessage(QStringLiteral("system data \"ModuleSQL\": table %1 of module %2 refers to a module that "
                                             "is not in the system data; it is left out").arg(tableNo).arg(stored.ModuleNo));
            continue;
        }
        if (stores.GetModuleSQLRecord(stored.ModuleNo, tableNo))
            stores.AddMessage(QStringLiteral("%1: the SQL record of table %2 is duplicated; the later one is used")
                                  .arg(stores.DescribeModule(stored.ModuleNo)).arg(tableNo));
        TModuleSQLClass *record = stores.AddModuleSQLRecord(stored.ModuleNo, tableNo);
        // The texts are copied only for a positive TableNo. A row with 0 still gives table 1 a
        // record but leaves its texts as the record had them. NullRefFieldSQLStatement starts as a
        // copy of the statement.
        if (stored.TableNo > 0) {
            record->SQLStatement = stored.SQLStatement;
            record->NullRefFieldSQLStatement = stored.SQLStatement;
            record->SQLCondition = stored.SQLCondition;
            record->TableName = stored.TableName;
            record->Hint = stored.Hint;
        }
        // Table 1 names the module's main table and table 2 its detail table; buildFields passes
        // the main name on to sub-modules.
        if (tableNo == 1)
            module->TableName = record->TableName;
        else if (tableNo == 2)
            module->DetailTableName = record->TableName;
    }
}

// The rows of "ModuleField" grouped by (module, table), in data-set order: the filter of one module table.
class StoredFieldRows final {
public:
    // Only row indices are grouped here; the fields themselves are parsed in read, anew on each
    // call.
    StoredFieldRows(ModuleStores &stores, const core::DataSet &set)
    {
        if (!set.isActive())
            return;
        m_reader = std::make_unique<FieldRecordReader>(stores, set, QStringLiteral("ModuleField"), stores.Messages);
        const core::Field *moduleColumn = set.findField(QStringLiteral("ModuleNo"));
        const core::Field *tableColumn = set.findField(QStringLiteral("TableNo"));
        const core::Field *nameColumn = set.findField(QStringLiteral("FieldName"));
        // Without the two key columns no row is grouped, so read returns nothing for any module.
        if (!moduleColumn || !tableColumn) {
            stores.AddMessage(QStringLiteral("the system data \"ModuleField\" lacks \"ModuleNo\" or \"TableNo\"; "
                                             "no module gets stored fields"));
            return;
        }
        // Rows keep data-set order within their group; a row naming a module that was not added is
        // reported and dropped.
        for (int row = 0; row < set.recordCount(); ++row) {
            const int moduleNo = int(set.valueAt(row, moduleColumn->index()).toInt64());
            const int tableNo = int(set.valueAt(row, tableColumn->index()).toInt64());
            if (!stores.GetModuleProperty(moduleNo)) {
                stores.AddMessage(QStringLiteral("system data \"ModuleField\": the field \"%1\" of table %2 refers to "
                                                 "the module %3, which is not in the system data; it is left out")
                                      .arg(nameColumn ? set.valueAt(row, nameColumn->index()).toString() : QString())
                                      .arg(tableNo).arg(moduleNo));
                continue;
            }
            m_rows[key(moduleNo, tableNo)].push_back(row);
        }
    }

    FieldRecords read(int moduleNo, int tableNo) const
    {
        FieldRecords records;
        const auto it = m_rows.constFind(key(moduleNo, tableNo));
        // When the data set was inactive no reader exists, but no group exists either, so this
        // return keeps the reader from being used.
        if (it == m_rows.cend())
            return records;
        for (int row : *it) {
            auto field = m_reader->read(row);
            // The number pair of the key is written over the parsed values.
            field->ModuleNo = moduleNo;
            field->TableNo = tableNo;
            records.push_back(std::move(field));
        }
        return records;
    }

private:
    // Packs the module number into the high 32 bits and the table number into the low ones: module
    // 5, table 2 gives 5 times 2^32 plus 2, which is 21474836482.
    static quint64 key(int moduleNo, int tableNo) { return (quint64(quint32(moduleNo)) << 32) | quint32(tableNo); }

    std::unique_ptr<FieldRecordReader> m_reader;
    QHash<quint64, std::vector<int>> m_rows;
};

// Report and map modules take their stored table-1 fields as they are.
void storeFieldsAsTheyAre(ModuleStores &stores, const TModuleClass &module, const FieldRecords &fields)
{
    // The same counter variable, starting at 0, is passed for every field of the module.
    int counter = 0;
    for (const auto &field : fields)
        stores.AddModuleFieldCopy(module.ModuleNo, 1, *field, counter);
}

// Step 7.
void buildFields(ModuleStores &stores, const SystemDataSets &systemData)
{
    const StoredFieldRows stored(stores, systemSet(systemData, "ModuleField"));
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        TModuleClass &module = *stores.ModuleAt(i);
        try {
            // Base-data modules are built whether or not they have a table-1 SQL record. Other
            // modules without one skip the derivation and the parent names below, and get them
            // only in the final pass of BuildModuleStores.
            if (module.ModuleTypeCode == QLatin1String("BaseData")) {
                BuildBaseDataModuleFields(stores, module, stored.read(module.ModuleNo, 1));
            } else if (!stores.GetModuleSQLRecord(module.ModuleNo, 1)) {
                continue;   // no statement, no fields; step 10 derives its properties
            } else if (module.ModuleTypeCode == QLatin1String("Order")) {
                // Order modules take their stored master (table 1) and detail (table 2) fields;
                // every other type copies its table-1 fields.
                BuildOrderModuleFields(stores, module, stored.read(module.ModuleNo, 1), stored.read(module.ModuleNo, 2));
            } else {
                storeFieldsAsTheyAre(stores, module, stored.read(module.ModuleNo, 1));
            }
        } catch (const std::exception &e) {
            // A failure is reported for this module only, and the derivation below still runs on
            // whatever fields were stored.
            stores.AddMessage(QStringLiteral("%1: its fields could not be built: %2")
                                  .arg(stores.DescribeModule(module.ModuleNo), QString::fromUtf8(e.what())));
        }
        DeriveModuleProperties(stores, module);
        // The parent's table name comes from the SQL step; its audit flag field is whatever the
        // parent holds at this point.
        if (const TModuleClass *parent = stores.GetModuleProperty(module.ParentModuleNo)) {
            module.ParentTableName = parent->TableName;
            module.ParentAuditFlagField = parent->AuditFlagField;
        }
    }
}

void appendToList(QString &list, const QString &item)
{
    if (!list.isEmpty())
        list += QLatin1Char(',');
    list += item;
}

} // namespace

// Step 8a.
void AnalyseModuleMaster(ModuleStores &stores, TModuleClass &module)
{
    // The key values are cleared first so that the repeated call from BuildModuleStores does not
    // append them a second time.
    module.PrimaryKeyField.clear();
    module.FirstPrimaryKeyField.clear();
    module.SecondPrimaryKeyField.clear();
    module.MasterFinanceFieldList.clear();
    module.PrimaryKeyFieldIsMulti = false;
    int keyCount = 0;
    for (const TModuleFieldClass *field : stores.TableFields(module.ModuleNo, 1)) {
        if (field->FinanceFieldFlag)
            appendToList(module.MasterFinanceFieldList, field->FieldName);
        const QString useType = stores.GetFieldUseTypeCode(field->FieldUseTypeNo);
        // For key fields A then B, PrimaryKeyField becomes "A,B", FirstPrimaryKeyField "A",
        // SecondPrimaryKeyField "B" and PrimaryKeyFieldIsMulti true; a third key only extends the
        // list.
        if (useType == Codes::PrimaryKey) {
            appendToList(module.PrimaryKeyField, field->FieldName);
            ++keyCount;
            if (keyCount == 1)
                module.FirstPrimaryKeyField = field->FieldName;
            else
                module.PrimaryKeyFieldIsMulti = true;
            if (keyCount == 2)
                module.SecondPrimaryKeyField = field->FieldName;
        }
        // Every field, key or not, gets the role of its use type code.
        ApplyFieldRole(module, useType, field->FieldName);
    }
    // A module with a to-account field but no amount field of its own falls back on the account
    // payment amount field.
    if (!module.ToAccountNoField.isEmpty() && module.ToAccountPaymentAmountField.isEmpty())
        module.ToAccountPaymentAmountField = module.AccountPaymentAmountField;
}

void DeriveModuleProperties(ModuleStores &stores, TModuleClass &module)
{
    // A failure in the master analysis is reported under the module name, and the detail steps
    // still run.
    try {
        AnalyseModuleMaster(stores, module);
    } catch (const std::exception &e) {
        stores.AddMessage(module.ModuleName + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }
    // b. The parent order number shows the parent's name.
    if (!module.FieldRefToParentOrderNo.isEmpty()) {
        const TModuleClass *parent = stores.GetModuleProperty(module.ParentModuleNo);
        TModuleFieldClass *field = stores.GetModuleFieldRecord(module.ModuleNo, 1, module.FieldRefToParentOrderNo);
        // The caption changes only when both the parent and the field are found.
        if (parent && field)
            field->FieldCaption = parent->ModuleName;
    }
    // c. Detail analysis: detail roles win over master roles of the same code.
    const bool accountWasEmpty = module.AccountNoField.isEmpty();
    module.DetailFinanceFieldList.clear();
    for (const TModuleFieldClass *field : stores.TableFields(module.ModuleNo, 2)) {
        ApplyFieldRole(module, stores.GetFieldUseTypeCode(field->FieldUseTypeNo), field->FieldName);
        if (field->FinanceFieldFlag)
            appendToList(module.DetailFinanceFieldList, field->FieldName);
    }
    // When no field claimed the detail reference key, "OrderNo" is used.
    if (module.DetailTableRefKeyField.isEmpty())
        module.DetailTableRefKeyField = QStringLiteral("OrderNo");
    // A module that updates inventory falls back on its quantity field.
    if (module.UpdateInventoryFlag != 0 && module.InventoryQuantityField.isEmpty())
        module.InventoryQuantityField = module.QuantityField;
    if (accountWasEmpty && !module.AccountNoField.isEmpty() && !module.ToAccountNoField.isEmpty()
        && module.ToAccountPaymentAmountField.isEmpty())
        module.ToAccountPaymentAmountField = module.AccountPaymentAmountField;
    // d.
    if (module.UpdateCustomerDepositAmountFlag != 0 && module.CustomerDepositAmountField.isEmpty())
        module.CustomerDepositAmountField = module.SumAccountPaymentAmountField;
    // Like the deposit field above, the points field falls back on the summed account payment
    // amount field.
    if (module.UpdateCustomerConsumptionPointsFlag != 0 && module.CustomerConsumptionPointsField.isEmpty())
        module.CustomerConsumptionPointsField = module.SumAccountPaymentAmountField;
}

LoadMessages BuildModuleStores(ModuleStores &stores, const SystemDataSets &systemData,
                               const ReportCompositionStep &composeReports)
{
    // Each step reads what the earlier ones stored, so this order has to be kept.
    buildCodeDictionaries(stores, systemData);
    readModules(stores, systemData);
    markQuantitiesToBeFinished(stores);
    readTemplates(stores, systemData);
    readSQLRecords(stores, systemData);
    buildFields(stores, systemData);
    // Report composition is optional; a failure in it is reported and the load goes on.
    if (composeReports) {
        try {
            composeReports(stores, stores.Messages);
        } catch (const std::exception &e) {
            stores.AddMessage(QStringLiteral("composing the built-in reports failed: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    // A second pass derives every module again, including those skipped in buildFields, and takes
    // in any changes the composition made.
    for (int i = 0; i < stores.ModuleCount(); ++i)
        DeriveModuleProperties(stores, *stores.ModuleAt(i));
    stores.FinishBuilding();
    return stores.Messages;
}

LoadMessages LoadModuleData(const SystemDataSets &systemData, const ReportCompositionStep &composeReports)
{
    // The build goes into a new object, which becomes current only after every step has run.
    auto stores = std::make_shared<ModuleStores>();
    LoadMessages messages = BuildModuleStores(*stores, systemData, composeReports);
    SetCurrentModuleStores(std::move(stores));
    return messages;
}

} // namespace metadata
