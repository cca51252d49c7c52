#pragma once
// One wrapper per server method the client uses, named after the method. Each wrapper makes the one call
// on the process's connection (frmBaseClientDataConnection) with the account-set code of its session,
// wraps outgoing and unwraps incoming data packets, and reports failure in the way fixed for it:
//   A  passed on:  an rpc::Error reaches the caller.
//   B  reported:   the failure's wording (CallFailure.h) and the error's message are shown as an error; the
//                  caller gets the neutral value (0, false, "", an empty packet, a closed data set).
//   C  hint code:  a failed call yields CallFailureHint (NetworkConnectionErrorCode when the server cannot
//                  be reached); a result above 0 has its hint text shown as an error, a server's refusal
//                  its wording and message; the number is returned.
//   D  silent code: a failed call yields CallFailureHint; nothing is shown.
//   E  text out:   a failed call yields the failure's wording and the error's message as the text result.
// Only a transport failure is worded as a network failure.
// Only rpc::Error (server error, transport or protocol failure, a damaged packet) is handled so;
// any other exception passes through unchanged.
#include "core/Currency.h"
#include "sql/ModuleDataRequest.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace core {
class DataSet;
}

namespace server {

// ---- A
QDateTime ServerGetServerDateTime();
int GetVersionNo();
QString GetApplicationExeDownloadLink();
qint64 ServerGetNewOrderNo(int moduleNo);
// The returned account-set code lands in the session's UserDatabaseCode. Result: "" when accepted.
// The password may be a token from ServerIssueLoginToken.
QString ServerCheckDatabase(const QString &databaseName, const QString &password);
// A remembered-login token for the checked account set (employeeNo -1) or the logged-in employee.
// "" when the server gives none (the login is then not remembered); nothing is shown.
QString ServerIssueLoginToken(int employeeNo);

// ---- B: data sets are closed before the call and filled from the answer; false when the call failed.
// The request goes to InterfaceGetModuleTableData, InterfaceGetModuleSqlData or InterfaceGetModuleSqlFieldData
// as its kind says (the table number, group-by and field list only where the method takes them).
bool InterfaceGetModuleData(core::DataSet &dataSet, const sql::ModuleDataRequest &request);
bool InterfaceGetEmployeeModuleRight(core::DataSet &dataSet, int employeeNo);
bool InterfaceGetSuggestionQuantity(core::DataSet &dataSet, const QString &where, int lastSaleDays,
                                    int transportationDays);
// ---- B returning the unwrapped packet (empty on failure or when there is no data).
QByteArray InterfaceSyncModuleTable(int moduleNo, const QString &editDate, int &syncedTableIndex);
QByteArray InterfaceSyncModuleRefTableList(int moduleNo, int tableNo, const QString &editDateList,
                                           int &syncedTableIndex);
QByteArray InterfaceGetStatementOfFinancialPosition(const QDateTime &beginDate, const QDateTime &endDate);
QByteArray GetDifferenceQuantityBetweenTwoOrderDetail(int moduleNo, int moduleNo2, qint64 orderNo, qint64 orderNo2,
                                                      int operatorTypeNo);
QByteArray GetUnMrpGoodsManufactureOrder();
QByteArray InterfaceMrpCalculate(const QString &orderNoList, bool commitTrans);
QByteArray GetEmployeeSalaryAmount(int businessYear, int businessMonth);
// System data is common to all account sets: no account-set code.
QByteArray InterfaceGetSystemDataByIndex(int index, int &editCount);
// ---- B returning values
int CheckDataUsage(int moduleNo, const QString &fieldValue, int &useModuleNo, QString &keyFieldValue);
QString ServerGetSystemParameter(const QString &systemParameterCode);
QString ServerGetUserDatabaseTestList();   // sends ClientVersionNo
int GetUnAuditOrderCount(int moduleNo);
int InventoryGetQuantityOutOfLimitCount();
int InventoryGetExpirationCount();
// Sends the whole data set (not its changes).
bool CheckEditedGoodsSKU(const core::DataSet &dataSet, QString &sku, QString &goodsCode);
// NetworkConnectionErrorCode when the call failed.
int ExecProcedureAfterSave(int moduleNo, qint64 orderNo);
bool ServerGetUnassignedParentPaymentAmount(int moduleNo, qint64 orderNo, core::Currency &unassignedParentPaymentAmount);
core::Currency GetOrderDetailPrice(int moduleNo, qint64 orderNo, const QString &detailUseKeyFieldValue);
bool ServerExistsOrderNo(int moduleNo, qint64 orderNo);
qint64 ServerGetMaxOrderNo(int moduleNo);
qint64 ServerGetNavigateOrderNo(int moduleNo, int auditFlag, int navigateFlag, qint64 orderNo, int creatorNo);
void ServerIncPrintedCount(int moduleNo, qint64 orderNo);
int UpdateQuantityAbandonFinishFlag(int moduleNo, qint64 orderNo, bool quantityAbandonFinishFlag);
core::Currency GetOrderLastPrice(int moduleNo, int customerNo, int detailUseKeyFieldValue);
bool InterfaceSupplyChain_SaveForeignOrder(int moduleNo, qint64 orderNo);
bool InterfaceUserDatabaseModifyPassword(const QString &userDatabaseName, const QString &password,
                                         const QString &newPassword);

// ---- C
int ServerDeleteOrder(int moduleNo, int operatorNo, const QString &orderNo, int &useModuleNo, QString &keyFieldValue);
// A pending edit is posted first; a data set without changes makes no call and gives 0; sends the changes.
int ServerApplyUpdates(core::DataSet &dataSet, int moduleNo, int tableNo);
// `showRefusal` false: the caller words the refusal itself.
int ApplyUpdatesAndBackupDeleted(core::DataSet &dataSet, int moduleNo, bool showRefusal = true);
int ServerInsertEmployeeModuleRight(int employeeNo);
int ServerInsertEmployeeModuleOperationRight(int employeeNo);
int UpdateProfitLossQuantity(int moduleNo, const QString &orderNo, bool isAll);
int ServerSaveOperationLog(int moduleNo, int employeeNo, const QString &operationContent);
int DeleteGoodsSKU(int goodsNo);
// A pending edit is posted first; a data set without changes makes no call and gives 0; sends the whole
// data set and receives the saved record's keys.
int SaveBaseData(core::DataSet &dataSet, int moduleNo, QString &keyFieldValue, QString &anotherKeyFieldValue,
                 int employeeNo);
// Deletes as the session's logged-in employee.
int DeleteBaseData(int moduleNo, const QString &keyFieldValue);
// The 64-bit result is a hint number.
qint64 ServerGetAnotherOrderOfThisYearMonth(int moduleNo, int businessYear, int businessMonth, qint64 orderNo,
                                            qint64 &anotherOrderNo);

// ---- D: used for auditing and for undoing an audit.
int ServerAuditOrder(int moduleNo, int auditorNo, const QString &orderNo, bool isAudit, int &useModuleNo,
                     QString &keyFieldValue);

// ---- E: "" on success, else the text for the user.
QString ServerCreateUserDatabase3(const QString &databaseName, QString &userDatabasePassword,
                                  const QString &contactInformation, const QString &channelOfHearingAbout);
QString InterfaceGetUserDatabaseInfo(core::DataSet &dataSet);
// Checks the employee's password on the server and binds the session to the employee; on success the
// session's LoginEmployeeNo is set.
QString ServerEmployeeLogin(int employeeNo, const QString &password);

} // namespace server
