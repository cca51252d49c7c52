#pragma once
// Reading a spreadsheet into a base-data module: which sheet column is which field (by the field's caption in
// any interface language), whether the sheet can be imported, and the values of one sheet row as the presets
// of the record's edit form. References are resolved by the text the user sees (a name or a code).
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace core {
class DataSet;
class Field;
}
namespace forms {
struct FormEnvironment;
}
namespace metadata {
class ModuleStores;
struct TModuleClass;
}

namespace masterdata {

// Gives every sheet column whose title is a caption of a table-1 field that field's name as display label;
// returns the title of the first column that matches no field ("" when all match).
QString MapImportColumns(const metadata::ModuleStores &stores, const metadata::TModuleClass &module, core::DataSet &sheet);
// The sheet column mapped to a field; nullptr when none is.
const core::Field *ImportColumnOf(const core::DataSet &sheet, const QString &fieldName);
// The sheet must hold the module's code column: "【caption】: 找不到该字段。" otherwise.
QString CheckImportSheet(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                         const core::DataSet &sheet);
// The sheet must hold each of these columns of the module: "【caption】: 找不到该字段。" for the first it lacks.
QString CheckImportColumns(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                           const core::DataSet &sheet, const QStringList &fieldNames);
// "caption【text】该数据是无效的。": a sheet value that names nothing.
QString InvalidImportValueText(const QString &fieldCaption, const QString &text);
// The current sheet row as presets (column -> text) of every editable field it holds; a reference becomes its
// key column's value beside the text. `columns` (the module's cached rows) tells the kinds of the columns.
// An error text for the first bad value of a required field; bad values of other fields are left out.
QString ImportPresets(const forms::FormEnvironment &env, const metadata::TModuleClass &module, const core::DataSet &sheet,
                      const core::DataSet *columns, QVariantMap &presets);

} // namespace masterdata
