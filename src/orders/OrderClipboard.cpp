/*
 * Saves an order's head and lines to two files in the data folder, and loads them back to paste
 * into another order's data sets. CopyOrder writes the head file first and the lines file second.
 * PasteOrder checks both copied documents, copies the partner and warehouse columns into the head,
 * then walks the copied lines. It overwrites the target's lines from its current line on and
 * appends through the window's callback once it is past the last.
 */
#include "orders/OrderClipboard.h"

#include "core/DataSet.h"
#include "forms/Translate.h"
#include "metadata/uModuleClass.h"

#include <QDir>
#include <QFileInfo>

namespace orders {
namespace {

const QString SkuColumn = QStringLiteral("SKU");

QString FilePath(const QString &dataFolder, const char *name)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(name));
}

// Empty column names, columns missing on either side and read-only targets are all skipped, so the
// target keeps its own value there.
void CopyColumns(const core::DataSet &from, core::DataSet &to, const QStringList &columns)
{
    for (const QString &column : columns) {
        const core::Field *source = column.isEmpty() ? nullptr : from.findField(column);
        core::Field *target = column.isEmpty() ? nullptr : to.findField(column);
        if (source && target && !target->isReadOnly())
            target->setValue(source->value());
    }
}

// Only a Browse record is switched into Edit; a record already in Insert or Edit stays as it is.
void EnsureEditing(core::DataSet &data)
{
    if (data.state() == core::DataSetState::Browse)
        data.edit();
}

void PostIfEditing(core::DataSet &data)
{
    if (data.state() == core::DataSetState::Edit || data.state() == core::DataSetState::Insert)
        data.post();
}

} // namespace

QString CopyOrder(const QString &dataFolder, const core::DataSet &head, const core::DataSet &lines)
{
    if (!head.isActive() || head.isEmpty())
        return forms::Translate(QStringLiteral("没有可复制的单据。"));
    // The folder may not exist yet. The lines file is written only after the head file succeeded
    // and only when the lines are active.
    QDir().mkpath(dataFolder);
    QString error = head.saveToFile(FilePath(dataFolder, CopiedHeadFile));
    if (error.isEmpty() && lines.isActive())
        error = lines.saveToFile(FilePath(dataFolder, CopiedLinesFile));
    return error;
}

QString PasteOrder(const QString &dataFolder, const PasteTarget &target)
{
    core::DataSet &head = *target.head;
    core::DataSet &lines = *target.lines;
    const metadata::TModuleClass &module = *target.module;
    if (!lines.findField(SkuColumn))
        return forms::Translate(QStringLiteral("本单据没有SKU明细，不能粘贴。"));
    const QString headPath = FilePath(dataFolder, CopiedHeadFile);
    const QString linesPath = FilePath(dataFolder, CopiedLinesFile);
    if (!QFileInfo::exists(headPath) || !QFileInfo::exists(linesPath))
        return forms::Translate(QStringLiteral("没有已复制的单据。请先点击【复制】按钮。"));
    core::DataSet copiedHead;
    core::DataSet copiedLines;
    QString error = copiedHead.loadFromFile(headPath);
    if (error.isEmpty())
        error = copiedLines.loadFromFile(linesPath);
    if (!error.isEmpty())
        return forms::Translate(QStringLiteral("已复制的单据无法读取。")) + QStringLiteral("\r\n") + error;
    // A document without goods lines (a payment, a money document) has nothing this one can take.
    const core::Field *copiedSku = copiedLines.findField(SkuColumn);
    if (!copiedSku || !copiedLines.findField(QStringLiteral("GoodsNo")))
        return forms::Translate(QStringLiteral("已复制的单据没有SKU明细，不能粘贴到本单据。"));

    // A recNo of 0 is taken as no current head record, so the head's columns are left alone.
    if (head.recNo() > 0) {
        EnsureEditing(head);
        CopyColumns(copiedHead, head,
                    {QStringLiteral("SupplierNo"), QStringLiteral("SupplierName"), QStringLiteral("WarehouseNo"),
                     QStringLiteral("WarehouseName"), QStringLiteral("CustomerNo"), QStringLiteral("CustomerName")});
        PostIfEditing(head);
    }
    const QStringList itemColumns{QStringLiteral("GoodsNo"), QStringLiteral("ColorNo"), QStringLiteral("SizeNo"),
                                  module.BoxQuantityField, module.QuantityInBoxField};
    const QStringList amountColumns{module.QuantityField, module.DiscountRateField, module.PriceField};
    // With no current line every pasted line is appended. Otherwise lines are overwritten in turn
    // until eof, and then appending takes over. Example: a target with 2 lines, positioned on the
    // first, and 3 copied SKU lines gives two edits, then one append.
    bool pastLast = lines.recNo() == 0;
    for (copiedLines.first(); !copiedLines.eof(); copiedLines.next()) {
        if (copiedSku->asString().trimmed().isEmpty())
            continue;
        if (pastLast) {
            target.appendLine();
        } else {
            lines.edit();
        }
        // Item keys are written before the refill so that it can look up from them. Quantity,
        // discount and price are written after the refill, so the copied values are the ones the
        // line is posted with.
        CopyColumns(copiedLines, lines, itemColumns);
        if (target.refillLineReferences)
            target.refillLineReferences();
        CopyColumns(copiedLines, lines, amountColumns);
        lines.post();
        if (!pastLast) {
            lines.next();
            pastLast = lines.eof();
        }
    }
    return {};
}

} // namespace orders
