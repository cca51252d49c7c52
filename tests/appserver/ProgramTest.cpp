/*
 * Runs the server program as a child process on a temporary data directory and checks how it
 * starts, stops and fails, and how the command-line tool calls it. ServerProcess writes a
 * server.ini, starts the server with port 0, then reads standard error until a "listening on ...
 * port N" line yields the port. If the process exits or stays silent for five seconds first, the
 * port stays 0. tool() runs the tool's "call" subcommand against that port and returns its exit
 * code and both output streams. The tool tests are compiled only when YC_TOOL_PROGRAM is defined.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <optional>

namespace {

// yanchuan-server on a free port; the port is read from its "listening" line.
class ServerProcess final {
public:
    // m_dir is declared before m_process, so the temporary directory already exists when this body
    // writes server.ini into it and passes it as --data-dir.
    explicit ServerProcess(const QStringList &extraArgs = {})
    {
        // Account sets are created by the tool without the administration password.
        QFile ini(QDir(m_dir.path()).filePath(QStringLiteral("server.ini")));
        // If the file cannot be opened, nothing is written and the server starts without these
        // settings.
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Server]\nSelfServiceAccountSets=true\nSelfServiceAccountSetsPerHour=1000\n");
        ini.close();
        // Standard output is kept apart and standard error becomes the read channel, so
        // waitForReadyRead below wakes on the stderr output that carries the listening line.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start(QStringLiteral(YC_SERVER_PROGRAM),
                        QStringList{QStringLiteral("--data-dir"), m_dir.path(), QStringLiteral("--port"), QStringLiteral("0"),
                                    QStringLiteral("--seed-dir"), QStringLiteral(YC_APPSERVER_FIXTURES "/seed")} + extraArgs);
        m_process.waitForStarted(5000);
        // The pattern is static, so it is compiled once and shared by every ServerProcess.
        static const QRegularExpression listening(QStringLiteral("listening on \\S+ port (\\d+)"));
        while (m_port == 0 && m_process.state() == QProcess::Running && m_process.waitForReadyRead(5000)) {
            m_log += QString::fromUtf8(m_process.readAllStandardError());
            if (const auto match = listening.match(m_log); match.hasMatch())
                m_port = match.captured(1).toUShort();
        }
    }
    // The body runs before the members are destroyed, so the process is killed and reaped before
    // m_dir deletes its data directory.
    ~ServerProcess()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QProcess &process() { return m_process; }
    quint16 port() const { return m_port; }
    // readAllStandardError consumes what it returns, so repeated calls append only new output. A
    // call after the process has exited still picks up its last lines.
    QString allLog()
    {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_log;
};

// Holds exitCode -1 and empty outputs when the tool is not built.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// employeePassword: the value of YC_EMPLOYEE_PASSWORD for the tool, or none.
[[maybe_unused]] ToolRun tool(quint16 port, const QStringList &args, const std::optional<QString> &employeePassword = std::nullopt)
{
#ifdef YC_TOOL_PROGRAM
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable is removed first so a value from the test runner's own environment never
    // reaches the tool. It is set only when given, and an empty string is still set.
    env.remove(QStringLiteral("YC_EMPLOYEE_PASSWORD"));
    if (employeePassword)
        env.insert(QStringLiteral("YC_EMPLOYEE_PASSWORD"), *employeePassword);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(YC_TOOL_PROGRAM), QStringList{QStringLiteral("call"), QStringLiteral("--port"), QString::number(port)} + args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
#else
    Q_UNUSED(port);
    Q_UNUSED(args);
    Q_UNUSED(employeePassword);
    return {};
#endif
}

} // namespace

// SIGTERM must end the server normally with code 0 and a "stopped" log line, within ten seconds.
TEST(ServerProgram, ServesAndStopsCleanlyOnSigterm)
{
    ServerProcess server;
    ASSERT_NE(server.port(), 0) << server.allLog().toStdString();
    ::kill(pid_t(server.process().processId()), SIGTERM);
    ASSERT_TRUE(server.process().waitForFinished(10000));
    EXPECT_EQ(server.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.process().exitCode(), 0);
    EXPECT_TRUE(server.allLog().contains(QStringLiteral("stopped")));
}

TEST(ServerProgram, RefusesAnUnreachablePostgreSqlServer)
{
    // Port 1 on localhost has nothing listening, and connect_timeout=3 lets the connection attempt
    // fail well inside the ten-second wait below.
    ServerProcess server({QStringLiteral("--database"), QStringLiteral("postgresql://localhost:1/x?connect_timeout=3")});
    server.process().waitForFinished(10000);
    ASSERT_EQ(server.process().state(), QProcess::NotRunning);
    EXPECT_EQ(server.process().exitCode(), 1);
    EXPECT_TRUE(server.allLog().contains(QStringLiteral("cannot connect to PostgreSQL database")));
}

#ifdef YC_TOOL_PROGRAM
// The tool prints a JSON object. "result" holds the return value, and "var" holds values such as
// the password given to ServerCreateUserDatabase3. An empty first argument to
// ServerCreateUserDatabase3 is accepted because of the self-service setting in server.ini.
// Argument errors must make the tool exit nonzero and name the problem on standard error.
TEST(ToolCall, CallsMethodsFillsTheCodeAndReportsErrors)
{
    ServerProcess server;
    ASSERT_NE(server.port(), 0);
    ToolRun r = tool(server.port(), {QStringLiteral("GetVersionNo")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value(QStringLiteral("result")).toInt(), 605);

    r = tool(server.port(), {QStringLiteral("ServerCreateUserDatabase3"), QString(), QStringLiteral("shop"), QStringLiteral("pw"), QStringLiteral("c"), QStringLiteral("h")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value(QStringLiteral("var")).toObject().value(QStringLiteral("strUserDatabasePassword")).toString(), QStringLiteral("pw"));

    r = tool(server.port(), {QStringLiteral("--account"), QStringLiteral("shop"), QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("InterfaceGetUserDatabaseInfo")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject table = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("result")).toObject();
    // Takes row 0, column 1 of the returned table, which must hold the account set code "shop".
    EXPECT_EQ(table.value(QStringLiteral("rows")).toArray().at(0).toArray().at(1).toString(), QStringLiteral("shop"));

    // Another account set's code on this session is refused.
    r = tool(server.port(), {QStringLiteral("--account"), QStringLiteral("shop"), QStringLiteral("--password"), QStringLiteral("pw"), QStringLiteral("--code"), QStringLiteral("12345"), QStringLiteral("InterfaceGetUserDatabaseInfo")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("EAccessDenied")) << r.err.toStdString();

    // ServerTest1 is called with no arguments, so the tool must refuse it by arity.
    r = tool(server.port(), {QStringLiteral("ServerTest1")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("takes 1 argument")) << r.err.toStdString();
    r = tool(server.port(), {QStringLiteral("InterfaceGetSystemDataByIndex"), QStringLiteral("zero"), QStringLiteral("-1")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("intIndex must be a 32-bit integer")) << r.err.toStdString();
}

// A fresh account set is created, then the same read of module 10001 is tried with no employee,
// with "admin", with wrong passwords, with an unknown employee code, and with --employee but no
// --account.
TEST(ToolCall, EmployeeOptionCallsWithThatEmployeesRights)
{
    ServerProcess server;
    ASSERT_NE(server.port(), 0);
    ToolRun r = tool(server.port(), {QStringLiteral("ServerCreateUserDatabase3"), QString(), QStringLiteral("shop"), QStringLiteral("pw"), QString(), QString()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList account{QStringLiteral("--account"), QStringLiteral("shop"), QStringLiteral("--password"), QStringLiteral("pw")};
    const QStringList readGoods{QStringLiteral("InterfaceGetModuleTableData"), QStringLiteral("10001"), QString()};

    // Without an employee only the employee list is readable.
    r = tool(server.port(), account + readGoods);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("EAccessDenied")) << r.err.toStdString();

    // The system employee "admin" starts with the server's initial password, empty here.
    r = tool(server.port(), account + QStringList{QStringLiteral("--employee"), QStringLiteral("admin")} + readGoods);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(r.out).object().value(QStringLiteral("result")).toObject().contains(QStringLiteral("fields")));

    // A wrong password, given either way, is refused and never echoed.
    const struct {
        QStringList options;
        std::optional<QString> environment;
        const char *secret;
    } wrong[] = {
        {{QStringLiteral("--employee-password"), QStringLiteral("wrong-secret-1")}, std::nullopt, "wrong-secret-1"},
        {{}, QStringLiteral("wrong-secret-2"), "wrong-secret-2"},
    };
    for (const auto &w : wrong) {
        r = tool(server.port(), account + QStringList{QStringLiteral("--employee"), QStringLiteral("admin")} + w.options + readGoods, w.environment);
        EXPECT_EQ(r.exitCode, 1);
        // Both ways of passing the password must produce the server's wrong-password message and
        // exit code 1.
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("【密码】不正确。"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(w.secret) || r.out.contains(w.secret));
    }

    r = tool(server.port(), account + QStringList{QStringLiteral("--employee"), QStringLiteral("nobody")} + readGoods);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no employee with the code nobody")) << r.err.toStdString();
    r = tool(server.port(), QStringList{QStringLiteral("--employee"), QStringLiteral("admin")} + readGoods);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("--employee needs --account")) << r.err.toStdString();
}
#endif
