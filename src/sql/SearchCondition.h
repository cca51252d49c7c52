#pragma once
// The search-panel condition, apart from any widget: the window reads its search controls, in panel order,
// into a list of SearchInput; the builder turns that list into a server condition (table aliases, source
// columns) or into a filter over a data set's own columns, with a readable description of the search.
#include "core/DataSet.h"
#include "metadata/ControlKind.h"
#include "metadata/ModuleStores.h"

#include <QString>
#include <vector>

namespace sql {

// The kinds of input control a search panel holds: the control kinds of the metadata.
using SearchControlKind = metadata::ControlKind;

// One control of a search panel as the window read it.
struct SearchInput {
    QString fieldName;                  // the control's help keyword: a field of the module's master table
    SearchControlKind kind = SearchControlKind::Edit;
    bool visible = true;
    QString text;                       // edit / combo / date / pop-up text; radio group: the selected item's text
    QString key;                        // pop-up: the picked key (comma list); data combo box: the selected key
    bool checked = false;               // check box
};

struct SearchCondition {
    QString condition;     // pieces joined with " and "; empty when nothing was entered
    QString description;   // 并且【caption operator value】 per used control, translated
};

// Without a target data set: a server condition; with one: a filter over that data set's columns.
SearchCondition BuildSearchCondition(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                                     const std::vector<SearchInput> &inputs, const core::DataSet *target = nullptr);
// The filter form of BuildSearchCondition, description dropped.
QString BuildSearchFilter(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                          const core::DataSet &dataSet, const std::vector<SearchInput> &inputs);

} // namespace sql
