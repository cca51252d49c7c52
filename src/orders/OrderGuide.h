#pragma once
// The order guide (btnGuide): walks a user through an order — into an editing state, the parent order, the
// head's required fields, the lines, the current line's required fields — pressing the window's own
// buttons, so that rights and states apply as if the user had pressed them.
#include "orders/OrderLineContext.h"

#include <QList>
#include <QString>
#include <functional>

class QAbstractButton;

namespace forms {
struct ItemButtonEntry;
}
namespace metadata {
struct TModuleFieldClass;
}

namespace orders {

// What the guide needs of the order window.
struct OrderGuideHost {
    QAbstractButton *btnSave = nullptr;
    QAbstractButton *btnNew = nullptr;
    QAbstractButton *btnEdit = nullptr;
    QAbstractButton *btnSelectDetailItem = nullptr;   // the entry line's select button
    QAbstractButton *btnAddDetailRow = nullptr;
    std::function<bool()> hasHead;                     // an order is loaded (or being written)
    std::function<bool()> pickExistingOrder;           // the order-number picker; true when one was opened
    std::function<void(const metadata::TModuleFieldClass &field)> openPicker;   // a reference field's button
    // The choice dialog; true with the index of the chosen entry. Defaults to the button chooser.
    std::function<bool(const QList<forms::ItemButtonEntry> &entries, int &index)> choose;
    // The value of a plain field; true when the user typed one. Defaults to the module-field input dialog.
    std::function<bool(const metadata::TModuleFieldClass &field, QString &value)> askValue;
};

void RunOrderGuide(const OrderLineContext &context, OrderGuideHost &host);

} // namespace orders
