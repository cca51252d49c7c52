#pragma once
// Runs a test on each store backend: SQLite always, PostgreSQL when YC_TEST_PG_CONNINFO names a server
// (otherwise the PostgreSQL cases skip, saying so). Each PostgreSQL case works in databases of its own
// random prefix and drops them at the end.
#include "ServerSettings.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <string>

enum class Backend { Sqlite, Postgres };

class BackendTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The store address for ServerSettings::databaseUrl / store::openStore ("" for the SQLite files).
    const QString &databaseUrl() const { return m_databaseUrl; }
    // The caller's settings tweak with the backend added, for TestServer.
    std::function<void(appserver::ServerSettings &)> backendSettings(std::function<void(appserver::ServerSettings &)> more = {}) const;

private:
    QString m_databaseUrl;
};

std::string backendName(const testing::TestParamInfo<Backend> &info);

#define YC_INSTANTIATE_BACKENDS(Suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, testing::Values(Backend::Sqlite, Backend::Postgres), backendName)
