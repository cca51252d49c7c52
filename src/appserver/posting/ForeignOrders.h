#pragma once
// Documents sent between account sets: a buyer's audited purchase document becomes a customer document in
// the seller's account set, a seller's sale a supplier document at the buyer.
//
// The sending side reads the document and the partner's account set name from its own data; the receiving
// side decides alone whether it takes the document: only when one of its own customers (or suppliers) names
// the sender's account set, which the caller takes from the sender's session, never from the document.
// Items, colours and sizes are mapped through the receiver's mapping tables; an item without a mapping
// arrives as a foreign line (the partner's code and names, no own item) for the receiver to map later.
#include "Document.h"

#include <functional>

namespace appserver::posting {

// One line as the partner knows it.
struct ForeignLine {
    QString code;            // goods or material code
    QString name;
    QString sku;
    QString colorName;       // goods only
    QString sizeName;
    std::vector<std::pair<QString, core::Value>> figures;   // quantity, price, amount, remark
};

struct ForeignOrder {
    const metadata::TModuleClass *target = nullptr;   // the module the document becomes at the receiver
    QString receiverAccountSet;                        // the partner's account set, as the sender names it
    qint64 orderNo = 0;                                // the sender's number
    bool audited = false;
    QString orderDate;
    QString remark;
    QString companyName;                               // the sender's company
    std::vector<ForeignLine> lines;
};

// The module a sending module's documents become at the partner, or nullptr when it sends none.
const metadata::TModuleClass *partnerModule(const metadata::ModuleStores &modules, const metadata::TModuleClass &sending);

// Reads the document to send. Refuses (bad input) a module that sends no documents and a partner whose record
// names no account set (with the invitation to register one).
ForeignOrder readForeignOrder(const metadata::ModuleStores &modules, store::AccountSetStore &sender, int moduleNo, qint64 orderNo);

// Writes the document into the receiving account set in one transaction: a new document the first time, the
// same document updated when sent again (until the receiver audits it); a document the sender has not
// audited is sent only to update one sent before (its foreign audit flag follows the sender). newOrderNo hands out the receiving
// module's next number. Refuses, writing nothing, when no customer or supplier of the receiver names
// senderAccountSet. Returns the receiver's order number.
qint64 saveForeignOrder(const metadata::ModuleStores &modules, store::AccountSetStore &receiver, const ForeignOrder &order,
                        const QString &senderAccountSet, const std::function<qint64()> &newOrderNo);

} // namespace appserver::posting
