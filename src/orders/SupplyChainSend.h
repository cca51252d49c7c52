#pragma once
// Sending an audited document to the partner's account set, where the server copies it into the module
// that answers it (a purchase order becomes the seller's customer order). The client decides which modules
// send, checks that the partner has named its account set, and shows what the server answered.
#include "orders/OrderLineContext.h"

#include <QString>

namespace orders {

// The module a document of `moduleCode` becomes at the partner ("" when the module does not send). Goods
// and material documents of one pair share the partner module; the server picks by the lines' item type.
QString SupplyChainPartnerModuleCode(const QString &moduleCode);
bool SendsToPartner(const metadata::TModuleClass &module);

// The partner of the head: its supplier when the module has one, else its customer.
struct SupplyChainPartner {
    const metadata::TModuleClass *module = nullptr;   // nullptr: the module names no partner
    QString key;
    QString name;
    QString accountSetName;                           // the partner's UserDatabaseName, from its cache
    QString accountSetCaption;                        // the caption of that field
};
SupplyChainPartner PartnerOfHead(const OrderLineContext &context);

// True when the partner has named its account set; else false with the message that invites it to
// register one in `refusal` (left empty for a module without a partner field: it fails silently).
bool PartnerIsLinked(const OrderLineContext &context, QString &refusal);

// Partner check, then the server's copy. The outcome is shown: a one-second notice on success, the
// invitation or the server's refusal as an error. True when the document was sent.
bool SendOrderToPartner(const OrderLineContext &context, qint64 orderNo);

} // namespace orders
