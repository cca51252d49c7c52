// The demo employees' rights: each can open the base data its documents use, and a right granted or revoked
// through the rights methods counts from the employee's next call. On every backend, in the demo account set.
#include "DemoEmployees.h"
#include "DocumentKit.h"

#include "core/Packet.h"

#include <gtest/gtest.h>

using rpc::WireValue;
using namespace doc;

namespace {

using demo::Purchasing;
using demo::Sales;
using demo::Stock;
constexpr int ModuleRightModule = 10006;
constexpr int SupplierModule = 10010;
constexpr int CustomerTypeModule = 10011;
constexpr int CustomerModule = 10012;
constexpr int CustomerContactModule = 10013;
constexpr int WarehouseModule = 10014;
constexpr int StorageLocationModule = 10016;
constexpr int FixedAssetModule = 10019;   // no demo employee's documents use it
constexpr int GoodsModule = 11006;

// Each test runs on the account set DocumentTest creates. The fixture's clerk edits the rights,
// while the employees under test log in separately through loggedIn.
class DemoRights : public DocumentTest {
protected:
    // Each call logs in a fresh session for the employee in the fixture's account set.
    std::unique_ptr<ServerSession> loggedIn(qint64 employee) { return demo::loggedIn(*server, AccountSetName, employee); }
    // Returns the server's error text for reading the module's table with an empty filter; empty
    // means the read was allowed. The call carries the given session's code, so it runs as that
    // employee and not as the clerk.
    static QString readError(ServerSession &session, int moduleNo)
    {
        return ServerSession::errorOf(session.client, QStringLiteral("InterfaceGetModuleTableData"),
                                      {WireValue::int64(session.code), WireValue::int32(moduleNo), WireValue::string({})});
    }
    // What the rights editor does: the employee's missing right rows made, the module's row changed, the delta saved.
    void setModuleRight(qint64 employee, int moduleNo, bool enabled)
    {
        // Rights are changed through the clerk's session, so the employee whose access is checked
        // never makes the change itself.
        ServerSession &admin = clerk->session;
        // Making the missing right rows first ensures the module has a row for locate to find; a
        // refusal here, as for the administrator, stops the helper.
        ASSERT_EQ(clerk->errorOf(QStringLiteral("ServerInsertEmployeeModuleRight"), {WireValue::int32(int(employee))}), QString());
        auto rights = admin.tableData(ModuleRightModule, QStringLiteral("a.EmployeeNo=%1").arg(employee));
        ASSERT_TRUE(rights->locate(QStringLiteral("ModuleNo"), {core::Value(qint64(moduleNo))}));
        rights->edit();
        rights->fieldByName(QStringLiteral("EnabledFlag")).setValue(core::Value(enabled));
        rights->post();
        // A single delta, holding the one edited row, is sent as table 1 of the rights module; a
        // result of 0 is expected.
        EXPECT_EQ(clerk->call(QStringLiteral("ServerApplyUpdates"), {WireValue::int32(ModuleRightModule), WireValue::int32(1),
                                                                      WireValue::packet(core::wrapPacket(rights->deltaPacket()))})
                      .result.toInt32(),
                  0);
    }
};

// Each case lists modules the employee must read without error and modules whose read must fail
// with an AccessDenied error.
TEST_P(DemoRights, EachEmployeeOpensTheBaseDataItsDocumentsUse)
{
    const struct {
        qint64 employee;
        std::vector<int> opens;
        std::vector<int> closed;
    } cases[] = {
        {Sales, {CustomerModule, CustomerTypeModule, CustomerContactModule, GoodsModule}, {FixedAssetModule}},   // suppliers: named by the goods it reads
        {Purchasing, {SupplierModule, GoodsModule}, {CustomerContactModule}},
        {Stock, {GoodsModule, WarehouseModule, StorageLocationModule}, {CustomerContactModule, FixedAssetModule}},
    };
    for (const auto &c : cases) {
        // Failures are tagged with the employee number, so a failing module can be tied to its
        // case.
        SCOPED_TRACE(c.employee);
        auto session = loggedIn(c.employee);
        for (int moduleNo : c.opens)
            EXPECT_EQ(readError(*session, moduleNo), QString()) << moduleNo;
        for (int moduleNo : c.closed)
            EXPECT_TRUE(readError(*session, moduleNo).startsWith(QLatin1String(rpc::errorclass::AccessDenied))) << moduleNo;
    }
}

// Sales can read goods, as the first test shows. The rename below changes only the local data set
// until the delta is sent, and sending it must be refused.
TEST_P(DemoRights, SalesReadsGoodsButDoesNotChangeThem)
{
    auto sales = loggedIn(Sales);
    auto goods = sales->tableData(GoodsModule, QStringLiteral("a.GoodsNo=1"));
    ASSERT_EQ(goods->recordCount(), 1);
    goods->first();
    goods->edit();
    goods->fieldByName(QStringLiteral("GoodsName")).setValue(core::Value(QStringLiteral("renamed")));
    goods->post();
    // The update carries the sales session's code, so it is checked against the sales employee's
    // rights rather than the clerk's.
    const QString refused = ServerSession::errorOf(sales->client, QStringLiteral("ServerApplyUpdates"),
                                                   {WireValue::int64(sales->code), WireValue::int32(GoodsModule), WireValue::int32(1),
                                                    WireValue::packet(core::wrapPacket(goods->deltaPacket()))});
    EXPECT_TRUE(refused.startsWith(QLatin1String(rpc::errorclass::AccessDenied))) << refused.toStdString();
}

TEST_P(DemoRights, GrantedRightOpensTheModuleAtTheNextCallAndRevokedClosesIt)
{
    // One session is kept for the whole test, so the grant and the revoke must take effect on its
    // next call without a new login.
    auto sales = loggedIn(Sales);
    // This precondition makes sure the module starts closed, so the later success can only come
    // from the grant.
    ASSERT_FALSE(readError(*sales, FixedAssetModule).isEmpty());
    setModuleRight(Sales, FixedAssetModule, true);
    EXPECT_EQ(readError(*sales, FixedAssetModule), QString());
    setModuleRight(Sales, FixedAssetModule, false);
    EXPECT_TRUE(readError(*sales, FixedAssetModule).startsWith(QLatin1String(rpc::errorclass::AccessDenied)));
}

TEST_P(DemoRights, RightsOfTheSystemAdministratorAreRefusedAndNothingChanges)
{
    // Employee number 1 is treated as the system administrator here.
    constexpr qint64 Administrator = 1;
    const QString refused = clerk->errorOf(QStringLiteral("ServerInsertEmployeeModuleRight"), {WireValue::int32(int(Administrator))});
    EXPECT_TRUE(refused.startsWith(QLatin1String(rpc::errorclass::BadRequest))) << refused.toStdString();
    // The refused call must leave no right rows for employee 1.
    auto rows = clerk->session.tableData(ModuleRightModule, QStringLiteral("a.EmployeeNo=1"));
    EXPECT_EQ(rows->recordCount(), 0);

    // A pasted row for the administrator, next to one for the sales employee: the whole delta is refused.
    auto pasted = clerk->session.tableData(ModuleRightModule, QStringLiteral("a.EmployeeNo=2 and a.ModuleNo=%1").arg(FixedAssetModule));
    ASSERT_EQ(pasted->recordCount(), 1);
    pasted->first();
    pasted->edit();
    pasted->fieldByName(QStringLiteral("EnabledFlag")).setValue(core::Value(true));
    pasted->post();
    // The delta now holds both the edited sales row and an inserted administrator row.
    pasted->append();
    pasted->fieldByName(QStringLiteral("EmployeeNo")).setValue(core::Value(Administrator));
    pasted->fieldByName(QStringLiteral("ModuleNo")).setValue(core::Value(qint64(FixedAssetModule)));
    pasted->fieldByName(QStringLiteral("EnabledFlag")).setValue(core::Value(true));
    pasted->post();
    const QString applied = clerk->errorOf(QStringLiteral("ServerApplyUpdates"), {WireValue::int32(ModuleRightModule), WireValue::int32(1),
                                                                                  WireValue::packet(core::wrapPacket(pasted->deltaPacket()))});
    EXPECT_TRUE(applied.startsWith(QLatin1String(rpc::errorclass::BadRequest))) << applied.toStdString();
    // Neither part of the delta is applied: there are still no administrator rows.
    EXPECT_EQ(clerk->session.tableData(ModuleRightModule, QStringLiteral("a.EmployeeNo=1"))->recordCount(), 0);
    auto sales = loggedIn(Sales);
    // The sales row's EnabledFlag change was refused too, so the module stays closed for a fresh
    // sales login.
    EXPECT_FALSE(readError(*sales, FixedAssetModule).isEmpty());
}

// The fixture runs once on each configured backend.
YC_INSTANTIATE_BACKENDS(DemoRights);

} // namespace
