// Module and operation rights, the rights methods, the operation log, system parameters and remembered-login
// tokens, against a running server with the full system data, on every backend.
#include "BackendFixture.h"
#include "ServerSession.h"
#include "TestServer.h"

#include "security/Secrets.h"
#include "store/Store.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "rpc/MethodCatalogue.h"

#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

using rpc::WireValue;

namespace {

constexpr qint64 Admin = 1;   // the account set's system employee
constexpr qint64 Clerk = 2;
constexpr qint64 Other = 3;
constexpr int CompanyModule = 10001;       // read by every client's start-up
constexpr int EmployeeModule = 10005;
constexpr int ModuleRightModule = 10006;
constexpr int OperationRightModule = 10007;
constexpr int ColorModule = 11002;
constexpr int GoodsSkuModule = 11007;       // refers to goods, colours and sizes
constexpr int WarehouseModule = 10014;
constexpr int TickValuesModule = 18051;     // not under rights control
// Operation number that, granted with setOperationRight, lets the clerk fill another employee's
// rights under ModuleRightModule and insert colours under ColorModule.
constexpr int AddOperation = 1;

// SetUp makes this the initial employee password, so the seeded Admin logs in with it.
const QString AdminPassword = QStringLiteral("admin-pw");
const QString ClerkPassword = QStringLiteral("clerk-pw");

// Each test gets a fresh server with the full system data and one account set, "shop". The test
// also holds a direct store handle, so it can change rights, flags and passwords in the database
// while the server keeps running, and then check what the server's next call answers.
class Rights : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // On an unavailable backend the fixture skips, so no test body runs against a missing
        // server.
        if (IsSkipped())
            return;
        // The server loads its default seed directory and is given no initial rows directory. Its
        // initial employee password is AdminPassword.
        server = std::make_unique<TestServer>(backendSettings([](appserver::ServerSettings &s) {
            s.seedDir = appserver::AppServer::defaultSeedDir();
            s.initialRowsDir.clear();
            s.initialEmployeePassword = AdminPassword;
        }));
        // createAccountSet answers with an error text, and the empty string means success.
        ASSERT_EQ(server->createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
        // This is a second connection to the server's own database, so the tests can read and
        // write tables without RPC.
        store = appserver::store::openStore(server->dataDir(), server->server().settings().databaseUrl);
        auto record = store->system().accountSetByName(QStringLiteral("shop"));
        ASSERT_TRUE(record);
        // Every account-set RPC takes this code as its first argument, and checkAccountSet returns
        // it on success.
        code = record->code;
        accountSet = store->accountSet(*record);
        addEmployee(Clerk, QStringLiteral("clerk"), ClerkPassword);
        addEmployee(Other, QStringLiteral("other"), QStringLiteral("other-pw"));
    }

    void addEmployee(qint64 no, const QString &employeeCode, const QString &password)
    {
        // The Password column holds a hash. CanLoginSystem 1 and StopFlag 0 make the employee able
        // to log in, and one test later sets StopFlag to refuse the session.
        const QString hash = appserver::security::hashPassword(password, appserver::security::HashCost::Minimum);
        execute(QStringLiteral("INSERT INTO [Employee] ([EmployeeNo], [EmployeeCode], [EmployeeName], [Password], [CanLoginSystem], [StopFlag], "
                               "[SystemFlag]) VALUES (%1, %2, %3, %4, 1, 0, 0)"),
                {no, employeeCode, employeeCode, hash});
    }

    // Statements name tables and columns [Like] [This] and mark parameters %1, %2 ...; both become the
    // store's own spelling.
    QString dialect(QString sql, size_t params) const
    {
        // Markers are replaced from the highest number down, so %1 cannot take the front of %10.
        // With twelve parameters, replacing %1 first would turn %12 into placeholder(1) followed
        // by a bare "2".
        for (int i = int(params); i >= 1; --i)
            sql.replace(QStringLiteral("%%1").arg(i), accountSet->placeholder(i));
        // The pattern is built once. Each [Name] becomes "Name", a quoted identifier in standard
        // SQL.
        static const QRegularExpression name(QStringLiteral("\\[(\\w+)\\]"));
        return sql.replace(name, QStringLiteral("\"\\1\""));
    }
    void execute(const QString &sql, const std::vector<core::Value> &params)
    {
        accountSet->execute(dialect(sql, params.size()), params);
    }
    qint64 count(const QString &sql, const std::vector<core::Value> &params)
    {
        // This expects a single-value result such as count(*) and reads its first column of its
        // first row.
        return accountSet->select(dialect(sql, params.size()), params).rows.at(0).at(0).toInt64();
    }

    // If no row exists, a disabled row is inserted first, and then the flag is updated. This works
    // whether or not ServerInsertEmployeeModuleRight already filled the employee's rows, and it
    // never adds a second row for the same pair.
    void setModuleRight(qint64 employee, int module, bool enabled)
    {
        if (count(QStringLiteral("SELECT count(*) FROM [EmployeeModuleRight] WHERE [EmployeeNo] = %1 AND [ModuleNo] = %2"), {employee, qint64(module)}) == 0)
            execute(QStringLiteral("INSERT INTO [EmployeeModuleRight] ([EmployeeNo], [ModuleNo], [EnabledFlag]) VALUES (%1, %2, 0)"), {employee, qint64(module)});
        execute(QStringLiteral("UPDATE [EmployeeModuleRight] SET [EnabledFlag] = %1 WHERE [EmployeeNo] = %2 AND [ModuleNo] = %3"),
                {qint64(enabled), employee, qint64(module)});
    }
    // Delete then insert leaves exactly one row for the employee, module and operation, whatever
    // was there before.
    void setOperationRight(qint64 employee, int module, int operation, bool enabled)
    {
        execute(QStringLiteral("DELETE FROM [EmployeeModuleOperationRight] WHERE [EmployeeNo] = %1 AND [ModuleNo] = %2 AND [OperationNo] = %3"),
                {employee, qint64(module), qint64(operation)});
        execute(QStringLiteral("INSERT INTO [EmployeeModuleOperationRight] ([EmployeeNo], [ModuleNo], [OperationNo], [EnabledFlag]) VALUES (%1, %2, %3, %4)"),
                {employee, qint64(module), qint64(operation), qint64(enabled)});
    }

    // A client whose session checked the account set and, unless employee < 0, logged the employee in.
    std::unique_ptr<rpc::Client> session(qint64 employee, const QString &password)
    {
        // Each session opens its own connection. Login uses the code that the account-set check
        // returned.
        auto client = std::make_unique<rpc::Client>(server->client());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value. A failed check is reported, and the client is still returned.
        EXPECT_EQ(TestServer::checkAccountSet(*client, QStringLiteral("shop"), QStringLiteral("pw")), code);
        if (employee >= 0) {
            EXPECT_EQ(employeeLogin(*client, employee, password), QString());
        }
        return client;
    }
    QString employeeLogin(rpc::Client &client, qint64 employee, const QString &password)
    {
        // The result is the login's error text, and an empty text means the employee is now logged
        // in on this connection. The employee number travels as int32.
        return client.call(QString::fromUtf16(rpc::method::EmployeeLogin), {WireValue::int64(code), WireValue::int32(qint32(employee)), WireValue::string(password)})
            .result.toString();
    }

    static QString errorOf(rpc::Client &client, const QString &method, std::vector<WireValue> params)
    {
        return ServerSession::errorOf(client, method, std::move(params));
    }
    // The outcome of reading a module's rows through InterfaceGetModuleTableData depends only on
    // the server's rights check. The optional condition is passed on unchanged.
    QString readError(rpc::Client &client, int module, const QString &condition = {})
    {
        return errorOf(client, QStringLiteral("InterfaceGetModuleTableData"), {WireValue::int64(code), WireValue::int32(module), WireValue::string(condition)});
    }
    // Only errors whose class begins with EAccessDenied count as a refusal, so other failures are
    // not taken for a rights decision.
    static bool denied(const QString &error) { return error.startsWith(QLatin1String("EAccessDenied")); }

    // This serves the methods whose only arguments are the account set code and an employee
    // number.
    rpc::CallResult call(rpc::Client &client, const QString &method, qint32 employee)
    {
        return client.call(method, {WireValue::int64(code), WireValue::int32(employee)});
    }

    static std::unique_ptr<core::DataSet> unpack(const WireValue &value) { return ServerSession::unpack(value); }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<appserver::store::Store> store;
    std::unique_ptr<appserver::store::AccountSetStore> accountSet;
    qint64 code = 0;
};

TEST_P(Rights, ModuleRightGovernsReadingFromTheNextCallOn)
{
    // This session has checked the account set but has no login. It may read the employee list,
    // but not even the module that is outside rights control.
    auto before = session(-1, {});
    EXPECT_EQ(readError(*before, EmployeeModule), QString());   // the login form's list
    EXPECT_TRUE(denied(readError(*before, TickValuesModule)));

    auto clerk = session(Clerk, ClerkPassword);
    EXPECT_TRUE(denied(readError(*clerk, ColorModule)));
    // With no rights rows at all, the clerk may read the uncontrolled module, the employee list
    // and the company data.
    EXPECT_EQ(readError(*clerk, TickValuesModule), QString());   // RightControlEnabled is off
    EXPECT_EQ(readError(*clerk, EmployeeModule), QString());
    EXPECT_EQ(readError(*clerk, CompanyModule), QString());
    // The company data needs a login: the session without one is still refused.
    EXPECT_TRUE(denied(readError(*before, CompanyModule)));

    // Rights are changed in the database while the clerk's session stays open. The next call must
    // already follow the new flag, both when granting and when revoking.
    setModuleRight(Clerk, ColorModule, true);
    EXPECT_EQ(readError(*clerk, ColorModule), QString());
    setModuleRight(Clerk, ColorModule, false);
    EXPECT_TRUE(denied(readError(*clerk, ColorModule)));

    // Admin has no rights rows, yet reads the plain list, the list with references and the rights
    // module itself.
    auto admin = session(Admin, AdminPassword);
    for (int module : {ColorModule, GoodsSkuModule, ModuleRightModule})
        EXPECT_EQ(readError(*admin, module), QString()) << module;

    // A stopped employee's session is refused from the next call on.
    execute(QStringLiteral("UPDATE [Employee] SET [StopFlag] = 1 WHERE [EmployeeNo] = %1"), {Clerk});
    // After StopFlag is set, even the uncontrolled module that was readable above is refused.
    EXPECT_TRUE(denied(readError(*clerk, TickValuesModule)));
}

TEST_P(Rights, ModulesThatAPermittedModuleRefersToStayReadable)
{
    auto clerk = session(Clerk, ClerkPassword);
    EXPECT_TRUE(denied(readError(*clerk, ColorModule)));
    setModuleRight(Clerk, GoodsSkuModule, true);
    EXPECT_EQ(readError(*clerk, GoodsSkuModule), QString());
    // The right on the SKU module opens the colour list it refers to. WarehouseModule, which the
    // test expects the SKU list not to reach, stays refused.
    EXPECT_EQ(readError(*clerk, ColorModule), QString());
    EXPECT_TRUE(denied(readError(*clerk, WarehouseModule)));

    // The caches the client synchronises for the SKU list: every referenced module, deletions and changes.
    for (qint32 index = 0; index < 6; ++index)
        EXPECT_EQ(errorOf(*clerk, QStringLiteral("InterfaceSyncModuleRefTableList"),
                                    {WireValue::int64(code), WireValue::int32(GoodsSkuModule), WireValue::int32(1),
                                     WireValue::string(QStringLiteral("20000101 00:00:00,20000101 00:00:00,20000101 00:00:00")),
                                     WireValue::int32(index)}),
                  QString())
            << index;
}

TEST_P(Rights, GrantingNeedsTheOperationRightAndTakesEffect)
{
    auto clerk = session(Clerk, ClerkPassword);
    auto admin = session(Admin, AdminPassword);
    setModuleRight(Clerk, ModuleRightModule, true);
    // The module right on ModuleRightModule alone does not allow filling another employee's
    // rights.
    EXPECT_TRUE(denied(errorOf(*clerk, QStringLiteral("ServerInsertEmployeeModuleRight"), {WireValue::int64(code), WireValue::int32(Other)})));

    // Both methods return 0 on success and create rights rows for the given employee.
    EXPECT_EQ(call(*admin, QStringLiteral("ServerInsertEmployeeModuleRight"), Clerk).result.toInt32(), 0);
    EXPECT_EQ(call(*admin, QStringLiteral("ServerInsertEmployeeModuleOperationRight"), Clerk).result.toInt32(), 0);
    const qint64 moduleRows = count(QStringLiteral("SELECT count(*) FROM [EmployeeModuleRight] WHERE [EmployeeNo] = %1"), {Clerk});
    const qint64 operationRows = count(QStringLiteral("SELECT count(*) FROM [EmployeeModuleOperationRight] WHERE [EmployeeNo] = %1"), {Clerk});
    EXPECT_GT(moduleRows, 100);
    // There are more than a hundred module rows, and more operation rows than module rows.
    EXPECT_GT(operationRows, moduleRows);
    // Missing rows only: a second call adds nothing and keeps what was granted.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [EmployeeModuleRight] WHERE [EmployeeNo] = %1 AND [EnabledFlag] <> 0"), {Clerk}), 1);
    EXPECT_EQ(call(*admin, QStringLiteral("ServerInsertEmployeeModuleRight"), Clerk).result.toInt32(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [EmployeeModuleRight] WHERE [EmployeeNo] = %1"), {Clerk}), moduleRows);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [EmployeeModuleRight] WHERE [EmployeeNo] = %1 AND [EnabledFlag] <> 0"), {Clerk}), 1);
    // No audit rights for a list that cannot be audited.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM [EmployeeModuleOperationRight] WHERE [EmployeeNo] = %1 AND [ModuleNo] = %2 AND [OperationNo] = 4"),
                    {Clerk, qint64(ColorModule)}), 0);

    setOperationRight(Clerk, ModuleRightModule, AddOperation, true);
    // With the Add operation right added, the same call now fills Other's rows.
    EXPECT_EQ(errorOf(*clerk, QStringLiteral("ServerInsertEmployeeModuleRight"), {WireValue::int64(code), WireValue::int32(Other)}), QString());
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM [EmployeeModuleRight] WHERE [EmployeeNo] = %1"), {Other}), 100);
    // The operation-right table is another module: its own rights count.
    EXPECT_TRUE(denied(errorOf(*clerk, QStringLiteral("ServerInsertEmployeeModuleOperationRight"), {WireValue::int64(code), WireValue::int32(Other)})));
    // No setup step creates employee 99, so even Admin gets an error for it.
    EXPECT_FALSE(errorOf(*admin, QStringLiteral("ServerInsertEmployeeModuleRight"), {WireValue::int64(code), WireValue::int32(99)}).isEmpty());
}

TEST_P(Rights, WritesNeedTheModuleAndTheOperationRight)
{
    // The module right is granted before the session opens. Adding colours still waits for the
    // operation right.
    setModuleRight(Clerk, ColorModule, true);
    auto clerk = session(Clerk, ClerkPassword);
    // A delta that adds one colour to the list as fetched.
    const auto addColor = [&](qint64 no) {
        // The helper fetches the list as the server sends it, appends one posted row and returns
        // only the change. Applying it therefore inserts exactly one colour.
        auto colors = unpack(clerk->call(QStringLiteral("InterfaceGetModuleTableData"),
                                         {WireValue::int64(code), WireValue::int32(ColorModule), WireValue::string({})}).result);
        colors->append();
        colors->fieldByName(QStringLiteral("ColorNo")).setValue(no);
        colors->fieldByName(QStringLiteral("ColorCode")).setValue(QStringLiteral("C%1").arg(no));
        colors->fieldByName(QStringLiteral("ColorName")).setValue(QStringLiteral("朱红"));
        colors->post();
        return colors->deltaPacket();
    };
    const auto apply = [&](const QByteArray &delta) {
        return errorOf(*clerk, QStringLiteral("ServerApplyUpdates"),
                       {WireValue::int64(code), WireValue::int32(ColorModule), WireValue::int32(1), WireValue::packet(core::wrapPacket(delta))});
    };
    const QString colorCount = QStringLiteral("SELECT count(*) FROM [Color]");
    // Row counts are read directly from the database before and after each apply, so a refused
    // apply shows as an unchanged count.
    const qint64 before = count(colorCount, {});
    const QByteArray delta = addColor(77);
    EXPECT_TRUE(denied(apply(delta)));
    EXPECT_EQ(count(colorCount, {}), before);
    // Without any write right the packet is not even unpacked: a bomb that lies about its size is refused
    // for the right, not inflated first.
    QByteArray bomb = core::wrapPacket(QByteArray(1 << 20, 'x'));
    qToLittleEndian(quint32(64u << 20), bomb.data());
    EXPECT_TRUE(denied(errorOf(*clerk, QStringLiteral("ServerApplyUpdates"),
                               {WireValue::int64(code), WireValue::int32(ColorModule), WireValue::int32(1), WireValue::packet(bomb)})));
    setOperationRight(Clerk, ColorModule, AddOperation, true);
    // Once the Add operation right exists, the delta built earlier applies, and one colour is
    // added.
    EXPECT_EQ(apply(delta), QString());
    EXPECT_EQ(count(colorCount, {}), before + 1);

    const QByteArray another = addColor(78);
    // The delta is built while the module right still holds. After revoking it, the apply is
    // refused even though the Add operation right remains.
    setModuleRight(Clerk, ColorModule, false);
    EXPECT_TRUE(denied(apply(another)));
    EXPECT_EQ(count(colorCount, {}), before + 1);
}

TEST_P(Rights, OwnRightsAreReadableWithoutTheRightsModules)
{
    auto admin = session(Admin, AdminPassword);
    // Both employees get their full rights rows, so the clerk has rows of their own and the rows
    // of another employee to be refused.
    for (qint32 employee : {qint32(Clerk), qint32(Other)}) {
        call(*admin, QStringLiteral("ServerInsertEmployeeModuleRight"), employee);
        call(*admin, QStringLiteral("ServerInsertEmployeeModuleOperationRight"), employee);
    }
    setModuleRight(Clerk, ColorModule, true);
    auto clerk = session(Clerk, ClerkPassword);

    // The clerk holds no right on either rights module, yet reads their own rights.
    const auto own = unpack(call(*clerk, QStringLiteral("InterfaceGetEmployeeModuleRight"), Clerk).result);
    ASSERT_TRUE(own->findField(QStringLiteral("ModuleNo")) && own->findField(QStringLiteral("EnabledFlag")));
    EXPECT_GT(own->recordCount(), 100);
    int enabled = 0;
    for (own->first(); !own->eof(); own->next()) {
        EXPECT_EQ(own->fieldByName(QStringLiteral("EmployeeNo")).value().toInt64(), Clerk);
        enabled += own->fieldByName(QStringLiteral("EnabledFlag")).value().toBool() ? 1 : 0;
    }
    // Exactly one module is enabled: the ColorModule grant.
    EXPECT_EQ(enabled, 1);
    EXPECT_TRUE(denied(errorOf(*clerk, QStringLiteral("InterfaceGetEmployeeModuleRight"), {WireValue::int64(code), WireValue::int32(Other)})));

    // A condition on OperationRightModule passes only when it limits the rows to the caller's own
    // employee number. A quoted number and a leading "and" still pass. Another number, an added
    // "or", a range and an empty condition are refused.
    const struct {
        const char *condition;
        bool allowed;
    } cases[] = {
        {"a.EmployeeNo=2 and a.ModuleNo=11002", true},
        {"EmployeeNo = '2'", true},
        {" and a.EmployeeNo=2", true},
        {"a.EmployeeNo=3", false},
        {"a.EmployeeNo=2 or 1=1", false},
        {"a.EmployeeNo>=2", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readError(*clerk, OperationRightModule, QString::fromUtf8(c.condition)).isEmpty(), c.allowed) << c.condition;

    setModuleRight(Clerk, ModuleRightModule, true);
    // With the module right on ModuleRightModule, reading another employee's rights is allowed.
    EXPECT_EQ(errorOf(*clerk, QStringLiteral("InterfaceGetEmployeeModuleRight"), {WireValue::int64(code), WireValue::int32(Other)}), QString());
}

TEST_P(Rights, OperationLogAndSystemParameters)
{
    auto clerk = session(Clerk, ClerkPassword);
    const auto log = [&](qint32 employee, const QString &text) {
        return errorOf(*clerk, QStringLiteral("ServerSaveOperationLog"),
                       {WireValue::int64(code), WireValue::int32(ColorModule), WireValue::int32(employee), WireValue::string(text)});
    };
    // The content has a quote, a semicolon and a comment marker, and it must come back from the
    // table unchanged.
    EXPECT_EQ(log(qint32(Clerk), QStringLiteral("保存 'G1'; --")), QString());
    // The clerk cannot log an entry under another employee's number.
    EXPECT_TRUE(denied(log(qint32(Other), QStringLiteral("forged"))));
    const auto rows = accountSet->select(dialect(QStringLiteral("SELECT [EmployeeNo], [ModuleNo], [OperationContent], [OperationDate] FROM [OperationLog]"), 0));
    // Exactly one row, because the refused call wrote nothing.
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][0].toInt64(), Clerk);
    EXPECT_EQ(rows.rows[0][1].toInt64(), ColorModule);
    EXPECT_EQ(rows.rows[0][2].toString(), QStringLiteral("保存 'G1'; --"));
    // The call sends no date, yet the stored row has one.
    EXPECT_FALSE(rows.rows[0][3].isNull());

    const auto parameter = [&](const QString &parameterCode) {
        return clerk->call(QStringLiteral("ServerGetSystemParameter"), {WireValue::int64(code), WireValue::string(parameterCode)}).result.toString();
    };
    EXPECT_EQ(parameter(QStringLiteral("DefaultTaxRate")), QStringLiteral("13"));
    // An unknown parameter code answers with an empty string, not an error.
    EXPECT_EQ(parameter(QStringLiteral("NoSuchParameter")), QString());
}

TEST_P(Rights, AccountSetTokenOpensOnlyItsAccountSetUntilThePasswordChanges)
{
    ASSERT_EQ(server->createAccountSet(QStringLiteral("shop2"), QStringLiteral("pw2")), QString());
    auto first = session(-1, {});
    // A session that has only checked the account set may ask for a token, with -1 standing for no
    // employee, as in session().
    const QString token = call(*first, QStringLiteral("ServerIssueLoginToken"), -1).result.toString();
    EXPECT_TRUE(token.startsWith(QLatin1String("yct1.")));
    // The five prefix characters plus 43, which is ceil(32 * 8 / 6), the unpadded base64url length
    // of 32 bytes.
    EXPECT_GE(token.size(), 5 + 43);   // 32 random bytes in base64url
    // Every call issues a new token.
    EXPECT_NE(call(*first, QStringLiteral("ServerIssueLoginToken"), -1).result.toString(), token);

    auto later = server->client();
    // The token works as the password of the account set it was issued for, and of no other.
    EXPECT_EQ(TestServer::checkAccountSet(later, QStringLiteral("shop"), token), code);
    EXPECT_EQ(TestServer::checkAccountSet(later, QStringLiteral("shop2"), token), 0);
    // Changing only the last character, to 'B' if it was 'A' and otherwise to 'A', must make the
    // token fail.
    EXPECT_EQ(TestServer::checkAccountSet(later, QStringLiteral("shop"), token.chopped(1) + QLatin1Char(token.endsWith(QLatin1Char('A')) ? 'B' : 'A')), 0);
    // Not an employee's token.
    EXPECT_FALSE(employeeLogin(later, Admin, token).isEmpty());

    // The method takes the account set name, the old password and the new one. The change also
    // makes earlier tokens fail.
    const rpc::CallResult changed = later.call(QStringLiteral("InterfaceUserDatabaseModifyPassword"),
                                               {WireValue::string(QStringLiteral("shop")), WireValue::string(QStringLiteral("pw")),
                                                WireValue::string(QStringLiteral("pw-new"))});
    ASSERT_TRUE(changed.result.toBool());
    auto again = server->client();
    EXPECT_EQ(TestServer::checkAccountSet(again, QStringLiteral("shop"), token), 0);
    EXPECT_EQ(TestServer::checkAccountSet(again, QStringLiteral("shop"), QStringLiteral("pw-new")), code);
    // The token must not appear in any server log line.
    for (const QString &line : server->logLines())
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

TEST_P(Rights, EmployeeTokenLogsInOnlyThatEmployeeUntilThePasswordChanges)
{
    auto notLoggedIn = session(-1, {});
    // An employee token can be issued only to a session where that same employee is logged in.
    EXPECT_TRUE(denied(errorOf(*notLoggedIn, QStringLiteral("ServerIssueLoginToken"), {WireValue::int64(code), WireValue::int32(Clerk)})));
    auto clerk = session(Clerk, ClerkPassword);
    EXPECT_TRUE(denied(errorOf(*clerk, QStringLiteral("ServerIssueLoginToken"), {WireValue::int64(code), WireValue::int32(Other)})));
    const QString token = call(*clerk, QStringLiteral("ServerIssueLoginToken"), Clerk).result.toString();
    ASSERT_TRUE(token.startsWith(QLatin1String("yct1.")));

    auto later = session(-1, {});
    // The token logs in only the employee it was issued to.
    EXPECT_FALSE(employeeLogin(*later, Other, token).isEmpty());
    EXPECT_EQ(employeeLogin(*later, Clerk, token), QString());
    // After a token login, the session reads the same module the clerk could read with a password
    // login.
    EXPECT_EQ(readError(*later, TickValuesModule), QString());

    const QString newHash = appserver::security::hashPassword(QStringLiteral("clerk-new"), appserver::security::HashCost::Minimum);
    // The password hash is changed directly in the database. The token must stop working, while
    // the new password logs in.
    execute(QStringLiteral("UPDATE [Employee] SET [Password] = %1 WHERE [EmployeeNo] = %2"), {newHash, Clerk});
    auto afterChange = session(-1, {});
    EXPECT_FALSE(employeeLogin(*afterChange, Clerk, token).isEmpty());
    EXPECT_EQ(employeeLogin(*afterChange, Clerk, QStringLiteral("clerk-new")), QString());
    for (const QString &line : server->logLines())
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

} // namespace

// Every test in the fixture runs once per backend.
YC_INSTANTIATE_BACKENDS(Rights);
