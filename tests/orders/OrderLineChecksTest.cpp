// The save-time line checks in their order, the stock-check merge, promotions, and the order options kept
// per module in the user's ini file.
#include "core/DataSet.h"
#include "core/IniFile.h"
#include "metadata/uModuleClass.h"
#include "orders/OrderLineChecks.h"
#include "orders/CalculateQuantityAssistant.h"
#include "orders/OrderLines.h"
#include "orders/OrderOptions.h"
#include "QtTestApp.h"

#include "forms/MessageDialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Parses a decimal literal into a Currency and dereferences the result at once, so every text
// given here must be a number the parser accepts; amounts are then compared exactly as Currency.
core::Currency C(const char *text)
{
    return *core::Currency::parse(QString::fromLatin1(text));
}

// Goods lines with the columns the checks read.
class GoodsLines : public ::testing::Test {
protected:
    // Builds an in-memory set holding only the ten columns the line checks read; createDataSet
    // follows the last addField so the set opens with all of them.
    void SetUp() override
    {
        for (const char *name : {"GoodsCode", "SKU", "UniqueCode", "StorageLocationCodeQuantity"})
            lines.addField(QString::fromLatin1(name), core::FieldKind::WideString, 64);
        lines.addField(QStringLiteral("GoodsNo"), core::FieldKind::Integer);
        lines.addField(QStringLiteral("Quantity"), core::FieldKind::Currency);
        lines.addField(QStringLiteral("UniqueCodeEnabled"), core::FieldKind::Boolean);
        lines.addField(QStringLiteral("ShelfLifeEnabled"), core::FieldKind::Boolean);
        lines.addField(QStringLiteral("ShelfLifeDays"), core::FieldKind::Integer);
        lines.addField(QStringLiteral("ProductionDate"), core::FieldKind::DateTime);
        lines.createDataSet();
    }
    // Appends and posts one line. The goods code is built from the number, so goods 1 becomes G1,
    // which is why refusals below must start with 【G1】. A non-empty uniqueCode switches
    // UniqueCodeEnabled on, and "-" switches it on yet leaves UniqueCode unset, giving a coded
    // line with no code. A non-zero shelfLifeDays switches ShelfLifeEnabled on; an invalid date or
    // empty locations leave those columns unset.
    void add(int goodsNo, const char *sku, const char *quantity, const char *uniqueCode = "", int shelfLifeDays = 0,
             const QDateTime &produced = {}, const char *locations = "")
    {
        lines.append();
        lines.fieldByName(QStringLiteral("GoodsNo")).setValue(goodsNo);
        lines.fieldByName(QStringLiteral("GoodsCode")).setValue(QStringLiteral("G%1").arg(goodsNo));
        lines.fieldByName(QStringLiteral("SKU")).setValue(QString::fromLatin1(sku));
        lines.fieldByName(QStringLiteral("Quantity")).setValue(C(quantity));
        lines.fieldByName(QStringLiteral("UniqueCodeEnabled")).setValue(*uniqueCode != 0);
        if (*uniqueCode && QByteArray(uniqueCode) != "-")
            lines.fieldByName(QStringLiteral("UniqueCode")).setValue(QString::fromLatin1(uniqueCode));
        lines.fieldByName(QStringLiteral("ShelfLifeEnabled")).setValue(shelfLifeDays != 0);
        lines.fieldByName(QStringLiteral("ShelfLifeDays")).setValue(shelfLifeDays);
        if (produced.isValid())
            lines.fieldByName(QStringLiteral("ProductionDate")).setValue(produced);
        if (*locations)
            lines.fieldByName(QStringLiteral("StorageLocationCodeQuantity")).setValue(QString::fromLatin1(locations));
        lines.post();
    }
    core::DataSet lines;
};

// Two lines of goods 1 pass despite different SKUs, so the rule counts distinct values of the
// named column, not lines; a second goods number brings the refusal.
TEST_F(GoodsLines, SingleItemRule)
{
    add(1, "A", "1");
    add(1, "B", "2");
    EXPECT_EQ(orders::CheckSingleItemLines(lines, QStringLiteral("GoodsNo")), QString());
    add(2, "C", "1");
    EXPECT_TRUE(orders::CheckSingleItemLines(lines, QStringLiteral("GoodsNo")).contains(QStringLiteral("只允许有一个明细")));
}

TEST_F(GoodsLines, UniqueCodesMustBeThereOnceAndCountOne)
{
    // Only the second line varies; refusal is a fragment the message must contain, and an empty
    // refusal means the check must return an empty string.
    struct Case {
        const char *name;
        const char *firstCode;
        const char *secondCode;
        const char *secondQuantity;
        const char *refusal;   // "" = accepted
    };
    const Case cases[] = {
        {"two distinct codes", "U1", "U2", "1", ""},
        {"zero counts too", "U1", "U2", "0", ""},
        {"a missing code", "U1", "-", "1", "唯一码不允许为空"},
        {"a code twice, any case", "U1", "u1", "1", "已经存在于本单据"},
        {"two pieces on one code", "U1", "U2", "2", "数量必须是 0 或者 1"},
    };
    // Each case starts from an empty set; the table shows quantity 0 is allowed on a coded line,
    // U1 and u1 count as one code, and two pieces on one code are refused.
    for (const Case &c : cases) {
        lines.emptyDataSet();
        add(1, "A", "1", c.firstCode);
        add(1, "A", c.secondQuantity, c.secondCode);
        const QString message = orders::CheckUniqueCodeLines(lines, QStringLiteral("Quantity"));
        if (*c.refusal == 0)
            EXPECT_EQ(message, QString()) << c.name;
        else
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.refusal)) && message.startsWith(QStringLiteral("【G1】"))) << c.name;
    }
    // A fraction on a coded piece is made whole first.
    lines.emptyDataSet();
    // A coded 0.6 passes and then reads back as 0, so the check writes the whole quantity into the
    // line itself, dropping the fraction rather than rounding up to 1.
    add(1, "A", "0.6", "U9");
    EXPECT_EQ(orders::CheckUniqueCodeLines(lines, QStringLiteral("Quantity")), QString());
    lines.first();
    EXPECT_EQ(lines.fieldByName(QStringLiteral("Quantity")).asCurrency(), C("0"));
}

TEST_F(GoodsLines, ProductionDatesStopIncomingAndOnlyWarnOutgoing)
{
    QStringList shown;
    // Records each message as title|detail and answers yes, so the outgoing check can be counted
    // without a dialog.
    forms::ScopedMessageResponder answer([&shown](const forms::MessageRequest &request) {
        shown.append(request.title + QLatin1Char('|') + request.detail);
        return forms::MessageAnswer{true, {}, false};
    });
    // A, B and C carry a 30-day shelf life but only A has a production date; D has none and is
    // never reported.
    add(1, "A", "1", "", 30, QDateTime(QDate(2024, 1, 1), QTime()));
    add(1, "B", "1", "", 30);
    add(1, "C", "1", "", 30);
    add(2, "D", "1");   // no shelf life: no date needed
    // For direction 1 the check returns a refusal starting with B, the first line without a date,
    // and shows nothing; for -1 it returns empty and shows one message listing B and C on separate
    // lines.
    const QString incoming = orders::CheckProductionDateLines(lines, 1);
    EXPECT_TRUE(incoming.startsWith(QStringLiteral("SKU【B】"))) << incoming.toStdString();
    EXPECT_TRUE(incoming.contains(QStringLiteral("生产日期")));
    EXPECT_TRUE(shown.isEmpty());

    EXPECT_EQ(orders::CheckProductionDateLines(lines, -1), QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("部分SKU未填写生产日期。")));
    EXPECT_TRUE(shown.first().contains(QStringLiteral("SKU【B】\nSKU【C】")));
}

TEST_F(GoodsLines, StockCheckMergesEqualLinesIntoTheFirst)
{
    const QDateTime day(QDate(2024, 5, 1), QTime());
    // Lines one and three differ only in the SKU's case and merge; line four differs by shelf life
    // and production date and stays apart, so 3 lines remain.
    add(1, "A", "2", "", 0, {}, "L1:2");
    add(1, "B", "1");
    add(1, "a", "3", "", 0, {}, "L2:1,L1:2");   // same SKU in another case
    add(1, "A", "4", "", 10, day);              // another production date: its own line
    orders::MergeEqualStockCheckLines(lines, QStringLiteral("Quantity"), QStringLiteral("StorageLocationCodeQuantity"));
    ASSERT_EQ(lines.recordCount(), 3);
    lines.first();
    // The first line absorbs the third: 2 + 3 = 5, and L1:2 with L2:1,L1:2 sums per code to
    // L1:4,L2:1.
    EXPECT_EQ(lines.fieldByName(QStringLiteral("Quantity")).asCurrency(), C("5"));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("StorageLocationCodeQuantity")).asString(), QStringLiteral("L1:4,L2:1"));
    lines.last();
    EXPECT_EQ(lines.fieldByName(QStringLiteral("Quantity")).asCurrency(), C("4"));
}

// Dates are yyyyMMdd text and both ends count, so the 31st of March applies while the 29th of
// February and the 1st of April do not. The quantity must reach startQuantity: 5 applies, 4 does
// not. A cleared flag or type number 0 turns the promotion off whatever the date.
TEST(Promotion, AppliesFromItsFirstToItsLastDayFromItsStartQuantity)
{
    orders::GoodsPromotion promotion;
    promotion.flag = true;
    promotion.typeNo = orders::PromotionTypeSpecialPrice;
    promotion.beginDate = QStringLiteral("20240301");
    promotion.endDate = QStringLiteral("20240331");
    promotion.startQuantity = C("5");
    EXPECT_TRUE(orders::PromotionApplies(promotion, QDate(2024, 3, 31), C("5")));    // the last day still applies
    EXPECT_TRUE(orders::PromotionApplies(promotion, QDate(2024, 3, 1), C("6")));
    EXPECT_FALSE(orders::PromotionApplies(promotion, QDate(2024, 3, 15), C("4")));   // below the start quantity
    EXPECT_FALSE(orders::PromotionApplies(promotion, QDate(2024, 4, 1), C("10")));
    EXPECT_FALSE(orders::PromotionApplies(promotion, QDate(2024, 2, 29), C("10")));
    promotion.flag = false;
    EXPECT_FALSE(orders::PromotionApplies(promotion, QDate(2024, 3, 15), C("10")));
    promotion.flag = true;
    promotion.typeNo = 0;
    EXPECT_FALSE(orders::PromotionApplies(promotion, QDate(2024, 3, 15), C("10")));
}

// Case and surrounding spaces are ignored, yet "2" is not true, so a non-zero number alone is not
// enough.
TEST(BooleanWords, TheWordsThatMeanTrue)
{
    for (const char *word : {"true", "TRUE", "1", "Yes", " yes "})
        EXPECT_TRUE(orders::IsTrueText(QString::fromLatin1(word))) << word;
    EXPECT_TRUE(orders::IsTrueText(QStringLiteral("是")));
    for (const char *word : {"", "0", "false", "no", "2"})
        EXPECT_FALSE(orders::IsTrueText(QString::fromLatin1(word))) << word;
}

TEST(OrderOptionsPanel, DefaultsStoredStateAndTheFixedPaymentOption)
{
    testApp();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("UserParameters.ini"));
    metadata::TModuleClass module;
    module.ModuleCode = QStringLiteral("frmSaleOrder");
    module.CanAddMaster = true;
    // Only AutoPrintAfterAudited is stored, as "0" in the module code's section, and it must win
    // over that option's default while the others keep theirs.
    core::IniWriteString(ini, module.ModuleCode, orders::AutoPrintAfterAudited, QStringLiteral("0"));
    {
        // The panel lives in its own scope and the file is read only after it is gone, so the
        // stored 1 is checked once the panel has finished with the file.
        orders::OrderOptionsPanel panel(module, ini, false);
        EXPECT_FALSE(panel.isHidden());
        EXPECT_FALSE(panel.IsOptionOn(orders::AutoAuditAfterSaved));       // default off
        EXPECT_TRUE(panel.IsOptionOn(orders::AutoCreateNewAfterAudited));  // default on
        EXPECT_FALSE(panel.IsOptionOn(orders::AutoPrintAfterAudited));     // stored off
        EXPECT_TRUE(panel.IsOptionOn(orders::AutoGotoPaymentOrderAfterAudited));
        // The goto-payment option is on and its box disabled, so it cannot be turned off here.
        EXPECT_FALSE(panel.optionBox(orders::AutoGotoPaymentOrderAfterAudited)->isEnabled());
        EXPECT_EQ(panel.optionBox(orders::SendOrderInfoAfterAuditedOrUnaudit), nullptr);
        EXPECT_FALSE(panel.IsOptionOn(orders::SendOrderInfoAfterAuditedOrUnaudit));
        panel.optionBox(orders::AutoAuditAfterSaved)->setChecked(true);
        EXPECT_TRUE(panel.optionBox(orders::AutoAuditAfterSaved)->font().bold());
    }
    EXPECT_EQ(core::IniReadString(ini, module.ModuleCode, orders::AutoAuditAfterSaved), QStringLiteral("1"));
    orders::OrderOptionsPanel again(module, ini, false);
    EXPECT_TRUE(again.IsOptionOn(orders::AutoAuditAfterSaved));

    // Without CanAddMaster the two options about new orders are not offered.
    module.CanAddMaster = false;
    const auto keys = [](const QList<orders::OrderOptionDef> &options) {
        QStringList out;
        for (const auto &o : options)
            out.append(o.key);
        return out;
    };
    // Without CanAddMaster only these three remain, in this order; AutoCreateNewAfterAudited is
    // among those left out.
    EXPECT_EQ(keys(orders::OrderOptionsOf(module, false)),
              (QStringList{orders::AutoAuditAfterSaved, orders::AutoPrintAfterAudited, orders::AutoGotoPaymentOrderAfterAudited}));
}

TEST(OrderOptionsPanel, RetailSaleShowsOnlyThePartnerOption)
{
    testApp();
    metadata::TModuleClass retail;
    retail.ModuleCode = QStringLiteral("frmRetailOrder");
    retail.CanAddMaster = true;
    // For the retail sale the list is empty unless the last argument is true, and with no options
    // the panel hides itself; true adds exactly the send-info option.
    EXPECT_TRUE(orders::OrderOptionsOf(retail, false).isEmpty());
    orders::OrderOptionsPanel none(retail, QString(), false);
    EXPECT_TRUE(none.isHidden());
    const auto withPartner = orders::OrderOptionsOf(retail, true);
    ASSERT_EQ(withPartner.size(), 1);
    EXPECT_EQ(withPartner.first().key, orders::SendOrderInfoAfterAuditedOrUnaudit);

    // Flags are chosen by module code alone: the payment module must pay in full, and any other
    // code, here the sales order, gets none of the payment or small-paper flags.
    const auto sale = orders::RetailSettings::forModule(QStringLiteral("frmRetailOrder"));
    EXPECT_TRUE(sale.MustPayAfterAudited && sale.IsPrintSmallPaper && sale.hideImportCopyPasteAndSubOrder);
    EXPECT_FALSE(sale.MustPayFull);
    const auto payment = orders::RetailSettings::forModule(QStringLiteral("frmRetailOrderPayment"));
    EXPECT_TRUE(payment.MustPayFull && payment.AutoEditAfterShow && payment.AutoCloseAfterAudited && payment.IsPrintSmallPaper);
    const auto other = orders::RetailSettings::forModule(QStringLiteral("frmSaleOrder"));
    EXPECT_FALSE(other.MustPayAfterAudited || other.MustPayFull || other.IsPrintSmallPaper);
}

TEST(CalculateQuantityAssistant, MultipliesTheChosenInputsAndRemembersTheChoice)
{
    testApp();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("UserParameters.ini"));
    {
        orders::TfrmCalculateQuantityAssistant assistant(ini, QStringLiteral("frmSaleOrder"));
        // With nothing stored the assistant starts on option 1, and before any input its result is
        // 1.
        EXPECT_EQ(assistant.OptionIndex(), 1);   // nothing stored
        EXPECT_EQ(assistant.Result(), C("1"));
        assistant.rdoOptions[2]->click();   // length x width x height
        assistant.edtInputs[0]->setText(QStringLiteral("1.5"));
        assistant.edtInputs[1]->setText(QStringLiteral("2"));
        assistant.edtInputs[2]->setText(QStringLiteral("0.25"));
        // Option 2 multiplies all three inputs: 1.5 × 2 × 0.25 = 0.75, shown in the label with
        // four decimals.
        EXPECT_EQ(assistant.Result(), C("0.75"));
        EXPECT_TRUE(assistant.lblResult->text().endsWith(QStringLiteral("= 0.7500")));
        assistant.rdoOptions[1]->click();   // length x width: the height no longer counts
        EXPECT_EQ(assistant.Result(), C("3"));
        assistant.edtInputs[1]->setText(QStringLiteral("x"));   // not a number counts as 0
        EXPECT_EQ(assistant.Result(), C("0"));
        assistant.edtInputs[1]->setText(QStringLiteral("4"));
        // The click is queued on the assistant and run by processEvents, so it arrives from the
        // event loop like a user's click before IsOK is read.
        QMetaObject::invokeMethod(&assistant, [&assistant] { assistant.findChild<QPushButton *>(QStringLiteral("btnOK"))->click(); });
        QCoreApplication::processEvents();
        EXPECT_TRUE(assistant.IsOK);
    }
    // After the assistant is gone, index 2 is found under CalculateQuantityOptionIndex in the
    // module's section, and a new assistant starts on it.
    EXPECT_EQ(core::IniReadString(ini, QStringLiteral("frmSaleOrder"), QStringLiteral("CalculateQuantityOptionIndex")), QStringLiteral("2"));
    orders::TfrmCalculateQuantityAssistant again(ini, QStringLiteral("frmSaleOrder"));
    EXPECT_EQ(again.OptionIndex(), 2);
}

} // namespace
