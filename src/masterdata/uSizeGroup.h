#pragma once
// The size-group list: a size type's sizes in their order. New asks for a size type, edit takes the current
// row's; the sizes are then chosen in a two-list dialog and the group is rewritten (an empty one is refused).
#include "masterdata/uBaseData.h"

#include <functional>

namespace masterdata {

class TfrmSizeGroup : public TfrmBaseData {
    Q_OBJECT
public:
    TfrmSizeGroup(const forms::FormEnvironment &env, const QString &formName, QWidget *parent = nullptr);

    // Stands for the two-list dialog: `available` (SizeNo, SizeCode, SizeName) to choose from into `chosen`
    // (in order). True when confirmed. Tests stand in for the user with it.
    std::function<bool(core::DataSet &available, core::DataSet &chosen)> ChooseSizes;

    void InitForm() override;
    void ShowEditForm(EditMode mode) override;
    // Lets the user choose the sizes of the size type and stores the group; an error text (shown already),
    // "" when stored or cancelled. Afterwards the list stands on its last row (a new group) or on the row it
    // stood on.
    QString EditSizeGroup(qint64 sizeTypeNo, bool newGroup = false);
};

} // namespace masterdata
