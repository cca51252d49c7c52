// The environment a module window is given, built against a real server in-process with the demo account
// set: metadata of its own (not the process's current stores), caches, proxy, employee, rights and clock,
// and kept current when another employee logs in.
#include "QtPrinters.h"
#include "QtTestApp.h"
#include "DemoAccountSetFixture.h"

#include "metadata/LoadModuleData.h"
#include "metadata/ModuleStores.h"
#include "metadata/SystemDataSets.h"
#include "server/BaseDataCaches.h"
#include "server/ClientDataConnection.h"
#include "server/RemoteCalls.h"
#include "server/ServerMethodsBaseClient.h"
#include "shell/ClientEnvironment.h"
#include "shell/SystemDataCache.h"
#include "sql/ReportQuery.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ClientEnvironmentAgainstServer : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        environment.setServerClock([this] { return clock; });
    }

    QDateTime clock = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
};

constexpr int CompanyModuleNo = 10001;       // closed to the demo's sales clerk
constexpr int CustomerOrderModuleNo = 14001; // open to the clerk, with every operation

TEST_F(ClientEnvironmentAgainstServer, AWindowGetsEverythingItNeedsAfterTheLogin)
{
    const int clerk = logIn(QStringLiteral("sales"));
    const forms::FormEnvironment &env = environment.formEnvironment();

    ASSERT_NE(env.modules, nullptr);
    EXPECT_EQ(env.modules, environment.modules());
    EXPECT_EQ(env.modules->GetModuleProperty(CompanyModuleNo)->ModuleCode, QStringLiteral("frmCompany"));
    EXPECT_EQ(env.userDatabaseCode, server::frmBaseClientDataConnection()->UserDatabaseCode);
    EXPECT_NE(env.userDatabaseCode, 0);

    EXPECT_EQ(env.employee.employeeNo, clerk);
    EXPECT_EQ(env.employee.code, QStringLiteral("sales"));
    EXPECT_EQ(env.employee.name, QStringLiteral("张伟"));
    EXPECT_FALSE(env.employee.systemAdministrator);
    EXPECT_FALSE(env.employee.canViewFinanceField);

    // Rights as the demo grants them.
    EXPECT_FALSE(env.allowsModule(CompanyModuleNo));
    EXPECT_TRUE(env.allowsModule(CustomerOrderModuleNo));
    for (const char *operation : {"add", "edit", "delete", "audit", "unaudit", "print", "export", "import"})
        EXPECT_TRUE(env.allowsOperation(CustomerOrderModuleNo, QString::fromLatin1(operation))) << operation;
    EXPECT_TRUE(env.allowsOperation(CustomerOrderModuleNo, QStringLiteral("Audit")));   // codes ignore case
    EXPECT_FALSE(env.allowsOperation(CompanyModuleNo, QStringLiteral("edit")));
    EXPECT_FALSE(env.allowsOperation(CustomerOrderModuleNo, QStringLiteral("no such operation")));

    // The caches, the proxy and the clock are the ones handed in.
    ASSERT_NE(env.caches, nullptr);
    core::DataSet *company = env.caches->GetSyncedBaseDataSet(QStringLiteral("frmCompany"));
    ASSERT_TRUE(company && company->isActive());
    company->first();
    EXPECT_EQ(company->fieldByName(QStringLiteral("CompanyName")).asString(), QStringLiteral("砚川服饰有限公司"));
    ASSERT_NE(env.proxy, nullptr);
    EXPECT_EQ(env.proxy->GetVersionNo(), 605);
    EXPECT_EQ(env.now(), clock);
}

TEST_F(ClientEnvironmentAgainstServer, AnotherLoginReplacesTheEmployeeAndTheRights)
{
    logIn(QStringLiteral("sales"));
    EXPECT_FALSE(environment.formEnvironment().allowsModule(CompanyModuleNo));

    logIn(QStringLiteral("finance"));
    const forms::FormEnvironment &env = environment.formEnvironment();
    EXPECT_EQ(env.employee.code, QStringLiteral("finance"));
    EXPECT_TRUE(env.employee.canViewFinanceField);
    EXPECT_FALSE(env.employee.systemAdministrator);

    logIn(QStringLiteral("admin"));
    EXPECT_TRUE(environment.formEnvironment().employee.systemAdministrator);
    EXPECT_TRUE(environment.formEnvironment().allowsModule(CompanyModuleNo));
    EXPECT_TRUE(environment.formEnvironment().allowsOperation(CompanyModuleNo, QStringLiteral("delete")));

    environment.loggedOut();
    EXPECT_EQ(environment.formEnvironment().employee.employeeNo, -1);
    EXPECT_FALSE(environment.formEnvironment().allowsModule(CustomerOrderModuleNo));
}

} // namespace
