#pragma once
// The customer contact list: contacts are recorded one by one (no import); overdue next contacts are
// shown in yellow (the list colours of the customer modules).
#include "masterdata/uBaseData.h"

namespace masterdata {

class TfrmCustomerContact final : public TfrmBaseData {
    Q_OBJECT
public:
    using TfrmBaseData::TfrmBaseData;
    void InitForm() override;
};

} // namespace masterdata
