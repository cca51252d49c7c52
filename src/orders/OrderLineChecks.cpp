/*
 * Checks an order's lines before a save and returns the first refusal text, or an empty string. It
 * covers a single-item rule, unique codes, production dates and a manufacture order's component
 * list. Stock-check orders also get lines with equal keys merged. The checks walk the shared
 * cursor through ForEachLine, which restores it afterwards, so the functions taking a const data
 * set cast the constness away to move it. CheckOrderLines posts a pending edit first, then runs
 * the checks in a fixed order and stops at the first message.
 */
#include "orders/OrderLineChecks.h"

#include "core/DataSet.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/uModuleClass.h"
#include "orders/OrderLines.h"
#include "orders/StorageLocationText.h"
#include "server/BaseDataCaches.h"
#include "sql/FieldValues.h"

#include <QStringList>

namespace orders {

namespace Internal {

// The message starts with the current line's goods code in brackets, so it must be built while the
// offending line is current.
QString GoodsCodeMessage(const core::DataSet &lines, const QString &text)
{
    return Bracketed(ColumnText(lines, QStringLiteral("GoodsCode"))) + QStringLiteral("\n") + forms::Translate(text);
}

// Walks every line, restoring the current one afterwards; `visit` returns false to stop.
template <typename Visit>
void ForEachLine(core::DataSet &lines, Visit visit)
{
    const core::Bookmark current = lines.bookmark();
    for (lines.first(); !lines.eof();) {
        if (!visit())
            break;
        lines.next();
    }
    // If the bookmarked record can no longer be reached, the cursor falls back to the first line.
    if (!lines.gotoBookmark(current))
        lines.first();
}

} // namespace Internal

QString CheckSingleItemLines(const core::DataSet &constLines, const QString &itemKeyField)
{
    core::DataSet &lines = const_cast<core::DataSet &>(constLines);
    const core::Field *key = itemKeyField.isEmpty() ? nullptr : lines.findField(itemKeyField);
    if (!key)
        return {};
    QString first;
    bool differs = false;
    Internal::ForEachLine(lines, [&] {
        // Every line's key must equal the first line's key; the walk stops at the first
        // difference.
        if (first.isNull())
            first = key->asString();
        else
            differs = key->asString() != first;
        return !differs;
    });
    return differs ? forms::Translate(QStringLiteral("本单据只允许有一个明细。")) : QString();
}

QString CheckUniqueCodeLines(core::DataSet &lines, const QString &quantityField)
{
    core::Field *enabled = lines.findField(QStringLiteral("UniqueCodeEnabled"));
    core::Field *code = lines.findField(QStringLiteral("UniqueCode"));
    if (!enabled || !code)
        return {};
    QString message;
    QStringList seen;
    Internal::ForEachLine(lines, [&] {
        // Lines whose UniqueCodeEnabled text is not true are skipped entirely, so their codes
        // neither collide nor count.
        if (!IsTrueText(enabled->asString()))
            return true;
        const QString text = code->asString().trimmed();
        if (text.isEmpty()) {
            message = Internal::GoodsCodeMessage(lines, QStringLiteral("该商品启用了唯一码，唯一码不允许为空。"));
            return false;
        }
        // Codes compare without regard to case: "ab1" on one line and "AB1" on another are a
        // duplicate.
        if (seen.contains(text, Qt::CaseInsensitive)) {
            message = Internal::GoodsCodeMessage(lines, QStringLiteral("该商品的唯一码已经存在于本单据的明细列表中。"));
            return false;
        }
        seen.append(text);
        if (core::Field *quantity = lines.findField(quantityField)) {
            // The quantity is truncated to whole units through its scaled value. Example: 1.4
            // becomes 1 and is written back silently, 0.6 becomes 0 and passes, and 2 is refused.
            const core::Currency whole = core::Currency::fromInteger(quantity->asCurrency().scaled() / core::Currency::Scale);
            if (whole != core::Currency() && whole != core::Currency::fromInteger(1)) {
                message = Internal::GoodsCodeMessage(lines, QStringLiteral("该商品启用了唯一码，数量必须是 0 或者 1，或者不填数量。"));
                return false;
            }
            if (whole != quantity->asCurrency())
                sql::SetFieldCurrencySilently(*quantity, whole);
        }
        return true;
    });
    // Any edit left open by the walk is posted before the message is returned.
    if (lines.state() != core::DataSetState::Browse)
        lines.post();
    return message;
}

QString CheckProductionDateLines(const core::DataSet &constLines, int updateInventoryFlag)
{
    core::DataSet &lines = const_cast<core::DataSet &>(constLines);
    const core::Field *enabled = lines.findField(QStringLiteral("ShelfLifeEnabled"));
    const core::Field *days = lines.findField(QStringLiteral("ShelfLifeDays"));
    const core::Field *date = lines.findField(QStringLiteral("ProductionDate"));
    if (!enabled || !days || !date || updateInventoryFlag == 0)
        return {};
    QStringList missing;
    Internal::ForEachLine(lines, [&] {
        if (IsTrueText(enabled->asString()) && days->asInteger() != 0 && date->isNull()) {
            missing.append(QStringLiteral("SKU【") + ColumnText(lines, QStringLiteral("SKU")) + QStringLiteral("】"));
            return updateInventoryFlag != 1;   // incoming: the first one stops the save
        }
        return true;
    });
    if (missing.isEmpty())
        return {};
    // With flag 1 the first missing SKU becomes a refusal. Any other nonzero flag collects every
    // missing SKU, shows them all in a hint and still returns no refusal.
    if (updateInventoryFlag == 1)
        return missing.first() + QStringLiteral("\n") + forms::Translate(QStringLiteral("请输入")) + QStringLiteral("【")
               + forms::Translate(QStringLiteral("生产日期")) + QStringLiteral("】") + forms::Translate(QStringLiteral("或者"))
               + QStringLiteral("【") + forms::Translate(QStringLiteral("到期日期")) + QStringLiteral("】");
    forms::ShowHintMessage(forms::Translate(QStringLiteral("部分SKU未填写生产日期。")) + QStringLiteral("\n")
                               + forms::Translate(QStringLiteral("有可能会导致审核失败。")),
                           missing.join(QLatin1Char('\n')));
    return {};
}

void MergeEqualStockCheckLines(core::DataSet &lines, const QString &quantityField, const QString &storageLocationField)
{
    core::Field *quantity = lines.findField(quantityField);
    if (!quantity || !lines.findField(QStringLiteral("SKU")))
        return;
    // Lines merge when their SKU matches, plus UniqueCode and ProductionDate where present,
    // ignoring case. The key joins the uppercased texts with 0x1f between them, so "A"+"BC" and
    // "AB"+"C" give different keys.
    QStringList keyColumns = {QStringLiteral("SKU")};
    for (const QString &optional : {QStringLiteral("UniqueCode"), QStringLiteral("ProductionDate")})
        if (lines.findField(optional))
            keyColumns.append(optional);
    core::Field *locations = storageLocationField.isEmpty() ? nullptr : lines.findField(storageLocationField);
    const auto keyOfCurrent = [&] {
        QStringList values;
        for (const QString &column : keyColumns)
            values.append(lines.fieldByName(column).asString().toUpper());
        return values.join(QChar(0x1f));
    };
    QHash<QString, core::Bookmark> firstOfKey;
    lines.first();
    while (!lines.eof()) {
        const QString key = keyOfCurrent();
        const auto first = firstOfKey.constFind(key);
        if (first == firstOfKey.constEnd()) {
            firstOfKey.insert(key, lines.bookmark());
            lines.next();
            continue;
        }
        // A duplicate's quantity and locations are read before the line is removed, then added
        // onto the first line with the same key. Example: three lines of one SKU with 2, 3 and 5
        // leave one line of 10.
        const core::Currency extra = quantity->asCurrency();
        const QString extraLocations = locations ? locations->asString() : QString();
        lines.remove();   // the next line becomes current
        const core::Bookmark resume = lines.bookmark();
        lines.gotoBookmark(*first);
        lines.edit();
        sql::SetFieldCurrencySilently(*quantity, quantity->asCurrency() + extra);
        if (locations)
            sql::SetFieldTextSilently(*locations, MergeStorageLocationText(locations->asString(), extraLocations));
        lines.post();
        // After posting, the cursor goes back to the line that followed the removed one; when that
        // bookmark cannot be reached, the merge stops.
        if (resume == 0 || !lines.gotoBookmark(resume))
            break;
    }
    lines.first();
}

QString CheckOrderLines(const OrderLineContext &context, const QString &itemKeyField)
{
    core::DataSet &lines = *context.detail;
    const metadata::TModuleClass &module = *context.module;
    // Posting first lets the walks below see the line still being typed.
    if (lines.state() != core::DataSetState::Browse)
        lines.post();
    if (module.OnlyOneRecordInDetail)
        if (QString message = CheckSingleItemLines(lines, itemKeyField); !message.isEmpty())
            return message;
    if (QString message = CheckUniqueCodeLines(lines, module.QuantityField); !message.isEmpty())
        return message;
    if (QString message = CheckProductionDateLines(lines, module.UpdateInventoryFlag); !message.isEmpty())
        return message;
    // Only the first line's goods is looked up in the synced component cache. A missing cache or
    // GoodsNo column counts as an empty component list.
    if (module.ModuleCode == QLatin1String("frmGoodsManufactureOrder") && !lines.isEmpty()) {
        lines.first();
        const QString goodsNo = ColumnText(lines, QStringLiteral("GoodsNo"));
        core::DataSet *components = context.env->caches->GetSyncedBaseDataSet(QStringLiteral("frmGoodsComponent"));
        if (!components || !components->findField(QStringLiteral("GoodsNo"))
            || components->lookup(QStringLiteral("GoodsNo"), {core::Value(goodsNo.toLongLong())}, QStringLiteral("GoodsNo")).isNull())
            return QStringLiteral("【") + ColumnText(lines, QStringLiteral("GoodsCode")) + QStringLiteral("】：\n")
                   + forms::Translate(QStringLiteral("商品组成清单是空的。"));
    }
    if (module.ModuleCode == QLatin1String("frmCheckInventoryOrder") || module.ModuleCode == QLatin1String("frmCheckAllInventoryOrder"))
        MergeEqualStockCheckLines(lines, module.QuantityField, module.StorageLocationCodeQuantityField);
    return {};
}

} // namespace orders
