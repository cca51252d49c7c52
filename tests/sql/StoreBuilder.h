#pragma once
// Builds small module stores in a test: modules, fields and SQL records written directly, the way the
// loader leaves them, so each test shows exactly the metadata it depends on.
#include "metadata/ModuleStores.h"

#include <functional>
#include <map>
#include <memory>

namespace sqltest {

// Operator, control and use-type numbers of the test dictionaries.
enum Operator { OpContains = 1, OpStartsWith, OpEndsWith, OpEqual, OpLess, OpLessEqual, OpBetween = 60 };

class StoreBuilder {
public:
    explicit StoreBuilder(metadata::ModuleStores &stores);

    metadata::TModuleClass &module(int moduleNo, const QString &code, const QString &typeCode = QStringLiteral("Order"),
                                   const std::function<void(metadata::TModuleClass &)> &setUp = {});
    // Adds a field to the end of the store (fields of one table must be added together).
    metadata::TModuleFieldClass &field(int moduleNo, int tableNo, const QString &name,
                                       const std::function<void(metadata::TModuleFieldClass &)> &setUp = {});
    metadata::TModuleSQLClass &sql(int moduleNo, int tableNo, const QString &tableName);
    void reportTemplate(const QString &name, const std::function<void(metadata::TModuleFieldClass &)> &setUp = {});
    int useType(const QString &code) const { return m_stores.FieldUseTypes.number(code); }

private:
    metadata::ModuleStores &m_stores;
    std::map<std::pair<int, int>, int> m_counters;
};

} // namespace sqltest
