/*
 * Declares the proxy object the client uses to call the server. It holds nothing but a borrowed
 * RemoteCallChannel, so every public method can reach the server only through the private invoke
 * helper. That helper takes the method name, the parameters as a vector of positional WireValue
 * items and, for `var` parameters, a list of VarTarget pointers that receive the returned values.
 * Return types follow the catalogue: qint32, qint64, bool, QString, QDateTime, QByteArray packets,
 * core::Currency, QJsonArray or nothing.
 */
#pragma once
// The typed proxy of the server class: one method per entry of the method catalogue, in catalogue order.
// Parameters are sent by position with the catalogue's wire kinds; `var` parameters are non-const
// references that receive the value the server sends back (unchanged when it sends none). Packets are
// the compressed (wrapped) bytes as they travel. Server errors and transport failures are thrown as
// rpc::Error; a proxy that disagrees with the catalogue throws std::logic_error before sending.
#include "server/RemoteCallChannel.h"

#include "core/Currency.h"
#include "rpc/WireValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <variant>
#include <vector>

namespace server {

// The class is final and holds a reference member, so instances can be built but not
// copy-assigned; ClientEnvironment makes a fresh proxy whenever it is given a new channel.
class TServerMethodsBaseClient final {
public:
    // Borrows the channel without owning it, so the channel must outlive this proxy, and every
    // call made through the proxy travels on it.
    explicit TServerMethodsBaseClient(RemoteCallChannel &channel) : m_channel(channel) {}

    // Sends one JSON value and gets no result back, so a thrown rpc::Error is the only sign that
    // the call failed.
    void DSServerModuleCreate(const QJsonValue &Sender);
    // Returns the server's clock reading, not the local time of the client.
    QDateTime ServerGetServerDateTime();
    qint32 GetVersionNo();
    QString GetApplicationExeDownloadLink();
    // The QByteArray result is a packet still in its wire form, so the caller unwraps it before
    // reading rows; the same holds for each QByteArray return below.
    QByteArray InterfaceGetModuleTableData(qint64 intCode, qint32 intModuleNo, const QString &strWhere);
    // Besides the returned QString, this call writes intUserDatabaseCode, its only `var`
    // parameter, from the server's reply.
    QString ServerCheckDatabase(const QString &strDatabaseName, const QString &strPassword, qint64 &intUserDatabaseCode);
    QByteArray InterfaceGetModuleSqlData(qint64 intCode, qint32 intModuleNo, qint32 intTableNo, const QString &strWhere, const QString &strGroupByField);
    QByteArray InterfaceGetModuleSqlFieldData(qint64 intCode, qint32 intModuleNo, qint32 intTableNo, const QString &strWhere, const QString &strGroupByField, const QString &strFieldList);
    // intSyncedTableIndex is sent like the other parameters and then overwritten with the server's
    // reply, so one variable can carry the index from one sync call into the next.
    QByteArray InterfaceSyncModuleTable(qint64 intCode, qint32 intModuleNo, const QString &strEditDate, qint32 &intSyncedTableIndex);
    QByteArray InterfaceSyncModuleRefTableList(qint64 intCode, qint32 intModuleNo, qint32 intTableNo, const QString &strEditDateList, qint32 &intSyncedTableIndex);
    // OleDelta goes out as the bytes given, so the caller must pass an already wrapped packet.
    qint32 ServerApplyUpdates(qint64 intCode, qint32 intModuleNo, qint32 intTableNo, const QByteArray &OleDelta);
    qint32 ApplyUpdatesAndBackupDeleted(qint64 intCode, qint32 intModuleNo, const QByteArray &OleDelta);
    qint64 ServerGetNewOrderNo(qint64 intCode, qint32 intModuleNo);
    // Two `var` parameters of different kinds, qint32 and QString, each matching one alternative
    // of VarTarget.
    qint32 ServerDeleteOrder(qint64 intCode, qint32 intModuleNo, qint32 intOperatorNo, const QString &strOrderNo, qint32 &intUseModuleNo, QString &strKeyFieldValue);
    qint32 ExecProcedureAfterSave(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo);
    qint32 ServerAuditOrder(qint64 intCode, qint32 intModuleNo, qint32 intAuditorNo, const QString &strOrderNo, bool IsAudit, qint32 &intUseModuleNo, QString &strKeyFieldValue);
    QString ServerGetSystemParameter(qint64 intCode, const QString &strSystemParameterCode);
    QByteArray InterfaceGetEmployeeModuleRight(qint64 intCode, qint32 intEmployeeNo);
    qint32 ServerInsertEmployeeModuleRight(qint64 intCode, qint32 intEmployeeNo);
    qint32 ServerInsertEmployeeModuleOperationRight(qint64 intCode, qint32 intEmployeeNo);
    QByteArray InterfaceGetSuggestionQuantity(qint64 intCode, const QString &strWhere, qint32 intLastSaleDays, qint32 intTransportationDays);
    qint32 UpdateProfitLossQuantity(qint64 intCode, qint32 intModuleNo, const QString &strOrderNo, bool IsAll);
    qint32 ServerDeleteTableRecord(qint64 intCode, const QString &strTableName, const QString &strKeyFieldName, const QString &strKeyFieldValue);
    qint32 ServerBackupTableRecord(qint64 intCode, const QString &strTableName, const QString &strKeyFieldName, const QString &strWhere);
    qint32 ServerSaveOperationLog(qint64 intCode, qint32 intModuleNo, qint32 intEmployeeNo, const QString &strOperationContent);
    // KeyFieldValue and strAnotherKeyFieldValue are `var` strings, while intEmployeeNo after them
    // is sent by value; the position, not the name, decides where each one goes on the wire.
    qint32 SaveBaseData(qint64 intCode, qint32 intModuleNo, const QByteArray &DataSetData, QString &KeyFieldValue, QString &strAnotherKeyFieldValue, qint32 intEmployeeNo);
    qint32 DeleteBaseData(qint64 intCode, qint32 intModuleNo, const QString &strKeyFieldValue, qint32 intEmployeeNo);
    qint32 DeleteGoodsSKU(qint64 intCode, qint32 intGoodsNo);
    qint32 CheckDataUsage(qint64 intCode, qint32 intModuleNo, const QString &strFieldValue, qint32 &intUseModuleNo, QString &strKeyFieldValue);
    // Returns a bool and also fills the two `var` strings strSKU and strGoodsCode from the
    // server's reply.
    bool CheckEditedGoodsSKU(qint64 intCode, const QByteArray &DataSetData, QString &strSKU, QString &strGoodsCode);
    QByteArray AccessQuerySql(const QString &strPassword, const QString &strSQL);
    // ServerCreateUserDatabase2 and 3 repeat this signature and only add trailing QString
    // parameters; strUserDatabasePassword is a `var` in all three.
    QString ServerCreateUserDatabase(const QString &strPassword, const QString &strDatabaseName, QString &strUserDatabasePassword);
    QString ServerCreateUserDatabase2(const QString &strPassword, const QString &strDatabaseName, QString &strUserDatabasePassword, const QString &strContactInformation);
    QString ServerCreateUserDatabase3(const QString &strPassword, const QString &strDatabaseName, QString &strUserDatabasePassword, const QString &strContactInformation, const QString &strChannelOfHearingAbout);
    QString ServerGetUserDatabaseTestList(qint32 intVersionNo);
    QByteArray InterfaceGetUserDatabaseInfo(qint64 intCode);
    QString ServerAccessApplyUpdate(const QString &strPassword, const QString &strTableName, const QByteArray &Delta);
    qint32 GetUnAuditOrderCount(qint64 intCode, qint32 intModuleNo);
    qint32 InventoryGetQuantityOutOfLimitCount(qint64 intCode);
    qint32 InventoryGetExpirationCount(qint64 intCode);
    // A core::Currency result keeps the money type on the client side; the same type fills the
    // `var` of ServerGetUnassignedParentPaymentAmount.
    core::Currency GetOrderLastPrice(qint64 intCode, qint32 intModuleNo, qint32 intCustomerNo, qint32 intDetailUseKeyFieldValue);
    QByteArray InterfaceGetPaymentInfo(qint64 intCode, qint32 intModuleNo, const QString &strOrderNo);
    QString ServerTest1(const QString &strInput);
    QString ServerTest2(const QString &strInput);
    // Returns a bool and fills crcUnassignedParentPaymentAmount, the one Currency `var` among
    // these methods, through the core::Currency* alternative of VarTarget.
    bool ServerGetUnassignedParentPaymentAmount(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo, core::Currency &crcUnassignedParentPaymentAmount);
    core::Currency GetOrderDetailPrice(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo, const QString &strDetailUseKeyFieldValue);
    bool ServerExistsOrderNo(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo);
    qint64 ServerGetMaxOrderNo(qint64 intCode, qint32 intModuleNo);
    qint64 ServerGetNavigateOrderNo(qint64 intCode, qint32 intModuleNo, qint32 intAuditFlag, qint32 intNavigateFlag, qint64 intOrderNo, qint32 intCreatorNo);
    qint64 ServerGetOrderNoBySourceOrderNo(qint64 intCode, qint32 intModuleNo, qint64 intSourceOrderNo);
    // Returns a qint64 and also writes intAnotherOrderNo, so one round trip yields two order
    // numbers.
    qint64 ServerGetAnotherOrderOfThisYearMonth(qint64 intCode, qint32 intModuleNo, qint32 intBusinessYear, qint32 intBusinessMonth, qint64 intOrderNo, qint64 &intAnotherOrderNo);
    QByteArray InterfaceGetStatementOfFinancialPosition(qint64 intCode, const QDateTime &dtBeginDate, const QDateTime &dtEndDate);
    // Returns nothing, so success is simply the absence of an exception.
    void ServerIncPrintedCount(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo);
    QByteArray GetDifferenceQuantityBetweenTwoOrderDetail(qint64 intCode, qint32 intModuleNo, qint32 intModuleNo2, qint64 intOrderNo, qint64 intOrderNo2, qint32 intOperatorTypeNo);
    qint32 UpdateQuantityAbandonFinishFlag(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo, bool blnQuantityAbandonFinishFlag);
    QByteArray GetUnMrpGoodsManufactureOrder(qint64 intCode);
    QByteArray InterfaceMrpCalculate(qint64 intCode, const QString &strOrderNoList, bool blnCommitTrans);
    QByteArray GetEmployeeSalaryAmount(qint64 intCode, qint32 intBusinessYear, qint32 intBusinessMonth);
    // Unlike most calls here, it takes no leading qint64 parameter; intEditCount is a `var`
    // written from the reply.
    QByteArray InterfaceGetSystemDataByIndex(qint32 intIndex, qint32 &intEditCount);
    bool InterfaceSupplyChain_SaveForeignOrder(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo);
    bool InterfaceUserDatabaseModifyPassword(const QString &strUserDatabaseName, const QString &strPassword, const QString &strNewPassword);
    QString JsonTest1(const QString &s1, const QString &s2);
    // The only method here that returns a QJsonArray; JsonTest1 takes the same parameters and
    // returns a QString.
    QJsonArray JsonTest2(const QString &s1, const QString &s2);
    // strParametersList travels as one QString, so any structure inside it is left to the caller
    // and the server.
    QString InterfaceJson(const QString &strFunctionName, const QString &strParametersList);
    // Ours: checks an employee's password and binds the session to that employee.
    QString ServerEmployeeLogin(qint64 intCode, qint32 intEmployeeNo, const QString &strPassword);
    // Ours: a remembered-login token for the account set (intEmployeeNo = -1) or the logged-in employee.
    QString ServerIssueLoginToken(qint64 intCode, qint32 intEmployeeNo);

    // Where a `var` parameter's returned value goes.
    using VarTarget = std::variant<qint32 *, qint64 *, bool *, QString *, core::Currency *>;

private:
    // Private, so only the proxy's own methods call it. vars defaults to empty for calls without
    // `var` parameters, and its pointers must stay valid until invoke returns.
    rpc::CallResult invoke(QStringView method, std::vector<rpc::WireValue> params,
                           std::initializer_list<VarTarget> vars = {});

    // Non-owning, so destroying the proxy leaves the channel untouched.
    RemoteCallChannel &m_channel;
};

} // namespace server
