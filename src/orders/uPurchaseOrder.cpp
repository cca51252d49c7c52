/*
 * Adds a SKU label print action to the purchase order's print menu and lines' menu once the base
 * form is set up. A click checks the print right and that there are lines, then hands the lines to
 * the printSkuLabels callback supplied by whoever creates the window.
 */
#include "orders/uPurchaseOrder.h"

#include "forms/ImageList.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"

#include <QAction>
#include <QMenu>

namespace orders {

namespace Internal {

constexpr int LabelPrintImage = 24;

} // namespace Internal

void TfrmPurchaseOrder::InitForm()
{
    TfrmBaseOrder::InitForm();
    // A repeated InitForm returns here, so the action is never created or added twice.
    if (NPrintSKU)
        return;
    NPrintSKU = new QAction(forms::Translate(QStringLiteral("打印")) + QStringLiteral("【SKU】"), this);
    NPrintSKU->setObjectName(QStringLiteral("NPrintSKU"));
    NPrintSKU->setIcon(forms::ImageListIcon(Internal::LabelPrintImage));
    // Labels are printing: they follow the print right, also while the lines are being entered.
    NPrintSKU->setEnabled(GetOperationRight(QStringLiteral("print")));
    connect(NPrintSKU, &QAction::triggered, this, &TfrmPurchaseOrder::PrintSkuLabelsClick);
    if (pmnPrint)
        pmnPrint->addAction(NPrintSKU);
    if (pmnDetail)
        pmnDetail->addAction(NPrintSKU);
}

void TfrmPurchaseOrder::PrintSkuLabelsClick()
{
    if (!NPrintSKU || !NPrintSKU->isEnabled())
        return;
    if (!dtsDetail.isActive() || dtsDetail.isEmpty()) {
        forms::ShowHintMessage(forms::Translate(QStringLiteral("没有数据。")));
        return;
    }
    // When no callback is set, the click does nothing.
    if (printSkuLabels)
        printSkuLabels(dtsDetail, this);
}

} // namespace orders
