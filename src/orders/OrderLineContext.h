#pragma once
// What the line-entry units need of the order window that hosts them: its environment, its module, the
// head and line data sets, and whether the order is being edited.
#include <QString>
#include <functional>

namespace core {
class DataSet;
}
namespace metadata {
struct TModuleClass;
}
namespace forms {
struct FormEnvironment;
}

namespace orders {

struct OrderLineContext {
    const forms::FormEnvironment *env = nullptr;
    const metadata::TModuleClass *module = nullptr;
    core::DataSet *master = nullptr;     // dtsMain: its current record is the order's head
    core::DataSet *detail = nullptr;     // dtsDetail: the order's lines
    std::function<bool()> isEditing;     // New or Edit state; lines may only change then

    bool editing() const { return !isEditing || isEditing(); }
    // The module of the lines' items (the module's ModuleUseTypeRefModuleNo); nullptr when none.
    const metadata::TModuleClass *itemModule() const;
    const metadata::TModuleClass *parentModule() const;
    // "<UserParameters.ini>" under the environment's data folder.
    QString userParametersFile() const;
};

} // namespace orders
