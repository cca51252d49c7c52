// The seed through the metadata library, as client and server load it: no messages, and the derived
// document properties are the ones the flows were designed for.
#include "SeedFixture.h"

#include "metadata/LoadModuleData.h"
#include "metadata/ModuleStores.h"
#include "metadata/SystemDataSets.h"
#include "sql/ReportQuery.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using metadata::ModuleStores;
using metadata::TModuleClass;

namespace {

// The suite builds the metadata once in SetUpTestSuite and shares it across its tests: system data
// loaded from the seed folder, then module stores built with reports. Load errors and build
// messages are kept for the first test to inspect.
class SeedMetadata : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        systemData = new metadata::SystemDataSets;
        loadErrors = systemData->loadDirectory(seedtest::Seed::instance().seedDir);
        stores = new ModuleStores;
        // The returned messages are kept so that LoadsWithoutASingleMessage can require that there
        // are none.
        messages = sql::BuildModuleStoresWithReports(*stores, *systemData);
    }
    // Deletes in the reverse order of creation: the stores first, then the system data they were
    // built from.
    static void TearDownTestSuite()
    {
        delete stores;
        delete systemData;
    }
    // Throws on an unknown code so a test stops with that code, instead of dereferencing null.
    static const TModuleClass &module(const char *code)
    {
        const TModuleClass *m = stores->GetModulePropertyByCode(QString::fromLatin1(code));
        if (!m)
            throw std::runtime_error(std::string("module missing: ") + code);
        return *m;
    }
    static int no(const char *code) { return module(code).ModuleNo; }

    static inline metadata::SystemDataSets *systemData = nullptr;
    static inline ModuleStores *stores = nullptr;
    static inline QStringList loadErrors;
    static inline metadata::LoadMessages messages;
};

} // namespace

TEST_F(SeedMetadata, LoadsWithoutASingleMessage)
{
    EXPECT_TRUE(loadErrors.isEmpty()) << loadErrors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The stores must hold one module for each row of the seed's "Module" set, no more and no
    // fewer.
    EXPECT_EQ(stores->ModuleCount(), int(seedtest::Seed::instance().rows(QStringLiteral("Module")).size()));
}

TEST_F(SeedMetadata, DocumentsAndBaseDataHaveKeys)
{
    for (int i = 0; i < stores->ModuleCount(); ++i) {
        const TModuleClass &m = *stores->ModuleAt(i);
        if (m.ModuleTypeCode == QStringLiteral("BaseData") || m.ModuleTypeCode == QStringLiteral("Order")) {
            EXPECT_FALSE(m.PrimaryKeyField.isEmpty()) << m.ModuleCode.toStdString();
        }
        // Lists with the standard number, code and name are picked by their code and name.
        if (m.ModuleTypeCode == QStringLiteral("BaseData") && m.PrimaryKeyField == m.TableName + QStringLiteral("No")) {
            // For instance, a TableName of "Color" with PrimaryKeyField "ColorNo" qualifies for
            // this check, while a key named "ColorID" would not.
            EXPECT_FALSE(m.PrimaryCodeField.isEmpty()) << m.ModuleCode.toStdString();
            EXPECT_FALSE(m.PrimaryNameField.isEmpty()) << m.ModuleCode.toStdString();
        }
    }
}

TEST_F(SeedMetadata, PurchaseFlowLinksReturnPaymentInvoiceAndCompletion)
{
    const TModuleClass &receipt = module("frmPurchaseOrder");
    EXPECT_EQ(receipt.ReturnModuleNo, no("frmPurchaseReturnOrder"));
    EXPECT_EQ(receipt.PaymentModuleNo, no("frmPurchaseOrderPayment"));
    EXPECT_EQ(receipt.InvoiceModuleNo, no("frmPurchaseOrderInvoice"));
    // The payment module is both the receipt's payment link and its primary sub-module.
    EXPECT_EQ(receipt.PrimarySubModuleNo, no("frmPurchaseOrderPayment"));
    EXPECT_EQ(receipt.WarehouseNoField.toStdString(), "WarehouseNo");
    EXPECT_EQ(receipt.SupplierNoField.toStdString(), "SupplierNo");
    EXPECT_EQ(receipt.FieldRefToParentOrderNo, QStringLiteral("ParentOrderNo"));
    EXPECT_EQ(receipt.SumAmountField.toStdString(), "SumAmount");
    EXPECT_TRUE(module("frmPurchaseReturnOrder").IsReturnModule);
    EXPECT_TRUE(module("frmPurchasePlanOrder").QuantityNeedToBeFinished);
    const TModuleClass &payment = module("frmPurchaseOrderPayment");
    EXPECT_EQ(payment.AccountNoField.toStdString(), "AccountNo");
    EXPECT_EQ(payment.AccountPaymentAmountField.toStdString(), "Amount");
    EXPECT_EQ(payment.SupplierNoField.toStdString(), "SupplierNo") << "copied from the paid document";
}

TEST_F(SeedMetadata, TransfersCompleteInTheReceivingWarehouse)
{
    const TModuleClass &out = module("frmAllocateOutOrder");
    const TModuleClass &in = module("frmAllocateInOrder");
    EXPECT_EQ(out.PrimarySubModuleNo, in.ModuleNo);
    EXPECT_FALSE(in.IsReturnModule);
    EXPECT_EQ(out.ReturnModuleNo, 0);
    // The transfer-in module completes the transfer out, so it must work on its parent's line
    // table.
    EXPECT_TRUE(stores->SharesParentDetailTable(in));
    EXPECT_EQ(in.WarehouseNoField.toStdString(), "InWarehouseNo");
    // The field name the receiving module uses for its warehouse must also exist in the head table
    // (1) of the transfer out.
    EXPECT_NE(stores->GetModuleFieldRecord(out.ModuleNo, 1, in.WarehouseNoField), nullptr)
        << "the transfer out names the receiving warehouse";
    EXPECT_EQ(module("frmTransferAccountOrder").ToAccountNoField, QStringLiteral("ToAccountNo"));
    EXPECT_EQ(module("frmCheckInventoryOrder").InventoryQuantityField, QStringLiteral("ProfitLossQuantity"));
}

// Modules coded "frmReport…" and frmMrpOperationResult need a table-1 ModuleSQL record and at
// least one field on that table.
TEST_F(SeedMetadata, ReportsTheClientOpensHaveColumns)
{
    for (int i = 0; i < stores->ModuleCount(); ++i) {
        const TModuleClass &m = *stores->ModuleAt(i);
        if (!m.ModuleCode.startsWith(QStringLiteral("frmReport")) && m.ModuleCode != QStringLiteral("frmMrpOperationResult"))
            continue;
        EXPECT_NE(stores->GetModuleSQLRecord(m.ModuleNo, 1), nullptr) << m.ModuleCode.toStdString();
        EXPECT_FALSE(stores->TableFields(m.ModuleNo, 1).empty()) << m.ModuleCode.toStdString();
    }
}

namespace {

// A field counts as looked up when it refers to another module and has keys other than itself. A
// field "SupplierName" with keys "SupplierNo" is looked up, but a field "SupplierNo" with keys
// "supplierno" is not, because the comparison ignores case.
bool isLookedUp(const metadata::TModuleFieldClass &field)
{
    return field.RefModuleNo > 0 && !field.KeyFieldName.isEmpty() && field.KeyFieldName.compare(field.FieldName, Qt::CaseInsensitive) != 0;
}

bool ownsTables(const TModuleClass &m)
{
    return m.ModuleTypeCode == QStringLiteral("BaseData") || m.ModuleTypeCode == QStringLiteral("Order");
}

} // namespace

// A looked-up column is shown through key columns of its own table: each must be stored there (by this module
// or another one sharing the table), or its statement joins a column that does not exist.
TEST_F(SeedMetadata, EveryLookedUpColumnHasItsKeyColumnsStoredInItsTable)
{
    // The first pass gathers stored columns from all modules before any check, so a table shared
    // by several modules gets the columns each of them stores.
    QHash<QString, QSet<QString>> stored;   // table (lower case) -> stored columns (lower case)
    // Table number 1 maps to the head table and any other number to the line table, lowercased so
    // names compare without case.
    const auto tableOf = [](const TModuleClass &m, int tableNo) { return (tableNo == 1 ? m.TableName : m.DetailTableName).toLower(); };
    for (int i = 0; i < stores->ModuleCount(); ++i) {
        const TModuleClass &m = *stores->ModuleAt(i);
        for (int tableNo : {1, 2}) {
            if (!ownsTables(m) || tableOf(m, tableNo).isEmpty())
                continue;
            for (const metadata::TModuleFieldClass *field : stores->TableFields(m.ModuleNo, tableNo))
                if (!field->IsTempField && !isLookedUp(*field))
                    stored[tableOf(m, tableNo)].insert(field->FieldName.toLower());
        }
    }
    QStringList missing;
    for (int i = 0; i < stores->ModuleCount(); ++i) {
        const TModuleClass &m = *stores->ModuleAt(i);
        for (int tableNo : {1, 2}) {
            if (!ownsTables(m) || tableOf(m, tableNo).isEmpty())
                continue;
            for (const metadata::TModuleFieldClass *field : stores->TableFields(m.ModuleNo, tableNo)) {
                if (!isLookedUp(*field))
                    continue;
                // KeyFieldName may list several keys: "SupplierNo, ColorNo," yields "supplierno"
                // and "colorno", and the empty trailing part is skipped.
                for (const QString &key : field->KeyFieldName.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    if (!stored[tableOf(m, tableNo)].contains(key.trimmed().toLower()))
                        missing << QStringLiteral("%1 table %2: %3 needs %4").arg(m.ModuleCode).arg(tableNo).arg(field->FieldName, key);
            }
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

// The loader starts a line table the module owns with the order's key and the line's position, both numbers:
// together they identify a line.
TEST_F(SeedMetadata, EveryOwnLineTableStartsWithTheOrderNumberAndThePosition)
{
    int checked = 0;
    for (int i = 0; i < stores->ModuleCount(); ++i) {
        const TModuleClass &m = *stores->ModuleAt(i);
        // Only orders with DetailSourceModuleNo 0 own their line table; orders that take lines
        // from another module are skipped.
        if (m.ModuleTypeCode != QStringLiteral("Order") || m.DetailSourceModuleNo != 0)
            continue;
        const auto fields = stores->TableFields(m.ModuleNo, 2);
        // ASSERT stops the test at the first module with fewer than two line fields, so fields[0]
        // and fields[1] are valid below.
        ASSERT_GE(fields.size(), 2u) << m.ModuleCode.toStdString();
        EXPECT_EQ(fields[0]->FieldName, QStringLiteral("OrderNo")) << m.ModuleCode.toStdString();
        // The first field must carry the PrimaryKey use type, resolved from its use type number.
        EXPECT_EQ(stores->GetFieldUseTypeCode(fields[0]->FieldUseTypeNo), QStringLiteral("PrimaryKey")) << m.ModuleCode.toStdString();
        EXPECT_EQ(fields[1]->FieldName, QStringLiteral("SerialNo")) << m.ModuleCode.toStdString();
        for (const auto *field : {fields[0], fields[1]})
            EXPECT_EQ(field->FieldDataTypeCode, QStringLiteral("int")) << m.ModuleCode.toStdString() << " " << field->FieldName.toStdString();
        ++checked;
    }
    // More than 40 order modules with their own line table must have been checked, so the test
    // cannot pass by matching none.
    EXPECT_GT(checked, 40);
}
