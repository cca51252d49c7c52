/*
 * Each test gets a fresh account set "shop" whose store URL comes from the backend parameter. The
 * employee-login password is fixed at "emp-pw", and a second, direct store handle opened on the
 * same data lets tests inspect rows without going through RPC. Module and hint numbers are looked
 * up by code in the seed JSON, so tests do not hard-code them.
 */
#pragma once
// An account set of the real system data seed on one backend, with the system employee logged in, and
// helpers to read rows through the store and save records through the protocol.
#include "BackendFixture.h"
#include "TestServer.h"

#include "data/RowsPacket.h"
#include "store/Store.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "rpc/MethodCatalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// Module numbers by code, from the seed the server loads.
inline int seedModuleNo(const QString &code)
{
    // The seed file is reread on every call. A missing file or unknown code yields 0.
    QFile file(appserver::AppServer::defaultSeedDir() + QStringLiteral("/Module.json"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QJsonValue &row : QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("rows")).toArray())
        if (row.toObject().value(QLatin1String("ModuleCode")).toString() == code)
            return row.toObject().value(QLatin1String("ModuleNo")).toInt();
    return 0;
}

// Holds what SaveBaseData returns: the int32 result and the var parameters 3 and 4.
struct Saved {
    int hint = 0;
    QString key;
    QString otherKey;
};

class BaseData : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // GTEST_SKIP in the base SetUp only returns from that function, so the skip has to be
        // checked again here.
        if (IsSkipped())
            return;
        if (!QFile::exists(appserver::AppServer::defaultSeedDir() + QStringLiteral("/Module.json")))
            GTEST_SKIP() << "no seed in " << appserver::AppServer::defaultSeedDir().toStdString();
        server = std::make_unique<TestServer>(backendSettings([](appserver::ServerSettings &s) {
            s.seedDir = appserver::AppServer::defaultSeedDir();
            s.initialEmployeePassword = QStringLiteral("emp-pw");
        }));
        ASSERT_EQ(server->createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
        client = std::make_unique<rpc::Client>(server->client());
        code = TestServer::checkAccountSet(*client, QStringLiteral("shop"), QStringLiteral("pw"));
        ASSERT_NE(code, 0);
        ASSERT_EQ(login(*client, 1, QStringLiteral("emp-pw")), QString());
        // Opened with the server's own data directory and URL, so it sees the same databases the
        // server writes.
        store = appserver::store::openStore(server->dataDir(), server->server().settings().databaseUrl);
        auto record = store->system().accountSetByCode(code);
        ASSERT_TRUE(record);
        accountSet = store->accountSet(*record);
    }

    void TearDown() override
    {
        // Handles are released from the most dependent to the least, and the base TearDown, which
        // drops the PostgreSQL databases, runs last, after the store and server have closed
        // theirs.
        accountSet.reset();
        store.reset();
        client.reset();
        server.reset();
        BackendTest::TearDown();
    }

    QString login(rpc::Client &c, int employeeNo, const QString &password)
    {
        return c.call(QString::fromUtf16(rpc::method::EmployeeLogin), {rpc::WireValue::int64(code), rpc::WireValue::int32(employeeNo), rpc::WireValue::string(password)})
            .result.toString();
    }

    // tableNo selects which of the module's tables is queried, and defaults to the first.
    std::unique_ptr<core::DataSet> fetch(int moduleNo, const QString &condition, const QString &groupBy = {}, int tableNo = 1)
    {
        const rpc::CallResult r = client->call(QStringLiteral("InterfaceGetModuleSqlData"),
                                               {rpc::WireValue::int64(code), rpc::WireValue::int32(moduleNo), rpc::WireValue::int32(tableNo),
                                                rpc::WireValue::string(condition), rpc::WireValue::string(groupBy)});
        auto data = std::make_unique<core::DataSet>();
        QString error;
        EXPECT_EQ(data->loadPacket(core::unwrapPacket(r.result.toPacket(), &error)), QString());
        EXPECT_EQ(error, QString());
        return data;
    }

    // Opens one record as the edit form would (empty key: a new record), lets edit change it, and saves it.
    // The record is read through the store, as the server packs rows, so that a module whose statement
    // joins system tables can be saved here too.
    Saved save(int moduleNo, const QString &key, const std::function<void(core::DataSet &)> &edit)
    {
        // Any module other than these three is treated as the Goods table. For example, warehouse
        // with key "7" selects from "Warehouse" where "WarehouseNo" equals 7.
        const QString table = moduleNo == goodsType ? QStringLiteral("GoodsType")
                            : moduleNo == employee  ? QStringLiteral("Employee")
                            : moduleNo == warehouse ? QStringLiteral("Warehouse")
                                                    : QStringLiteral("Goods");
        const QString keyField = table + QStringLiteral("No");
        const auto rows = accountSet->select(QStringLiteral(R"(SELECT * FROM "%1" WHERE "%2" = %3)").arg(table, keyField, accountSet->placeholder(1)),
                                             {key.isEmpty() ? core::Value(qint64(-1)) : core::Value(key.toLongLong())});
        core::DataSet record;
        EXPECT_EQ(record.loadPacket(appserver::rowsToPacket(rows, {QStringLiteral("password")})), QString());
        if (record.isEmpty())
            record.append();
        else
            record.edit();
        edit(record);
        record.post();
        return saveRecord(moduleNo, key, record);
    }

    Saved saveRecord(int moduleNo, const QString &key, const core::DataSet &record)
    {
        const rpc::CallResult r = client->call(QStringLiteral("SaveBaseData"),
                                               {rpc::WireValue::int64(code), rpc::WireValue::int32(moduleNo), rpc::WireValue::packet(core::wrapPacket(record.toPacket())),
                                                rpc::WireValue::string(key), rpc::WireValue::string({}), rpc::WireValue::int32(1)});
        return {r.result.toInt32(), r.params[3].toString(), r.params[4].toString()};
    }

    static std::function<void(core::DataSet &)> set(std::vector<std::pair<const char *, core::Value>> values)
    {
        // Field names are read as Latin-1 and set in the given order.
        return [values = std::move(values)](core::DataSet &d) {
            for (const auto &[name, value] : values)
                d.fieldByName(QString::fromLatin1(name)).setValue(value);
        };
    }

    QString cell(const QString &sql, const std::vector<core::Value> &params = {})
    {
        const auto rows = accountSet->select(sql, params);
        return rows.rows.empty() ? QStringLiteral("<none>") : rows.rows[0][0].toString();
    }

    // Uses -1 rather than 0 for a missing file or code.
    int hintNo(const char *code) const
    {
        QFile file(appserver::AppServer::defaultSeedDir() + QStringLiteral("/InterfaceHint.json"));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        for (const QJsonValue &row : QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("rows")).toArray())
            if (row.toObject().value(QLatin1String("InterfaceHintCode")).toString() == QLatin1String(code))
                return row.toObject().value(QLatin1String("InterfaceHintNo")).toInt();
        return -1;
    }

    // These are initialised when the fixture is built, before SetUp. If the seed is missing they
    // are 0, but SetUp then skips the test.
    const int goods = seedModuleNo(QStringLiteral("frmGoods"));
    const int goodsType = seedModuleNo(QStringLiteral("frmGoodsType"));
    const int employee = seedModuleNo(QStringLiteral("frmEmployee"));
    const int warehouse = seedModuleNo(QStringLiteral("frmWarehouse"));
    std::unique_ptr<TestServer> server;
    std::unique_ptr<rpc::Client> client;
    // Set by SetUp from the successful check, and passed as the first parameter of every call.
    qint64 code = 0;
    std::unique_ptr<appserver::store::Store> store;
    std::unique_ptr<appserver::store::AccountSetStore> accountSet;
};
