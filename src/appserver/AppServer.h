#pragma once
// The whole application server in one object: store, system data, sessions, account sets, the method
// registry and the listener. The program and the tests start it the same way.
#include "ServerSettings.h"

#include <QStringList>
#include <memory>

namespace appserver {

class AppServer final {
public:
    explicit AppServer(ServerSettings settings);
    ~AppServer();

    // Opens the store, loads the seed, binds and starts serving. Throws std::runtime_error with the reason.
    void start();
    void stop();
    quint16 port() const;
    const ServerSettings &settings() const;
    QStringList unimplementedMethods() const;
    int sessionCount() const;

    // The seed folder of the source tree, used when none is given.
    static QString defaultSeedDir();

private:
    // The tables of the system modules, from the seed (rebuilt where it changed).
    void fillSystemModuleTables();
    // Every account set gets the tables and columns the catalogue added since it was built, and the
    // current copy of the system modules' tables.
    void upgradeAccountSets();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace appserver
