// Finance figures through the protocol: an employee without the finance right reads lists, documents,
// reports and the employee list with those columns empty, and writes that leave them as stored; an
// employee with the right reads them whole. On every backend, in the demo account set.
#include "DemoEmployees.h"
#include "DocumentKit.h"

#include "core/Packet.h"

#include <gtest/gtest.h>

using rpc::WireValue;
using namespace doc;

namespace {

// Stock is the employee expected to get finance columns empty; Finance, taken from
// demo::Purchasing, is the one expected to read them whole.
constexpr qint64 Stock = demo::Stock;
constexpr qint64 Finance = demo::Purchasing;
// Module numbers not in doc::Module; SetUp grants each of them to both employees.
constexpr int EmployeeModule = 10005;
constexpr int GoodsModule = 11006;
constexpr int InventoryReport = 16081;

// One sqlData call (module, table, condition) and the columns of its answer that Stock must get
// without values; an empty condition reads with no filter.
struct Read {
    const char *what;
    int moduleNo;
    int tableNo;
    QString condition;
    QStringList financeColumns;
};

// The reads of the test, each with the finance columns it answers.
const std::vector<Read> &reads()
{
    // Built once; the receipt conditions name the receipt 101 that SetUp saves, and
    // PurchaseReceipt appears twice (head table 1, lines table 2).
    static const std::vector<Read> list = {
        {"goods list", GoodsModule, 1, {}, {QStringLiteral("PurchasePrice")}},
        {"purchase receipt head", PurchaseReceipt, 1, QStringLiteral("a.OrderNo=101"), {QStringLiteral("SumAmount")}},
        {"purchase receipt lines", PurchaseReceipt, 2, QStringLiteral("b.OrderNo=101"), {QStringLiteral("Price"), QStringLiteral("Amount")}},
        {"inventory report", InventoryReport, 1, {}, {QStringLiteral("Amount")}},
        {"employee list", EmployeeModule, 1, {}, {QStringLiteral("BasicSalaryAmount")}},
    };
    return list;
}

// How many rows hold a value in the column; -1 when the packet lacks the column.
int valuesIn(const core::DataSet &data, const QString &column)
{
    // A missing field gives -1, apart from 0 for a present but empty column, so a server that
    // dropped the column instead of emptying it fails the checks.
    const core::Field *field = data.findField(column);
    if (!field)
        return -1;
    // The index comes from the matched field's own defined name, so valueAt reads the column
    // findField found; e.g. 3 rows with one null count 2.
    const int index = data.fieldNames().indexOf(field->def().name);
    int count = 0;
    for (int row = 0; row < data.recordCount(); ++row)
        count += data.valueAt(row, index).isNull() ? 0 : 1;
    return count;
}

class FinanceMasking : public DocumentTest {
protected:
    // Saves and audits purchase receipt 101 with one line of 10 at 5.0 (amount 50), gives every
    // employee a salary of 6000 and grants each read's module to both employees. After that, each
    // test's reads hold finance figures, and only the finance right, not a missing module right,
    // decides what comes back.
    void SetUp() override
    {
        DocumentTest::SetUp();
        // A skipped base SetUp returns here, so none of the writes below run on a skipped backend.
        if (IsSkipped())
            return;
        ASSERT_EQ(clerk->save(PurchaseReceipt, 101, {{QStringLiteral("WarehouseNo"), core::Value(qint64(1))}, {QStringLiteral("SupplierNo"), core::Value(qint64(1))},
                                                             {QStringLiteral("SumAmount"), core::Value(50.0)}},
                              {{{QStringLiteral("GoodsNo"), core::Value(qint64(1))}, {QStringLiteral("ColorNo"), core::Value(qint64(1))},
                                {QStringLiteral("SizeNo"), core::Value(qint64(1))}, {QStringLiteral("Quantity"), core::Value(10.0)},
                                {QStringLiteral("Price"), core::Value(5.0)}, {QStringLiteral("Amount"), core::Value(50.0)}}}),
                  0);
        ASSERT_EQ(clerk->audit(PurchaseReceipt, 101).hint, 0);
        accountSet->execute(QStringLiteral("UPDATE \"Employee\" SET \"BasicSalaryAmount\" = 6000"));
        for (const qint64 employee : {Stock, Finance})
            for (const Read &read : reads())
                grantModule(employee, read.moduleNo);
    }

    // Delete before insert, so granting the same module twice leaves one row: PurchaseReceipt is
    // granted twice per employee by SetUp and PurchasePayment once more in its test.
    void grantModule(qint64 employee, int moduleNo)
    {
        const std::vector<core::Value> key{core::Value(employee), core::Value(qint64(moduleNo))};
        // The store's placeholders fit the backend's parameter syntax; the key binds employee and
        // module as parameters 1 and 2.
        accountSet->execute(QStringLiteral("DELETE FROM \"EmployeeModuleRight\" WHERE \"EmployeeNo\" = %1 AND \"ModuleNo\" = %2")
                                .arg(accountSet->placeholder(1), accountSet->placeholder(2)), key);
        accountSet->execute(QStringLiteral("INSERT INTO \"EmployeeModuleRight\" (\"EmployeeNo\", \"ModuleNo\", \"EnabledFlag\") VALUES (%1, %2, 1)")
                                .arg(accountSet->placeholder(1), accountSet->placeholder(2)), key);
    }

    std::unique_ptr<ServerSession> loggedIn(qint64 employee) { return demo::loggedIn(*server, AccountSetName, employee); }

    QString storedPurchasePrice()
    {
        // Read straight from the store, past any masking, as text so the value before and after a
        // write compares exactly.
        return accountSet->select(QStringLiteral("SELECT \"PurchasePrice\" FROM \"Goods\" WHERE \"GoodsNo\" = 1")).rows.at(0).at(0).toString();
    }
};

TEST_P(FinanceMasking, ReadsCarryFinanceFiguresOnlyToEmployeesWithTheRight)
{
    auto stock = loggedIn(Stock);
    auto finance = loggedIn(Finance);
    for (const Read &read : reads()) {
        SCOPED_TRACE(read.what);
        const auto masked = stock->sqlData(read.moduleNo, read.tableNo, read.condition);
        const auto whole = finance->sqlData(read.moduleNo, read.tableNo, read.condition);
        // At least one row, so the zero counts below mean emptied values and not an empty answer.
        ASSERT_GT(masked->recordCount(), 0);
        EXPECT_EQ(masked->recordCount(), whole->recordCount());
        for (const QString &column : read.financeColumns) {
            SCOPED_TRACE(column.toStdString());
            EXPECT_EQ(valuesIn(*masked, column), 0);    // the column is there, its values are not
            EXPECT_GT(valuesIn(*whole, column), 0);
        }
        // EditDate is no finance column: equal counts show the masking leaves the other columns
        // alone.
        EXPECT_EQ(valuesIn(*masked, QStringLiteral("EditDate")), valuesIn(*whole, QStringLiteral("EditDate")));   // the rest stays
    }
    // The list methods and the cache synchronisation answer through the same step.
    EXPECT_EQ(valuesIn(*stock->tableData(GoodsModule), QStringLiteral("PurchasePrice")), 0);
    EXPECT_EQ(valuesIn(*stock->sync(GoodsModule, QStringLiteral("20000101 00:00:00"), 1), QStringLiteral("PurchasePrice")), 0);
    EXPECT_EQ(valuesIn(*stock->tableData(EmployeeModule), QStringLiteral("BasicSalaryAmount")), 0);
    // The finance side of the sync is checked too, so Stock's zero is not just a sync that answers
    // no prices.
    EXPECT_GT(valuesIn(*finance->sync(GoodsModule, QStringLiteral("20000101 00:00:00"), 1), QStringLiteral("PurchasePrice")), 0);
}

TEST_P(FinanceMasking, LinePricesOfPurchasesAreFinanceFiguresToo)
{
    // Puts the session code first and reads the result as currency, then double.
    auto price = [](ServerSession &session, const char *method, std::vector<WireValue> params) {
        params.insert(params.begin(), WireValue::int64(session.code));
        return session.client.call(QString::fromLatin1(method), std::move(params)).result.toCurrency().toDouble();
    };
    // The two price calls, without the leading session code that price adds.
    const struct {
        const char *method;
        std::vector<WireValue> params;
    } calls[] = {
        {"GetOrderDetailPrice", {WireValue::int32(PurchaseReceipt), WireValue::int64(101), WireValue::string(QStringLiteral("1,1,1"))}},
        {"GetOrderLastPrice", {WireValue::int32(PurchaseReceipt), WireValue::int32(1), WireValue::int32(1)}},
    };
    auto stock = loggedIn(Stock);
    auto finance = loggedIn(Finance);
    for (const auto &c : calls) {
        SCOPED_TRACE(c.method);
        // The clerk's answer is the reference: Finance must match it and Stock must get 0.
        const double whole = price(clerk->session, c.method, c.params);
        EXPECT_EQ(price(*finance, c.method, c.params), whole);
        EXPECT_EQ(price(*stock, c.method, c.params), 0.0);
    }
    // SetUp saved the line at 5.0, so the reference is the real price and not a zero that all
    // three share.
    EXPECT_EQ(price(clerk->session, calls[0].method, calls[0].params), 5.0);
}

TEST_P(FinanceMasking, PaymentFiguresOfAPurchaseHideItsCostButNotWhatWasPaid)
{
    // Joins four columns into one string, null as "-", so a whole answer compares at once.
    auto figures = [](ServerSession &session) {
        const auto rows = ServerSession::unpack(session.client.call(
            QStringLiteral("InterfaceGetPaymentInfo"),
            {WireValue::int64(session.code), WireValue::int32(PurchasePayment), WireValue::string(QStringLiteral("101"))}).result);
        rows->first();
        QStringList values;
        for (const char *column : {"GoodsAmount", "UnassignedParentPaymentAmount", "PaidAmount", "UnPaidAmount"}) {
            const core::Value value = rows->fieldByName(QString::fromLatin1(column)).value();
            values << (value.isNull() ? QStringLiteral("-") : QString::number(value.toDouble()));
        }
        return values.join(QLatin1Char(' '));
    };
    // PurchasePayment is not among the reads, so SetUp did not grant it.
    for (const qint64 employee : {Stock, Finance})
        grantModule(employee, PurchasePayment);
    auto stock = loggedIn(Stock);
    auto finance = loggedIn(Finance);
    // Goods 50 from the receipt, nothing assigned or paid, 50 unpaid; Stock keeps only PaidAmount.
    EXPECT_EQ(figures(*finance), QStringLiteral("50 0 0 50"));
    EXPECT_EQ(figures(*stock), QStringLiteral("- - 0 -"));
}

TEST_P(FinanceMasking, AConditionOnAFinanceColumnIsRefusedToEmployeesWithoutTheRight)
{
    // Answers "" on success, else the error class and message.
    auto read = [](ServerSession &session, const QString &condition) {
        return ServerSession::errorOf(session.client, QStringLiteral("InterfaceGetModuleTableData"),
                                      {WireValue::int64(session.code), WireValue::int32(GoodsModule), WireValue::string(condition)});
    };
    auto stock = loggedIn(Stock);
    auto finance = loggedIn(Finance);
    // The second condition names the column inside a case expression without the "a." prefix, so
    // the refusal must not rest on one written form.
    for (const char *condition : {"a.PurchasePrice > 20", "a.GoodsNo = 1 and (case when PurchasePrice > 20 then 1 else 0 end) = 1"}) {
        SCOPED_TRACE(condition);
        EXPECT_TRUE(read(*stock, QString::fromLatin1(condition)).startsWith(QLatin1String(rpc::errorclass::AccessDenied)));
        EXPECT_EQ(read(*finance, QString::fromLatin1(condition)), QString());
    }
    EXPECT_EQ(read(*stock, QStringLiteral("a.GoodsName like '%PurchasePrice%'")), QString());   // a text is no column
}

TEST_P(FinanceMasking, RevokedFinanceRightCountsFromTheNextCall)
{
    auto finance = loggedIn(Finance);
    // First shows the figures reach this session while the right is held.
    EXPECT_GT(valuesIn(*finance->tableData(GoodsModule), QStringLiteral("PurchasePrice")), 0);
    // The same session reads again with no new login; the expectation after it holds only if
    // Finance is employee 4.
    accountSet->execute(QStringLiteral("UPDATE \"Employee\" SET \"CanViewFinanceField\" = 0 WHERE \"EmployeeNo\" = 4"));
    EXPECT_EQ(valuesIn(*finance->tableData(GoodsModule), QStringLiteral("PurchasePrice")), 0);
}

TEST_P(FinanceMasking, WritesOfAnEmployeeWithoutTheRightLeaveTheStoredFiguresAlone)
{
    const QString before = storedPurchasePrice();
    // A stored price to compare, so "unchanged" below can fail.
    ASSERT_FALSE(before.isEmpty());
    auto stock = loggedIn(Stock);

    // A delta built on the masked rows: the empty price is neither compared (no "edited by others") nor written.
    auto goods = stock->tableData(GoodsModule, QStringLiteral("a.GoodsNo=1"));
    ASSERT_EQ(goods->recordCount(), 1);
    goods->first();
    goods->edit();
    goods->fieldByName(QStringLiteral("GoodsName")).setValue(core::Value(QStringLiteral("renamed")));
    goods->post();
    const auto applied = stock->client.call(QStringLiteral("ServerApplyUpdates"), {WireValue::int64(stock->code), WireValue::int32(GoodsModule),
                                                                                   WireValue::int32(1), WireValue::packet(core::wrapPacket(goods->deltaPacket()))});
    // 0 is the saved hint: the delta went through and the price column stayed as stored.
    EXPECT_EQ(applied.result.toInt32(), 0);
    EXPECT_EQ(storedPurchasePrice(), before);

    // The edit form's whole-record save, with the masked price empty.
    goods = stock->tableData(GoodsModule, QStringLiteral("a.GoodsNo=1"));
    goods->first();
    goods->edit();
    goods->fieldByName(QStringLiteral("GoodsName")).setValue(core::Value(QStringLiteral("renamed again")));
    goods->post();
    // Folds the edit into the data, so toPacket sends the whole record, its masked empty price
    // included, as a plain row.
    goods->mergeChangeLog();
    const auto saved = stock->client.call(QStringLiteral("SaveBaseData"), {WireValue::int64(stock->code), WireValue::int32(GoodsModule),
                                                                           WireValue::packet(core::wrapPacket(goods->toPacket())), WireValue::string(QStringLiteral("1")),
                                                                           WireValue::string({}), WireValue::int32(int(Stock))});
    EXPECT_EQ(saved.result.toInt32(), 0);
    // The new name proves the save took effect, so the unchanged price below is the server keeping
    // it and not a save that did nothing.
    EXPECT_EQ(accountSet->select(QStringLiteral("SELECT \"GoodsName\" FROM \"Goods\" WHERE \"GoodsNo\" = 1")).rows.at(0).at(0).toString(),
              QStringLiteral("renamed again"));
    EXPECT_EQ(storedPurchasePrice(), before);
}

// Runs each test once per backend.
YC_INSTANTIATE_BACKENDS(FinanceMasking);

} // namespace
