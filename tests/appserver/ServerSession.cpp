/*
 * Wraps a test client whose account set is already open. The constructor checks the set's password
 * and keeps the returned code, and each module data call sends that code as its first parameter.
 * The data methods send their parameters in the server's order and pass the packet answer to
 * unpack. unpack unwraps the packet and loads it into a core::DataSet, throwing std::runtime_error
 * when either step reports a problem. errorOf turns a remote error into text that assertions can
 * compare.
 */
#include "ServerSession.h"

#include "core/Packet.h"
#include "rpc/MethodCatalogue.h"

#include <stdexcept>

using rpc::WireValue;

ServerSession::ServerSession(TestServer &server, const QString &accountSet, const QString &password) : client(server.client())
{
    code = TestServer::checkAccountSet(client, accountSet, password);
    // A code of 0 means the password was refused.
    if (code == 0)
        throw std::runtime_error("the account set's password was refused");
}

QString ServerSession::employeeLogin(qint64 employeeNo, const QString &password)
{
    // The employee number goes on the wire as a 32-bit integer.
    return client.call(QString::fromUtf16(rpc::method::EmployeeLogin), {WireValue::int64(code), WireValue::int32(qint32(employeeNo)), WireValue::string(password)})
        .result.toString();
}

std::unique_ptr<core::DataSet> ServerSession::tableData(int moduleNo, const QString &condition)
{
    return unpack(client.call(QStringLiteral("InterfaceGetModuleTableData"), {WireValue::int64(code), WireValue::int32(moduleNo), WireValue::string(condition)}).result);
}

std::unique_ptr<core::DataSet> ServerSession::sqlData(int moduleNo, int tableNo, const QString &condition)
{
    // The fifth parameter is always sent as an empty string.
    return unpack(client.call(QStringLiteral("InterfaceGetModuleSqlData"),
                              {WireValue::int64(code), WireValue::int32(moduleNo), WireValue::int32(tableNo), WireValue::string(condition), WireValue::string({})})
                      .result);
}

std::unique_ptr<core::DataSet> ServerSession::sync(int moduleNo, const QString &since, int index)
{
    return unpack(client.call(QStringLiteral("InterfaceSyncModuleTable"),
                              {WireValue::int64(code), WireValue::int32(moduleNo), WireValue::string(since), WireValue::int32(index)})
                      .result);
}

std::unique_ptr<core::DataSet> ServerSession::unpack(const WireValue &packet)
{
    auto data = std::make_unique<core::DataSet>();
    QString error;
    const QByteArray raw = core::unwrapPacket(packet.toPacket(), &error);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    // An empty unwrapped packet yields an empty data set instead of a load error.
    if (raw.isEmpty())
        return data;   // no rows and no columns
    if (const QString problem = data->loadPacket(raw); !problem.isEmpty())
        throw std::runtime_error(problem.toStdString());
    return data;
}

QString ServerSession::errorOf(rpc::Client &client, const QString &method, std::vector<WireValue> params)
{
    try {
        // Only rpc::RemoteError is caught; other exceptions reach the test. A call that succeeds
        // gives an empty string.
        client.call(method, std::move(params));
    } catch (const rpc::RemoteError &e) {
        return e.errorClass() + QLatin1String(": ") + e.message();
    }
    return {};
}
