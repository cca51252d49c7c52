#include "ClientDataConnection.h"

namespace server {
namespace {

std::unique_ptr<TfrmBaseClientDataConnection> &processConnection()
{
    static std::unique_ptr<TfrmBaseClientDataConnection> connection;
    return connection;
}

} // namespace

TfrmBaseClientDataConnection::TfrmBaseClientDataConnection(const QString &host, quint16 port,
                                                           rpc::ClientOptions options)
    : m_host(host), m_port(port), m_client(options)
{
}

void TfrmBaseClientDataConnection::FormCreate()
{
    IsConnected = false;
    m_client.disconnect();
    try {
        m_client.connect(m_host, m_port);
        IsConnected = true;
    } catch (const rpc::Error &) {
        // The caller looks at IsConnected and reports.
    }
}

rpc::CallResult TfrmBaseClientDataConnection::call(const QString &method, std::vector<rpc::WireValue> params)
{
    // The address is known to the client only after a connect; a failed first attempt still leaves
    // later calls free to try again.
    if (!m_client.isConnected() && m_client.host().isEmpty())
        m_client.connect(m_host, m_port);
    return m_client.call(method, std::move(params));
}

TfrmBaseClientDataConnection &CreateBaseClientDataConnection(const QString &host, quint16 port,
                                                             rpc::ClientOptions options)
{
    processConnection() = std::make_unique<TfrmBaseClientDataConnection>(host, port, options);
    processConnection()->FormCreate();
    return *processConnection();
}

TfrmBaseClientDataConnection *frmBaseClientDataConnection()
{
    return processConnection().get();
}

void DestroyBaseClientDataConnection()
{
    processConnection().reset();
}

} // namespace server
