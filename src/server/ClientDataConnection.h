#pragma once
// The client's one connection to the application server, and the account-set session it carries.
// The connection is kept between calls; when the server has closed it (idle timeout, restart) the next
// call opens a new one before sending, so callers never see a stale connection.
#include "server/RemoteCallChannel.h"

#include "rpc/Client.h"

#include <QString>
#include <memory>

namespace server {

inline constexpr quint16 DefaultServerPort = 605;
inline constexpr int ClientVersionNo = 605;

class TfrmBaseClientDataConnection final : public RemoteCallChannel {
public:
    explicit TfrmBaseClientDataConnection(const QString &host, quint16 port = DefaultServerPort,
                                          rpc::ClientOptions options = {});

    // Closes and opens the connection; IsConnected tells whether that worked. Failures are not reported.
    void FormCreate();
    void close() { m_client.disconnect(); }

    rpc::CallResult call(const QString &method, std::vector<rpc::WireValue> params) override;

    const QString &host() const { return m_host; }
    quint16 port() const { return m_port; }
    // The opaque token the server issued when the account set was checked; sent with every call.
    const QByteArray &sessionToken() const { return m_client.sessionToken(); }

    bool IsConnected = false;            // the first connection attempt succeeded
    // The session: the chosen account set (filled by ServerCheckDatabase) and the logged-in employee.
    qint64 UserDatabaseCode = 0;
    int LoginEmployeeNo = 0;

private:
    QString m_host;
    quint16 m_port;
    rpc::Client m_client;
};

// The process's connection, created once at start-up (connecting at once) and kept until the end.
TfrmBaseClientDataConnection &CreateBaseClientDataConnection(const QString &host, quint16 port = DefaultServerPort,
                                                             rpc::ClientOptions options = {});
// nullptr before creation and after destruction.
TfrmBaseClientDataConnection *frmBaseClientDataConnection();
void DestroyBaseClientDataConnection();

} // namespace server
