#pragma once
// The built-in chooser of one row of a module's cached rows, used by the base-data pickers until the
// base-data list window offers its selection mode: a grid with the module's columns and a search box.
namespace core {
class DataSet;
}
namespace metadata {
struct TModuleClass;
}

namespace forms {

struct FormEnvironment;

// True when the user chose a row; the data set's current record is then that row.
bool ChooseRow(const FormEnvironment &env, const metadata::TModuleClass *module, core::DataSet &rows);

} // namespace forms
