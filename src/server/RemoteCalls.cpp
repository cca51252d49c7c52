/*
 * Wraps each server method in one of five error-handling patterns. Each makes one call through a
 * TServerMethodsBaseClient proxy built over the process connection, passing the session's
 * UserDatabaseCode as the account-set code. The A functions let rpc::Error reach the caller; B
 * shows the failure and returns a neutral value; C and D return a hint number, C showing it and D
 * staying silent; E returns the failure text instead of showing it. Data arrives as wrapped
 * packets, unwrapped and loaded here; a damaged packet becomes an rpc::ProtocolError and is
 * reported through the same path.
 */
#include "RemoteCalls.h"

#include "CallFailure.h"
#include "ClientDataConnection.h"
#include "InterfaceHints.h"
#include "MessageSink.h"
#include "ServerMethodsBaseClient.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "rpc/Errors.h"

namespace server {
namespace {

using Proxy = TServerMethodsBaseClient;

// Throwing TransportError when no connection exists makes a call made before creation or after
// destruction classify as a network failure in every pattern.
TfrmBaseClientDataConnection &connection()
{
    TfrmBaseClientDataConnection *c = frmBaseClientDataConnection();
    if (!c)
        throw rpc::TransportError(QStringLiteral("No connection to the application server has been created."));
    return *c;
}

// One call on a proxy over the process's connection; fn gets the proxy and the session's account-set code.
template <typename Fn>
auto withProxy(Fn &&fn)
{
    TfrmBaseClientDataConnection &c = connection();
    // A new proxy is built for each call, over the same connection.
    Proxy proxy(c);
    return fn(proxy, c.UserDatabaseCode);
}

QString errorClassOf(const rpc::Error &error)
{
    // Only an error the server answered with has a class; transport and protocol failures leave
    // errorClass empty in the shown message.
    const auto *remote = dynamic_cast<const rpc::RemoteError *>(&error);
    return remote ? remote->errorClass() : QString();
}

// Pattern B.
template <typename T, typename Fn>
T reported(T neutral, Fn &&fn)
{
    try {
        // Catches any rpc::Error raised by the call or by unwrapping or loading a packet inside
        // fn; other exception types pass through to the caller.
        return withProxy(std::forward<Fn>(fn));
    } catch (const rpc::Error &error) {
        ShowMessage({.kind = MessageKind::Error, .title = CallFailureText(error), .errorClass = errorClassOf(error)});
        return neutral;
    }
}

// Patterns C (shown) and D (silent). A server that answered and refused is shown with its own words.
template <typename Fn>
auto hintCode(bool show, Fn &&fn)
{
    // Takes the proxy method's return type, an int or qint64 hint number.
    decltype(withProxy(fn)) result;
    try {
        result = withProxy(std::forward<Fn>(fn));
    } catch (const rpc::Error &error) {
        // A failed call answers the kind's hint number, or NetworkConnectionErrorCode. A
        // server-side failure is shown once with the server's own message and returned at once; a
        // network failure falls through to the hint display below, where a -1 code stays silent.
        result = CallFailureHint(error);
        if (ClassifyCallFailure(error) != CallFailureKind::Network) {
            if (show)
                ShowMessage({.kind = MessageKind::Error, .title = CallFailureText(error), .errorClass = errorClassOf(error)});
            return result;
        }
    }
    // Only positive numbers are shown as hint text; 0 and negative numbers are returned without a
    // message.
    if (show && result > 0)
        ShowErrorMessage(HintText(int(result)));
    return result;
}

// Pattern E.
template <typename Fn>
QString textOut(Fn &&fn)
{
    try {
        return withProxy(std::forward<Fn>(fn));
    } catch (const rpc::Error &error) {
        return CallFailureText(error);
    }
}

// A packet that does not unwrap or load is the server's failure, reported like any other.
QByteArray unwrapped(const QByteArray &wrapped)
{
    QString error;
    QByteArray packet = core::unwrapPacket(wrapped, &error);
    // unwrapPacket reports failure only through its error text, so an empty packet without an
    // error is a valid empty answer.
    if (!error.isEmpty())
        throw rpc::ProtocolError(QStringLiteral("The server sent a damaged data packet: ") + error);
    return packet;
}

// An empty answer leaves the (closed) data set without data.
void load(core::DataSet &dataSet, const QByteArray &wrapped)
{
    const QByteArray packet = unwrapped(wrapped);
    // Returning here leaves the data set closed, as fill and InterfaceGetUserDatabaseInfo closed
    // it before the call, and the fetch still counts as a success.
    if (packet.isEmpty())
        return;
    const QString error = dataSet.loadPacket(packet);
    if (!error.isEmpty()) {
        // The data set is closed before throwing, so a packet that fails to load leaves no partial
        // content behind.
        dataSet.close();
        throw rpc::ProtocolError(QStringLiteral("The server sent a data packet that does not load: ") + error);
    }
}

// Pattern B filling a data set: fetch returns the wrapped packet.
template <typename Fn>
bool fill(core::DataSet &dataSet, Fn &&fetch)
{
    // Closing before the call means a failed fetch also leaves the data set closed, rather than
    // holding its previous rows.
    dataSet.close();
    return reported(false, [&](Proxy &proxy, qint64 code) {
        load(dataSet, fetch(proxy, code));
        return true;
    });
}

// Pattern B answering with the unwrapped packet.
template <typename Fn>
QByteArray fetchPacket(Fn &&fetch)
{
    return reported(QByteArray(), [&](Proxy &proxy, qint64 code) { return unwrapped(fetch(proxy, code)); });
}

// Saving wrappers first post a pending edit; nothing to send means nothing to do.
bool hasChangesToSend(core::DataSet &dataSet)
{
    // Posting first folds an open edit or insert into the changes; without it, the pending record
    // would be missing from the packet sent.
    if (dataSet.state() == core::DataSetState::Edit || dataSet.state() == core::DataSetState::Insert)
        dataSet.post();
    // An inactive data set, or one without changes, makes the saving wrappers return 0 without
    // contacting the server.
    return dataSet.isActive() && dataSet.hasChanges();
}

} // namespace

// ---- A

QDateTime ServerGetServerDateTime()
{
    // Pattern A: an rpc::Error from the call propagates to the caller unchanged.
    return withProxy([](Proxy &p, qint64) { return p.ServerGetServerDateTime(); });
}

int GetVersionNo()
{
    return withProxy([](Proxy &p, qint64) { return p.GetVersionNo(); });
}

QString GetApplicationExeDownloadLink()
{
    return withProxy([](Proxy &p, qint64) { return p.GetApplicationExeDownloadLink(); });
}

qint64 ServerGetNewOrderNo(int moduleNo)
{
    return withProxy([&](Proxy &p, qint64 code) { return p.ServerGetNewOrderNo(code, moduleNo); });
}

QString ServerCheckDatabase(const QString &databaseName, const QString &password)
{
    TfrmBaseClientDataConnection &c = connection();
    Proxy proxy(c);
    // The connection's own field is passed, not withProxy's by-value copy, so the account-set code
    // the call reads back can reach the session; errors propagate.
    return proxy.ServerCheckDatabase(databaseName, password, c.UserDatabaseCode);
}

QString ServerIssueLoginToken(int employeeNo)
{
    try {
        // Any failure gives an empty token, with no message shown.
        return withProxy([&](Proxy &p, qint64 code) { return p.ServerIssueLoginToken(code, employeeNo); });
    } catch (const rpc::Error &) {
        return {};
    }
}

// ---- B

bool InterfaceGetModuleData(core::DataSet &dataSet, const sql::ModuleDataRequest &request)
{
    return fill(dataSet, [&](Proxy &p, qint64 code) {
        // SqlFieldData breaks out to the call after the switch, which is also the call any other
        // kind value reaches.
        switch (request.kind) {
        case sql::ModuleRequestKind::TableData:
            return p.InterfaceGetModuleTableData(code, request.moduleNo, request.condition);
        case sql::ModuleRequestKind::SqlData:
            return p.InterfaceGetModuleSqlData(code, request.moduleNo, request.tableNo, request.condition, request.groupBy);
        case sql::ModuleRequestKind::SqlFieldData:
            break;
        }
        return p.InterfaceGetModuleSqlFieldData(code, request.moduleNo, request.tableNo, request.condition,
                                                request.groupBy, request.fieldList);
    });
}

bool InterfaceGetEmployeeModuleRight(core::DataSet &dataSet, int employeeNo)
{
    return fill(dataSet, [&](Proxy &p, qint64 code) { return p.InterfaceGetEmployeeModuleRight(code, employeeNo); });
}

bool InterfaceGetSuggestionQuantity(core::DataSet &dataSet, const QString &where, int lastSaleDays,
                                    int transportationDays)
{
    return fill(dataSet, [&](Proxy &p, qint64 code) {
        return p.InterfaceGetSuggestionQuantity(code, where, lastSaleDays, transportationDays);
    });
}

// syncedTableIndex is passed through as a var parameter, so its read-back value reaches the
// caller.
QByteArray InterfaceSyncModuleTable(int moduleNo, const QString &editDate, int &syncedTableIndex)
{
    return fetchPacket([&](Proxy &p, qint64 code) {
        return p.InterfaceSyncModuleTable(code, moduleNo, editDate, syncedTableIndex);
    });
}

QByteArray InterfaceSyncModuleRefTableList(int moduleNo, int tableNo, const QString &editDateList,
                                           int &syncedTableIndex)
{
    return fetchPacket([&](Proxy &p, qint64 code) {
        return p.InterfaceSyncModuleRefTableList(code, moduleNo, tableNo, editDateList, syncedTableIndex);
    });
}

QByteArray InterfaceGetStatementOfFinancialPosition(const QDateTime &beginDate, const QDateTime &endDate)
{
    return fetchPacket([&](Proxy &p, qint64 code) {
        return p.InterfaceGetStatementOfFinancialPosition(code, beginDate, endDate);
    });
}

QByteArray GetDifferenceQuantityBetweenTwoOrderDetail(int moduleNo, int moduleNo2, qint64 orderNo, qint64 orderNo2,
                                                      int operatorTypeNo)
{
    return fetchPacket([&](Proxy &p, qint64 code) {
        return p.GetDifferenceQuantityBetweenTwoOrderDetail(code, moduleNo, moduleNo2, orderNo, orderNo2, operatorTypeNo);
    });
}

QByteArray GetUnMrpGoodsManufactureOrder()
{
    return fetchPacket([&](Proxy &p, qint64 code) { return p.GetUnMrpGoodsManufactureOrder(code); });
}

QByteArray InterfaceMrpCalculate(const QString &orderNoList, bool commitTrans)
{
    return fetchPacket([&](Proxy &p, qint64 code) { return p.InterfaceMrpCalculate(code, orderNoList, commitTrans); });
}

QByteArray GetEmployeeSalaryAmount(int businessYear, int businessMonth)
{
    return fetchPacket([&](Proxy &p, qint64 code) { return p.GetEmployeeSalaryAmount(code, businessYear, businessMonth); });
}

QByteArray InterfaceGetSystemDataByIndex(int index, int &editCount)
{
    // Sends no account-set code; editCount is a var parameter read back from the answer.
    return fetchPacket([&](Proxy &p, qint64) { return p.InterfaceGetSystemDataByIndex(index, editCount); });
}

int CheckDataUsage(int moduleNo, const QString &fieldValue, int &useModuleNo, QString &keyFieldValue)
{
    return reported(0, [&](Proxy &p, qint64 code) {
        return p.CheckDataUsage(code, moduleNo, fieldValue, useModuleNo, keyFieldValue);
    });
}

QString ServerGetSystemParameter(const QString &systemParameterCode)
{
    return reported(QString(), [&](Proxy &p, qint64 code) { return p.ServerGetSystemParameter(code, systemParameterCode); });
}

QString ServerGetUserDatabaseTestList()
{
    // Sends the client's version number where other calls send the account-set code.
    return reported(QString(), [](Proxy &p, qint64) { return p.ServerGetUserDatabaseTestList(ClientVersionNo); });
}

int GetUnAuditOrderCount(int moduleNo)
{
    return reported(0, [&](Proxy &p, qint64 code) { return p.GetUnAuditOrderCount(code, moduleNo); });
}

int InventoryGetQuantityOutOfLimitCount()
{
    return reported(0, [](Proxy &p, qint64 code) { return p.InventoryGetQuantityOutOfLimitCount(code); });
}

int InventoryGetExpirationCount()
{
    return reported(0, [](Proxy &p, qint64 code) { return p.InventoryGetExpirationCount(code); });
}

bool CheckEditedGoodsSKU(const core::DataSet &dataSet, QString &sku, QString &goodsCode)
{
    return reported(false, [&](Proxy &p, qint64 code) {
        // The whole data set is wrapped and sent, not only its changes; sku and goodsCode are var
        // parameters.
        return p.CheckEditedGoodsSKU(code, core::wrapPacket(dataSet.toPacket()), sku, goodsCode);
    });
}

int ExecProcedureAfterSave(int moduleNo, qint64 orderNo)
{
    // Any failure, already shown, answers NetworkConnectionErrorCode instead of 0.
    return reported(NetworkConnectionErrorCode(), [&](Proxy &p, qint64 code) {
        return p.ExecProcedureAfterSave(code, moduleNo, orderNo);
    });
}

bool ServerGetUnassignedParentPaymentAmount(int moduleNo, qint64 orderNo, core::Currency &unassignedParentPaymentAmount)
{
    return reported(false, [&](Proxy &p, qint64 code) {
        return p.ServerGetUnassignedParentPaymentAmount(code, moduleNo, orderNo, unassignedParentPaymentAmount);
    });
}

core::Currency GetOrderDetailPrice(int moduleNo, qint64 orderNo, const QString &detailUseKeyFieldValue)
{
    return reported(core::Currency(), [&](Proxy &p, qint64 code) {
        return p.GetOrderDetailPrice(code, moduleNo, orderNo, detailUseKeyFieldValue);
    });
}

bool ServerExistsOrderNo(int moduleNo, qint64 orderNo)
{
    return reported(false, [&](Proxy &p, qint64 code) { return p.ServerExistsOrderNo(code, moduleNo, orderNo); });
}

qint64 ServerGetMaxOrderNo(int moduleNo)
{
    return reported(qint64(0), [&](Proxy &p, qint64 code) { return p.ServerGetMaxOrderNo(code, moduleNo); });
}

qint64 ServerGetNavigateOrderNo(int moduleNo, int auditFlag, int navigateFlag, qint64 orderNo, int creatorNo)
{
    return reported(qint64(0), [&](Proxy &p, qint64 code) {
        return p.ServerGetNavigateOrderNo(code, moduleNo, auditFlag, navigateFlag, orderNo, creatorNo);
    });
}

void ServerIncPrintedCount(int moduleNo, qint64 orderNo)
{
    // The false neutral value and the true return only give reported a value type; the function
    // itself returns nothing.
    reported(false, [&](Proxy &p, qint64 code) {
        p.ServerIncPrintedCount(code, moduleNo, orderNo);
        return true;
    });
}

int UpdateQuantityAbandonFinishFlag(int moduleNo, qint64 orderNo, bool quantityAbandonFinishFlag)
{
    return reported(0, [&](Proxy &p, qint64 code) {
        return p.UpdateQuantityAbandonFinishFlag(code, moduleNo, orderNo, quantityAbandonFinishFlag);
    });
}

core::Currency GetOrderLastPrice(int moduleNo, int customerNo, int detailUseKeyFieldValue)
{
    return reported(core::Currency(), [&](Proxy &p, qint64 code) {
        return p.GetOrderLastPrice(code, moduleNo, customerNo, detailUseKeyFieldValue);
    });
}

bool InterfaceSupplyChain_SaveForeignOrder(int moduleNo, qint64 orderNo)
{
    return reported(false, [&](Proxy &p, qint64 code) {
        return p.InterfaceSupplyChain_SaveForeignOrder(code, moduleNo, orderNo);
    });
}

bool InterfaceUserDatabaseModifyPassword(const QString &userDatabaseName, const QString &password,
                                         const QString &newPassword)
{
    // Names the account set explicitly and does not use the session's account-set code.
    return reported(false, [&](Proxy &p, qint64) {
        return p.InterfaceUserDatabaseModifyPassword(userDatabaseName, password, newPassword);
    });
}

// ---- C

int ServerDeleteOrder(int moduleNo, int operatorNo, const QString &orderNo, int &useModuleNo, QString &keyFieldValue)
{
    // Pattern C: a positive answer is shown as its hint text, and a failure is shown as described
    // in hintCode.
    return hintCode(true, [&](Proxy &p, qint64 code) {
        return p.ServerDeleteOrder(code, moduleNo, operatorNo, orderNo, useModuleNo, keyFieldValue);
    });
}

int ServerApplyUpdates(core::DataSet &dataSet, int moduleNo, int tableNo)
{
    if (!hasChangesToSend(dataSet))
        return 0;
    return hintCode(true, [&](Proxy &p, qint64 code) {
        // Only the delta packet is sent here, while SaveBaseData sends the whole data set.
        return p.ServerApplyUpdates(code, moduleNo, tableNo, core::wrapPacket(dataSet.deltaPacket()));
    });
}

int ApplyUpdatesAndBackupDeleted(core::DataSet &dataSet, int moduleNo, bool showRefusal)
{
    if (!hasChangesToSend(dataSet))
        return 0;
    // With showRefusal false this behaves as pattern D, silent for both failures and hints.
    return hintCode(showRefusal, [&](Proxy &p, qint64 code) {
        return p.ApplyUpdatesAndBackupDeleted(code, moduleNo, core::wrapPacket(dataSet.deltaPacket()));
    });
}

int ServerInsertEmployeeModuleRight(int employeeNo)
{
    return hintCode(true, [&](Proxy &p, qint64 code) { return p.ServerInsertEmployeeModuleRight(code, employeeNo); });
}

int ServerInsertEmployeeModuleOperationRight(int employeeNo)
{
    return hintCode(true, [&](Proxy &p, qint64 code) {
        return p.ServerInsertEmployeeModuleOperationRight(code, employeeNo);
    });
}

int UpdateProfitLossQuantity(int moduleNo, const QString &orderNo, bool isAll)
{
    return hintCode(true, [&](Proxy &p, qint64 code) { return p.UpdateProfitLossQuantity(code, moduleNo, orderNo, isAll); });
}

int ServerSaveOperationLog(int moduleNo, int employeeNo, const QString &operationContent)
{
    return hintCode(true, [&](Proxy &p, qint64 code) {
        return p.ServerSaveOperationLog(code, moduleNo, employeeNo, operationContent);
    });
}

int DeleteGoodsSKU(int goodsNo)
{
    return hintCode(true, [&](Proxy &p, qint64 code) { return p.DeleteGoodsSKU(code, goodsNo); });
}

int SaveBaseData(core::DataSet &dataSet, int moduleNo, QString &keyFieldValue, QString &anotherKeyFieldValue,
                 int employeeNo)
{
    if (!hasChangesToSend(dataSet))
        return 0;
    return hintCode(true, [&](Proxy &p, qint64 code) {
        return p.SaveBaseData(code, moduleNo, core::wrapPacket(dataSet.toPacket()), keyFieldValue,
                              anotherKeyFieldValue, employeeNo);
    });
}

int DeleteBaseData(int moduleNo, const QString &keyFieldValue)
{
    return hintCode(true, [&](Proxy &p, qint64 code) {
        // The logged-in employee is read from the connection at call time; it is 0 until
        // ServerEmployeeLogin succeeds.
        return p.DeleteBaseData(code, moduleNo, keyFieldValue, connection().LoginEmployeeNo);
    });
}

qint64 ServerGetAnotherOrderOfThisYearMonth(int moduleNo, int businessYear, int businessMonth, qint64 orderNo,
                                            qint64 &anotherOrderNo)
{
    // The qint64 answer goes through hintCode's rule, so any positive value is shown through
    // HintText.
    return hintCode(true, [&](Proxy &p, qint64 code) {
        return p.ServerGetAnotherOrderOfThisYearMonth(code, moduleNo, businessYear, businessMonth, orderNo, anotherOrderNo);
    });
}

// ---- D

int ServerAuditOrder(int moduleNo, int auditorNo, const QString &orderNo, bool isAudit, int &useModuleNo,
                     QString &keyFieldValue)
{
    // Pattern D: refusals and hints are returned without any message, leaving the caller to show
    // them.
    return hintCode(false, [&](Proxy &p, qint64 code) {
        return p.ServerAuditOrder(code, moduleNo, auditorNo, orderNo, isAudit, useModuleNo, keyFieldValue);
    });
}

// ---- E

QString ServerCreateUserDatabase3(const QString &databaseName, QString &userDatabasePassword,
                                  const QString &contactInformation, const QString &channelOfHearingAbout)
{
    return textOut([&](Proxy &p, qint64) {
        // An empty string goes in the first position, where other calls pass the account-set code.
        return p.ServerCreateUserDatabase3(QString(), databaseName, userDatabasePassword, contactInformation,
                                           channelOfHearingAbout);
    });
}

QString InterfaceGetUserDatabaseInfo(core::DataSet &dataSet)
{
    dataSet.close();
    // An empty string means success; otherwise the failure text is returned and the data set stays
    // closed.
    return textOut([&](Proxy &p, qint64 code) {
        load(dataSet, p.InterfaceGetUserDatabaseInfo(code));
        return QString();
    });
}

QString ServerEmployeeLogin(int employeeNo, const QString &password)
{
    return textOut([&](Proxy &p, qint64 code) {
        const QString refusal = p.ServerEmployeeLogin(code, employeeNo, password);
        // The employee is recorded on the connection only when the server returns no refusal text;
        // a failed call returns the failure text and records nothing.
        if (refusal.isEmpty())
            connection().LoginEmployeeNo = employeeNo;
        return refusal;
    });
}

} // namespace server
