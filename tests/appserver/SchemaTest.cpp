/*
 * Checks how module metadata becomes SQLite account-set tables: first SchemaBuilder's field and
 * name rules on their own, then the columns, rows and system employee of a newly created account
 * set. Each account-set test creates a set through TestServer and opens it with checkAccountSet to
 * get its numeric code. The test then finds the set's database as accountsets/<code>.db under the
 * data folder. Two helpers read that file read-only through the SQLite C API, so the checks see
 * what was written to disk rather than what the server answers.
 */
#include "TestServer.h"

#include "schema/SchemaBuilder.h"

#include "rpc/MethodCatalogue.h"

#include <QFile>

#include <QDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Column names of a table in an SQLite file, in order; the key columns marked with "*".
QStringList columnsOf(const QString &path, const QString &table)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    QStringList columns;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))) + (sqlite3_column_int(stmt, 5) ? QStringLiteral("*") : QString())
                       + QLatin1Char(':') + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return columns;
}

// Returns the first column of every result row as text; "SELECT count(*)" over three rows comes
// back as {"3"}.
QStringList queryColumn(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    QStringList values;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return values;
}

} // namespace

TEST(Schema, StoredFieldsAreThoseThatAreNeitherLookedUpNorTemporary)
{
    using B = appserver::schema::SchemaBuilder;
    // A field whose third argument names the field itself, in any letter case, is stored. One that
    // names another field (SupplierName naming SupplierNo) is left out, and so is any field with
    // the last flag set.
    EXPECT_TRUE(B::isStoredField(QStringLiteral("GoodsName"), 0, {}, false));
    EXPECT_TRUE(B::isStoredField(QStringLiteral("SupplierNo"), 10001, QStringLiteral("supplierno"), false));
    EXPECT_FALSE(B::isStoredField(QStringLiteral("SupplierName"), 10001, QStringLiteral("SupplierNo"), false));
    EXPECT_FALSE(B::isStoredField(QStringLiteral("LineTotal"), 0, {}, true));
    EXPECT_TRUE(B::isValidIdentifier(QStringLiteral("Goods_2")));
    // Rejected names cover empty text, a leading digit, a quote with more text, a space and
    // non-ASCII letters; letters, digits and an underscore pass.
    for (const char *bad : {"", "2Goods", "Goods\"; drop", "Go ods", "商品"})
        EXPECT_FALSE(B::isValidIdentifier(QString::fromUtf8(bad))) << bad;
}

TEST(Schema, ANewAccountSetGetsTheBusinessTablesAndTheSystemEmployee)
{
    TestServer server;
    // An empty string means the account set was created.
    ASSERT_EQ(server.createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
    rpc::Client c = server.client();
    const qint64 code = TestServer::checkAccountSet(c, QStringLiteral("shop"), QStringLiteral("pw"));
    const QString file = QDir(server.dataDir()).filePath(QStringLiteral("accountsets/%1.db").arg(code));

    // Columns as the module stores give them (template fields included), looked-up and temporary ones left out.
    const QStringList goods = columnsOf(file, QStringLiteral("Goods"));
    // Only the first five columns are compared; the columns after them depend on the module's own
    // fields.
    EXPECT_EQ(goods.mid(0, 5), (QStringList{"GoodsNo*:INTEGER", "GoodsCode:TEXT", "GoodsName:TEXT", "StopFlag:INTEGER", "EditDate:TEXT"}));
    EXPECT_FALSE(goods.join(',').contains(QStringLiteral("LineTotal")));
    const QString order = columnsOf(file, QStringLiteral("PurchaseOrder")).join(',');
    EXPECT_TRUE(order.contains(QStringLiteral("SupplierNo:INTEGER"))) << order.toStdString();
    EXPECT_FALSE(order.contains(QStringLiteral("SupplierName"))) << order.toStdString();
    EXPECT_TRUE(columnsOf(file, QStringLiteral("PurchaseOrderDetail")).join(',').contains(QStringLiteral("Quantity:NUMERIC")));
    const QStringList employee = columnsOf(file, QStringLiteral("Employee"));
    EXPECT_EQ(employee.front(), QStringLiteral("EmployeeNo*:INTEGER"));
    for (const char *column : {"EmployeeCode:TEXT", "Password:TEXT", "CanLoginSystem:INTEGER", "StopFlag:INTEGER", "SystemFlag:INTEGER", "CanViewFinanceField:INTEGER"})
        EXPECT_TRUE(employee.contains(QLatin1String(column))) << column;
    EXPECT_TRUE(columnsOf(file, QStringLiteral("ReportInventory")).isEmpty());   // reports own no table
    // A system module's table is the server's copy of the system data, for statements that join it.
    EXPECT_EQ(queryColumn(file, QStringLiteral("SELECT count(*) FROM InterfaceHint")), QStringList{QStringLiteral("3")});

    // Exactly one employee carries SystemFlag 1, and its code is admin.
    EXPECT_EQ(queryColumn(file, QStringLiteral("SELECT EmployeeCode FROM Employee WHERE SystemFlag = 1")), QStringList{QStringLiteral("admin")});
    const QStringList hashes = queryColumn(file, QStringLiteral("SELECT Password FROM Employee"));
    ASSERT_EQ(hashes.size(), 1);
    // The password column holds an argon2id hash, never the plain text.
    EXPECT_TRUE(hashes.front().startsWith(QStringLiteral("$argon2id$"))) << hashes.front().toStdString();
}

TEST(Schema, TheSystemDataSeedBuildsAnAccountSet)
{
    const QString seed = appserver::AppServer::defaultSeedDir();
    // Skipped when the default seed folder has no Module.json.
    if (!QFile::exists(seed + QStringLiteral("/Module.json")))
        GTEST_SKIP() << "no seed in " << seed.toStdString();
    TestServer server([&](appserver::ServerSettings &s) { s.seedDir = seed; });   // initial rows from <seed>/AccountSet
    ASSERT_EQ(server.createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
    rpc::Client c = server.client();
    const qint64 code = TestServer::checkAccountSet(c, QStringLiteral("shop"), QStringLiteral("pw"));
    const QString file = QDir(server.dataDir()).filePath(QStringLiteral("accountsets/%1.db").arg(code));
    EXPECT_EQ(columnsOf(file, QStringLiteral("Color")).mid(0, 3), (QStringList{"ColorNo*:INTEGER", "ColorCode:TEXT", "ColorName:TEXT"}));
    // Exactly one row, which comes from the seed's AccountSet data rather than from the module
    // metadata.
    EXPECT_EQ(queryColumn(file, QStringLiteral("SELECT count(*) FROM Color")), QStringList{QStringLiteral("1")});   // the seed's initial row
    const QString login = c.call(QString::fromUtf16(rpc::method::EmployeeLogin), {rpc::WireValue::int64(code), rpc::WireValue::int32(1), rpc::WireValue::string({})}).result.toString();
    // Employee 1 with an empty password is accepted, because an empty answer means the login
    // succeeded.
    EXPECT_EQ(login, QString());
}
