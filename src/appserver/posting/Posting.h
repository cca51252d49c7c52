#pragma once
// The document engine's posting: what auditing and unauditing a document does to stock, money, customer
// figures and the parent document, all in one transaction with the document's audit flag.
//
// The method layer checks the session and the rights; everything here works on one account set's store and
// the module metadata. A refusal the client knows comes back as a hint code with the var parameters the
// client shows (the blocking record, the affected lines or the unique code); bad input (unknown order, a
// module that is not a document, a line naming goods or a warehouse that does not exist...) throws
// std::runtime_error with a message for the client. Either way nothing is written.
#include "store/Store.h"

#include "metadata/ModuleStores.h"

#include <QString>

namespace appserver::posting {

enum class AuditAction { Audit, Unaudit };

struct AuditRequest {
    int moduleNo = 0;
    QString orderNo;                 // as the client sends it (text)
    AuditAction action = AuditAction::Audit;
    qint64 employeeNo = 0;           // the auditor, written to the head
};

struct PostingOptions {
    bool allowNegativeStock = false;   // system parameter AllowNegativeInventory
};

// The outcome: an empty hintCode means done. On a refusal, useModuleNo / keyFieldValue are the var
// parameters intUseModuleNo / strKeyFieldValue.
struct AuditResult {
    QString hintCode;
    int useModuleNo = 0;
    QString keyFieldValue;

    bool done() const { return hintCode.isEmpty(); }
};

AuditResult auditOrder(const metadata::ModuleStores &modules, store::AccountSetStore &store, const AuditRequest &request,
                       const PostingOptions &options = {});

// Sets or clears the abandon flag of an audited parent document and recomputes its finish flags.
// Empty hint code on success; OrderHint_NotAudited for an unaudited document.
AuditResult setQuantityAbandonFinishFlag(const metadata::ModuleStores &modules, store::AccountSetStore &store,
                                         int moduleNo, qint64 orderNo, bool abandoned);

} // namespace appserver::posting
