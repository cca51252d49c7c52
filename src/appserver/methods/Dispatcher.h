#pragma once
// Turns a request into its answer: finds the method, checks the parameters against the catalogue and the
// session against the account-set code, runs the implementation and encodes the answer. Logs one line
// per call: method, account set, duration, outcome (never parameter values or tokens).
#include "MethodRegistry.h"

#include "rpc/Frame.h"

namespace appserver {

class Dispatcher final {
public:
    Dispatcher(AppServices &services, MethodRegistry registry, bool logCalls)
        : m_services(services), m_registry(std::move(registry)), m_logCalls(logCalls) {}

    // The whole answer frame: a response, or an error frame.
    QByteArray handle(rpc::Request request);
    const MethodRegistry &registry() const { return m_registry; }

private:
    QByteArray run(const rpc::MethodSpec &method, rpc::Request &request, QString &accountSet);

    AppServices &m_services;
    MethodRegistry m_registry;
    bool m_logCalls;
};

} // namespace appserver
