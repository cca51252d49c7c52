#pragma once
// The edit form of a base-data module: the module's own form where it has one (employees, goods, promotions), else the
// generic one.
#include "masterdata/uBaseDataEdit.h"

#include <memory>

namespace masterdata {

std::unique_ptr<TfrmBaseDataEdit> CreateBaseDataEditForm(const forms::FormEnvironment &env, const metadata::TModuleClass &module,
                                                         QWidget *parent = nullptr);

} // namespace masterdata
