/*
 * Builds one shared demo server per suite and, per test, opens a fresh environment on its account
 * set in that test's temporary folder. logIn() looks up the employee's key by code in the
 * environment's cached employee data, then logs that number in on the server and checks the
 * environment sees it.
 */
#include "DemoAccountSetFixture.h"

#include "QtTestApp.h"

#include "server/BaseDataCaches.h"
#include "server/RemoteCalls.h"

const QString DemoAccountSetFixture::AdminPassword = QStringLiteral("Admin-605");
const QString DemoAccountSetFixture::AccountSet = QStringLiteral("demo_test");
ShellServer *DemoAccountSetFixture::server = nullptr;

void DemoAccountSetFixture::SetUpTestSuite()
{
    testApp();
    server = new ShellServer(AdminPassword);
    // An empty error text means success; ASSERT stops the suite set-up on any other text.
    ASSERT_EQ(server->createAccountSet(AccountSet), QString());
}

void DemoAccountSetFixture::TearDownTestSuite()
{
    delete server;
    server = nullptr;
}

void DemoAccountSetFixture::SetUp()
{
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(ShellServer::openInEnvironment(environment, AccountSet, dataDir.path()), QString());
}

int DemoAccountSetFixture::logIn(const QString &employeeCode)
{
    // An unknown code gives an empty key, which toInt() turns into 0; the EXPECTs report it but
    // the function still returns a number, since a value-returning function cannot use ASSERT.
    const QString key = environment.caches().FindBaseDataKeyByCode(QStringLiteral("frmEmployee"), employeeCode);
    EXPECT_FALSE(key.isEmpty()) << employeeCode.toStdString();
    EXPECT_EQ(server::ServerEmployeeLogin(key.toInt(), QString()), QString());
    EXPECT_TRUE(environment.loggedIn(key.toInt()));
    return key.toInt();
}
