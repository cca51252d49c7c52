#pragma once
// The role table: a field whose use-type code names a role sets one module property to the field's name.
#include "metadata/uModuleClass.h"

#include <QString>

namespace metadata {

// The module property that a use-type code sets, or nullptr for any other code (including "").
QString TModuleClass::*RolePropertyOf(const QString &useTypeCode);
// Applies the role of `useTypeCode` to the module; false when the code names no role.
bool ApplyFieldRole(TModuleClass &module, const QString &useTypeCode, const QString &fieldName);

} // namespace metadata
