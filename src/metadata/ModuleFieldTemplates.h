#pragma once
// The standard fields that base-data and order modules receive besides their stored ones, taken from the
// order and report template dictionaries. The order of adding is the order of grid columns and panel controls.
#include "metadata/ModuleStores.h"

#include <memory>
#include <utility>
#include <vector>

namespace metadata {

// Detail fields of an order module, collected before they are stored (after every master field). Each keeps
// the plain template name it was made from; the list is keyed by the field's own name.
struct DetailField {
    QString plainName;
    std::unique_ptr<TModuleFieldClass> field;
};

class DetailFieldList final {
public:
    TModuleFieldClass *add(const QString &plainName, std::unique_ptr<TModuleFieldClass> field);   // a same name is replaced
    TModuleFieldClass *find(const QString &fieldName) const;
    const std::vector<DetailField> &items() const { return m_items; }

private:
    std::vector<DetailField> m_items;
};

// Stored fields of one module table as read from "ModuleField", in data-set order (not yet in the store).
using FieldRecords = std::vector<std::unique_ptr<TModuleFieldClass>>;

// Adds prefix + plainName with the order template's attributes of plainName (an empty field, and a message,
// when the template lacks it). nullptr only when the store refuses a duplicated name.
TModuleFieldClass *AddTemplateField(ModuleStores &stores, int moduleNo, int tableNo, const QString &plainName,
                                    int &counter, const QString &prefix = {});
TModuleFieldClass *AddTemplateFieldAs(ModuleStores &stores, int moduleNo, int tableNo, const QString &templateName,
                                      int &counter, const QString &fieldName);
TModuleFieldClass *AddTemplateFieldToList(const ModuleStores &stores, DetailFieldList &list, const QString &plainName,
                                          const QString &prefix = {});
// An unstored copy of the order template's `plainName` under `fieldName`; nullptr when the template lacks it.
std::unique_ptr<TModuleFieldClass> NewTemplateField(const ModuleStores &stores, const QString &plainName,
                                                    const QString &fieldName);
// With the report template's attributes, else the order template's with the output flags cleared; SourceModuleNo set.
TModuleFieldClass *AddReportTemplateField(ModuleStores &stores, int moduleNo, int tableNo, const QString &name,
                                          int &counter, int sourceModuleNo);
TModuleFieldClass *AddLookupField(ModuleStores &stores, int moduleNo, int tableNo, const TModuleClass &refModule,
                                  const QString &column, int &counter, const QString &prefix = {});
// An unstored copy of the referenced module's master field `column`; nullptr when it has none.
std::unique_ptr<TModuleFieldClass> NewLookupField(const ModuleStores &stores, const TModuleClass &refModule,
                                                  const QString &column, const QString &keyColumn, bool editable,
                                                  bool readOnly);

struct ReferenceOptions {
    QString captionPrefix;     // "" keeps the copied captions
    QString namePrefix;
    bool nameRequired = true;
    bool nameEditable = true;
    bool addCode = true;
    bool addKey = true;
};
// The key, code and name fields that refer to another module (key and code as options), unstored, in order.
std::vector<std::unique_ptr<TModuleFieldClass>> NewReferenceFields(ModuleStores &stores, int moduleNo,
                                                                   const TModuleClass &refModule,
                                                                   const ReferenceOptions &options);
// The same fields added to the store. Returns the name field.
TModuleFieldClass *AddReferenceFields(ModuleStores &stores, int moduleNo, int tableNo, const TModuleClass &refModule,
                                      const ReferenceOptions &options, int &counter);

// The table-1 fields of a base-data module: special layouts, the key/code/name trio, the stored fields and,
// for business modules, "Remark", "StopFlag", "EditDate".
void BuildBaseDataModuleFields(ModuleStores &stores, TModuleClass &module, FieldRecords storedMaster);
// Both tables of an order module: master standard fields, stored master fields, bookkeeping, master analysis,
// master sums, then the detail table.
void BuildOrderModuleFields(ModuleStores &stores, TModuleClass &module, FieldRecords storedMaster,
                            FieldRecords storedDetail);

} // namespace metadata
