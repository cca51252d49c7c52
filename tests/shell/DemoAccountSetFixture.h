#pragma once
// The fixture of every test that drives the client against a real server in-process with the demo account
// set: one server and account set per test suite, and per test a fresh environment (its own metadata,
// caches, connection) opened on it. Derive from it; log in with logIn() as the test needs.
#include "ShellServer.h"

#include "shell/ClientEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class DemoAccountSetFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // The server's login, then the environment's, as the shell does once the login form is accepted.
    // Demo employees: "admin" (system administrator), "sales", "purchase", "stock"... The employee's number.
    int logIn(const QString &employeeCode);

    static const QString AdminPassword;
    static const QString AccountSet;   // "_test": the demo company is put in; no password
    static ShellServer *server;
    QTemporaryDir dataDir;
    shell::ClientEnvironment environment;
};
