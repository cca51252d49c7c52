// Choosing a parent document through the head's parent-number box, against the in-process server with the demo
// account set. The picker is the real report of unfinished parents, used as a user would: shown (it searches
// with its default dates), the wanted row selected, 选择 pressed.
#include "QtTestApp.h"

#include "OrderWindowFixture.h"

#include "forms/OrderNoPicker.h"
#include "metadata/ModuleStores.h"
#include "reports/uBaseReport.h"
#include "server/BaseDataCaches.h"
#include "server/RemoteCalls.h"
#include "sql/SQLText.h"

#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace orderwindowtest;

using Values = std::vector<std::pair<QString, core::Value>>;

struct ParentCase {
    const char *parent;        // the parent module
    const char *child;         // the module whose window picks it
    const char *partnerKey;    // the head's partner column the child takes from the parent
    const char *partnerModule;
};

const ParentCase Cases[] = {
    {"frmSalePlanOrder", "frmSaleOrder", "CustomerNo", "frmCustomer"},
    {"frmPurchasePlanOrder", "frmPurchaseOrder", "SupplierNo", "frmSupplier"},
};

QString DateText(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00"); }

class ParentOrderPick : public OrderWindow {
protected:
    void SetUp() override
    {
        OrderWindow::SetUp();
        forms::SetReportPickerWindow([this](const forms::FormEnvironment &environment, const forms::OrderNoPickRequest &request,
                                            forms::OrderNoPickResult &result) { pickInReport(environment, request, result); });
    }
    void TearDown() override
    {
        forms::SetReportPickerWindow({});
        OrderWindow::TearDown();
    }

    // The report window as the shell opens it for a choice: the user waits for its rows, selects the row of
    // `wanted` and presses 选择 (or closes it when the row is not listed).
    void pickInReport(const forms::FormEnvironment &environment, const forms::OrderNoPickRequest &request,
                      forms::OrderNoPickResult &result)
    {
        picker = std::make_unique<reports::TfrmBaseReport>(environment, request.reportModuleCode);
        picker->CanSelect = true;
        picker->FixedSQLCondition = sql::AddCondition(QStringLiteral("1=1"), request.condition);
        QTimer::singleShot(0, picker.get(), [this] {
            QElapsedTimer waited;   // the report searches once it has been shown
            waited.start();
            while (waited.elapsed() < 3000 && picker->lblSearchTime->text() == QStringLiteral("12s"))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            listed.clear();
            core::DataSet &rows = *picker->dtsDetail;
            for (rows.first(); !rows.eof(); rows.next())
                listed << rows.fieldByName(QStringLiteral("OrderNo")).asString();
            if (rows.locate(QStringLiteral("OrderNo"), {core::Value(wanted)}))
                picker->btnSelect->click();
            else
                picker->close();
        });
        picker->exec();
        result.IsSelected = picker->IsSelected;
        result.SelectedOrderNo = picker->SelectedOrderNo;
        result.dataSet = picker->dtsDetail.get();
    }

    // An audited parent document of partner 2 dated `day`, with one line of 3 × J001-BLK-S (goods 2, black, S).
    void postParent(const ParentCase &c, qint64 orderNo, const QDate &day, const QString &deliveryDate = {})
    {
        const int no = env().modules->GetModuleNoByCode(QString::fromLatin1(c.parent));
        core::DataSet head, lines;
        ASSERT_TRUE(server::GetModuleData(head, {.moduleNo = no, .tableNo = 1, .condition = QStringLiteral("1=2")}));
        head.append();
        head.fieldByName(QStringLiteral("OrderNo")).setValue(core::Value(orderNo));
        head.fieldByName(QStringLiteral("OrderDate")).setValue(core::Value(DateText(day)));
        head.fieldByName(QString::fromLatin1(c.partnerKey)).setValue(core::Value(qint64(2)));
        if (!deliveryDate.isEmpty())
            head.fieldByName(QStringLiteral("DeliveryDate")).setValue(core::Value(deliveryDate));
        head.post();
        ASSERT_EQ(server::ServerApplyUpdates(head, no, 1), 0);
        ASSERT_TRUE(server::GetModuleData(lines, {.moduleNo = no, .tableNo = 2, .condition = QStringLiteral("1=2")}));
        lines.append();
        for (const auto &[column, value] : Values{{"OrderNo", core::Value(orderNo)}, {"SerialNo", core::Value(qint64(1))},
                                                  {"GoodsNo", core::Value(qint64(2))}, {"ColorNo", core::Value(qint64(2))},
                                                  {"SizeNo", core::Value(qint64(1))}, {"Quantity", core::Value(3.0)},
                                                  {"Price", core::Value(80.0)}, {"Amount", core::Value(240.0)}})
            lines.fieldByName(column).setValue(value);
        lines.post();
        ASSERT_EQ(server::ServerApplyUpdates(lines, no, 2), 0);
        int useModule = 0;
        QString key;
        ASSERT_EQ(server::ServerAuditOrder(no, 1, QString::number(orderNo), true, useModule, key), 0) << key.toStdString();
    }

    // New in the child's window, then the parent-number box's button, choosing `parentNo`.
    std::unique_ptr<orders::TfrmBaseOrder> pickParentInNewChild(const ParentCase &c, qint64 parentNo)
    {
        wanted = parentNo;
        auto child = open(QString::fromLatin1(c.child));
        child->btnAddClick();
        child->SelectUnreferencedFieldValue(child->MP->ModuleNo, child->MP->FieldRefToParentOrderNo);
        return child;
    }

    qint64 wanted = 0;
    QStringList listed;
    std::unique_ptr<reports::TfrmBaseReport> picker;
};

TEST_F(ParentOrderPick, TheChildTakesTheChosenParentsPartnerWithItsCodeAndNameAndItsOpenLines)
{
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    for (const ParentCase &c : Cases) {
        SCOPED_TRACE(c.child);
        const qint64 parentNo = 9301 + (&c - Cases);
        postParent(c, parentNo, lastMonth);
        auto child = pickParentInNewChild(c, parentNo);
        ASSERT_TRUE(picker && picker->IsSelected) << listed.join(QLatin1Char(',')).toStdString();
        core::DataSet &head = child->dtsMain;
        EXPECT_EQ(head.fieldByName(child->MP->FieldRefToParentOrderNo).asString(), QString::number(parentNo));
        EXPECT_EQ(head.fieldByName(QString::fromLatin1(c.partnerKey)).asString(), QStringLiteral("2"));
        // What the head shows of the partner: each column looked up through its key, as the picker of the partner
        // itself fills it.
        server::BaseDataCaches &caches = *env().caches;
        const QString partner = QString::fromLatin1(c.partnerKey).chopped(2);   // "Customer", "Supplier"
        for (const QString &shown : {partner + QStringLiteral("Code"), partner + QStringLiteral("Name")}) {
            const QString expected = caches.GetBaseDataFieldValue(QString::fromLatin1(c.partnerModule), QStringLiteral("2"), shown, false);
            ASSERT_FALSE(expected.isEmpty()) << shown.toStdString();
            EXPECT_EQ(head.fieldByName(shown).asString(), expected) << shown.toStdString();
        }
        ASSERT_EQ(child->dtsDetail.recordCount(), 1) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(child->dtsDetail.fieldByName(QStringLiteral("Quantity")).asFloat(), 3.0);
        child->btnCancelClick();
    }
}

TEST_F(ParentOrderPick, ThePickersDefaultRangeIsLastMonthOfTheOrderDateWhateverTheDeliveryDate)
{
    const ParentCase &sales = Cases[0];
    const QDate today = QDate::currentDate();
    const QDate lastMonth = today.addMonths(-1);
    struct Parent {
        qint64 orderNo;
        QDate orderDate;
        QString deliveryDate;
        bool listed;
    };
    const Parent parents[] = {
        {9401, lastMonth, QString(), true},                                       // no delivery date
        {9402, lastMonth, DateText(today.addMonths(1)), true},                    // delivered next month
        {9403, today, DateText(lastMonth), false},                                // ordered this month
        {9404, lastMonth.addMonths(-1), DateText(lastMonth), false},              // ordered the month before
    };
    for (const Parent &p : parents)
        postParent(sales, p.orderNo, p.orderDate, p.deliveryDate);
    auto child = pickParentInNewChild(sales, 0);   // looks, chooses nothing
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->IsSelected);
    for (const Parent &p : parents)
        EXPECT_EQ(listed.contains(QString::number(p.orderNo)), p.listed) << p.orderNo;
    EXPECT_EQ(child->dtsDetail.recordCount(), 0);
    EXPECT_TRUE(child->dtsMain.fieldByName(child->MP->FieldRefToParentOrderNo).isNull());
}

} // namespace
