/*
 * Acts as a typed client proxy for the server's methods. Each public method packs its arguments
 * into rpc::WireValue items, sends them through the shared invoke step and converts the answer's
 * result to its C++ return type. invoke looks the method up in the rpc method catalogue and checks
 * the outgoing parameters and var targets against that entry before anything is sent. It then
 * makes the call on m_channel, checks the result's kind and copies each var parameter from the
 * answer back into the caller's variable. A disagreement between a method here and the catalogue
 * raises std::logic_error before the call, while an answer of the wrong shape raises
 * rpc::ProtocolError after it.
 */
#include "ServerMethodsBaseClient.h"

#include "rpc/Errors.h"
#include "rpc/MethodCatalogue.h"

#include <stdexcept>

namespace server {
namespace {

using W = rpc::WireValue;

// Raises a std::logic_error whose text names the method and the mismatch, for example "proxy
// method X disagrees with the method catalogue: 3 parameters instead of 4". This error means a
// method in this proxy does not match the catalogue; it does not come from the server.
[[noreturn]] void disagree(const rpc::MethodSpec &spec, const QString &what)
{
    throw std::logic_error(QStringLiteral("proxy method %1 disagrees with the method catalogue: %2")
                               .arg(spec.name, what)
                               .toStdString());
}

// Only five kinds can be written back, and each needs its matching pointer alternative. For
// example, a qint32* target does not fit an Int64 var parameter, even though the value would
// convert.
bool targetFits(const TServerMethodsBaseClient::VarTarget &target, rpc::WireKind kind)
{
    switch (kind) {
    case rpc::WireKind::Int32: return std::holds_alternative<qint32 *>(target);
    case rpc::WireKind::Int64: return std::holds_alternative<qint64 *>(target);
    case rpc::WireKind::Boolean: return std::holds_alternative<bool *>(target);
    case rpc::WireKind::WideString: return std::holds_alternative<QString *>(target);
    case rpc::WireKind::Currency: return std::holds_alternative<core::Currency *>(target);
    // No other kind has a target type, so a var parameter of any other kind always makes
    // checkAgainstCatalogue report a mismatch.
    default: return false;
    }
}

// The typed method must send exactly what the catalogue declares: same count, same kinds, one target
// for each var parameter. A null value stands for an absent date-time, packet or JSON.
void checkAgainstCatalogue(const rpc::MethodSpec &spec, const std::vector<W> &params,
                           std::initializer_list<TServerMethodsBaseClient::VarTarget> vars)
{
    // The count is compared before the kinds, so the loop below can index spec.params by each
    // position in params without going past its end.
    if (params.size() != spec.params.size())
        disagree(spec, QStringLiteral("%1 parameters instead of %2").arg(params.size()).arg(spec.params.size()));
    // Targets are used up in list order, one for each var parameter met while walking the
    // parameters from first to last. The braces in each wrapper must therefore list them in the
    // order the catalogue declares its var parameters.
    auto target = vars.begin();
    for (size_t i = 0; i < params.size(); ++i) {
        const rpc::ParamSpec &p = spec.params[i];
        // A null value is accepted for any declared kind. A non-null value must have exactly the
        // declared kind, so sending W::int32 where the catalogue says Int64 is rejected rather
        // than widened.
        if (!params[i].isNull() && params[i].kind() != p.kind)
            disagree(spec, QStringLiteral("parameter %1 is sent as %2").arg(p.name, rpc::wireKindName(params[i].kind())));
        if (!p.isVar)
            continue;
        // Take a six-parameter method whose last two are declared var as Int32 then WideString.
        // The targets {&useModuleNo, &keyFieldValue} pass this check. Listed the other way round,
        // they fail at the first var parameter, because a QString* does not fit Int32.
        if (target == vars.end() || !targetFits(*target, p.kind))
            disagree(spec, QStringLiteral("var parameter %1 has no fitting target").arg(p.name));
        ++target;
    }
    // Leftover targets are also rejected. After this check targets and var parameters pair up one
    // to one, which lets readVars advance without a bound check.
    if (target != vars.end())
        disagree(spec, QStringLiteral("more var targets than var parameters"));
}

// Checks values on the answer side. A null value passes whatever kind is expected. A non-null
// value of another kind is blamed on the server as rpc::ProtocolError, naming the method, the item
// and both kinds.
void checkKind(const rpc::MethodSpec &spec, const QString &what, const W &value, rpc::WireKind expected)
{
    if (!value.isNull() && value.kind() != expected)
        throw rpc::ProtocolError(QStringLiteral("The server answered %1 with %2 of kind %3 instead of %4.")
                                     .arg(spec.name, what, rpc::wireKindName(value.kind()), rpc::wireKindName(expected)));
}

// Writes a returned value through whichever pointer the target holds, using the WireValue accessor
// for that pointer's type. targetFits already matched the pointer type to the declared kind, and
// checkKind matched the value to it.
void assign(const TServerMethodsBaseClient::VarTarget &target, const W &value)
{
    std::visit(
        [&value](auto *out) {
            using T = std::remove_pointer_t<decltype(out)>;
            if constexpr (std::is_same_v<T, qint32>)
                *out = value.toInt32();
            else if constexpr (std::is_same_v<T, qint64>)
                *out = value.toInt64();
            else if constexpr (std::is_same_v<T, bool>)
                *out = value.toBool();
            else if constexpr (std::is_same_v<T, QString>)
                *out = value.toString();
            else
                *out = value.toCurrency();
        },
        target);
}

// Each var parameter takes the value at its position in the answer; the server returns every var
// parameter, and one it left alone comes back as it was sent.
void readVars(const rpc::MethodSpec &spec, const rpc::CallResult &answer,
              std::initializer_list<TServerMethodsBaseClient::VarTarget> vars)
{
    // The answer must carry every parameter position, not only the var ones, because var values
    // are picked by their index in the catalogue's list. For example, a four-parameter method
    // whose only var is the last still needs four values back.
    if (answer.params.size() != spec.params.size())
        throw rpc::ProtocolError(QStringLiteral("The answer to %1 carries %2 parameters instead of %3.")
                                     .arg(spec.name).arg(answer.params.size()).arg(spec.params.size()));
    // No end check on target is needed here. checkAgainstCatalogue ran on the same vars before the
    // call and proved there is exactly one target per var parameter.
    auto target = vars.begin();
    for (size_t i = 0; i < spec.params.size(); ++i) {
        if (!spec.params[i].isVar)
            continue;
        const W &returned = answer.params[i];
        // Kinds are checked one var at a time. If a later var comes back with the wrong kind, the
        // exception is thrown after the earlier targets have already been overwritten.
        checkKind(spec, QStringLiteral("var parameter %1").arg(spec.params[i].name), returned, spec.params[i].kind);
        // A null returned value leaves the caller's variable holding the value that was sent.
        if (!returned.isNull())
            assign(*target, returned);
        ++target;
    }
}

} // namespace

// vars holds pointers into the caller's own variables. They are read before the call and written
// only after the answer arrives, all before invoke returns.
rpc::CallResult TServerMethodsBaseClient::invoke(QStringView method, std::vector<W> params,
                                                 std::initializer_list<VarTarget> vars)
{
    const rpc::MethodSpec *spec = rpc::findMethod(method);
    // A method name that is missing from the catalogue is treated as a programming error and
    // thrown before anything reaches the channel.
    if (!spec)
        throw std::logic_error("proxy method missing from the method catalogue: " + method.toString().toStdString());
    // All checks on the outgoing side happen first, so a wrapper that disagrees with the catalogue
    // never sends a call.
    checkAgainstCatalogue(*spec, params, vars);

    // The name put on the wire is the catalogue's spec->name. The parameter list is moved into the
    // call because nothing below reads it again.
    rpc::CallResult answer = m_channel.call(spec->name, std::move(params));
    // The result is checked before readVars runs, so a result of the wrong kind leaves every
    // caller variable untouched.
    checkKind(*spec, QStringLiteral("a result"), answer.result, spec->result);
    readVars(*spec, answer, vars);
    // The whole answer is returned so that each wrapper can convert the result with the accessor
    // for its own return type.
    return answer;
}

// Sends the JSON value as the only parameter. Nothing is returned; invoke's checks on the answer
// still apply.
void TServerMethodsBaseClient::DSServerModuleCreate(const QJsonValue &Sender)
{
    invoke(u"DSServerModuleCreate", {W::json(Sender)});
}

QDateTime TServerMethodsBaseClient::ServerGetServerDateTime()
{
    return invoke(u"ServerGetServerDateTime", {}).result.toDateTime();
}

qint32 TServerMethodsBaseClient::GetVersionNo()
{
    return invoke(u"GetVersionNo", {}).result.toInt32();
}

QString TServerMethodsBaseClient::GetApplicationExeDownloadLink()
{
    return invoke(u"GetApplicationExeDownloadLink", {}).result.toString();
}

QByteArray TServerMethodsBaseClient::InterfaceGetModuleTableData(qint64 intCode, qint32 intModuleNo, const QString &strWhere)
{
    return invoke(u"InterfaceGetModuleTableData", {W::int64(intCode), W::int32(intModuleNo), W::string(strWhere)}).result.toPacket();
}

// intUserDatabaseCode travels both ways. Its current value is sent as the third parameter, and a
// non-null value in the answer replaces it before the text result is returned.
QString TServerMethodsBaseClient::ServerCheckDatabase(const QString &strDatabaseName, const QString &strPassword, qint64 &intUserDatabaseCode)
{
    return invoke(u"ServerCheckDatabase", {W::string(strDatabaseName), W::string(strPassword), W::int64(intUserDatabaseCode)},
                  {&intUserDatabaseCode}).result.toString();
}

QByteArray TServerMethodsBaseClient::InterfaceGetModuleSqlData(qint64 intCode, qint32 intModuleNo, qint32 intTableNo, const QString &strWhere, const QString &strGroupByField)
{
    return invoke(u"InterfaceGetModuleSqlData", {W::int64(intCode), W::int32(intModuleNo), W::int32(intTableNo), W::string(strWhere), W::string(strGroupByField)}).result.toPacket();
}

QByteArray TServerMethodsBaseClient::InterfaceGetModuleSqlFieldData(qint64 intCode, qint32 intModuleNo, qint32 intTableNo, const QString &strWhere, const QString &strGroupByField, const QString &strFieldList)
{
    return invoke(u"InterfaceGetModuleSqlFieldData", {W::int64(intCode), W::int32(intModuleNo), W::int32(intTableNo), W::string(strWhere), W::string(strGroupByField), W::string(strFieldList)}).result.toPacket();
}

// intSyncedTableIndex is sent with its current value and replaced by the one in the answer. The
// data itself comes back as the result packet.
QByteArray TServerMethodsBaseClient::InterfaceSyncModuleTable(qint64 intCode, qint32 intModuleNo, const QString &strEditDate, qint32 &intSyncedTableIndex)
{
    return invoke(u"InterfaceSyncModuleTable", {W::int64(intCode), W::int32(intModuleNo), W::string(strEditDate), W::int32(intSyncedTableIndex)},
                  {&intSyncedTableIndex}).result.toPacket();
}

QByteArray TServerMethodsBaseClient::InterfaceSyncModuleRefTableList(qint64 intCode, qint32 intModuleNo, qint32 intTableNo, const QString &strEditDateList, qint32 &intSyncedTableIndex)
{
    return invoke(u"InterfaceSyncModuleRefTableList", {W::int64(intCode), W::int32(intModuleNo), W::int32(intTableNo), W::string(strEditDateList), W::int32(intSyncedTableIndex)},
                  {&intSyncedTableIndex}).result.toPacket();
}

// The delta goes out as a packet parameter. The Int32 result is returned unchanged; what its
// values mean is left to the callers.
qint32 TServerMethodsBaseClient::ServerApplyUpdates(qint64 intCode, qint32 intModuleNo, qint32 intTableNo, const QByteArray &OleDelta)
{
    return invoke(u"ServerApplyUpdates", {W::int64(intCode), W::int32(intModuleNo), W::int32(intTableNo), W::packet(OleDelta)}).result.toInt32();
}

qint32 TServerMethodsBaseClient::ApplyUpdatesAndBackupDeleted(qint64 intCode, qint32 intModuleNo, const QByteArray &OleDelta)
{
    return invoke(u"ApplyUpdatesAndBackupDeleted", {W::int64(intCode), W::int32(intModuleNo), W::packet(OleDelta)}).result.toInt32();
}

qint64 TServerMethodsBaseClient::ServerGetNewOrderNo(qint64 intCode, qint32 intModuleNo)
{
    return invoke(u"ServerGetNewOrderNo", {W::int64(intCode), W::int32(intModuleNo)}).result.toInt64();
}

// The two var targets follow the order of their positions in the sent list. Swapping them in the
// braces would fail the catalogue check, because an Int32 slot would then meet a QString pointer.
qint32 TServerMethodsBaseClient::ServerDeleteOrder(qint64 intCode, qint32 intModuleNo, qint32 intOperatorNo, const QString &strOrderNo, qint32 &intUseModuleNo, QString &strKeyFieldValue)
{
    return invoke(u"ServerDeleteOrder", {W::int64(intCode), W::int32(intModuleNo), W::int32(intOperatorNo), W::string(strOrderNo), W::int32(intUseModuleNo), W::string(strKeyFieldValue)},
                  {&intUseModuleNo, &strKeyFieldValue}).result.toInt32();
}

qint32 TServerMethodsBaseClient::ExecProcedureAfterSave(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo)
{
    return invoke(u"ExecProcedureAfterSave", {W::int64(intCode), W::int32(intModuleNo), W::int64(intOrderNo)}).result.toInt32();
}

qint32 TServerMethodsBaseClient::ServerAuditOrder(qint64 intCode, qint32 intModuleNo, qint32 intAuditorNo, const QString &strOrderNo, bool IsAudit, qint32 &intUseModuleNo, QString &strKeyFieldValue)
{
    // IsAudit goes out as a Boolean, ahead of the two var parameters. The same method covers both
    // directions of an audit.
    return invoke(u"ServerAuditOrder", {W::int64(intCode), W::int32(intModuleNo), W::int32(intAuditorNo), W::string(strOrderNo), W::boolean(IsAudit), W::int32(intUseModuleNo), W::string(strKeyFieldValue)},
                  {&intUseModuleNo, &strKeyFieldValue}).result.toInt32();
}

QString TServerMethodsBaseClient::ServerGetSystemParameter(qint64 intCode, const QString &strSystemParameterCode)
{
    return invoke(u"ServerGetSystemParameter", {W::int64(intCode), W::string(strSystemParameterCode)}).result.toString();
}

QByteArray TServerMethodsBaseClient::InterfaceGetEmployeeModuleRight(qint64 intCode, qint32 intEmployeeNo)
{
    return invoke(u"InterfaceGetEmployeeModuleRight", {W::int64(intCode), W::int32(intEmployeeNo)}).result.toPacket();
}

qint32 TServerMethodsBaseClient::ServerInsertEmployeeModuleRight(qint64 intCode, qint32 intEmployeeNo)
{
    return invoke(u"ServerInsertEmployeeModuleRight", {W::int64(intCode), W::int32(intEmployeeNo)}).result.toInt32();
}

qint32 TServerMethodsBaseClient::ServerInsertEmployeeModuleOperationRight(qint64 intCode, qint32 intEmployeeNo)
{
    return invoke(u"ServerInsertEmployeeModuleOperationRight", {W::int64(intCode), W::int32(intEmployeeNo)}).result.toInt32();
}

QByteArray TServerMethodsBaseClient::InterfaceGetSuggestionQuantity(qint64 intCode, const QString &strWhere, qint32 intLastSaleDays, qint32 intTransportationDays)
{
    return invoke(u"InterfaceGetSuggestionQuantity", {W::int64(intCode), W::string(strWhere), W::int32(intLastSaleDays), W::int32(intTransportationDays)}).result.toPacket();
}

qint32 TServerMethodsBaseClient::UpdateProfitLossQuantity(qint64 intCode, qint32 intModuleNo, const QString &strOrderNo, bool IsAll)
{
    return invoke(u"UpdateProfitLossQuantity", {W::int64(intCode), W::int32(intModuleNo), W::string(strOrderNo), W::boolean(IsAll)}).result.toInt32();
}

qint32 TServerMethodsBaseClient::ServerDeleteTableRecord(qint64 intCode, const QString &strTableName, const QString &strKeyFieldName, const QString &strKeyFieldValue)
{
    return invoke(u"ServerDeleteTableRecord", {W::int64(intCode), W::string(strTableName), W::string(strKeyFieldName), W::string(strKeyFieldValue)}).result.toInt32();
}

qint32 TServerMethodsBaseClient::ServerBackupTableRecord(qint64 intCode, const QString &strTableName, const QString &strKeyFieldName, const QString &strWhere)
{
    return invoke(u"ServerBackupTableRecord", {W::int64(intCode), W::string(strTableName), W::string(strKeyFieldName), W::string(strWhere)}).result.toInt32();
}

qint32 TServerMethodsBaseClient::ServerSaveOperationLog(qint64 intCode, qint32 intModuleNo, qint32 intEmployeeNo, const QString &strOperationContent)
{
    return invoke(u"ServerSaveOperationLog", {W::int64(intCode), W::int32(intModuleNo), W::int32(intEmployeeNo), W::string(strOperationContent)}).result.toInt32();
}

// The two key-field strings sit before intEmployeeNo in the sent list. Var parameters need not
// come last, because readVars picks them by catalogue position, not from the end.
qint32 TServerMethodsBaseClient::SaveBaseData(qint64 intCode, qint32 intModuleNo, const QByteArray &DataSetData, QString &KeyFieldValue, QString &strAnotherKeyFieldValue, qint32 intEmployeeNo)
{
    return invoke(u"SaveBaseData", {W::int64(intCode), W::int32(intModuleNo), W::packet(DataSetData), W::string(KeyFieldValue), W::string(strAnotherKeyFieldValue), W::int32(intEmployeeNo)},
                  {&KeyFieldValue, &strAnotherKeyFieldValue}).result.toInt32();
}

qint32 TServerMethodsBaseClient::DeleteBaseData(qint64 intCode, qint32 intModuleNo, const QString &strKeyFieldValue, qint32 intEmployeeNo)
{
    return invoke(u"DeleteBaseData", {W::int64(intCode), W::int32(intModuleNo), W::string(strKeyFieldValue), W::int32(intEmployeeNo)}).result.toInt32();
}

qint32 TServerMethodsBaseClient::DeleteGoodsSKU(qint64 intCode, qint32 intGoodsNo)
{
    return invoke(u"DeleteGoodsSKU", {W::int64(intCode), W::int32(intGoodsNo)}).result.toInt32();
}

qint32 TServerMethodsBaseClient::CheckDataUsage(qint64 intCode, qint32 intModuleNo, const QString &strFieldValue, qint32 &intUseModuleNo, QString &strKeyFieldValue)
{
    return invoke(u"CheckDataUsage", {W::int64(intCode), W::int32(intModuleNo), W::string(strFieldValue), W::int32(intUseModuleNo), W::string(strKeyFieldValue)},
                  {&intUseModuleNo, &strKeyFieldValue}).result.toInt32();
}

bool TServerMethodsBaseClient::CheckEditedGoodsSKU(qint64 intCode, const QByteArray &DataSetData, QString &strSKU, QString &strGoodsCode)
{
    // The data set goes out as a single packet parameter. strSKU and strGoodsCode are overwritten
    // from the answer, and the boolean result is returned.
    return invoke(u"CheckEditedGoodsSKU", {W::int64(intCode), W::packet(DataSetData), W::string(strSKU), W::string(strGoodsCode)},
                  {&strSKU, &strGoodsCode}).result.toBool();
}

QByteArray TServerMethodsBaseClient::AccessQuerySql(const QString &strPassword, const QString &strSQL)
{
    return invoke(u"AccessQuerySql", {W::string(strPassword), W::string(strSQL)}).result.toPacket();
}

QString TServerMethodsBaseClient::ServerCreateUserDatabase(const QString &strPassword, const QString &strDatabaseName, QString &strUserDatabasePassword)
{
    // ServerCreateUserDatabase, ServerCreateUserDatabase2 and ServerCreateUserDatabase3 are three
    // separate catalogue entries taking three, four and five parameters. In each,
    // strUserDatabasePassword is the one var parameter written back.
    return invoke(u"ServerCreateUserDatabase", {W::string(strPassword), W::string(strDatabaseName), W::string(strUserDatabasePassword)},
                  {&strUserDatabasePassword}).result.toString();
}

QString TServerMethodsBaseClient::ServerCreateUserDatabase2(const QString &strPassword, const QString &strDatabaseName, QString &strUserDatabasePassword, const QString &strContactInformation)
{
    return invoke(u"ServerCreateUserDatabase2", {W::string(strPassword), W::string(strDatabaseName), W::string(strUserDatabasePassword), W::string(strContactInformation)},
                  {&strUserDatabasePassword}).result.toString();
}

QString TServerMethodsBaseClient::ServerCreateUserDatabase3(const QString &strPassword, const QString &strDatabaseName, QString &strUserDatabasePassword, const QString &strContactInformation, const QString &strChannelOfHearingAbout)
{
    return invoke(u"ServerCreateUserDatabase3", {W::string(strPassword), W::string(strDatabaseName), W::string(strUserDatabasePassword), W::string(strContactInformation), W::string(strChannelOfHearingAbout)},
                  {&strUserDatabasePassword}).result.toString();
}

QString TServerMethodsBaseClient::ServerGetUserDatabaseTestList(qint32 intVersionNo)
{
    return invoke(u"ServerGetUserDatabaseTestList", {W::int32(intVersionNo)}).result.toString();
}

QByteArray TServerMethodsBaseClient::InterfaceGetUserDatabaseInfo(qint64 intCode)
{
    return invoke(u"InterfaceGetUserDatabaseInfo", {W::int64(intCode)}).result.toPacket();
}

QString TServerMethodsBaseClient::ServerAccessApplyUpdate(const QString &strPassword, const QString &strTableName, const QByteArray &Delta)
{
    return invoke(u"ServerAccessApplyUpdate", {W::string(strPassword), W::string(strTableName), W::packet(Delta)}).result.toString();
}

qint32 TServerMethodsBaseClient::GetUnAuditOrderCount(qint64 intCode, qint32 intModuleNo)
{
    return invoke(u"GetUnAuditOrderCount", {W::int64(intCode), W::int32(intModuleNo)}).result.toInt32();
}

qint32 TServerMethodsBaseClient::InventoryGetQuantityOutOfLimitCount(qint64 intCode)
{
    return invoke(u"InventoryGetQuantityOutOfLimitCount", {W::int64(intCode)}).result.toInt32();
}

qint32 TServerMethodsBaseClient::InventoryGetExpirationCount(qint64 intCode)
{
    return invoke(u"InventoryGetExpirationCount", {W::int64(intCode)}).result.toInt32();
}

core::Currency TServerMethodsBaseClient::GetOrderLastPrice(qint64 intCode, qint32 intModuleNo, qint32 intCustomerNo, qint32 intDetailUseKeyFieldValue)
{
    return invoke(u"GetOrderLastPrice", {W::int64(intCode), W::int32(intModuleNo), W::int32(intCustomerNo), W::int32(intDetailUseKeyFieldValue)}).result.toCurrency();
}

QByteArray TServerMethodsBaseClient::InterfaceGetPaymentInfo(qint64 intCode, qint32 intModuleNo, const QString &strOrderNo)
{
    return invoke(u"InterfaceGetPaymentInfo", {W::int64(intCode), W::int32(intModuleNo), W::string(strOrderNo)}).result.toPacket();
}

QString TServerMethodsBaseClient::ServerTest1(const QString &strInput)
{
    return invoke(u"ServerTest1", {W::string(strInput)}).result.toString();
}

QString TServerMethodsBaseClient::ServerTest2(const QString &strInput)
{
    return invoke(u"ServerTest2", {W::string(strInput)}).result.toString();
}

bool TServerMethodsBaseClient::ServerGetUnassignedParentPaymentAmount(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo, core::Currency &crcUnassignedParentPaymentAmount)
{
    // The currency amount is sent with its current value and written back through its
    // core::Currency target. The boolean result is returned separately.
    return invoke(u"ServerGetUnassignedParentPaymentAmount", {W::int64(intCode), W::int32(intModuleNo), W::int64(intOrderNo), W::currency(crcUnassignedParentPaymentAmount)},
                  {&crcUnassignedParentPaymentAmount}).result.toBool();
}

core::Currency TServerMethodsBaseClient::GetOrderDetailPrice(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo, const QString &strDetailUseKeyFieldValue)
{
    return invoke(u"GetOrderDetailPrice", {W::int64(intCode), W::int32(intModuleNo), W::int64(intOrderNo), W::string(strDetailUseKeyFieldValue)}).result.toCurrency();
}

bool TServerMethodsBaseClient::ServerExistsOrderNo(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo)
{
    return invoke(u"ServerExistsOrderNo", {W::int64(intCode), W::int32(intModuleNo), W::int64(intOrderNo)}).result.toBool();
}

qint64 TServerMethodsBaseClient::ServerGetMaxOrderNo(qint64 intCode, qint32 intModuleNo)
{
    return invoke(u"ServerGetMaxOrderNo", {W::int64(intCode), W::int32(intModuleNo)}).result.toInt64();
}

qint64 TServerMethodsBaseClient::ServerGetNavigateOrderNo(qint64 intCode, qint32 intModuleNo, qint32 intAuditFlag, qint32 intNavigateFlag, qint64 intOrderNo, qint32 intCreatorNo)
{
    return invoke(u"ServerGetNavigateOrderNo", {W::int64(intCode), W::int32(intModuleNo), W::int32(intAuditFlag), W::int32(intNavigateFlag), W::int64(intOrderNo), W::int32(intCreatorNo)}).result.toInt64();
}

qint64 TServerMethodsBaseClient::ServerGetOrderNoBySourceOrderNo(qint64 intCode, qint32 intModuleNo, qint64 intSourceOrderNo)
{
    return invoke(u"ServerGetOrderNoBySourceOrderNo", {W::int64(intCode), W::int32(intModuleNo), W::int64(intSourceOrderNo)}).result.toInt64();
}

qint64 TServerMethodsBaseClient::ServerGetAnotherOrderOfThisYearMonth(qint64 intCode, qint32 intModuleNo, qint32 intBusinessYear, qint32 intBusinessMonth, qint64 intOrderNo, qint64 &intAnotherOrderNo)
{
    // The result and intAnotherOrderNo are both Int64. The result is converted with toInt64, and
    // the var comes back through its qint64 target.
    return invoke(u"ServerGetAnotherOrderOfThisYearMonth", {W::int64(intCode), W::int32(intModuleNo), W::int32(intBusinessYear), W::int32(intBusinessMonth), W::int64(intOrderNo), W::int64(intAnotherOrderNo)},
                  {&intAnotherOrderNo}).result.toInt64();
}

QByteArray TServerMethodsBaseClient::InterfaceGetStatementOfFinancialPosition(qint64 intCode, const QDateTime &dtBeginDate, const QDateTime &dtEndDate)
{
    return invoke(u"InterfaceGetStatementOfFinancialPosition", {W::int64(intCode), W::dateTime(dtBeginDate), W::dateTime(dtEndDate)}).result.toPacket();
}

void TServerMethodsBaseClient::ServerIncPrintedCount(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo)
{
    // The result is discarded. invoke still checks it against the catalogue's declared result
    // kind, so a mismatched answer throws even here.
    invoke(u"ServerIncPrintedCount", {W::int64(intCode), W::int32(intModuleNo), W::int64(intOrderNo)});
}

QByteArray TServerMethodsBaseClient::GetDifferenceQuantityBetweenTwoOrderDetail(qint64 intCode, qint32 intModuleNo, qint32 intModuleNo2, qint64 intOrderNo, qint64 intOrderNo2, qint32 intOperatorTypeNo)
{
    return invoke(u"GetDifferenceQuantityBetweenTwoOrderDetail", {W::int64(intCode), W::int32(intModuleNo), W::int32(intModuleNo2), W::int64(intOrderNo), W::int64(intOrderNo2), W::int32(intOperatorTypeNo)}).result.toPacket();
}

qint32 TServerMethodsBaseClient::UpdateQuantityAbandonFinishFlag(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo, bool blnQuantityAbandonFinishFlag)
{
    return invoke(u"UpdateQuantityAbandonFinishFlag", {W::int64(intCode), W::int32(intModuleNo), W::int64(intOrderNo), W::boolean(blnQuantityAbandonFinishFlag)}).result.toInt32();
}

QByteArray TServerMethodsBaseClient::GetUnMrpGoodsManufactureOrder(qint64 intCode)
{
    return invoke(u"GetUnMrpGoodsManufactureOrder", {W::int64(intCode)}).result.toPacket();
}

QByteArray TServerMethodsBaseClient::InterfaceMrpCalculate(qint64 intCode, const QString &strOrderNoList, bool blnCommitTrans)
{
    return invoke(u"InterfaceMrpCalculate", {W::int64(intCode), W::string(strOrderNoList), W::boolean(blnCommitTrans)}).result.toPacket();
}

QByteArray TServerMethodsBaseClient::GetEmployeeSalaryAmount(qint64 intCode, qint32 intBusinessYear, qint32 intBusinessMonth)
{
    return invoke(u"GetEmployeeSalaryAmount", {W::int64(intCode), W::int32(intBusinessYear), W::int32(intBusinessMonth)}).result.toPacket();
}

QByteArray TServerMethodsBaseClient::InterfaceGetSystemDataByIndex(qint32 intIndex, qint32 &intEditCount)
{
    // No intCode is sent for this method. intEditCount goes out with its current value and is
    // replaced from the answer, alongside the result packet.
    return invoke(u"InterfaceGetSystemDataByIndex", {W::int32(intIndex), W::int32(intEditCount)},
                  {&intEditCount}).result.toPacket();
}

bool TServerMethodsBaseClient::InterfaceSupplyChain_SaveForeignOrder(qint64 intCode, qint32 intModuleNo, qint64 intOrderNo)
{
    return invoke(u"InterfaceSupplyChain_SaveForeignOrder", {W::int64(intCode), W::int32(intModuleNo), W::int64(intOrderNo)}).result.toBool();
}

bool TServerMethodsBaseClient::InterfaceUserDatabaseModifyPassword(const QString &strUserDatabaseName, const QString &strPassword, const QString &strNewPassword)
{
    return invoke(u"InterfaceUserDatabaseModifyPassword", {W::string(strUserDatabaseName), W::string(strPassword), W::string(strNewPassword)}).result.toBool();
}

QString TServerMethodsBaseClient::JsonTest1(const QString &s1, const QString &s2)
{
    return invoke(u"JsonTest1", {W::string(s1), W::string(s2)}).result.toString();
}

QJsonArray TServerMethodsBaseClient::JsonTest2(const QString &s1, const QString &s2)
{
    // The result must be of JSON kind or null. It is converted with toJson and then toArray, and
    // Qt's toArray gives an empty QJsonArray for a value that is not an array.
    return invoke(u"JsonTest2", {W::string(s1), W::string(s2)}).result.toJson().toArray();
}

QString TServerMethodsBaseClient::InterfaceJson(const QString &strFunctionName, const QString &strParametersList)
{
    return invoke(u"InterfaceJson", {W::string(strFunctionName), W::string(strParametersList)}).result.toString();
}

QString TServerMethodsBaseClient::ServerEmployeeLogin(qint64 intCode, qint32 intEmployeeNo, const QString &strPassword)
{
    return invoke(u"ServerEmployeeLogin", {W::int64(intCode), W::int32(intEmployeeNo), W::string(strPassword)}).result.toString();
}

QString TServerMethodsBaseClient::ServerIssueLoginToken(qint64 intCode, qint32 intEmployeeNo)
{
    // The employee number is sent exactly as given, including -1. The token text is returned
    // without any check of its content.
    return invoke(u"ServerIssueLoginToken", {W::int64(intCode), W::int32(intEmployeeNo)}).result.toString();
}
} // namespace server
