#pragma once
// The server calls of the order window, made on the window's own connection (its environment's proxy).
// Every call answers its plain result; a call that fails (no connection, a server error) throws
// OrderCallFailed with the text for the user, so that a sequence of calls stops at the first failure and the
// window shows one message. Hint codes are returned as numbers: the window decides how to show them.
#include "core/Currency.h"

#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace core {
class DataSet;
}
namespace forms {
struct FormEnvironment;
}

namespace orders {

class OrderCallFailed final : public std::runtime_error {
public:
    explicit OrderCallFailed(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// A refusal the server gave with the record that blocks it (module and key, possibly empty).
struct ServerRefusal {
    int hint = 0;
    int useModuleNo = 0;
    QString keyFieldValue;
};

// What is paid on a document, as the server figures it from audited documents.
struct PaymentInfo {
    core::Currency goodsAmount;
    core::Currency paidByOthers;     // UnassignedParentPaymentAmount: a prepayment on the parent's parent
    core::Currency paidAmount;
    core::Currency unpaidAmount;
    // The goods amount is a finance figure this employee may not see: goods, paid by others and unpaid are
    // not known here (the server still checks the payment at audit).
    bool goodsHidden = false;
};

class OrderServer final {
public:
    OrderServer(const forms::FormEnvironment &env, int moduleNo) : m_env(env), m_moduleNo(moduleNo) {}

    QDateTime serverNow() const;
    qint64 newOrderNo() const;
    bool existsOrderNo(qint64 orderNo) const;
    // navigateFlag 1 first, 2 previous, 3 next, 4 last; auditFlag 0 all, 1 unaudited, 2 audited; 0 = none.
    qint64 navigate(int auditFlag, int navigateFlag, qint64 orderNo, int creatorNo) const;
    qint64 maxOrderNo() const;
    // A pending edit is posted first; nothing is sent (and 0 answered) when the data set has no changes.
    int applyUpdates(core::DataSet &dataSet, int tableNo) const;
    int execProcedureAfterSave(qint64 orderNo) const;
    int saveOperationLog(int employeeNo, const QString &content) const;
    int updateProfitLossQuantity(const QString &orderNo, bool isAll) const;
    // The hint code; the other order of that month in `anotherOrderNo`.
    int anotherOrderOfYearMonth(int year, int month, qint64 orderNo, qint64 &anotherOrderNo) const;
    ServerRefusal audit(int auditorNo, const QString &orderNo, bool isAudit) const;
    ServerRefusal deleteOrder(int operatorNo, const QString &orderNo) const;
    void incPrintedCount(qint64 orderNo) const;
    // The figures of the document this module's order `orderNo` pays (or is).
    PaymentInfo paymentInfo(qint64 orderNo) const;
    // Copies the audited document into the partner's account set. A refusal of the server throws
    // OrderCallFailed with the server's reason alone: it is an answer, not a network failure.
    void sendToPartner(qint64 orderNo) const;

private:
    const forms::FormEnvironment &m_env;
    int m_moduleNo;
};

} // namespace orders
