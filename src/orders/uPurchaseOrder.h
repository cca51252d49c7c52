#pragma once
// The purchase order: the order window whose print menu and lines' menu also print the SKU labels of the
// lines (a label per piece received), so the goods can be labelled as they come in.
#include "orders/uBaseOrder.h"

#include <functional>

class QAction;

namespace orders {

class TfrmPurchaseOrder final : public TfrmBaseOrder {
    Q_OBJECT
public:
    using TfrmBaseOrder::TfrmBaseOrder;

    // Shows the SKU label list for the lines; the label list is master data's, so whoever makes the window
    // supplies it.
    std::function<void(const core::DataSet &lines, QWidget *parent)> printSkuLabels;
    QAction *NPrintSKU = nullptr;   // in the print menu and in the lines' menu

    void InitForm() override;
    void PrintSkuLabelsClick();
};

} // namespace orders
