/*
 * Thin inline wrappers that forward each lookup either to the ModuleStores that is current at the
 * moment of the call or, where the lookup needs no loaded data, to a static ModuleStores member.
 * Each call fetches the current set again. If SetCurrentModuleStores runs between two calls, they
 * read different sets. Code that must keep one set alive across such a swap holds the handle from
 * CurrentModuleStoresShared.
 */
#pragma once
// The process-wide module stores and the lookups over them. The client has one set of stores, built once
// at start-up by LoadModuleData; the free functions below read that current set. Code that owns its own
// stores (the server, tests) calls the same lookups as members of ModuleStores.
#include "metadata/ModuleStores.h"

#include <memory>

namespace metadata {

// The current stores; an empty set until LoadModuleData (or SetCurrentModuleStores) installs one.
ModuleStores &CurrentModuleStores();
// Replacing the set drops the old one once no shared handle to it remains. A reference taken
// earlier from CurrentModuleStores must not be used after that point, while a handle from
// CurrentModuleStoresShared keeps the old set alive.
void SetCurrentModuleStores(std::shared_ptr<ModuleStores> stores);
std::shared_ptr<ModuleStores> CurrentModuleStoresShared();

// ---- code lookups
inline QString GetFieldDataTypeCode(int no) { return CurrentModuleStores().GetFieldDataTypeCode(no); }
// Code and number lookups come in pairs over the dictionaries of the current set. Before
// LoadModuleData or SetCurrentModuleStores installs a loaded set, they query the empty set that
// the current pointer starts with.
inline int GetFieldDataTypeNo(const QString &code) { return CurrentModuleStores().GetFieldDataTypeNo(code); }
inline QString GetFieldUseTypeCode(int no) { return CurrentModuleStores().GetFieldUseTypeCode(no); }
inline int GetFieldUseTypeNo(const QString &code) { return CurrentModuleStores().GetFieldUseTypeNo(code); }
inline QString GetControlTypeCode(int no) { return CurrentModuleStores().GetControlTypeCode(no); }
inline int GetControlTypeNo(const QString &code) { return CurrentModuleStores().GetControlTypeNo(code); }
inline QString GetOperatorTypeCode(int no) { return CurrentModuleStores().GetOperatorTypeCode(no); }
inline int GetOperatorTypeNo(const QString &code) { return CurrentModuleStores().GetOperatorTypeNo(code); }
inline QString GetProductTypeCode(int no) { return CurrentModuleStores().GetProductTypeCode(no); }
inline int GetProductTypeNo(const QString &code) { return CurrentModuleStores().GetProductTypeNo(code); }
// Material source types have only the code-to-number direction among these wrappers.
inline int GetMaterialSourceTypeNo(const QString &code) { return CurrentModuleStores().GetMaterialSourceTypeNo(code); }

// ---- module lookups
inline TModuleClass *GetModuleProperty(int moduleNo) { return CurrentModuleStores().GetModuleProperty(moduleNo); }
// Module pointers come from whichever set is current at the call, so they are tied to that set
// rather than to any later one.
inline TModuleClass *GetModulePropertyByCode(const QString &code) { return CurrentModuleStores().GetModulePropertyByCode(code); }
inline int GetModuleNoByCode(const QString &code) { return CurrentModuleStores().GetModuleNoByCode(code); }
inline QString GetModuleCodeByNo(int moduleNo) { return CurrentModuleStores().GetModuleCodeByNo(moduleNo); }
inline QString GetModuleNameByNo(int moduleNo) { return CurrentModuleStores().GetModuleNameByNo(moduleNo); }
inline QString GetModuleNameByCode(const QString &code) { return CurrentModuleStores().GetModuleNameByCode(code); }
inline int GetModuleImageIndex(const QString &code) { return CurrentModuleStores().GetModuleImageIndex(code); }
inline QString GetModuleTypeCodeByNo(int moduleNo) { return CurrentModuleStores().GetModuleTypeCodeByNo(moduleNo); }
inline QString GetModulePrimaryKeyField(int moduleNo) { return CurrentModuleStores().GetModulePrimaryKeyField(moduleNo); }
// Static forwards such as this one, and the others that call ModuleStores:: directly, give the
// same answer whatever set is loaded.
inline bool IsSystemModule(int moduleNo) { return ModuleStores::IsSystemModule(moduleNo); }
inline bool IsMaterialModuleCode(const TModuleClass &module) { return ModuleStores::IsMaterialModuleCode(module); }
inline bool IsMaterialUseType(const TModuleClass &module) { return ModuleStores::IsMaterialUseType(module); }
// This check reads the current set, unlike the two static module checks above it.
inline bool SharesParentDetailTable(const TModuleClass &module) { return CurrentModuleStores().SharesParentDetailTable(module); }
inline bool IsAuditFlagFieldName(const QString &name) { return CurrentModuleStores().IsAuditFlagFieldName(name); }
inline bool IsFinishFlagFieldName(const QString &name) { return CurrentModuleStores().IsFinishFlagFieldName(name); }
inline QString GetItemKeyFields(int moduleNo) { return CurrentModuleStores().GetItemKeyFields(moduleNo); }
// The caller's list is handed through by reference, and the boolean result is whatever the store
// returns.
inline bool GetItemKeyModules(int moduleNo, QList<QPair<QString, TModuleClass *>> &list)
{
    return CurrentModuleStores().GetItemKeyModules(moduleNo, list);
}
inline QString GetReferencedModuleList(int moduleNo, int tableNo) { return CurrentModuleStores().GetReferencedModuleList(moduleNo, tableNo); }
// InputPanel comes from ModuleStores.h, and the count is taken from the current set's field
// records.
inline int CountInputControls(int moduleNo, int tableNo, InputPanel panel)
{
    return CurrentModuleStores().CountInputControls(moduleNo, tableNo, panel);
}
inline QString StripNumericSuffix(const QString &name) { return ModuleStores::StripNumericSuffix(name); }

// ---- field lookups
inline TModuleFieldClass *AddModuleFieldRecord(int moduleNo, int tableNo, const QString &fieldName, int &counter)
{
    return CurrentModuleStores().AddModuleFieldRecord(moduleNo, tableNo, fieldName, counter);
}
inline TModuleFieldClass *GetModuleFieldRecord(int moduleNo, int tableNo, const QString &fieldName)
{
    return CurrentModuleStores().GetModuleFieldRecord(moduleNo, tableNo, fieldName);
}
// The cursor is also passed by reference. Any position kept between successive fetches lives in
// the caller's variable, not in this wrapper.
inline TModuleFieldClass *FetchModuleFieldRecord(int moduleNo, int tableNo, int &cursor)
{
    return CurrentModuleStores().FetchModuleFieldRecord(moduleNo, tableNo, cursor);
}
inline TModuleFieldClass *GetModuleFieldByKeyField(int moduleNo, int tableNo, const QString &keyField)
{
    return CurrentModuleStores().GetModuleFieldByKeyField(moduleNo, tableNo, keyField);
}
inline QString GetFieldNameByKeyField(int moduleNo, int tableNo, const QString &keyField)
{
    return CurrentModuleStores().GetFieldNameByKeyField(moduleNo, tableNo, keyField);
}
// Both list wrappers fill a caller-owned QStringList and pass back the store's boolean result.
inline bool GetModuleFieldNameList(int moduleNo, int tableNo, QStringList &list)
{
    return CurrentModuleStores().GetModuleFieldNameList(moduleNo, tableNo, list);
}
inline bool GetModuleFieldCaptionList(int moduleNo, int tableNo, QStringList &list)
{
    return CurrentModuleStores().GetModuleFieldCaptionList(moduleNo, tableNo, list);
}
inline QString GetModuleFieldCaption(int moduleNo, int tableNo, const QString &fieldName)
{
    return CurrentModuleStores().GetModuleFieldCaption(moduleNo, tableNo, fieldName);
}
inline bool GetModuleFieldVisible(int moduleNo, int tableNo, const QString &fieldName)
{
    return CurrentModuleStores().GetModuleFieldVisible(moduleNo, tableNo, fieldName);
}
inline QString GetModuleFieldSourceModuleCode(int moduleNo, int tableNo, const QString &fieldName)
{
    return CurrentModuleStores().GetModuleFieldSourceModuleCode(moduleNo, tableNo, fieldName);
}
// GetSourceColumnName and GetSecondaryKeyFields are static and depend only on the record passed
// in. IsPrimaryKeyFieldName and the two detail-field-name lookups below read the current set.
inline QString GetSourceColumnName(const TModuleFieldClass &field) { return ModuleStores::GetSourceColumnName(field); }
inline bool IsPrimaryKeyFieldName(const TModuleFieldClass &field) { return CurrentModuleStores().IsPrimaryKeyFieldName(field); }
inline QString GetSecondaryKeyFields(const TModuleClass &module) { return ModuleStores::GetSecondaryKeyFields(module); }
inline QString GetDetailAccountNoFieldName(const TModuleClass &module) { return CurrentModuleStores().GetDetailAccountNoFieldName(module); }
inline QString GetDetailPaymentHandlerFieldName(const TModuleClass &module)
{
    return CurrentModuleStores().GetDetailPaymentHandlerFieldName(module);
}
// Copying, cloning and clearing work on the records alone through statics. The clone comes back as
// a unique_ptr that the caller owns.
inline void CopyModuleFieldProperty(const TModuleFieldClass &source, TModuleFieldClass &target)
{
    ModuleStores::CopyModuleFieldProperty(source, target);
}
inline std::unique_ptr<TModuleFieldClass> CloneModuleFieldRecord(const TModuleFieldClass &field)
{
    return ModuleStores::CloneModuleFieldRecord(field);
}
inline void ClearModuleFieldReference(TModuleFieldClass &field) { ModuleStores::ClearModuleFieldReference(field); }
// Turning a field into plain text goes through the current set, so its result can depend on the
// loaded dictionaries. The two clear operations beside it are static.
inline void SetModuleFieldAsPlainText(TModuleFieldClass &field) { CurrentModuleStores().SetModuleFieldAsPlainText(field); }
inline void ClearModuleFieldOutputFlags(TModuleFieldClass &field) { ModuleStores::ClearModuleFieldOutputFlags(field); }

// ---- SQL lookups
inline TModuleSQLClass *AddModuleSQLRecord(int moduleNo, int tableNo) { return CurrentModuleStores().AddModuleSQLRecord(moduleNo, tableNo); }
inline TModuleSQLClass *GetModuleSQLRecord(int moduleNo, int tableNo) { return CurrentModuleStores().GetModuleSQLRecord(moduleNo, tableNo); }
// Copying SQL records is static. Adding, getting and reading conditions use the current set.
inline void CopyModuleSQLRecord(const TModuleSQLClass &source, TModuleSQLClass &target) { ModuleStores::CopyModuleSQLRecord(source, target); }
inline QString GetModuleSQLCondition(int moduleNo, int tableNo) { return CurrentModuleStores().GetModuleSQLCondition(moduleNo, tableNo); }

} // namespace metadata
