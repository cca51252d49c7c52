#pragma once
// The ordinary employees of the demo account set and their logins, for tests on DocumentTest's server.
#include "DocumentKit.h"

#include <gtest/gtest.h>

namespace demo {

constexpr qint64 Sales = 2;        // 张伟: sales and retail, no finance right
constexpr qint64 Stock = 3;        // 李娜: goods and stock, no finance right
constexpr qint64 Purchasing = 4;   // 王强: purchasing and finance, may see finance figures

// A session of the account set (password "pw") with the employee logged in (the fixture's initial password).
inline std::unique_ptr<ServerSession> loggedIn(TestServer &server, const QString &accountSet, qint64 employee)
{
    auto session = std::make_unique<ServerSession>(server, accountSet, QStringLiteral("pw"));
    EXPECT_EQ(session->employeeLogin(employee, QStringLiteral("emp-pw")), QString());
    return session;
}

} // namespace demo
