#pragma once
// A payment shares its number with the document it pays: starting the payment of a document, paying at once
// after a retail sale is audited, and going to the payment after any other document's audit.
#include <QString>

namespace orders {

class TfrmBaseOrder;

// A payment window asked for a number that has no payment yet: a new payment of the paid document with
// that number, its partner, warehouse and department taken from it. False when no such document exists.
bool StartPaymentOf(TfrmBaseOrder &paymentForm, const QString &paidOrderNo);

// The pay-now dialog of a document whose module must be paid after its audit: its payment window as a
// modal dialog on this document's number. True when the payment ended audited.
bool PayNow(TfrmBaseOrder &paidForm);

// Opens the payment of the document shown in paidForm (a new one when it has none yet) in its own window. False
// when its module is not paid, no document is shown, or the user may not use the payment module.
bool GotoPaymentOrder(TfrmBaseOrder &paidForm);

} // namespace orders
