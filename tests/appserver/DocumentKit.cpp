/*
 * Test helpers for document tests, run against a test server. DocumentTest::SetUp starts a
 * TestServer with the seed directory, an admin password hash and the initial employee password. It
 * then creates the account set through ServerCreateUserDatabase3, logs a Clerk in and opens a
 * direct store on that account set; TearDown releases these in reverse order. Clerk wraps a
 * ServerSession and puts the session code in front of every call's parameters. It saves, edits,
 * removes and audits documents by sending master (table 1) and detail (table 2) deltas through
 * ServerApplyUpdates, and it returns the server's integer result. picture turns stock, balance and
 * order-status tables read from the store into text keyed by table name, and hintNo finds a hint
 * number by its code in the seed InterfaceHint.json.
 */
#include "DocumentKit.h"

#include "security/Secrets.h"

#include "core/Packet.h"
#include "rpc/MethodCatalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>

using rpc::WireValue;

namespace doc {

namespace {

// Local time as text; save puts it in OrderDate of every new head row.
QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Fields are set in the order given, so when two calls set the same field the later one wins; save
// relies on this so that head values can replace the OrderNo and OrderDate it sets first.
void set(core::DataSet &data, const Values &values)
{
    for (const auto &[name, value] : values)
        data.fieldByName(name).setValue(value);
}

// Renders one cell for picture. Null becomes "-". Any value whose text parses as a number gets
// four decimals, so 5 and 5.0 both give "5.0000". Any other text is cut to its first ten
// characters.
QString cellText(const core::Value &v)
{
    if (v.isNull())
        return QStringLiteral("-");
    bool number = false;
    const double d = v.toString().toDouble(&number);
    if (number)
        return QString::number(d, 'f', 4);
    return v.toString().left(10);   // dates compare by the day on every backend
}

} // namespace

// Logs in employeeNo with "emp-pw", the initialEmployeePassword that SetUp gives the server; a
// non-empty answer throws, so constructing the Clerk fails instead of leaving a session with no
// employee.
Clerk::Clerk(TestServer &server, const QString &accountSet) : session(server, accountSet, QStringLiteral("pw"))
{
    const QString answer = session.employeeLogin(employeeNo, QStringLiteral("emp-pw"));
    if (!answer.isEmpty())
        throw std::runtime_error(("login refused: " + answer).toStdString());
}

// Callers pass only the method's own parameters; the session code is always inserted as the first
// one.
rpc::CallResult Clerk::call(const QString &method, std::vector<WireValue> params)
{
    params.insert(params.begin(), WireValue::int64(session.code));
    return session.client.call(method, std::move(params));
}

// Same prefixing as call, but returns the server's error text, which is empty when the call
// succeeds.
QString Clerk::errorOf(const QString &method, std::vector<WireValue> params)
{
    params.insert(params.begin(), WireValue::int64(session.code));
    return ServerSession::errorOf(session.client, method, std::move(params));
}

int Clerk::save(int moduleNo, qint64 orderNo, const Values &head, const std::vector<Values> &lines)
{
    auto apply = [&](int tableNo, core::DataSet &data) {
        return call(QStringLiteral("ServerApplyUpdates"),
                    {WireValue::int32(moduleNo), WireValue::int32(tableNo), WireValue::packet(core::wrapPacket(data.deltaPacket()))})
            .result.toInt32();
    };
    // The filter "1=2" matches no row, so the data set opens empty but still has the table's
    // fields for append.
    auto master = session.sqlData(moduleNo, 1, QStringLiteral("1=2"));
    master->append();
    set(*master, {{QStringLiteral("OrderNo"), core::Value(orderNo)}, {QStringLiteral("OrderDate"), core::Value(now())}});
    set(*master, head);
    master->post();
    // The master is applied first, and a non-zero result returns at once, so no detail lines are
    // sent for a head the server refused.
    if (const int hint = apply(1, *master); hint != 0)
        return hint;
    // With no lines, 0 is returned without any detail call.
    if (lines.empty())
        return 0;
    auto detail = session.sqlData(moduleNo, 2, QStringLiteral("1=2"));
    // Lines are numbered from 1 in the given order, so three lines get SerialNo 1, 2 and 3; a
    // line's own values are set afterwards and can override its SerialNo.
    int serial = 0;
    for (const Values &line : lines) {
        detail->append();
        set(*detail, {{QStringLiteral("OrderNo"), core::Value(orderNo)}, {QStringLiteral("SerialNo"), core::Value(++serial)}});
        set(*detail, line);
        detail->post();
    }
    return apply(2, *detail);
}

// Changes are keyed by SerialNo. Lines whose serial is not in the map stay untouched, and serials
// that match no line are ignored. The delta holds only the edited rows and is sent even when it is
// empty.
int Clerk::editLines(int moduleNo, qint64 orderNo, const std::map<int, Values> &changes)
{
    auto detail = session.sqlData(moduleNo, 2, QStringLiteral("b.OrderNo=%1").arg(orderNo));
    for (detail->first(); !detail->eof(); detail->next()) {
        const auto it = changes.find(int(detail->fieldByName(QStringLiteral("SerialNo")).value().toInt64()));
        if (it == changes.end())
            continue;
        detail->edit();
        set(*detail, it->second);
        detail->post();
    }
    return call(QStringLiteral("ServerApplyUpdates"),
                {WireValue::int32(moduleNo), WireValue::int32(2), WireValue::packet(core::wrapPacket(detail->deltaPacket()))})
        .result.toInt32();
}

int Clerk::remove(int moduleNo, qint64 orderNo)
{
    auto detail = session.sqlData(moduleNo, 2, QStringLiteral("b.OrderNo=%1").arg(orderNo));
    // Each pass removes the current first row until none are left, so every detail line of the
    // order goes into the delta.
    while (detail->recordCount() > 0) {
        detail->first();
        detail->remove();
    }
    const int hint = call(QStringLiteral("ServerApplyUpdates"),
                          {WireValue::int32(moduleNo), WireValue::int32(2), WireValue::packet(core::wrapPacket(detail->deltaPacket()))})
                         .result.toInt32();
    // If the detail delete is refused, the master is left in place and the server's result is
    // returned.
    if (hint != 0)
        return hint;
    auto master = session.sqlData(moduleNo, 1, QStringLiteral("a.OrderNo=%1").arg(orderNo));
    // A missing head after the lines are gone counts as success, 0.
    if (master->recordCount() == 0)
        return 0;
    master->first();
    master->remove();
    return call(QStringLiteral("ServerApplyUpdates"),
                {WireValue::int32(moduleNo), WireValue::int32(1), WireValue::packet(core::wrapPacket(master->deltaPacket()))})
        .result.toInt32();
}

// The numeric order number is sent as its decimal text.
AuditAnswer Clerk::audit(int moduleNo, qint64 orderNo, bool audit) { return this->audit(moduleNo, QString::number(orderNo), audit); }

AuditAnswer Clerk::audit(int moduleNo, const QString &orderNo, bool audit)
{
    const rpc::CallResult r = call(QStringLiteral("ServerAuditOrder"),
                                   {WireValue::int32(moduleNo), WireValue::int32(int(employeeNo)), WireValue::string(orderNo),
                                    WireValue::boolean(audit), WireValue::int32(0), WireValue::string({})});
    // AuditAnswer is built from the call result and from the returned params at positions 5 and 6.
    // Counting the prepended session code as position 0, these are the positions of the trailing
    // int and string arguments.
    return {r.result.toInt32(), r.params[5].toInt32(), r.params[6].toString()};
}

std::map<QString, QString> picture(appserver::store::AccountSetStore &store)
{
    // Each query's column list is also its ORDER BY, so rows come out in the same order on every
    // backend and pictures compare as plain text.
    static const std::vector<std::pair<QString, QString>> queries = {
        {QStringLiteral("Inventory"), QStringLiteral("\"WarehouseNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"Quantity\", \"Amount\"")},
        {QStringLiteral("InventoryProductionDate"), QStringLiteral("\"WarehouseNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"ProductionDate\", \"Quantity\"")},
        {QStringLiteral("InventoryStorageLocation"), QStringLiteral("\"WarehouseNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"StorageLocationCode\", \"Quantity\"")},
        {QStringLiteral("MaterialInventory"), QStringLiteral("\"MaterialWarehouseNo\", \"MaterialNo\", \"Quantity\"")},
        {QStringLiteral("GoodsUniqueCode"), QStringLiteral("\"UniqueCode\", \"WarehouseNo\", \"InWarehouseFlag\"")},
        {QStringLiteral("AccountBalance"), QStringLiteral("\"AccountNo\", \"Amount\"")},
        {QStringLiteral("Customer"), QStringLiteral("\"CustomerNo\", COALESCE(\"ConsumptionQuantity\", 0), COALESCE(\"ConsumptionAmount\", 0), "
                                                   "COALESCE(\"ConsumptionPoints\", 0), COALESCE(\"DepositAmount\", 0)")},
        {QStringLiteral("PurchasePlanOrder"), QStringLiteral("\"OrderNo\", COALESCE(\"AuditFlag\", 0), COALESCE(\"QuantityFinishFlag\", 0), COALESCE(\"QuantityAbandonFinishFlag\", 0)")},
        {QStringLiteral("PurchasePlanOrderDetail"), QStringLiteral("\"OrderNo\", \"SerialNo\", COALESCE(\"FinishQuantity\", 0), COALESCE(\"DetailQuantityFinishFlag\", 0)")},
        {QStringLiteral("AllocateOutOrder"), QStringLiteral("\"OrderNo\", COALESCE(\"AuditFlag\", 0), COALESCE(\"QuantityFinishFlag\", 0)")},
        {QStringLiteral("AllocateOrderDetail"), QStringLiteral("\"OrderNo\", \"SerialNo\", COALESCE(\"FinishQuantity\", 0), COALESCE(\"DetailQuantityFinishFlag\", 0)")},
        {QStringLiteral("GoodsManufactureOrderDetail"), QStringLiteral("\"OrderNo\", \"SerialNo\", COALESCE(\"FinishQuantity\", 0), COALESCE(\"DetailQuantityFinishFlag\", 0)")},
    };
    // These head tables show OrderNo and AuditFlag, plus PaidAmount and PaymentFinishFlag only
    // where the table has a PaidAmount column.
    static const QStringList heads = {QStringLiteral("PurchaseOrder"), QStringLiteral("PurchaseOrderPayment"), QStringLiteral("PurchaseReturnOrder"),
                                      QStringLiteral("SaleOrder"), QStringLiteral("SaleReturnOrder"), QStringLiteral("RetailOrder"),
                                      QStringLiteral("CustomerDepositOrder"), QStringLiteral("CheckInventoryOrder"),
                                      QStringLiteral("PurchaseMaterialOrder"), QStringLiteral("GoodsManufactureOrderTakeMaterial"),
                                      QStringLiteral("GoodsManufactureOrder")};
    std::map<QString, QString> result;
    auto add = [&](const QString &table, const QString &columns, const QString &order) {
        // A table the store does not have is skipped and gets no entry in the result.
        if (store.tableColumns(table).isEmpty())
            return;
        const auto rows = store.select(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3").arg(columns, table, order));
        if (rows.rows.empty())
            return;   // an empty table is no different from a missing one
        QStringList lines;
        for (const auto &row : rows.rows) {
            QStringList cells;
            for (const auto &v : row)
                cells << cellText(v);
            lines << cells.join(QLatin1Char(' '));
        }
        // Cells are joined by spaces and rows by newlines, so a row of 7, 2 and null reads "7.0000
        // 2.0000 -".
        result[table] = lines.join(QLatin1Char('\n'));
    };
    for (const auto &[table, columns] : queries)
        add(table, columns, columns);
    for (const QString &table : heads) {
        // The column lookup ignores case.
        const bool paid = store.tableColumns(table).contains(QStringLiteral("PaidAmount"), Qt::CaseInsensitive);
        add(table,
            QStringLiteral("\"OrderNo\", COALESCE(\"AuditFlag\", 0)")
                + (paid ? QStringLiteral(", COALESCE(\"PaidAmount\", 0), COALESCE(\"PaymentFinishFlag\", 0)") : QString()),
            QStringLiteral("\"OrderNo\""));
    }
    // These two tables show FinishAuditFlag in place of AuditFlag.
    add(QStringLiteral("AllocateInOrder"), QStringLiteral("\"OrderNo\", COALESCE(\"FinishAuditFlag\", 0)"), QStringLiteral("\"OrderNo\""));
    add(QStringLiteral("GoodsManufactureInOrder"), QStringLiteral("\"OrderNo\", COALESCE(\"FinishAuditFlag\", 0)"), QStringLiteral("\"OrderNo\""));
    return result;
}

// Returns -1 when the file cannot be opened or no row has the code; the first matching row wins.
int hintNo(const QString &code)
{
    QFile file(appserver::AppServer::defaultSeedDir() + QStringLiteral("/InterfaceHint.json"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QJsonValue &row : QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("rows")).toArray())
        if (row.toObject().value(QLatin1String("InterfaceHintCode")).toString() == code)
            return row.toObject().value(QLatin1String("InterfaceHintNo")).toInt();
    return -1;
}

void DocumentTest::SetUp()
{
    BackendTest::SetUp();
    // On a backend that is skipped, nothing is started and the pointers stay null.
    if (IsSkipped())
        return;
    // The lowest hashing cost keeps each fixture start fast; the same "root-pw" is passed in plain
    // text to ServerCreateUserDatabase3 below.
    const QString adminHash = appserver::security::hashPassword(QStringLiteral("root-pw"), appserver::security::HashCost::Minimum);
    server = std::make_unique<TestServer>(backendSettings([&](appserver::ServerSettings &s) {
        s.seedDir = appserver::AppServer::defaultSeedDir();
        s.adminPasswordHash = adminHash;
        s.initialEmployeePassword = QStringLiteral("emp-pw");
    }));
    rpc::Client admin = server->client();
    // An empty text result means the account set was created. Its password "pw" is the one that
    // Clerk and every ServerSession use to open it.
    ASSERT_EQ(admin.call(QStringLiteral("ServerCreateUserDatabase3"),
                         {WireValue::string(QStringLiteral("root-pw")), WireValue::string(AccountSetName), WireValue::string(QStringLiteral("pw")),
                          WireValue::string({}), WireValue::string({})})
                  .result.toString(),
              QString());
    clerk = std::make_unique<Clerk>(*server, AccountSetName);
    // The store opens the server's own data directory and database URL, so tests can read the
    // account set's tables directly, beside the RPC calls.
    store = appserver::store::openStore(server->dataDir(), server->server().settings().databaseUrl);
    // The account-set record is found by the clerk's session code, so the store and the sessions
    // address the same account set.
    auto record = store->system().accountSetByCode(clerk->session.code);
    ASSERT_TRUE(record);
    accountSet = store->accountSet(*record);
}

void DocumentTest::TearDown()
{
    // Objects are released in the reverse order of SetUp: the store-side objects first, then the
    // clerk's session, and the server last.
    accountSet.reset();
    store.reset();
    clerk.reset();
    server.reset();
    BackendTest::TearDown();
}

} // namespace doc
