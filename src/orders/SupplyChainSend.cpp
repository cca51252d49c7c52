/*
 * Chooses which document modules send to a supply-chain partner, finds that partner through the
 * head's supplier or customer column, and checks that the partner's base-data record names an
 * account set before the server is asked to copy the document. PartnerOfHead follows the head's
 * key column to the module it refers to and reads the partner's name and account set from the
 * base-data caches. PartnerIsLinked turns a missing account set into an invitation message, and
 * SendOrderToPartner runs that check, the server call and the message that reports the outcome, in
 * that order.
 */
#include "orders/SupplyChainSend.h"

#include "core/DataSet.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "orders/OrderServer.h"
#include "server/BaseDataCaches.h"

#include <QHash>

namespace orders {
namespace Internal {
namespace {

// Lines of the messages built here are joined with CR LF.
const QString LineBreak = QStringLiteral("\r\n");

QString T(const char *text) { return forms::Translate(QString::fromUtf8(text)); }

// Empty when the column name is empty, when the head has no such column, or when the head has no
// current record (recNo 0).
QString HeadValue(const core::DataSet &head, const QString &column)
{
    const core::Field *field = column.isEmpty() ? nullptr : head.findField(column);
    return field && head.recNo() > 0 ? field->asString() : QString();
}

} // namespace
} // namespace Internal

using namespace Internal;

QString SupplyChainPartnerModuleCode(const QString &moduleCode)
{
    // Built once on first call; value() gives an empty string for every module code not listed,
    // which SendsToPartner reads as a module that does not send.
    static const QHash<QString, QString> partners = {
        {QStringLiteral("frmPurchasePlanOrder"), QStringLiteral("frmCustomerPurchasePlanOrder")},
        {QStringLiteral("frmPurchaseMaterialPlanOrder"), QStringLiteral("frmCustomerPurchasePlanOrder")},
        {QStringLiteral("frmPurchasePlanOrderPayment"), QStringLiteral("frmCustomerPurchasePlanOrderPayment")},
        {QStringLiteral("frmPurchaseOrder"), QStringLiteral("frmCustomerPurchaseOrder")},
        {QStringLiteral("frmPurchaseMaterialOrder"), QStringLiteral("frmCustomerPurchaseOrder")},
        {QStringLiteral("frmPurchaseOrderPayment"), QStringLiteral("frmCustomerPurchaseOrderPayment")},
        {QStringLiteral("frmPurchaseMaterialOrderPayment"), QStringLiteral("frmCustomerPurchaseOrderPayment")},
        {QStringLiteral("frmPurchaseReturnOrder"), QStringLiteral("frmCustomerPurchaseReturnOrder")},
        {QStringLiteral("frmPurchaseMaterialReturnOrder"), QStringLiteral("frmCustomerPurchaseReturnOrder")},
        {QStringLiteral("frmPurchaseReturnOrderPayment"), QStringLiteral("frmCustomerPurchaseReturnOrderPayment")},
        {QStringLiteral("frmSalePlanOrder"), QStringLiteral("frmSupplierSalePlanOrder")},
        {QStringLiteral("frmSaleOrder"), QStringLiteral("frmSupplierSaleOrder")},
    };
    return partners.value(moduleCode);
}

bool SendsToPartner(const metadata::TModuleClass &module) { return !SupplyChainPartnerModuleCode(module.ModuleCode).isEmpty(); }

SupplyChainPartner PartnerOfHead(const OrderLineContext &context)
{
    const metadata::TModuleClass &module = *context.module;
    const metadata::ModuleStores &stores = *context.env->modules;
    // The supplier column wins: a module with both a supplier and a customer column finds its
    // partner only through the supplier.
    const QString column = !module.SupplierNoField.isEmpty() ? module.SupplierNoField : module.CustomerNoField;
    // The head field (table 1) whose key column this is; its RefModuleNo names the partner's
    // module.
    const metadata::TModuleFieldClass *display = column.isEmpty() ? nullptr : stores.GetModuleFieldByKeyField(module.ModuleNo, 1, column);
    SupplyChainPartner partner;
    partner.module = display ? stores.GetModuleProperty(display->RefModuleNo) : nullptr;
    // No referenced module leaves the partner empty; callers read a null module as a module
    // without a partner and stay silent.
    if (!partner.module)
        return partner;
    partner.key = HeadValue(*context.master, column);
    partner.name = context.env->caches->GetBaseDataName(partner.module->ModuleNo, partner.key);
    const QString accountSetField = partner.module->UserDatabaseNameField;
    if (!accountSetField.isEmpty()) {
        partner.accountSetCaption = stores.GetModuleFieldCaption(partner.module->ModuleNo, 1, accountSetField);
        // Without a key no record can be read, so the account set stays empty and PartnerIsLinked
        // treats the partner as not linked.
        if (!partner.key.isEmpty())
            partner.accountSetName =
                context.env->caches->GetBaseDataFieldValue(partner.module->ModuleCode, partner.key, accountSetField, true).trimmed();
    }
    return partner;
}

bool PartnerIsLinked(const OrderLineContext &context, QString &refusal)
{
    refusal.clear();
    const SupplyChainPartner partner = PartnerOfHead(context);
    // No partner module: false with the refusal left empty, so nothing is shown.
    if (!partner.module)
        return false;
    if (!partner.accountSetName.isEmpty())
        return true;
    // The message names the partner's module and record, the empty account-set field by its
    // caption, and asks for that field to be filled once the partner has registered.
    const QString moduleName = forms::Translate(partner.module->ModuleName);
    refusal = moduleName + QStringLiteral("【") + partner.name + QStringLiteral("】：") + LineBreak + QStringLiteral("【") +
           partner.accountSetCaption + QStringLiteral("】：") + T("为空。") + LineBreak + LineBreak + T("请邀请对方注册账套。") +
           LineBreak + T("对方注册账套之后将其账套填入以下模块的字段。") + LineBreak + T("模块") + QStringLiteral("：【") +
           moduleName + QStringLiteral("】，") + T("字段") + QStringLiteral("：【") + partner.accountSetCaption + QStringLiteral("】");
    return false;
}

bool SendOrderToPartner(const OrderLineContext &context, qint64 orderNo)
{
    // The refusal lives only in this check; an empty one (no partner field) fails without a
    // message.
    if (QString refusal; !PartnerIsLinked(context, refusal)) {
        if (!refusal.isEmpty())
            forms::ShowHintMessage(refusal);
        return false;
    }
    try {
        OrderServer(*context.env, context.module->ModuleNo).sendToPartner(orderNo);
    } catch (const OrderCallFailed &failure) {
        forms::ShowErrorMessage(T("单据信息未能发送给对方。"), failure.text());
        return false;
    }
    // Read again for the message; the module is not null here because PartnerIsLinked returns true
    // only after finding one.
    const SupplyChainPartner partner = PartnerOfHead(context);
    forms::ShowBriefHint(T("已经发送单据信息给对方。") + LineBreak + forms::Translate(partner.module->ModuleName) + QStringLiteral("：【") +
                         partner.name + QStringLiteral("】") + LineBreak + LineBreak + T("对方可以在供应链管理中看到您发送的单据信息。"));
    return true;
}

} // namespace orders
