#pragma once
// Turns a request into its answer: finds the method, checks the parameters against the catalogue and the
// session against the account-set code, runs the implementation and encodes the answer. Logs one line
// per call: method, account set, duration, outcome (never parameter values or tokens).
#include "MethodRegistry.h"
#include "net/Listener.h"

#include "rpc/Frame.h"

namespace appserver {

class Dispatcher final {
public:
    Dispatcher(AppServices &services, MethodRegistry registry, bool logCalls)
        : m_services(services), m_registry(std::move(registry)), m_logCalls(logCalls) {}

    // The whole answer frame: a response, or an error frame. Tells the origin whether the caller is logged in;
    // the call's statements stop when the origin's client goes away.
    QByteArray handle(rpc::Request request, net::CallOrigin &origin);
    const MethodRegistry &registry() const { return m_registry; }

private:
    QByteArray run(const rpc::MethodSpec &method, rpc::Request &request, QString &accountSet, const QString &source);

    AppServices &m_services;
    MethodRegistry m_registry;
    bool m_logCalls;
};

} // namespace appserver
