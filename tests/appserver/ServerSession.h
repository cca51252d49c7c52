#pragma once
// A client of a test server with an account set open, for tests that call module data methods.
#include "TestServer.h"

#include "core/DataSet.h"

#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

class ServerSession final {
public:
    // Checks the account set's password; throws std::runtime_error when it is refused.
    ServerSession(TestServer &server, const QString &accountSet, const QString &password);

    rpc::Client client;
    qint64 code = 0;

    // "" or the server's answer.
    QString employeeLogin(qint64 employeeNo, const QString &password);

    // The methods' packets as data sets; a refusal throws rpc::RemoteError.
    std::unique_ptr<core::DataSet> tableData(int moduleNo, const QString &condition = {});
    std::unique_ptr<core::DataSet> sqlData(int moduleNo, int tableNo, const QString &condition = {});
    // InterfaceSyncModuleTable: index 0 = deleted keys, 1 = changed rows, since "YYYYMMDD HH:NN:SS".
    std::unique_ptr<core::DataSet> sync(int moduleNo, const QString &since, int index);

    static std::unique_ptr<core::DataSet> unpack(const rpc::WireValue &packet);
    // "" when the call succeeds, else the error class and message.
    static QString errorOf(rpc::Client &client, const QString &method, std::vector<rpc::WireValue> params);
};
