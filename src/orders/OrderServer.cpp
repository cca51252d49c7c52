/*
 * Wraps the server's order calls for one module. Each method passes the user database code and
 * m_moduleNo through the call helper. That helper throws OrderCallFailed with user-facing text
 * when there is no proxy or an rpc::Error escapes. Methods returning int pass back the server's
 * hint number, where applyUpdates treats 0 as success. audit and deleteOrder also collect the
 * blocking module number and key value into a ServerRefusal for RefusalText.
 */
#include "orders/OrderServer.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "forms/FormEnvironment.h"
#include "rpc/Errors.h"
#include "server/CallFailure.h"
#include "server/InterfaceHints.h"
#include "server/ServerMethodsBaseClient.h"

namespace orders {
namespace {

// One call on the environment's proxy; a failure becomes the text the user sees.
template <typename Fn>
auto call(const forms::FormEnvironment &env, Fn &&fn)
{
    // With no proxy the network error text is thrown before any call is tried.
    if (!env.proxy)
        throw OrderCallFailed(server::NetworkErrorText());
    try {
        return fn(*env.proxy, env.userDatabaseCode);
    } catch (const rpc::Error &error) {
        throw OrderCallFailed(server::CallFailureText(error));
    }
}

} // namespace

QDateTime OrderServer::serverNow() const
{
    return call(m_env, [](server::TServerMethodsBaseClient &p, qint64) { return p.ServerGetServerDateTime(); });
}

qint64 OrderServer::newOrderNo() const
{
    return call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) { return p.ServerGetNewOrderNo(code, m_moduleNo); });
}

bool OrderServer::existsOrderNo(qint64 orderNo) const
{
    return call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) {
        return p.ServerExistsOrderNo(code, m_moduleNo, orderNo);
    });
}

qint64 OrderServer::navigate(int auditFlag, int navigateFlag, qint64 orderNo, int creatorNo) const
{
    return call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) {
        return p.ServerGetNavigateOrderNo(code, m_moduleNo, auditFlag, navigateFlag, orderNo, creatorNo);
    });
}

qint64 OrderServer::maxOrderNo() const
{
    return call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) { return p.ServerGetMaxOrderNo(code, m_moduleNo); });
}

int OrderServer::applyUpdates(core::DataSet &dataSet, int tableNo) const
{
    // A pending edit or insert is posted first so its changes are part of the delta that is sent.
    if (dataSet.state() == core::DataSetState::Edit || dataSet.state() == core::DataSetState::Insert)
        dataSet.post();
    // An inactive or unchanged data set sends nothing and returns 0, the same as success.
    if (!dataSet.isActive() || !dataSet.hasChanges())
        return 0;
    const int hint = call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) {
        return p.ServerApplyUpdates(code, m_moduleNo, tableNo, core::wrapPacket(dataSet.deltaPacket()));
    });
    // The change log is merged only on hint 0. On any other hint the changes stay pending, so a
    // later save sends them again.
    if (hint == 0)
        dataSet.mergeChangeLog();
    return hint;
}

int OrderServer::execProcedureAfterSave(qint64 orderNo) const
{
    return call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) {
        return p.ExecProcedureAfterSave(code, m_moduleNo, orderNo);
    });
}

int OrderServer::saveOperationLog(int employeeNo, const QString &content) const
{
    return call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) {
        return p.ServerSaveOperationLog(code, m_moduleNo, employeeNo, content);
    });
}

int OrderServer::updateProfitLossQuantity(const QString &orderNo, bool isAll) const
{
    return call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) {
        return p.UpdateProfitLossQuantity(code, m_moduleNo, orderNo, isAll);
    });
}

int OrderServer::anotherOrderOfYearMonth(int year, int month, qint64 orderNo, qint64 &anotherOrderNo) const
{
    // Cleared before the call, so it reads 0 if the call throws.
    anotherOrderNo = 0;
    return int(call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) {
        return p.ServerGetAnotherOrderOfThisYearMonth(code, m_moduleNo, year, month, orderNo, anotherOrderNo);
    }));
}

ServerRefusal OrderServer::audit(int auditorNo, const QString &orderNo, bool isAudit) const
{
    ServerRefusal refusal;
    // The refusal's useModuleNo and keyFieldValue are passed into the server call to be filled
    // along with the returned hint.
    refusal.hint = call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) {
        return p.ServerAuditOrder(code, m_moduleNo, auditorNo, orderNo, isAudit, refusal.useModuleNo, refusal.keyFieldValue);
    });
    return refusal;
}

ServerRefusal OrderServer::deleteOrder(int operatorNo, const QString &orderNo) const
{
    ServerRefusal refusal;
    refusal.hint = call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) {
        return p.ServerDeleteOrder(code, m_moduleNo, operatorNo, orderNo, refusal.useModuleNo, refusal.keyFieldValue);
    });
    return refusal;
}

void OrderServer::incPrintedCount(qint64 orderNo) const
{
    call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) {
        p.ServerIncPrintedCount(code, m_moduleNo, orderNo);
        // Returns 0 only so that call has a value to pass back.
        return 0;
    });
}

PaymentInfo OrderServer::paymentInfo(qint64 orderNo) const
{
    const QByteArray wrapped = call(m_env, [&](server::TServerMethodsBaseClient &p, qint64 code) {
        return p.InterfaceGetPaymentInfo(code, m_moduleNo, QString::number(orderNo));
    });
    QString error;
    core::DataSet row;
    const QByteArray packet = core::unwrapPacket(wrapped, &error);
    if (error.isEmpty())
        error = row.loadPacket(packet);
    // A packet that fails to unwrap, fails to load or holds no row all end in the server-fault
    // text with the error appended.
    if (!error.isEmpty() || row.recordCount() == 0)
        throw OrderCallFailed(server::CallFailureReason(server::CallFailureKind::ServerFault) + QStringLiteral("\r\n") + error);
    row.first();
    auto money = [&](const char *column) { return core::Currency::fromDouble(row.fieldByName(QString::fromLatin1(column)).asFloat()); };
    // The last member records whether GoodsAmount was null, which the money value alone cannot
    // show.
    return {money("GoodsAmount"), money("UnassignedParentPaymentAmount"), money("PaidAmount"), money("UnPaidAmount"),
            row.fieldByName(QStringLiteral("GoodsAmount")).isNull()};
}

void OrderServer::sendToPartner(qint64 orderNo) const
{
    // Does not go through call, because a BadRequest remote error must show its own message while
    // other remote errors get the general failure text.
    if (!m_env.proxy)
        throw OrderCallFailed(server::NetworkErrorText());
    try {
        // A false return from the server is turned into its own message.
        if (!m_env.proxy->InterfaceSupplyChain_SaveForeignOrder(m_env.userDatabaseCode, m_moduleNo, orderNo))
            throw OrderCallFailed(QStringLiteral("The server did not take the document; nothing was sent."));
    } catch (const rpc::RemoteError &refusal) {
        if (refusal.errorClass() != QLatin1String(rpc::errorclass::BadRequest))
            throw OrderCallFailed(server::CallFailureText(refusal));
        throw OrderCallFailed(refusal.message());
    } catch (const rpc::Error &error) {
        throw OrderCallFailed(server::CallFailureText(error));
    }
}

} // namespace orders
