// The typed proxy against the method catalogue: one method per entry in catalogue order, parameters sent
// with the declared kinds, var parameters read back, answers of the wrong kind refused.
#include "QtPrinters.h"

#include "server/ServerMethodsBaseClient.h"

#include "rpc/Errors.h"
#include "rpc/MethodCatalogue.h"

#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>

using server::TServerMethodsBaseClient;

namespace {

using W = rpc::WireValue;

// Answers every call as the catalogue says, changing each var parameter to a recognisable value.
class CatalogueAnsweringChannel final : public server::RemoteCallChannel {
public:
    // When false, each var parameter comes back with the value that was sent.
    bool changeVars = true;
    // When set, this replaces the catalogue-kind answer, so a test can send an answer of the wrong
    // kind.
    std::optional<W> forcedResult;
    // Each call's method name and parameters, exactly as the proxy sent them.
    std::vector<std::pair<QString, std::vector<W>>> calls;

    // Records the call, then looks the method up; an unknown name throws a RemoteError of the
    // UnknownMethod class. The result is the sample for the declared result kind, or forcedResult.
    // The parameters are echoed back, with each var parameter replaced by its kind's sample while
    // changeVars is true.
    rpc::CallResult call(const QString &method, std::vector<W> params) override
    {
        // Recorded before the lookup, so a call to an unknown method still shows in `calls`.
        calls.emplace_back(method, params);
        const rpc::MethodSpec *spec = rpc::findMethod(method);
        if (!spec)
            throw rpc::RemoteError(rpc::errorclass::UnknownMethod, method);
        rpc::CallResult answer;
        answer.result = forcedResult ? *forcedResult : sample(spec->result);
        // Echoing the sent values means an untouched var parameter reads back as the value the
        // caller passed.
        answer.params = std::move(params);
        for (size_t i = 0; i < spec->params.size(); ++i)
            if (spec->params[i].isVar && changeVars)
                answer.params[i] = sample(spec->params[i].kind);
        return answer;
    }

    // One fixed value per wire kind, which expectChanged and TypedResultsAndUntouchedVars compare
    // against. Any other kind answers a null value.
    static W sample(rpc::WireKind kind)
    {
        switch (kind) {
        case rpc::WireKind::WideString: return W::string("changed");
        case rpc::WireKind::Int32: return W::int32(77);
        case rpc::WireKind::Int64: return W::int64(88);
        case rpc::WireKind::Boolean: return W::boolean(false);
        case rpc::WireKind::DateTime: return W::dateTime(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
        case rpc::WireKind::Currency: return W::currency(core::Currency::fromScaled(15000));
        case rpc::WireKind::Packet: return W::packet("wrapped");
        case rpc::WireKind::Json: return W::json(QJsonArray{1, 2});
        default: return W();
        }
    }
};

// The overload is chosen by the var's C++ type. A qint64 var therefore expects 88, the Int64
// sample, and a qint32 var expects 77.
void expectChanged(const QString &v) { EXPECT_EQ(v, "changed"); }
void expectChanged(qint32 v) { EXPECT_EQ(v, 77); }
void expectChanged(qint64 v) { EXPECT_EQ(v, 88); }
void expectChanged(core::Currency v) { EXPECT_EQ(v, core::Currency::fromScaled(15000)); }

// method is the catalogue name as a UTF-16 literal. call invokes the proxy once and checks that
// any var parameters changed.
struct Probe {
    const char16_t *method;
    std::function<void(TServerMethodsBaseClient &)> call;
};

// One call of every proxy method, in declaration order.
const std::vector<Probe> &probes()
{
    // Built once, in catalogue order; OneMethodPerCatalogueEntryInOrder checks that order. Each
    // argument is written with an explicit Qt type so that it matches the parameter's declared
    // type.
    static const std::vector<Probe> all = {
    {u"DSServerModuleCreate", [](TServerMethodsBaseClient &p) {
        p.DSServerModuleCreate(QJsonValue(QJsonObject{{"a", 1}}));
    }},
    {u"ServerGetServerDateTime", [](TServerMethodsBaseClient &p) {
        p.ServerGetServerDateTime();
    }},
    {u"GetVersionNo", [](TServerMethodsBaseClient &p) {
        p.GetVersionNo();
    }},
    {u"GetApplicationExeDownloadLink", [](TServerMethodsBaseClient &p) {
        p.GetApplicationExeDownloadLink();
    }},
    {u"InterfaceGetModuleTableData", [](TServerMethodsBaseClient &p) {
        p.InterfaceGetModuleTableData(qint64(2), qint32(1), QString("s"));
    }},
    {u"ServerCheckDatabase", [](TServerMethodsBaseClient &p) {
        qint64 intUserDatabaseCode = qint64(2);
        p.ServerCheckDatabase(QString("s"), QString("s"), intUserDatabaseCode);
        // The var starts at 2 and must read back as 88, the Int64 sample.
        expectChanged(intUserDatabaseCode);
    }},
    {u"InterfaceGetModuleSqlData", [](TServerMethodsBaseClient &p) {
        p.InterfaceGetModuleSqlData(qint64(2), qint32(1), qint32(1), QString("s"), QString("s"));
    }},
    {u"InterfaceGetModuleSqlFieldData", [](TServerMethodsBaseClient &p) {
        p.InterfaceGetModuleSqlFieldData(qint64(2), qint32(1), qint32(1), QString("s"), QString("s"), QString("s"));
    }},
    {u"InterfaceSyncModuleTable", [](TServerMethodsBaseClient &p) {
        qint32 intSyncedTableIndex = qint32(1);
        p.InterfaceSyncModuleTable(qint64(2), qint32(1), QString("s"), intSyncedTableIndex);
        expectChanged(intSyncedTableIndex);
    }},
    {u"InterfaceSyncModuleRefTableList", [](TServerMethodsBaseClient &p) {
        qint32 intSyncedTableIndex = qint32(1);
        p.InterfaceSyncModuleRefTableList(qint64(2), qint32(1), qint32(1), QString("s"), intSyncedTableIndex);
        expectChanged(intSyncedTableIndex);
    }},
    {u"ServerApplyUpdates", [](TServerMethodsBaseClient &p) {
        p.ServerApplyUpdates(qint64(2), qint32(1), qint32(1), QByteArray("p"));
    }},
    {u"ApplyUpdatesAndBackupDeleted", [](TServerMethodsBaseClient &p) {
        p.ApplyUpdatesAndBackupDeleted(qint64(2), qint32(1), QByteArray("p"));
    }},
    {u"ServerGetNewOrderNo", [](TServerMethodsBaseClient &p) {
        p.ServerGetNewOrderNo(qint64(2), qint32(1));
    }},
    {u"ServerDeleteOrder", [](TServerMethodsBaseClient &p) {
        qint32 intUseModuleNo = qint32(1);
        QString strKeyFieldValue = QString("s");
        // Both var parameters, the module number and the key, must come back changed.
        p.ServerDeleteOrder(qint64(2), qint32(1), qint32(1), QString("s"), intUseModuleNo, strKeyFieldValue);
        expectChanged(intUseModuleNo);
        expectChanged(strKeyFieldValue);
    }},
    {u"ExecProcedureAfterSave", [](TServerMethodsBaseClient &p) {
        p.ExecProcedureAfterSave(qint64(2), qint32(1), qint64(2));
    }},
    {u"ServerAuditOrder", [](TServerMethodsBaseClient &p) {
        qint32 intUseModuleNo = qint32(1);
        QString strKeyFieldValue = QString("s");
        p.ServerAuditOrder(qint64(2), qint32(1), qint32(1), QString("s"), true, intUseModuleNo, strKeyFieldValue);
        expectChanged(intUseModuleNo);
        expectChanged(strKeyFieldValue);
    }},
    {u"ServerGetSystemParameter", [](TServerMethodsBaseClient &p) {
        p.ServerGetSystemParameter(qint64(2), QString("s"));
    }},
    {u"InterfaceGetEmployeeModuleRight", [](TServerMethodsBaseClient &p) {
        p.InterfaceGetEmployeeModuleRight(qint64(2), qint32(1));
    }},
    {u"ServerInsertEmployeeModuleRight", [](TServerMethodsBaseClient &p) {
        p.ServerInsertEmployeeModuleRight(qint64(2), qint32(1));
    }},
    {u"ServerInsertEmployeeModuleOperationRight", [](TServerMethodsBaseClient &p) {
        p.ServerInsertEmployeeModuleOperationRight(qint64(2), qint32(1));
    }},
    {u"InterfaceGetSuggestionQuantity", [](TServerMethodsBaseClient &p) {
        p.InterfaceGetSuggestionQuantity(qint64(2), QString("s"), qint32(1), qint32(1));
    }},
    {u"UpdateProfitLossQuantity", [](TServerMethodsBaseClient &p) {
        p.UpdateProfitLossQuantity(qint64(2), qint32(1), QString("s"), true);
    }},
    {u"ServerDeleteTableRecord", [](TServerMethodsBaseClient &p) {
        p.ServerDeleteTableRecord(qint64(2), QString("s"), QString("s"), QString("s"));
    }},
    {u"ServerBackupTableRecord", [](TServerMethodsBaseClient &p) {
        p.ServerBackupTableRecord(qint64(2), QString("s"), QString("s"), QString("s"));
    }},
    {u"ServerSaveOperationLog", [](TServerMethodsBaseClient &p) {
        p.ServerSaveOperationLog(qint64(2), qint32(1), qint32(1), QString("s"));
    }},
    {u"SaveBaseData", [](TServerMethodsBaseClient &p) {
        QString KeyFieldValue = QString("s");
        QString strAnotherKeyFieldValue = QString("s");
        // Both key vars are written back, while the packet and the trailing number are plain
        // inputs.
        p.SaveBaseData(qint64(2), qint32(1), QByteArray("p"), KeyFieldValue, strAnotherKeyFieldValue, qint32(1));
        expectChanged(KeyFieldValue);
        expectChanged(strAnotherKeyFieldValue);
    }},
    {u"DeleteBaseData", [](TServerMethodsBaseClient &p) {
        p.DeleteBaseData(qint64(2), qint32(1), QString("s"), qint32(1));
    }},
    {u"DeleteGoodsSKU", [](TServerMethodsBaseClient &p) {
        p.DeleteGoodsSKU(qint64(2), qint32(1));
    }},
    {u"CheckDataUsage", [](TServerMethodsBaseClient &p) {
        qint32 intUseModuleNo = qint32(1);
        QString strKeyFieldValue = QString("s");
        p.CheckDataUsage(qint64(2), qint32(1), QString("s"), intUseModuleNo, strKeyFieldValue);
        expectChanged(intUseModuleNo);
        expectChanged(strKeyFieldValue);
    }},
    {u"CheckEditedGoodsSKU", [](TServerMethodsBaseClient &p) {
        QString strSKU = QString("s");
        QString strGoodsCode = QString("s");
        p.CheckEditedGoodsSKU(qint64(2), QByteArray("p"), strSKU, strGoodsCode);
        expectChanged(strSKU);
        expectChanged(strGoodsCode);
    }},
    {u"AccessQuerySql", [](TServerMethodsBaseClient &p) {
        p.AccessQuerySql(QString("s"), QString("s"));
    }},
    {u"ServerCreateUserDatabase", [](TServerMethodsBaseClient &p) {
        QString strUserDatabasePassword = QString("s");
        p.ServerCreateUserDatabase(QString("s"), QString("s"), strUserDatabasePassword);
        expectChanged(strUserDatabasePassword);
    }},
    {u"ServerCreateUserDatabase2", [](TServerMethodsBaseClient &p) {
        QString strUserDatabasePassword = QString("s");
        p.ServerCreateUserDatabase2(QString("s"), QString("s"), strUserDatabasePassword, QString("s"));
        expectChanged(strUserDatabasePassword);
    }},
    {u"ServerCreateUserDatabase3", [](TServerMethodsBaseClient &p) {
        QString strUserDatabasePassword = QString("s");
        p.ServerCreateUserDatabase3(QString("s"), QString("s"), strUserDatabasePassword, QString("s"), QString("s"));
        expectChanged(strUserDatabasePassword);
    }},
    {u"ServerGetUserDatabaseTestList", [](TServerMethodsBaseClient &p) {
        p.ServerGetUserDatabaseTestList(qint32(1));
    }},
    {u"InterfaceGetUserDatabaseInfo", [](TServerMethodsBaseClient &p) {
        p.InterfaceGetUserDatabaseInfo(qint64(2));
    }},
    {u"ServerAccessApplyUpdate", [](TServerMethodsBaseClient &p) {
        p.ServerAccessApplyUpdate(QString("s"), QString("s"), QByteArray("p"));
    }},
    {u"GetUnAuditOrderCount", [](TServerMethodsBaseClient &p) {
        p.GetUnAuditOrderCount(qint64(2), qint32(1));
    }},
    {u"InventoryGetQuantityOutOfLimitCount", [](TServerMethodsBaseClient &p) {
        p.InventoryGetQuantityOutOfLimitCount(qint64(2));
    }},
    {u"InventoryGetExpirationCount", [](TServerMethodsBaseClient &p) {
        p.InventoryGetExpirationCount(qint64(2));
    }},
    {u"GetOrderLastPrice", [](TServerMethodsBaseClient &p) {
        p.GetOrderLastPrice(qint64(2), qint32(1), qint32(1), qint32(1));
    }},
    {u"InterfaceGetPaymentInfo", [](TServerMethodsBaseClient &p) {
        p.InterfaceGetPaymentInfo(qint64(2), qint32(1), QString("s"));
    }},
    {u"ServerTest1", [](TServerMethodsBaseClient &p) {
        p.ServerTest1(QString("s"));
    }},
    {u"ServerTest2", [](TServerMethodsBaseClient &p) {
        p.ServerTest2(QString("s"));
    }},
    {u"ServerGetUnassignedParentPaymentAmount", [](TServerMethodsBaseClient &p) {
        core::Currency crcUnassignedParentPaymentAmount = core::Currency::fromInteger(3);
        p.ServerGetUnassignedParentPaymentAmount(qint64(2), qint32(1), qint64(2), crcUnassignedParentPaymentAmount);
        // Starts as the integer 3 and must read back as the Currency sample, fromScaled(15000).
        expectChanged(crcUnassignedParentPaymentAmount);
    }},
    {u"GetOrderDetailPrice", [](TServerMethodsBaseClient &p) {
        p.GetOrderDetailPrice(qint64(2), qint32(1), qint64(2), QString("s"));
    }},
    {u"ServerExistsOrderNo", [](TServerMethodsBaseClient &p) {
        p.ServerExistsOrderNo(qint64(2), qint32(1), qint64(2));
    }},
    {u"ServerGetMaxOrderNo", [](TServerMethodsBaseClient &p) {
        p.ServerGetMaxOrderNo(qint64(2), qint32(1));
    }},
    {u"ServerGetNavigateOrderNo", [](TServerMethodsBaseClient &p) {
        p.ServerGetNavigateOrderNo(qint64(2), qint32(1), qint32(1), qint32(1), qint64(2), qint32(1));
    }},
    {u"ServerGetOrderNoBySourceOrderNo", [](TServerMethodsBaseClient &p) {
        p.ServerGetOrderNoBySourceOrderNo(qint64(2), qint32(1), qint64(2));
    }},
    {u"ServerGetAnotherOrderOfThisYearMonth", [](TServerMethodsBaseClient &p) {
        qint64 intAnotherOrderNo = qint64(2);
        p.ServerGetAnotherOrderOfThisYearMonth(qint64(2), qint32(1), qint32(1), qint32(1), qint64(2), intAnotherOrderNo);
        expectChanged(intAnotherOrderNo);
    }},
    {u"InterfaceGetStatementOfFinancialPosition", [](TServerMethodsBaseClient &p) {
        p.InterfaceGetStatementOfFinancialPosition(qint64(2), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    }},
    {u"ServerIncPrintedCount", [](TServerMethodsBaseClient &p) {
        p.ServerIncPrintedCount(qint64(2), qint32(1), qint64(2));
    }},
    {u"GetDifferenceQuantityBetweenTwoOrderDetail", [](TServerMethodsBaseClient &p) {
        p.GetDifferenceQuantityBetweenTwoOrderDetail(qint64(2), qint32(1), qint32(1), qint64(2), qint64(2), qint32(1));
    }},
    {u"UpdateQuantityAbandonFinishFlag", [](TServerMethodsBaseClient &p) {
        p.UpdateQuantityAbandonFinishFlag(qint64(2), qint32(1), qint64(2), true);
    }},
    {u"GetUnMrpGoodsManufactureOrder", [](TServerMethodsBaseClient &p) {
        p.GetUnMrpGoodsManufactureOrder(qint64(2));
    }},
    {u"InterfaceMrpCalculate", [](TServerMethodsBaseClient &p) {
        p.InterfaceMrpCalculate(qint64(2), QString("s"), true);
    }},
    {u"GetEmployeeSalaryAmount", [](TServerMethodsBaseClient &p) {
        p.GetEmployeeSalaryAmount(qint64(2), qint32(1), qint32(1));
    }},
    {u"InterfaceGetSystemDataByIndex", [](TServerMethodsBaseClient &p) {
        qint32 intEditCount = qint32(1);
        p.InterfaceGetSystemDataByIndex(qint32(1), intEditCount);
        // The only var method here without an account-set code; its Int32 var must read back as
        // 77.
        expectChanged(intEditCount);
    }},
    {u"InterfaceSupplyChain_SaveForeignOrder", [](TServerMethodsBaseClient &p) {
        p.InterfaceSupplyChain_SaveForeignOrder(qint64(2), qint32(1), qint64(2));
    }},
    {u"InterfaceUserDatabaseModifyPassword", [](TServerMethodsBaseClient &p) {
        p.InterfaceUserDatabaseModifyPassword(QString("s"), QString("s"), QString("s"));
    }},
    {u"JsonTest1", [](TServerMethodsBaseClient &p) {
        p.JsonTest1(QString("s"), QString("s"));
    }},
    {u"JsonTest2", [](TServerMethodsBaseClient &p) {
        p.JsonTest2(QString("s"), QString("s"));
    }},
    {u"InterfaceJson", [](TServerMethodsBaseClient &p) {
        p.InterfaceJson(QString("s"), QString("s"));
    }},
    {u"ServerEmployeeLogin", [](TServerMethodsBaseClient &p) {
        p.ServerEmployeeLogin(qint64(2), qint32(1), QString("s"));
    }},
    {u"ServerIssueLoginToken", [](TServerMethodsBaseClient &p) {
        p.ServerIssueLoginToken(qint64(2), qint32(-1));
    }},
    };
    return all;
}

// The counts must match, and each probe's name must equal the catalogue entry at the same
// position.
TEST(ServerMethodsProxy, OneMethodPerCatalogueEntryInOrder)
{
    const auto &catalogue = rpc::methodCatalogue();
    ASSERT_EQ(probes().size(), catalogue.size());
    for (size_t i = 0; i < catalogue.size(); ++i)
        EXPECT_EQ(QString::fromUtf16(probes()[i].method), catalogue[i].name) << "entry " << i;
}

// Each probe gets a fresh channel and proxy, so `calls` holds exactly its one call. The sent
// values must match the spec in count and in kind, which means var parameters are sent too.
TEST(ServerMethodsProxy, SendsDeclaredKindsAndReadsVarsBack)
{
    for (const Probe &probe : probes()) {
        const QString name = QString::fromUtf16(probe.method);
        SCOPED_TRACE(name.toStdString());
        CatalogueAnsweringChannel channel;
        TServerMethodsBaseClient proxy(channel);
        probe.call(proxy);   // the probe checks that its var parameters changed
        ASSERT_EQ(channel.calls.size(), 1u);
        EXPECT_EQ(channel.calls[0].first, name);
        const rpc::MethodSpec &spec = *rpc::findMethod(name);
        const std::vector<W> &sent = channel.calls[0].second;
        // A mismatch here stops this probe before the per-kind checks index past the shorter list.
        ASSERT_EQ(sent.size(), spec.params.size());
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(sent[i].kind(), spec.params[i].kind) << spec.params[i].name.toStdString();
    }
}

// With changeVars off, results are typed from the samples (DateTime, Currency, Json and Packet),
// and var parameters keep the values the caller gave.
TEST(ServerMethodsProxy, TypedResultsAndUntouchedVars)
{
    CatalogueAnsweringChannel channel;
    channel.changeVars = false;
    TServerMethodsBaseClient proxy(channel);
    EXPECT_EQ(proxy.ServerGetServerDateTime(), QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(proxy.GetOrderLastPrice(1, 2, 3, 4), core::Currency::fromScaled(15000));
    EXPECT_EQ(proxy.JsonTest2("a", "b"), (QJsonArray{1, 2}));
    EXPECT_EQ(proxy.InterfaceGetUserDatabaseInfo(5), QByteArray("wrapped"));

    qint32 useModuleNo = 12;
    QString keyFieldValue = "K-1";
    proxy.ServerDeleteOrder(1, 10001, 3, "2026001", useModuleNo, keyFieldValue);
    EXPECT_EQ(useModuleNo, 12);
    EXPECT_EQ(keyFieldValue, "K-1");
    // The values of var parameters are sent too.
    EXPECT_EQ(channel.calls.back().second[4].toInt32(), 12);
    EXPECT_EQ(channel.calls.back().second[5].toString(), "K-1");
}

// The text "605" answers a method declared to return Int32. The proxy throws a ProtocolError
// instead of converting the text to a number.
TEST(ServerMethodsProxy, AnswerOfWrongKindIsAProtocolError)
{
    CatalogueAnsweringChannel channel;
    channel.forcedResult = W::string("605");
    TServerMethodsBaseClient proxy(channel);
    EXPECT_THROW(proxy.GetVersionNo(), rpc::ProtocolError);
}

TEST(ServerMethodsProxy, ChannelErrorsReachTheCaller)
{
    // Every call fails with a ServerError-class remote error.
    struct FailingChannel final : server::RemoteCallChannel {
        rpc::CallResult call(const QString &, std::vector<W>) override
        {
            throw rpc::RemoteError(rpc::errorclass::ServerError, "disk full");
        }
    } channel;
    TServerMethodsBaseClient proxy(channel);
    try {
        proxy.ServerGetNewOrderNo(1, 10001);
        FAIL() << "no exception";
    } catch (const rpc::RemoteError &e) {
        EXPECT_EQ(e.message(), "disk full");
        // The proxy lets the channel's error through with its message and class unchanged.
        EXPECT_EQ(e.errorClass(), rpc::errorclass::ServerError);
    }
}

} // namespace
