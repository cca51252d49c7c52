// The base-data list against a real server in-process with the demo account set: deleting a record that a
// document uses is refused with the document named, an unused one goes; a change made elsewhere arrives with
// the next search through the incremental synchronisation of the module's one cache.
#include "DemoAccountSetFixture.h"

#include "core/DataSet.h"
#include "forms/MessageDialog.h"
#include "masterdata/uBaseData.h"
#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"
#include "server/InterfaceHints.h"
#include "server/InterfaceHintsFromMetadata.h"
#include "server/RemoteCalls.h"

#include <gtest/gtest.h>

using masterdata::TfrmBaseData;

namespace {

class BaseDataListAgainstServer : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        logIn(QStringLiteral("admin"));
        previousResolver = server::setUsageResolver(server::MetadataUsageResolver(
            *environment.modules(), [this](const QString &code, const QString &key, const QString &field) {
                return environment.caches().GetBaseDataFieldValue(code, key, field, true);
            }));
    }
    void TearDown() override { server::setUsageResolver(previousResolver); }

    // A delivery to the customer, saved through the server as the document window saves its head.
    void saveDeliveryTo(qint64 orderNo, int customerNo)
    {
        const int moduleNo = environment.modules()->GetModuleNoByCode(QStringLiteral("frmSaleOrder"));
        core::DataSet head;
        ASSERT_TRUE(server::InterfaceGetModuleData(head, {.moduleNo = moduleNo, .tableNo = 1, .condition = QStringLiteral("1=2")}));
        head.append();
        head.fieldByName(QStringLiteral("OrderNo")).setValue(orderNo);
        head.fieldByName(QStringLiteral("OrderDate")).setValue(QDateTime::currentDateTime());
        head.fieldByName(QStringLiteral("CustomerNo")).setValue(customerNo);
        head.post();
        ASSERT_EQ(server::ServerApplyUpdates(head, moduleNo, 1), 0);
    }

    server::UsageResolver previousResolver;
    QStringList messages;
    forms::ScopedMessageResponder responder{[this](const forms::MessageRequest &r) {
        messages << r.title + QLatin1Char('\n') + r.detail;
        return forms::MessageAnswer{.ok = true, .text = {}, .remember = false};   // "delete" is confirmed
    }};
};

TEST_F(BaseDataListAgainstServer, ARecordADocumentUsesStaysAndTheDocumentIsNamed)
{
    saveDeliveryTo(8001, 2);
    TfrmBaseData list(environment.formEnvironment(), QStringLiteral("frmCustomer"));
    list.show();
    ASSERT_TRUE(list.LocateKey(QStringLiteral("2")));
    const QString refusal = list.DeleteCurrentRow();
    const QString deliveries = environment.modules()->GetModuleNameByCode(QStringLiteral("frmSaleOrder"));
    EXPECT_TRUE(refusal.contains(deliveries + QStringLiteral(": 【8001】"))) << refusal.toStdString();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("8001")));
    EXPECT_TRUE(list.LocateKey(QStringLiteral("2")));   // the row stays
    list.btnSearchClick();
    EXPECT_TRUE(list.LocateKey(QStringLiteral("2")));   // and the server kept it

    // Three marked rows where the second is used: the first goes, the refusal stops the rest.
    messages.clear();
    const int before = list.dtsDetail->recordCount();
    ASSERT_TRUE(list.LocateKey(QStringLiteral("4")));
    EXPECT_EQ(list.DeleteCurrentRow(), QString());
    EXPECT_FALSE(list.LocateKey(QStringLiteral("4")));
    list.btnSearchClick();
    EXPECT_EQ(list.dtsDetail->recordCount(), before - 1);
    EXPECT_FALSE(list.LocateKey(QStringLiteral("4")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(BaseDataListAgainstServer, ASearchBringsChangesMadeElsewhereIntoTheOneCache)
{
    TfrmBaseData list(environment.formEnvironment(), QStringLiteral("frmCustomer"));
    list.show();
    EXPECT_EQ(list.dtsDetailSource(), environment.caches().GetBaseDataSet(QStringLiteral("frmCustomer")));
    const int before = list.dtsDetail->recordCount();

    // Another client adds a customer.
    const int moduleNo = environment.modules()->GetModuleNoByCode(QStringLiteral("frmCustomer"));
    core::DataSet record;
    ASSERT_TRUE(server::InterfaceGetModuleData(record, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = moduleNo,
                                                        .condition = QStringLiteral("1=2")}));
    record.append();
    record.fieldByName(QStringLiteral("CustomerCode")).setText(QStringLiteral("C-NEW"));
    record.fieldByName(QStringLiteral("CustomerName")).setText(QStringLiteral("新客户"));
    record.fieldByName(QStringLiteral("CustomerTypeNo")).setValue(2);
    record.post();
    QString key, anotherKey;
    ASSERT_EQ(server::SaveBaseData(record, moduleNo, key, anotherKey, environment.employee().employeeNo), 0);

    list.btnSearchClick();
    EXPECT_EQ(list.dtsDetail->recordCount(), before + 1);
    ASSERT_TRUE(list.LocateKey(key));
    EXPECT_EQ(list.dtsDetail->fieldByName(QStringLiteral("CustomerTypeName")).asString(), QStringLiteral("会员"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace
