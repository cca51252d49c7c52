/*
 * Parent and child orders for an order window. PickParentOrder lets the user choose a parent from
 * the module's unfinished-parent report, writes its number into the head, refills the partner
 * columns and hands over to LoadParentOrderLines. LoadParentOrderLines refuses an abandoned
 * parent, empties the current lines after asking, reads the parent's unfinished lines from the
 * server and types each remaining quantity through the entry line as a user would.
 * CheckQuantitiesAgainstParent turns the server's "<" comparison of parent and child lines into
 * one audit-stopping message. The other functions govern the abandon-remainder flag and open the
 * parent's window, all reading the order through one OrderLineContext.
 */
#include "orders/ParentOrders.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/OrderNoPicker.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFieldClass.h"
#include "orders/HeadPartners.h"
#include "orders/OrderLineEntry.h"
#include "server/BaseDataCaches.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "sql/FieldValues.h"
#include "sql/ModuleQuery.h"
#include "sql/SQLText.h"

#include <QLineEdit>

namespace orders {

namespace Internal {

// With no head data set in the context the text is empty, so callers treat a missing head like an
// empty field.
QString HeadText(const OrderLineContext &context, const QString &column)
{
    return context.master ? ColumnText(*context.master, column) : QString();
}

// Callers convert this with toLongLong, so an empty or non-numeric reference becomes 0.
QString ParentOrderNoOf(const OrderLineContext &context)
{
    return HeadText(context, context.module->FieldRefToParentOrderNo).trimmed();
}

// The SKU of a goods line: its own SKU column, else the goods cache's SKU of its goods, colour and size.
QString SkuOfLine(const OrderLineContext &context, const core::DataSet &line)
{
    // A non-empty SKU already on the line wins and the goods cache is not consulted.
    if (const QString sku = ColumnText(line, QStringLiteral("SKU")); !sku.isEmpty())
        return sku;
    core::DataSet *skus = context.env->caches->GetSyncedBaseDataSet(QStringLiteral("frmGoodsSKU"));
    // Without the synced frmGoodsSKU cache the SKU is empty, and the entry line is then given an
    // empty code.
    if (!skus)
        return {};
    // The key's values must follow the order of the field list "GoodsNo;ColorNo;SizeNo"; an empty
    // column becomes 0 through toLongLong.
    const std::vector<core::Value> key = {core::Value(ColumnText(line, QStringLiteral("GoodsNo")).toLongLong()),
                                          core::Value(ColumnText(line, QStringLiteral("ColorNo")).toLongLong()),
                                          core::Value(ColumnText(line, QStringLiteral("SizeNo")).toLongLong())};
    return skus->lookup(QStringLiteral("GoodsNo;ColorNo;SizeNo"), key, QStringLiteral("SKU")).toString();
}

bool GoodsHasUniqueCodes(const OrderLineContext &context, const QString &goodsNo)
{
    // The goods' UniqueCodeEnabled flag from the frmGoods cache, read as true text.
    return IsTrueText(context.env->caches->GetBaseDataFieldValue(QStringLiteral("frmGoods"), goodsNo,
                                                                 QStringLiteral("UniqueCodeEnabled"), false));
}

// The question before emptying the lines; its title is the delete-all button's caption up to " (".
bool MayClearLines()
{
    // Translated pieces joined by line breaks; only the user's answer decides whether the lines
    // are emptied.
    const QString question = QStringLiteral("【") + forms::Translate(QStringLiteral("明细表")) + QStringLiteral("】")
                             + forms::Translate(QStringLiteral("不为空。")) + QStringLiteral("\n")
                             + forms::Translate(QStringLiteral("如果要加载上级单据未完成的明细表，需要清空当前的明细表。"))
                             + QStringLiteral("\n\n") + forms::Translate(QStringLiteral("是否要继续？"));
    return forms::AskQuestion(question);
}

// Unique codes for one parent line, picked until the remaining count is covered. False: stop loading.
bool PickUniqueCodesFor(const OrderLineContext &context, OrderLineEntry &entry, const core::DataSet &parentLine, int remaining)
{
    // One "column=number" term per item key field of the lines, joined with " and ": key fields
    // "GoodsNo,ColorNo" with parent values 12 and 3 give "GoodsNo=12 and ColorNo=3". A non-numeric
    // value becomes 0.
    QStringList condition;
    for (const QString &column : entry.lines().ItemKeyFields().split(QLatin1Char(','), Qt::SkipEmptyParts))
        condition.append(column + QLatin1Char('=') + QString::number(ColumnText(parentLine, column).toLongLong()));
    int covered = 0;
    // The picker opens again until enough codes are added: with 3 remaining, picks of 2 then 1 end
    // the loop, and a pick of 5 ends it at once, since only covered >= remaining is tested.
    while (covered < remaining) {
        const int added = entry.SelectUniqueCodes(condition.join(QStringLiteral(" and ")));
        if (added > 0) {
            covered += added;
            continue;
        }
        const QString question = forms::Translate(QStringLiteral("您未勾选商品。")) + QStringLiteral("\n\n")
                                 + forms::Translate(QStringLiteral("是否要继续？"));
        // Declining returns false, which stops the whole loading loop in LoadParentOrderLines;
        // agreeing opens the picker again.
        if (!forms::AskQuestion(question, forms::Translate(QStringLiteral("继续")), 92))
            return false;
    }
    Q_UNUSED(context);
    return true;
}

// The parent's rest was abandoned: nothing more is to be delivered against it. The refusal, "" when it was not.
QString AbandonedParentRefusal(const metadata::TModuleClass &parent, const QString &parentOrderNo)
{
    // A parent module without an abandon flag field is never refused here.
    if (parent.QuantityAbandonFinishFlagField.isEmpty())
        return {};
    core::DataSet head;
    // Reads the parent's head (table 1) for that order number.
    const sql::ModuleDataRequest request{.kind = sql::ModuleRequestKind::SqlData,
                                         .moduleNo = parent.ModuleNo,
                                         .tableNo = 1,
                                         .condition = sql::OrderMasterCondition(parentOrderNo)};
    // A failed read, no head row or an unset flag all let the load go on; only a set flag produces
    // the refusal.
    if (!server::GetModuleData(head, request) || head.isEmpty()
        || !IsTrueText(ColumnText(head, parent.QuantityAbandonFinishFlagField)))
        return {};
    // The refusal names the parent order's number in brackets.
    return forms::Translate(QStringLiteral("上级单据")) + QStringLiteral("【") + parentOrderNo + QStringLiteral("】")
           + QStringLiteral("\n") + forms::Translate(QStringLiteral("未完成的数量已放弃，不能再加载。"));
}

} // namespace Internal

QString ParentUnfinishedLinesCondition(const metadata::TModuleClass &parentModule, const QString &parentOrderNo)
{
    // Only lines of that order whose detail finish flag is 0 or null: order 1001 and flag field
    // Finished give b.OrderNo= the quoted 1001, then " and IsNull(b.Finished,0)=0". The query must
    // call the lines table b.
    return QStringLiteral("b.OrderNo=") + sql::QuotedSQLText(parentOrderNo) + QStringLiteral(" and IsNull(b.")
           + parentModule.DetailQuantityFinishFlagField + QStringLiteral(",0)=0");
}

bool PickParentOrder(const OrderLineContext &context, OrderLineEntry &entry)
{
    const metadata::TModuleClass &module = *context.module;
    const metadata::TModuleClass *report = context.env->modules->GetModuleProperty(module.UnfinishedParentReportModuleNo);
    // The parent module, the head's parent-number field and the report module are all needed; any
    // one missing shows the same hint.
    if (!context.parentModule() || module.FieldRefToParentOrderNo.isEmpty() || !report) {
        forms::ShowHintMessage(forms::Translate(QStringLiteral("该单据没有上级单据。")));
        return false;
    }
    // Picking writes the head field and the lines, so it is allowed only while the order is being
    // edited.
    if (!context.editing()) {
        forms::ShowHintMessage(forms::Translate(QStringLiteral("当前不处于编辑模式中。如果要编辑，请先点击【新增】或者【编辑】按钮。")));
        return false;
    }
    QString orderNo;
    // A cancelled pick returns false and leaves the head unchanged.
    if (!forms::SelectOrderNo(*context.env, report->ModuleCode, module.ModuleNo, 1, context.master, {}, orderNo))
        return false;
    core::DataSet &head = *context.master;
    // The head is put into edit before its parent field is written.
    head.edit();
    head.fieldByName(module.FieldRefToParentOrderNo).setText(orderNo);
    // The picker brought the parent's partner keys; the head shows their codes and names too.
    RefillHeadPartners(context);
    // The parent number stays in the head even when loading is then refused or declined; the
    // pick's result is the load's result.
    return LoadParentOrderLines(context, entry, orderNo);
}

bool LoadParentOrderLines(const OrderLineContext &context, OrderLineEntry &entry, const QString &parentOrderNo)
{
    const metadata::TModuleClass *parent = context.parentModule();
    core::DataSet &lines = *context.detail;
    // Without a parent module nothing is loaded.
    if (!parent)
        return false;
    // The abandon check comes before the clear question, so a refused parent never empties the
    // order's lines.
    if (const QString refusal = Internal::AbandonedParentRefusal(*parent, parentOrderNo); !refusal.isEmpty()) {
        forms::ShowHintMessage(refusal);
        return false;
    }
    // Existing lines are emptied only after the user agrees; declining keeps them and stops.
    if (!lines.isEmpty()) {
        if (!Internal::MayClearLines())
            return false;
        lines.emptyDataSet();
    }
    core::DataSet parentLines;
    const sql::ModuleDataRequest request{.kind = sql::ModuleRequestKind::SqlData,
                                         .moduleNo = parent->ModuleNo,
                                         .tableNo = 2,
                                         .condition = ParentUnfinishedLinesCondition(*parent, parentOrderNo)};
    // By this point the lines may already have been emptied.
    if (!server::GetModuleData(parentLines, request))
        return false;
    // Unique codes apply when the lines have a UniqueCode column and the goods' cache flag is set;
    // the parent's column only decides whether its own code is reused.
    const bool linesHaveUniqueCodes = lines.findField(QStringLiteral("UniqueCode")) != nullptr;
    const bool parentHasUniqueCodes = parentLines.findField(QStringLiteral("UniqueCode")) != nullptr;
    bool loaded = true;
    // Once loaded turns false the loop stops after that line; lines entered before it stay.
    for (parentLines.first(); !parentLines.eof() && loaded; parentLines.next()) {
        // Remaining is quantity minus finished quantity: 10 ordered and 4 finished give 6; zero or
        // less skips the line.
        const core::Currency remaining = ColumnCurrency(parentLines, parent->QuantityField)
                                         - ColumnCurrency(parentLines, parent->FinishQuantityField);
        if (remaining <= core::Currency())
            continue;
        const QString goodsNo = ColumnText(parentLines, QStringLiteral("GoodsNo"));
        if (linesHaveUniqueCodes && !goodsNo.isEmpty() && Internal::GoodsHasUniqueCodes(context, goodsNo)) {
            entry.SetCodeType(DetailCodeType::UniqueCode);
            // A unique code stands for one piece, so each code is entered with quantity 1.
            entry.edtQuantity->setText(QStringLiteral("1"));
            // A code on the parent line is entered directly as one piece; otherwise the user picks
            // codes to cover the whole remaining count.
            if (const QString code = ColumnText(parentLines, QStringLiteral("UniqueCode")); parentHasUniqueCodes && !code.isEmpty()) {
                entry.edtDetailItem->setText(code);
                entry.InputDetailItem();
            } else {
                // The remaining quantity becomes whole pieces through the int conversion: 6.5
                // remaining asks for 6 codes.
                loaded = Internal::PickUniqueCodesFor(context, entry, parentLines, int(remaining.scaled() / core::Currency::Scale));
            }
            // Skips the SKU path below for unique-code goods.
            continue;
        }
        // Goods lines are entered by SKU, other item kinds by the lines' detail input code column.
        const QString code = entry.lines().itemKind() == LineItemKind::Goods
                                 ? Internal::SkuOfLine(context, parentLines)
                                 : ColumnText(parentLines, entry.lines().DetailInputCodeField());
        entry.SetCodeType(DetailCodeType::SKU);
        entry.edtDetailItem->setText(code);
        // The whole remaining quantity is typed and InputDetailItem enters it as one line.
        entry.edtQuantity->setText(remaining.toString());
        entry.InputDetailItem();
    }
    // Cleared so the last loaded quantity is not left in the box for the next manual entry.
    entry.edtQuantity->clear();
    // True also when no parent line had anything remaining.
    return loaded;
}

QString CheckQuantitiesAgainstParent(const OrderLineContext &context, qint64 orderNo)
{
    const metadata::TModuleClass &module = *context.module;
    const metadata::TModuleClass *parent = context.parentModule();
    const qint64 parentOrderNo = Internal::ParentOrderNoOf(context).toLongLong();
    // No message, and so no stop, without a parent, without the parent field, when the module
    // allows more than the parent, or when the head's parent number reads as 0.
    if (!parent || module.FieldRefToParentOrderNo.isEmpty() || module.AllowQuantityMoreThanParentQuantity || parentOrderNo == 0)
        return {};
    const metadata::ModuleStores &stores = *context.env->modules;
    const QString lessThan = QStringLiteral("<");
    // The server compares the two orders' lines with the operator number registered for "<".
    const QByteArray packet = server::GetDifferenceQuantityBetweenTwoOrderDetail(parent->ModuleNo, module.ModuleNo, parentOrderNo,
                                                                                 orderNo, stores.GetOperatorTypeNo(lessThan));
    core::DataSet rows;
    // An empty answer, a packet that fails to load (loadPacket returns non-empty text) or no rows
    // all mean there is nothing to report.
    if (packet.isEmpty() || !rows.loadPacket(packet).isEmpty() || rows.isEmpty())
        return {};
    // The quantity caption comes from the lines table (table 2).
    const QString quantityCaption = stores.GetModuleFieldCaption(module.ModuleNo, 2, module.QuantityField);
    QList<QPair<QString, metadata::TModuleClass *>> keyModules;
    // Each item key column paired with the module it refers to.
    stores.GetItemKeyModules(module.ModuleNo, keyModules);
    QStringList lineTexts;
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList parts;
        for (const auto &[column, referenced] : keyModules) {
            const QString key = ColumnText(rows, column);
            const metadata::TModuleFieldClass *display = nullptr;
            // The first visible line field that refers to that module through that key column
            // (matched case-insensitively) supplies a readable value; without one the raw column
            // name and key are shown.
            for (const metadata::TModuleFieldClass *field : stores.TableFields(module.ModuleNo, 2))
                if (referenced && field->RefModuleNo == referenced->ModuleNo
                    && field->KeyFieldName.compare(column, Qt::CaseInsensitive) == 0 && field->VisibleFlag) {
                    display = field;
                    break;
                }
            if (display)
                parts.append(forms::Translate(display->FieldCaption) + QStringLiteral("【")
                             + context.env->caches->GetRefFieldDisplayValue(*display, key) + QStringLiteral("】"));
            else
                parts.append(column + QStringLiteral("【") + key + QStringLiteral("】"));
        }
        // Each row reads like "Goods【A01】，【Qty1】: 5，【Qty2】: 8" when the quantity caption is Qty.
        lineTexts.append(parts.join(QStringLiteral("，")) + QStringLiteral("，【") + quantityCaption + QStringLiteral("1】: ")
                         + ColumnText(rows, QStringLiteral("Quantity1")) + QStringLiteral("，【") + quantityCaption
                         + QStringLiteral("2】: ") + ColumnText(rows, QStringLiteral("Quantity2")));
    }
    // The first line reads parent module name with caption 1, "<", then this module's name with
    // caption 2; a blank line, then one row per line.
    return stores.GetModuleNameByNo(parent->ModuleNo) + QStringLiteral("【") + quantityCaption + QStringLiteral("1】 ") + lessThan
           + QStringLiteral("  ") + stores.GetModuleNameByNo(module.ModuleNo) + QStringLiteral("【") + quantityCaption
           + QStringLiteral("2】 ") + QStringLiteral("\n\n") + lineTexts.join(QLatin1Char('\n'));
}

bool CanAbandonRemainder(const OrderLineContext &context)
{
    const metadata::TModuleClass &module = *context.module;
    // False when the module has no abandon flag field or the head has no row.
    if (module.QuantityAbandonFinishFlagField.isEmpty() || !context.master || context.master->isEmpty())
        return false;
    // Only an audited order whose quantities are not yet finished may abandon its rest.
    return IsTrueText(Internal::HeadText(context, module.AuditFlagField))
           && !IsTrueText(Internal::HeadText(context, module.QuantityFinishFlagField));
}

bool UpdateAbandonRemainder(const OrderLineContext &context, qint64 orderNo, bool abandon)
{
    // The server answers 0 when it accepted; any other value is a refusal.
    return server::UpdateQuantityAbandonFinishFlag(context.module->ModuleNo, orderNo, abandon) == 0;
}

void OpenParentOrder(const OrderLineContext &context)
{
    const metadata::TModuleClass *parent = context.parentModule();
    // Needs both a parent module and an openModule callback in the environment.
    if (!parent || !context.env->openModule)
        return;
    // Without a parent field this order's own number is opened in the parent module.
    const QString orderNo = context.module->FieldRefToParentOrderNo.isEmpty() ? Internal::HeadText(context, QStringLiteral("OrderNo"))
                                                                               : Internal::ParentOrderNoOf(context);
    context.env->openModule(parent->ModuleCode, orderNo);
}

} // namespace orders
