/*
 * Chooses the edit form for a base-data module by exact match on its module code: a dedicated form
 * for three codes, the generic TfrmBaseDataEdit for every other code, with ownership passed to the
 * caller.
 */
#include "masterdata/BaseDataEditForms.h"

#include "masterdata/uEmployeeEdit.h"
#include "masterdata/uGoodsEdit.h"
#include "masterdata/uGoodsPromotionSettingEdit.h"
#include "metadata/uModuleClass.h"

namespace masterdata {

std::unique_ptr<TfrmBaseDataEdit> CreateBaseDataEditForm(const forms::FormEnvironment &env, const metadata::TModuleClass &module,
                                                         QWidget *parent)
{
    if (module.ModuleCode == QLatin1String("frmEmployee"))
        return std::make_unique<TfrmEmployeeEdit>(env, module, parent);
    if (module.ModuleCode == QLatin1String("frmGoods"))
        return std::make_unique<TfrmGoodsEdit>(env, module, parent);
    if (module.ModuleCode == QLatin1String("frmGoodsPromotionSetting"))
        return std::make_unique<TfrmGoodsPromotionSettingEdit>(env, module, parent);
    // Any code not matched above, including a misspelled one, silently gets the generic form, so a
    // new dedicated form needs its own exact-match branch.
    return std::make_unique<TfrmBaseDataEdit>(env, module, parent);
}

} // namespace masterdata
