#pragma once
// What the proxy sends its calls through: the process's server connection, or a fake in tests.
#include "rpc/Client.h"

#include <vector>

namespace server {

class RemoteCallChannel {
public:
    virtual ~RemoteCallChannel() = default;
    // Calls a catalogue method by name with its parameters by position and waits for the answer; the
    // returned parameters carry the read-back value of every var parameter. Throws rpc::RemoteError for
    // an error the server answered with, rpc::TransportError / rpc::ProtocolError when the exchange failed.
    virtual rpc::CallResult call(const QString &method, std::vector<rpc::WireValue> params) = 0;
};

} // namespace server
