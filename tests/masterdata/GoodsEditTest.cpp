// The goods' edit form with its colour/size SKU matrix against a real server in-process with the demo account
// set: the SKUs a saved matrix gives, colours taken off (used by a document or not), duplicate SKUs.
#include "DemoAccountSetFixture.h"
#include "TextSheet.h"

#include "core/DataSet.h"
#include "forms/DataGrid.h"
#include "forms/MessageDialog.h"
#include "masterdata/BaseDataEditForms.h"
#include "masterdata/BaseDataEditing.h"
#include "masterdata/uGoodsEdit.h"
#include "masterdata/uGoodsSKU.h"
#include "metadata/ModuleStores.h"
#include "output/Progress.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "sql/ModuleQuery.h"

#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Colour numbers of the demo account set, as stored in ColorNo. The tests below expect SKU texts
// built from them, such as RED for 1, BLK for black and WHT for 3.
constexpr qint64 Red = 1, Black = 2, White = 3;
constexpr qint64 ClothesSizes = 1;   // S, M, L, XL

class GoodsEdit : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        logIn(QStringLiteral("admin"));
        goods = environment.modules()->GetModulePropertyByCode(QStringLiteral("frmGoods"));
        skuModule = environment.modules()->GetModulePropertyByCode(QStringLiteral("frmGoodsSKU"));
        // A fatal failure in SetUp makes gtest skip the test body, so later code may use both
        // module pointers.
        ASSERT_TRUE(goods && skuModule);
    }

    // Builds the form through the module's factory and checks that it is the goods edit form. An
    // empty key opens a new goods.
    std::unique_ptr<masterdata::TfrmGoodsEdit> openForm(const QString &key = {})
    {
        std::unique_ptr<masterdata::TfrmBaseDataEdit> form =
            masterdata::CreateBaseDataEditForm(environment.formEnvironment(), *goods);
        auto *goodsForm = dynamic_cast<masterdata::TfrmGoodsEdit *>(form.get());
        EXPECT_TRUE(goodsForm) << "frmGoods has no goods edit form";
        if (!goodsForm)
            return {};
        // Released only after the cast succeeded. On failure the original unique_ptr still owns
        // the form and deletes it on return.
        form.release();
        // The key is set before InitForm. An empty key gives a new, unsaved goods, which
        // saveNewGoods and the first test rely on.
        goodsForm->KeyFieldValue = key;
        goodsForm->InitForm();
        return std::unique_ptr<masterdata::TfrmGoodsEdit>(goodsForm);
    }

    static void type(masterdata::TfrmGoodsEdit &form, const QString &column, const core::Value &value)
    {
        // Puts the record into edit mode only when it is browsing. Setting a field then triggers
        // the form's reactions, for example a new size type rebuilding the matrix.
        if (form.dtsDetail.state() == core::DataSetState::Browse)
            form.dtsDetail.edit();
        form.dtsDetail.fieldByName(column).setValue(value);
    }

    // A new goods of the clothes' sizes with the given colours; its key ("" when refused, the refusal in `error`).
    QString saveNewGoods(const QString &code, const QList<qint64> &colours, QString *error = nullptr)
    {
        std::unique_ptr<masterdata::TfrmGoodsEdit> form = openForm();
        type(*form, QStringLiteral("GoodsCode"), core::Value(code));
        type(*form, QStringLiteral("GoodsName"), core::Value(QStringLiteral("测试商品 ") + code));
        type(*form, QStringLiteral("GoodsTypeNo"), core::Value(qint64(2)));
        type(*form, QStringLiteral("SizeTypeNo"), core::Value(ClothesSizes));
        for (qint64 colour : colours)
            EXPECT_TRUE(form->Matrix.chooseColour(colour)) << colour;
        const QString refusal = form->ProcSave();
        if (error)
            *error = refusal;
        // When the caller passes error, a refusal is expected and is not checked here. Otherwise
        // the save must succeed.
        EXPECT_EQ(error ? QString() : refusal, QString()) << refusal.toStdString();
        // The key is empty whenever the save was refused.
        return refusal.isEmpty() ? form->KeyFieldValue : QString();
    }

    // SKU texts the server holds for the goods, by "colour/size".
    QMap<QString, QString> storedSkus(const QString &goodsKey) const
    {
        // Each SKU row is keyed by its colour and size numbers. For example, red in the first size
        // becomes "1/1", and a colourless row starts with 0.
        core::DataSet rows;
        EXPECT_TRUE(server::GetModuleData(rows, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = skuModule->ModuleNo,
                                                 .condition = QStringLiteral(" and a.GoodsNo=") + goodsKey}));
        QMap<QString, QString> result;
        for (rows.first(); !rows.eof(); rows.next())
            result.insert(QStringLiteral("%1/%2").arg(rows.fieldByName(QStringLiteral("ColorNo")).asLargeInt())
                              .arg(rows.fieldByName(QStringLiteral("SizeNo")).asLargeInt()),
                          rows.fieldByName(QStringLiteral("SKU")).asString());
        return result;
    }

    // A purchase receipt whose one line names the goods in this colour and size S.
    void receiveGoods(const QString &goodsKey, qint64 colour)
    {
        const metadata::TModuleClass &receipt = *environment.modules()->GetModulePropertyByCode(QStringLiteral("frmPurchaseOrder"));
        // Uses the next free order number after the highest stored one.
        const qint64 orderNo = server::ServerGetMaxOrderNo(receipt.ModuleNo) + 1;
        core::DataSet head;
        // The always-false condition fetches the head table's columns with no rows, giving an
        // empty record to append to.
        ASSERT_TRUE(server::GetModuleData(head, {.moduleNo = receipt.ModuleNo, .tableNo = 1, .condition = QStringLiteral("1=2")}));
        head.append();
        head.fieldByName(QStringLiteral("OrderNo")).setValue(core::Value(orderNo));
        head.fieldByName(QStringLiteral("OrderDate")).setValue(core::Value(QDateTime::currentDateTime()));
        head.fieldByName(QStringLiteral("WarehouseNo")).setValue(core::Value(qint64(1)));
        head.fieldByName(QStringLiteral("SupplierNo")).setValue(core::Value(qint64(1)));
        head.post();
        // The head is stored on its own before the lines are fetched and applied to table 2. A
        // return of 0 is taken as success.
        ASSERT_EQ(server::ServerApplyUpdates(head, receipt.ModuleNo, 1), 0);
        core::DataSet lines;
        ASSERT_TRUE(server::GetModuleData(lines, {.moduleNo = receipt.ModuleNo, .tableNo = 2, .condition = QStringLiteral("1=2")}));
        lines.append();
        const std::pair<const char *, core::Value> values[] = {
            {"OrderNo", core::Value(orderNo)}, {"SerialNo", core::Value(qint64(1))}, {"GoodsNo", core::Value(goodsKey.toLongLong())},
            {"ColorNo", core::Value(colour)},  {"SizeNo", core::Value(qint64(1))},   {"Quantity", core::Value(2.0)}};
        for (const auto &[column, value] : values)
            lines.fieldByName(QString::fromLatin1(column)).setValue(value);
        lines.post();
        ASSERT_EQ(server::ServerApplyUpdates(lines, receipt.ModuleNo, 2), 0);
    }

    const metadata::TModuleClass *goods = nullptr;
    const metadata::TModuleClass *skuModule = nullptr;
};

// Three colours by four sizes give 3 × 4 = 12 SKUs.
TEST_F(GoodsEdit, ThreeColoursByFourSizesGiveTwelveSkusWithTheDefaultCodesAndATypedOneIsKept)
{
    std::unique_ptr<masterdata::TfrmGoodsEdit> form = openForm();
    // A new goods starts with the size type of no sizes: one column.
    EXPECT_EQ(form->Matrix.sizes().size(), 1);
    type(*form, QStringLiteral("GoodsCode"), core::Value(QStringLiteral("G312")));
    type(*form, QStringLiteral("GoodsName"), core::Value(QStringLiteral("三色四码")));
    type(*form, QStringLiteral("GoodsTypeNo"), core::Value(qint64(2)));
    type(*form, QStringLiteral("SizeTypeNo"), core::Value(ClothesSizes));
    // The size type rebuilt the matrix: the clothes' four sizes, in their order.
    ASSERT_EQ(form->Matrix.sizes().size(), 4);
    EXPECT_EQ(form->Matrix.sizes().front().sizeCode, QStringLiteral("S"));
    EXPECT_EQ(form->Matrix.unchosen().recordCount(), 4);   // no colour, red, black, white
    // The add buttons act on the unchosen list's current row, so red is made current before
    // btnAdd. btnAddAll then takes the rest, including the colourless row, which gives four matrix
    // rows.
    form->dbgColorBase->setFocus();
    form->Matrix.unchosen().first();
    form->Matrix.unchosen().next();   // red
    form->btnAdd->click();
    form->btnAddAll->click();
    ASSERT_EQ(form->Matrix.matrix().recordCount(), 4);
    // Makes the colourless row current so that btnDelete removes it.
    ASSERT_TRUE(form->Matrix.matrix().locate(QStringLiteral("ColorNo"), {core::Value(qint64(0))}));   // the colourless row goes back
    form->btnDelete->click();
    EXPECT_EQ(form->Matrix.chosenColours(), (QList<qint64>{Red, Black, White}));   // red first: it was added first
    // Black is colour 2, and position 3 is L, so the typed code is stored under "2/3". Every other
    // cell keeps its default.
    EXPECT_TRUE(form->Matrix.setCell(Black, 3, QStringLiteral("G312-SPECIAL")));
    ASSERT_EQ(form->ProcSave(), QString());
    // A successful save sets IsOk.
    EXPECT_TRUE(form->IsOk);

    const QMap<QString, QString> skus = storedSkus(form->KeyFieldValue);
    EXPECT_EQ(skus.size(), 12);
    // A default code is the goods code, the colour's short text and the size code, joined by
    // hyphens.
    EXPECT_EQ(skus.value(QStringLiteral("1/1")), QStringLiteral("G312-RED-S"));
    EXPECT_EQ(skus.value(QStringLiteral("3/4")), QStringLiteral("G312-WHT-XL"));
    EXPECT_EQ(skus.value(QStringLiteral("2/3")), QStringLiteral("G312-SPECIAL"));

    // Opened again, the matrix shows what is stored.
    std::unique_ptr<masterdata::TfrmGoodsEdit> again = openForm(form->KeyFieldValue);
    EXPECT_EQ(again->Matrix.chosenColours().size(), 3);
    ASSERT_TRUE(again->Matrix.matrix().locate(QStringLiteral("ColorNo"), {core::Value(Black)}));
    // Each size position has its own matrix column, so black's third size is in SizeNo3.
    EXPECT_EQ(again->Matrix.matrix().fieldByName(QStringLiteral("SizeNo3")).asString(), QStringLiteral("G312-SPECIAL"));
    // The SKU grid shows every column of the rebuilt matrix.
    EXPECT_EQ(again->dbgGoodsSKU->model()->columnCount(), again->Matrix.matrix().fieldCount());
}

TEST_F(GoodsEdit, AGoodsWithoutColoursGetsTheColourlessSkus)
{
    // With no colours the matrix keeps only the colourless row, so four SKUs are stored under
    // colour 0. Their default codes leave out the colour part.
    const QString key = saveNewGoods(QStringLiteral("G000"), {});
    const QMap<QString, QString> skus = storedSkus(key);
    EXPECT_EQ(skus.size(), 4);
    EXPECT_EQ(skus.value(QStringLiteral("0/2")), QStringLiteral("G000-M"));
}

// The presets are plain texts, as a sheet row gives them. AutoSave stores the record without the
// edit window.
TEST_F(GoodsEdit, AGoodsSavedWithoutTheWindowKeepsItsSizeTypeAndGetsItsSkus)
{
    // As the goods list's import saves a sheet row.
    const masterdata::EditOutcome outcome = masterdata::OpenBaseDataEdit(
        environment.formEnvironment(),
        {goods->ModuleCode, masterdata::EditMode::AutoSave, {},
         {{QStringLiteral("GoodsCode"), QStringLiteral("G-IMP")}, {QStringLiteral("GoodsName"), QStringLiteral("导入的商品")},
          {QStringLiteral("GoodsTypeNo"), QStringLiteral("2")}, {QStringLiteral("SizeTypeNo"), QStringLiteral("1")}}});
    ASSERT_TRUE(outcome.saved) << outcome.error.toStdString();
    const QMap<QString, QString> skus = storedSkus(outcome.keyValue);
    EXPECT_EQ(skus.size(), 4);
    // Size 4, XL, without a colour part.
    EXPECT_EQ(skus.value(QStringLiteral("0/4")), QStringLiteral("G-IMP-XL"));
}

TEST_F(GoodsEdit, AColourADocumentUsesIsNotTakenOffAndAnUnusedOneTakesItsSkus)
{
    // Two colours by four sizes give 8 SKUs. The receipt then uses red in S.
    const QString key = saveNewGoods(QStringLiteral("G-USED"), {Red, Black});
    ASSERT_FALSE(key.isEmpty());
    receiveGoods(key, Red);

    std::unique_ptr<masterdata::TfrmGoodsEdit> form = openForm(key);
    type(*form, QStringLiteral("GoodsName"), core::Value(QStringLiteral("改过的名字")));
    // Taking the colour off succeeds in the form. The refusal only comes from the save.
    ASSERT_TRUE(form->Matrix.unchooseColour(Red));
    const QString refusal = form->ProcSave();
    // The refusal names the colour, the size and the SKU that the receipt uses.
    EXPECT_TRUE(refusal.contains(QStringLiteral("【红色】+【S】 -> 【G-USED-RED-S】"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("它已经被另一个数据使用。"))) << refusal.toStdString();
    EXPECT_FALSE(form->IsOk);
    // Nothing changed: neither the SKUs nor the goods' own record.
    EXPECT_EQ(storedSkus(key).size(), 8);
    core::DataSet stored;
    ASSERT_TRUE(server::GetModuleData(stored, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = goods->ModuleNo,
                                               .condition = sql::BaseDataRowCondition(*goods, key)}));
    EXPECT_EQ(stored.fieldByName(QStringLiteral("GoodsName")).asString(), QStringLiteral("测试商品 G-USED"));

    // A fresh form reads the server again, so the first form's unsaved state does not carry over.
    std::unique_ptr<masterdata::TfrmGoodsEdit> unused = openForm(key);
    ASSERT_TRUE(unused->Matrix.unchooseColour(Black));
    ASSERT_EQ(unused->ProcSave(), QString());
    const QMap<QString, QString> skus = storedSkus(key);
    // Black was used by no document, so its four SKUs go: 8 − 4 = 4, and black's S, "2/1", is
    // gone.
    EXPECT_EQ(skus.size(), 4);
    EXPECT_FALSE(skus.contains(QStringLiteral("2/1")));
}

TEST_F(GoodsEdit, ADuplicateSkuIsRefusedWithinTheGoodsAndAgainstAnother)
{
    std::unique_ptr<masterdata::TfrmGoodsEdit> form = openForm();
    type(*form, QStringLiteral("GoodsCode"), core::Value(QStringLiteral("G-DUP")));
    type(*form, QStringLiteral("GoodsName"), core::Value(QStringLiteral("重复")));
    type(*form, QStringLiteral("GoodsTypeNo"), core::Value(qint64(2)));
    type(*form, QStringLiteral("SizeTypeNo"), core::Value(ClothesSizes));
    form->Matrix.chooseColour(Red);
    form->Matrix.setCell(Red, 1, QStringLiteral("x-1"));
    // The two typed texts differ only in case, yet they clash. The refusal shows both cells as
    // X-1, so the comparison ignores case.
    form->Matrix.setCell(Red, 2, QStringLiteral("X-1"));
    QString refusal = form->ProcSave();
    EXPECT_TRUE(refusal.contains(QStringLiteral("【红色】+【S】 -> 【X-1】\n【红色】+【M】 -> 【X-1】"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("该项已经存在了。"))) << refusal.toStdString();

    // The demo goods T001 holds T001-RED-S.
    form->Matrix.setCell(Red, 2, QStringLiteral("t001-red-s"));
    refusal = form->ProcSave();
    EXPECT_TRUE(refusal.contains(QStringLiteral("它已经被另一个数据使用。"))) << refusal.toStdString();
    // The refusal names the goods that already holds the SKU.
    EXPECT_TRUE(refusal.contains(QStringLiteral(": T001\nSKU: "))) << refusal.toStdString();
    EXPECT_FALSE(form->IsOk);
    core::DataSet none;
    ASSERT_TRUE(server::GetModuleData(none, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = goods->ModuleNo,
                                             .condition = QStringLiteral(" and a.GoodsCode='G-DUP'")}));
    // Neither refused save stored the goods record.
    EXPECT_EQ(none.recordCount(), 0);
}

TEST_F(GoodsEdit, ShelfLifeAndUniqueCodesExcludeEachOther)
{
    std::unique_ptr<masterdata::TfrmGoodsEdit> form = openForm();
    type(*form, QStringLiteral("GoodsCode"), core::Value(QStringLiteral("G-LIFE")));
    type(*form, QStringLiteral("GoodsName"), core::Value(QStringLiteral("保质期")));
    type(*form, QStringLiteral("GoodsTypeNo"), core::Value(qint64(2)));
    type(*form, QStringLiteral("ShelfLifeEnabled"), core::Value(true));
    type(*form, QStringLiteral("UniqueCodeEnabled"), core::Value(true));
    EXPECT_TRUE(form->ProcSave().endsWith(QStringLiteral("不允许同时选择两者。")));
    // Without shelf life its days are dropped.
    type(*form, QStringLiteral("ShelfLifeEnabled"), core::Value(false));
    // The days are typed while shelf life is off. The save drops them, leaving the field null.
    type(*form, QStringLiteral("ShelfLifeDays"), core::Value(qint64(30)));
    ASSERT_EQ(form->ProcSave(), QString());
    EXPECT_TRUE(form->dtsDetail.fieldByName(QStringLiteral("ShelfLifeDays")).isNull());
}

// Stops at a given sheet line, as the user's cancel would.
class CancellingProgress final : public output::Progress {
public:
    explicit CancellingProgress(int cancelAt) : m_cancelAt(cancelAt) {}
    void begin(const QString &, int) override {}
    // Returns false once the position reaches m_cancelAt. With 2, the cancel test below still
    // stores the first sheet row but not the second.
    bool step(int position) override { return position < m_cancelAt; }
    void end() override {}

private:
    int m_cancelAt;
};

class SkuImport : public GoodsEdit {
protected:
    void SetUp() override
    {
        GoodsEdit::SetUp();
        list = std::make_unique<masterdata::TfrmGoodsSKU>(environment.formEnvironment(), QStringLiteral("frmGoodsSKU"));
        list->InitForm();
        // A silent progress for every import, so nothing is shown while rows are stored.
        list->ImportProgress = [] { return std::make_unique<output::SilentProgress>(); };
    }
    // The column titles the import looks for. A sheet missing one of them is refused, as the
    // second test shows.
    const QStringList titles{QStringLiteral("商品编号"), QStringLiteral("颜色名称"), QStringLiteral("尺码名称"), QStringLiteral("商品SKU")};
    std::unique_ptr<masterdata::TfrmGoodsSKU> list;
    QStringList shown;
    // Collects every message shown. Row errors are expected as returned text rather than as
    // messages.
    forms::ScopedMessageResponder responder{[this](const forms::MessageRequest &request) {
        shown << request.title + request.detail;
        return forms::MessageAnswer{};
    }};
};

TEST_F(SkuImport, RowsGoIntoTheirGoodsMatrixAndBadRowsAreReportedByTheirSheetLine)
{
    const QString jeans = QStringLiteral("2");   // J001, black in S, M, L, XL
    const QMap<QString, QString> before = storedSkus(jeans);
    ASSERT_EQ(before.value(QStringLiteral("2/1")), QStringLiteral("J001-BLK-S"));
    // This list offers import, unlike the size-group list below.
    EXPECT_FALSE(list->btnImport->isHidden());

    auto sheet = TextSheet(titles, {{"J001", "红色", "M", "J001-R-M"},        // a new colour, chosen into the matrix
                                  {"J001", "黑色", "S", "J001-BLACK-S"},    // an SKU changed
                                  {"X999", "红色", "S", "X999-R-S"},        // no such goods
                                  {"J001", "紫色", "S", "J001-P-S"},        // no such colour
                                  {"J001", "黑色", "XXL", "J001-B-XXL"},    // no such size in its size type
                                  {"J001", "黑色", "M", "T001-RED-S"},      // another goods' SKU
                                  {"J001", "黑色", "L", "j001-r-m"},        // twice in this goods
                                  {"", "", "", ""}});
    // The result holds one error per refused row, in sheet order, separated by CRLF. The blank
    // last row gives none, so 5 of the 8 rows are reported.
    const QStringList errors = list->ImportSheet(*sheet).split(QStringLiteral("\r\n"));
    ASSERT_EQ(errors.size(), 5) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(errors[0], QStringLiteral("(4): 商品编号【X999】该数据是无效的。"));
    EXPECT_EQ(errors[1], QStringLiteral("(5): 颜色名称【紫色】该数据是无效的。"));
    EXPECT_EQ(errors[2], QStringLiteral("(6): 尺码名称【XXL】该数据是无效的。"));
    EXPECT_TRUE(errors[3].startsWith(QStringLiteral("(7): 它已经被另一个数据使用。"))) << errors[3].toStdString();
    EXPECT_TRUE(errors[3].contains(QStringLiteral("T001"))) << errors[3].toStdString();
    // Line (8) holds j001-r-m, which ignores case to clash with the J001-R-M stored from line (2).
    EXPECT_TRUE(errors[4].startsWith(QStringLiteral("(8): "))) << errors[4].toStdString();
    EXPECT_TRUE(errors[4].contains(QStringLiteral("该项已经存在了。"))) << errors[4].toStdString();

    // The good rows are stored; the refused ones changed nothing. The new colour's other sizes got their
    // default SKUs, as in the goods' own form.
    QMap<QString, QString> expected = before;
    expected[QStringLiteral("2/1")] = QStringLiteral("J001-BLACK-S");
    expected[QStringLiteral("1/1")] = QStringLiteral("J001-RED-S");
    expected[QStringLiteral("1/2")] = QStringLiteral("J001-R-M");
    expected[QStringLiteral("1/3")] = QStringLiteral("J001-RED-L");
    expected[QStringLiteral("1/4")] = QStringLiteral("J001-RED-XL");
    EXPECT_EQ(storedSkus(jeans), expected);
    // No message box was shown for the row errors.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(SkuImport, ASheetWithoutTheNeededColumnsIsRefusedAndACancelStopsBetweenRows)
{
    const QString jeans = QStringLiteral("2");
    const QMap<QString, QString> before = storedSkus(jeans);
    auto noSize = TextSheet({QStringLiteral("商品编号"), QStringLiteral("颜色名称"), QStringLiteral("商品SKU")}, {{"J001", "黑色", "J001-X"}});
    // A missing column returns no text. Instead, one message names the column, and no row is
    // stored.
    EXPECT_EQ(list->ImportSheet(*noSize), QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("【尺码名称】: 找不到该字段。"));
    EXPECT_EQ(storedSkus(jeans), before);

    // A new progress is made for each import. This one stops before the second row.
    list->ImportProgress = [] { return std::make_unique<CancellingProgress>(2); };
    auto sheet = TextSheet(titles, {{"J001", "黑色", "S", "J001-1"}, {"J001", "黑色", "M", "J001-2"}});
    // The cancel is reported, yet the first row stays stored.
    EXPECT_EQ(list->ImportSheet(*sheet), QStringLiteral("导入已取消。"));
    QMap<QString, QString> expected = before;
    expected[QStringLiteral("2/1")] = QStringLiteral("J001-1");
    EXPECT_EQ(storedSkus(jeans), expected);
}

} // namespace
