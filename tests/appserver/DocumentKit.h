#pragma once
// Documents written and audited through the protocol, and a picture of everything auditing moves, for the
// document engine's tests: a demo account set ("demo_test") on the fixture's backend.
#include "BackendFixture.h"
#include "ServerSession.h"
#include "TestServer.h"

#include "store/Store.h"

#include <map>

namespace doc {

// Module numbers of the documents the tests write.
enum Module : int {
    PurchasePlan = 13001,
    PurchaseReceipt = 13004,
    PurchasePayment = 13005,
    PurchaseReturn = 13007,
    MaterialReceipt = 13013,
    SalesDelivery = 14005,
    SalesReceipt = 14006,
    SalesReturn = 14008,
    CustomerDeposit = 14020,
    Retail = 15001,
    RetailReceipt = 15002,
    TransferOut = 16010,
    TransferIn = 16011,
    StockCount = 16012,
    ManufactureOrder = 12020,
    Requisition = 12022,
    ProductionReceipt = 12024,
};

using Values = std::vector<std::pair<QString, core::Value>>;

struct AuditAnswer {
    int hint = 0;
    int useModuleNo = 0;
    QString keyFieldValue;
};

// One logged-in client of the test account set.
class Clerk final {
public:
    Clerk(TestServer &server, const QString &accountSet);

    // Inserts a head and its lines (SerialNo 1, 2, ... added) through ServerApplyUpdates; the hint (0 = saved).
    int save(int moduleNo, qint64 orderNo, const Values &head, const std::vector<Values> &lines);
    // Sets columns of existing lines (by position) through ServerApplyUpdates.
    int editLines(int moduleNo, qint64 orderNo, const std::map<int, Values> &changes);
    // Deletes an unaudited document's lines and head through ServerApplyUpdates.
    int remove(int moduleNo, qint64 orderNo);
    AuditAnswer audit(int moduleNo, qint64 orderNo, bool audit = true);
    AuditAnswer audit(int moduleNo, const QString &orderNo, bool audit = true);
    // "" or the error class and message of a call.
    QString errorOf(const QString &method, std::vector<rpc::WireValue> params);
    rpc::CallResult call(const QString &method, std::vector<rpc::WireValue> params);

    ServerSession session;
    qint64 employeeNo = 1;
};

// Everything auditing moves, as sorted text lines, so that two pictures compare whole.
std::map<QString, QString> picture(appserver::store::AccountSetStore &store);

// The interface hint number of a code, from the seed the server loads.
int hintNo(const QString &code);

class DocumentTest : public BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TestServer> server;
    std::unique_ptr<Clerk> clerk;
    std::unique_ptr<appserver::store::Store> store;
    std::unique_ptr<appserver::store::AccountSetStore> accountSet;
    static inline const QString AccountSetName = QStringLiteral("demo_test");
};

} // namespace doc
