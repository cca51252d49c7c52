#pragma once
// What is paid on a document: its goods amount, what its parent's payments leave for it, what its own
// payments paid and what is left unpaid, all from audited documents only.
//
// A payment document (a module with UpdateAccountFlag and a parent) pays its parent document: the one its
// head names in FieldRefToParentOrderNo, else the one with its own number. Money paid on the parent's parent
// (a prepayment on a plan) is shared out over the plan's audited documents of the paid module in the order
// of their numbers, each taking at most its goods amount; what reaches the paid document is "paid by other
// documents".
#include "Document.h"

namespace appserver::posting {

struct PaymentFigures {
    int paidModuleNo = 0;
    qint64 paidOrderNo = 0;
    double goodsAmount = 0;     // the paid document's lines when audited, less its audited returns
    double paidByOthers = 0;    // the parent's payments left for this document
    double paid = 0;            // the audited payments of the document itself

    double unpaid() const { return goodsAmount - paidByOthers - paid; }
};

// The figures of the document that moduleNo/orderNo pays (a payment module), or of that document itself (a
// module that is paid). Any other module is bad input; a document not (yet) saved has figures of 0.
PaymentFigures paymentFigures(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo, qint64 orderNo);

// What a payment document pays: its lines' amounts, and the customer's deposit where the head takes one.
double paymentAmount(const Document &payment);

// Refuses (OrderHint_PaymentMoreThanAmount, the paid document's module and "paid > goods" in the var
// parameters) when the audited payments of the document the payment pays, this one counted, exceed its
// goods amount. Call after the payment's audit flag is set.
void refuseOverpayment(const metadata::ModuleStores &modules, store::AccountSetStore &store, const Document &payment);

// Whether the module pays its parent document.
bool isPaymentModule(const metadata::TModuleClass &module);

} // namespace appserver::posting
