#pragma once
// The three record stores with their hash indexes, the six code dictionaries and the two template
// dictionaries, and every lookup over them. One instance is the process-wide "current" one (see
// uModuleFunctions.h); tests and the server may build independent instances.
#include "metadata/CodeDictionary.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFieldClass.h"
#include "metadata/uModuleSQLClass.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

namespace metadata {

// Thrown by the strict code lookup (GetFieldUseTypeNo of an unlisted code); the loader turns it into a message.
class MetadataError : public std::runtime_error {
public:
    explicit MetadataError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

enum class InputPanel { Edit, Search };

// Texts of problems met while building (bad system data); loading goes on after each.
using LoadMessages = QStringList;

inline constexpr int FirstBusinessModuleNo = 10000;

class ModuleStores final {
public:
    ModuleStores();
    ~ModuleStores();
    ModuleStores(const ModuleStores &) = delete;
    ModuleStores &operator=(const ModuleStores &) = delete;

    // ---- the six code dictionaries
    CodeDictionary FieldDataTypes, FieldUseTypes, ControlTypes, OperatorTypes, ProductTypes, MaterialSourceTypes;

    QString GetFieldDataTypeCode(int no) const { return FieldDataTypes.code(no); }
    int GetFieldDataTypeNo(const QString &code) const { return FieldDataTypes.number(code); }
    QString GetFieldUseTypeCode(int no) const { return FieldUseTypes.code(no); }
    int GetFieldUseTypeNo(const QString &code) const;            // throws MetadataError for an unlisted code
    QString GetControlTypeCode(int no) const { return ControlTypes.code(no); }
    int GetControlTypeNo(const QString &code) const { return ControlTypes.number(code); }
    QString GetOperatorTypeCode(int no) const { return no > 0 ? OperatorTypes.code(no) : QString(); }
    int GetOperatorTypeNo(const QString &code) const { return OperatorTypes.number(code); }
    QString GetProductTypeCode(int no) const { return ProductTypes.code(no); }
    int GetProductTypeNo(const QString &code) const { return ProductTypes.number(code); }
    QString GetMaterialSourceTypeCode(int no) const { return MaterialSourceTypes.code(no); }
    int GetMaterialSourceTypeNo(const QString &code) const { return MaterialSourceTypes.number(code); }

    // ---- module store (in "Module" data-set order, that is by ascending ModuleNo)
    // Appends and indexes a module; nullptr (and nothing added) when the number or code is already taken.
    TModuleClass *AddModule(std::unique_ptr<TModuleClass> module);
    int ModuleCount() const { return int(m_modules.size()); }
    TModuleClass *ModuleAt(int index) const { return m_modules[size_t(index)].get(); }   // 0-based

    TModuleClass *GetModuleProperty(int moduleNo) const;         // nullptr for < 1 or unknown
    TModuleClass *GetModulePropertyByCode(const QString &moduleCode) const;
    int GetModuleNoByCode(const QString &moduleCode) const;
    QString GetModuleCodeByNo(int moduleNo) const;
    QString GetModuleNameByNo(int moduleNo) const;               // translated
    QString GetModuleNameByCode(const QString &moduleCode) const; // translated
    int GetModuleImageIndex(const QString &moduleCode) const;    // -1 when unknown
    QString GetModuleTypeCodeByNo(int moduleNo) const;
    QString GetModulePrimaryKeyField(int moduleNo) const;
    static bool IsSystemModule(int moduleNo) { return moduleNo < FirstBusinessModuleNo; }
    static bool IsMaterialModuleCode(const TModuleClass &module);
    static bool IsMaterialUseType(const TModuleClass &module);
    static bool IsMaterialUseTypeCode(const QString &useTypeCode);
    bool SharesParentDetailTable(const TModuleClass &module) const;
    bool IsAuditFlagFieldName(const QString &fieldName) const;
    bool IsFinishFlagFieldName(const QString &fieldName) const;
    QString GetItemKeyFields(int moduleNo) const;
    // For each item key column: (column, module referenced by the detail field keyed by it). False without item keys.
    bool GetItemKeyModules(int moduleNo, QList<QPair<QString, TModuleClass *>> &list) const;
    QString GetReferencedModuleList(int moduleNo, int tableNo) const;
    int CountInputControls(int moduleNo, int tableNo, InputPanel panel) const;
    static QString StripNumericSuffix(const QString &name);

    // ---- field store (fields of one module table are contiguous)
    // Appends an empty indexed record with ModuleNo, TableNo, FieldName set; the counter is incremented and
    // becomes its SerialNo. A (module, table, name) already present is refused: a message is recorded and
    // nullptr returned (the counter is left alone).
    TModuleFieldClass *AddModuleFieldRecord(int moduleNo, int tableNo, const QString &fieldName, int &counter);
    // Appends a copy of `source` under (module, table, source.FieldName), indexed; same refusal rule.
    TModuleFieldClass *AddModuleFieldCopy(int moduleNo, int tableNo, const TModuleFieldClass &source, int &counter);
    int FieldCount() const { return int(m_fields.size()); }
    TModuleFieldClass *FieldAt(int index) const { return m_fields[size_t(index)].get(); }   // 0-based

    TModuleFieldClass *GetModuleFieldRecord(int moduleNo, int tableNo, const QString &fieldName) const;
    // `cursor` is the 1-based store position of the last field returned; 0 starts. Module or table <= 0 walks the whole store.
    TModuleFieldClass *FetchModuleFieldRecord(int moduleNo, int tableNo, int &cursor) const;
    // The fields of one module table in store order (a convenience over FetchModuleFieldRecord).
    std::vector<TModuleFieldClass *> TableFields(int moduleNo, int tableNo) const;
    TModuleFieldClass *GetModuleFieldByKeyField(int moduleNo, int tableNo, const QString &keyField) const;
    QString GetFieldNameByKeyField(int moduleNo, int tableNo, const QString &keyField) const;
    bool GetModuleFieldNameList(int moduleNo, int tableNo, QStringList &list) const;
    bool GetModuleFieldCaptionList(int moduleNo, int tableNo, QStringList &list) const;
    QString GetModuleFieldCaption(int moduleNo, int tableNo, const QString &fieldName) const;   // translated
    bool GetModuleFieldVisible(int moduleNo, int tableNo, const QString &fieldName) const;
    QString GetModuleFieldSourceModuleCode(int moduleNo, int tableNo, const QString &fieldName) const;
    static QString GetSourceColumnName(const TModuleFieldClass &field);
    bool IsPrimaryKeyFieldName(const TModuleFieldClass &field) const;
    static QString GetSecondaryKeyFields(const TModuleClass &module);
    QString GetDetailAccountNoFieldName(const TModuleClass &module) const;
    QString GetDetailPaymentHandlerFieldName(const TModuleClass &module) const;
    static void CopyModuleFieldProperty(const TModuleFieldClass &source, TModuleFieldClass &target);
    static std::unique_ptr<TModuleFieldClass> CloneModuleFieldRecord(const TModuleFieldClass &field);
    static void ClearModuleFieldReference(TModuleFieldClass &field);
    void SetModuleFieldAsPlainText(TModuleFieldClass &field) const;
    static void ClearModuleFieldOutputFlags(TModuleFieldClass &field);

    // ---- SQL store
    TModuleSQLClass *AddModuleSQLRecord(int moduleNo, int tableNo);   // existing record returned when present
    TModuleSQLClass *GetModuleSQLRecord(int moduleNo, int tableNo) const;
    static void CopyModuleSQLRecord(const TModuleSQLClass &source, TModuleSQLClass &target);
    QString GetModuleSQLCondition(int moduleNo, int tableNo) const;
    int SQLCount() const { return int(m_sqls.size()); }
    TModuleSQLClass *SQLAt(int index) const { return m_sqls[size_t(index)].get(); }

    // ---- template dictionaries ("OrderModuleFieldTemplate", "ReportModuleFieldTemplate"), keyed by FieldName
    void AddOrderTemplateField(std::unique_ptr<TModuleFieldClass> field);
    void AddReportTemplateFieldRecord(std::unique_ptr<TModuleFieldClass> field);
    const TModuleFieldClass *OrderTemplateField(const QString &fieldName) const;    // nullptr when missing
    const TModuleFieldClass *ReportTemplateField(const QString &fieldName) const;

    // ---- messages of the build (bad system data, failed analyses), in the order they arose
    LoadMessages Messages;
    void AddMessage(const QString &text) { Messages.append(text); }
    // "module 10010 frmPurchaseOrder" for messages; the bare number when the module is unknown.
    QString DescribeModule(int moduleNo) const;

    // Called once the build is complete: the audit and finish flag name lookups become hash probes
    // (before it they scan the modules, whose properties are still being derived).
    void FinishBuilding();

private:
    static QString FieldKey(int moduleNo, int tableNo, const QString &fieldName);
    static quint64 SQLKey(int moduleNo, int tableNo) { return (quint64(quint32(moduleNo)) << 32) | quint32(tableNo); }

    std::vector<std::unique_ptr<TModuleClass>> m_modules;
    std::vector<std::unique_ptr<TModuleFieldClass>> m_fields;
    std::vector<std::unique_ptr<TModuleSQLClass>> m_sqls;
    QHash<int, int> m_moduleByNo;
    QHash<QString, int> m_moduleByCode;        // case-folded code
    QHash<QString, int> m_fieldByKey;          // "module,table,case-folded name"
    QHash<quint64, int> m_sqlByKey;
    bool m_built = false;
    QSet<QString> m_auditFlagNames, m_finishFlagNames;   // case-folded, filled by FinishBuilding
    QHash<QString, std::shared_ptr<TModuleFieldClass>> m_orderTemplate;    // case-folded name
    QHash<QString, std::shared_ptr<TModuleFieldClass>> m_reportTemplate;
};

} // namespace metadata
