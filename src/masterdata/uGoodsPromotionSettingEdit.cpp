/*
 * Edit form for a goods' promotion settings. InitForm attaches change handlers to four detail
 * fields. The switch fills an empty promotion period and re-evaluates the inputs, and the type
 * re-evaluates the inputs. The discount rate and the price percentage each recompute the other.
 * enableInputs walks the module's fields after the switch and enables each control and its label
 * as IsInputEnabled decides, reading the current switch and type values from dtsDetail.
 */
#include "masterdata/uGoodsPromotionSettingEdit.h"

#include "forms/ControlFactory.h"
#include "forms/FormEnvironment.h"
#include "forms/Translate.h"
#include "masterdata/GoodsPromotion.h"
#include "metadata/ModuleStores.h"
#include "sql/FieldValues.h"

namespace masterdata {

namespace Internal {

const QString PromotionFlagColumn = QStringLiteral("PromotionFlag");
const QString PromotionTypeColumn = QStringLiteral("PromotionTypeNo");
const QString DiscountRateColumn = QStringLiteral("PromotionDiscountRate");
const QString PricePercentageColumn = QStringLiteral("PricePercentage");
const QString PromotionPriceColumn = QStringLiteral("PromotionPrice");
const QString BeginDateColumn = QStringLiteral("PromotionBeginDate");
const QString EndDateColumn = QStringLiteral("PromotionEndDate");

} // namespace Internal

TfrmGoodsPromotionSettingEdit::TfrmGoodsPromotionSettingEdit(const forms::FormEnvironment &env, const metadata::TModuleClass &module,
                                                             QWidget *parent)
    : TfrmBaseDataEdit(env, module, parent), m_module(module)
{
}

void TfrmGoodsPromotionSettingEdit::InitForm()
{
    TfrmBaseDataEdit::InitForm();
    // Pairs each watched column with the member that runs when its field changes; a column the
    // dataset lacks gets no handler.
    const struct {
        const QString &column;
        void (TfrmGoodsPromotionSettingEdit::*handler)();
    } handlers[] = {{Internal::PromotionFlagColumn, &TfrmGoodsPromotionSettingEdit::promotionSwitched},
                    {Internal::PromotionTypeColumn, &TfrmGoodsPromotionSettingEdit::enableInputs},
                    {Internal::DiscountRateColumn, &TfrmGoodsPromotionSettingEdit::discountRateChanged},
                    {Internal::PricePercentageColumn, &TfrmGoodsPromotionSettingEdit::pricePercentageChanged}};
    for (const auto &entry : handlers)
        if (core::Field *field = dtsDetail.findField(entry.column))
            field->setChangeHandler([this, handler = entry.handler](core::Field &) { (this->*handler)(); });
    // Sets the enabled state for the record as loaded, before any field has changed.
    enableInputs();
}

bool TfrmGoodsPromotionSettingEdit::IsInputEnabled(const QString &fieldName) const
{
    const core::Field *flag = dtsDetail.findField(Internal::PromotionFlagColumn);
    // A missing or empty switch counts as off, so every input it gates stays disabled.
    const bool promoted = flag && !flag->isNull() && flag->asBoolean();
    const core::Field *type = dtsDetail.findField(Internal::PromotionTypeColumn);
    // Without a type field, the inputs are those of type 0.
    const PromotionInputs inputs = PromotionInputsOf(type ? type->asInteger() : 0);
    if (fieldName.compare(Internal::DiscountRateColumn, Qt::CaseInsensitive) == 0)
        return promoted && inputs.discountRate;
    if (fieldName.compare(Internal::PricePercentageColumn, Qt::CaseInsensitive) == 0)
        return promoted && inputs.pricePercentage;
    if (fieldName.compare(Internal::PromotionPriceColumn, Qt::CaseInsensitive) == 0)
        return promoted && inputs.promotionPrice;
    // Any other field name follows the switch alone; all the name comparisons above ignore case.
    return promoted;
}

void TfrmGoodsPromotionSettingEdit::enableInputs()
{
    if (!env().modules)
        return;
    // The fields after the switch, in the module's order.
    bool afterFlag = false;
    // Reads table 1 of the module; fields up to and including the switch are skipped, so this
    // method never disables the switch itself.
    for (const metadata::TModuleFieldClass *field : env().modules->TableFields(m_module.ModuleNo, 1)) {
        if (!afterFlag) {
            afterFlag = field->FieldName.compare(Internal::PromotionFlagColumn, Qt::CaseInsensitive) == 0;
            continue;
        }
        const QString name = forms::FieldControlName(*field);
        const bool enabled = IsInputEnabled(forms::ColumnOfFieldName(field->FieldName));
        // Covers both the control and its caption label, found by object name under pnlMain; a
        // name with no widget is passed over.
        for (const QString &control : {name, QStringLiteral("Label_") + name})
            if (QWidget *widget = pnlMain->findChild<QWidget *>(control))
                widget->setEnabled(enabled);
    }
}

void TfrmGoodsPromotionSettingEdit::promotionSwitched()
{
    const core::Field *flag = dtsDetail.findField(Internal::PromotionFlagColumn);
    core::Field *begin = dtsDetail.findField(Internal::BeginDateColumn);
    core::Field *end = dtsDetail.findField(Internal::EndDateColumn);
    // Acts only when switching on and both date fields exist. A date already entered is kept; only
    // an empty one takes the default period, computed from the current dates and today.
    if (flag && flag->asBoolean() && begin && end) {
        const PromotionPeriod period = DefaultPromotionPeriod({begin->asDate(), end->asDate()}, QDate::currentDate());
        if (begin->isNull())
            begin->setValue(core::Value(QDateTime(period.begin, QTime())));
        if (end->isNull())
            end->setValue(core::Value(QDateTime(period.end, QTime())));
    }
    // Also runs on switching off, so the gated inputs close again.
    enableInputs();
}

void TfrmGoodsPromotionSettingEdit::discountRateChanged()
{
    core::Field *rate = dtsDetail.findField(Internal::DiscountRateColumn);
    core::Field *percentage = dtsDetail.findField(Internal::PricePercentageColumn);
    // Writes the price percentage derived from the new rate through the silent setter; if either
    // field is missing, nothing happens.
    if (rate && percentage)
        sql::SetFieldCurrencySilently(*percentage, core::Currency::fromDouble(PricePercentageOf(rate->asFloat())));
}

void TfrmGoodsPromotionSettingEdit::pricePercentageChanged()
{
    core::Field *rate = dtsDetail.findField(Internal::DiscountRateColumn);
    core::Field *percentage = dtsDetail.findField(Internal::PricePercentageColumn);
    // The reverse of discountRateChanged: the rate is derived from the new percentage.
    if (rate && percentage)
        sql::SetFieldCurrencySilently(*rate, core::Currency::fromDouble(DiscountRateOf(percentage->asFloat())));
}

} // namespace masterdata
