#pragma once
// A goods' promotion settings: the inputs after the promotion switch open only while it is on, the
// promotion type decides between a discount (rate and price percentage) and a fixed price, the two
// discount figures make 100 together, and switching on fills an empty period (today for 30 days).
#include "masterdata/uBaseDataEdit.h"

namespace masterdata {

class TfrmGoodsPromotionSettingEdit final : public TfrmBaseDataEdit {
    Q_OBJECT
public:
    TfrmGoodsPromotionSettingEdit(const forms::FormEnvironment &env, const metadata::TModuleClass &module, QWidget *parent = nullptr);

    void InitForm() override;
    // Whether the control of a field may be typed into now.
    bool IsInputEnabled(const QString &fieldName) const;

private:
    void promotionSwitched();
    void discountRateChanged();
    void pricePercentageChanged();
    void enableInputs();

    const metadata::TModuleClass &m_module;
};

} // namespace masterdata
