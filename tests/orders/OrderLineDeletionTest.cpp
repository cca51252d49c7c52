// Lines taken out of a document through the order window's own buttons, against the in-process server with the
// demo account set: whichever line goes (the last, the first, a saved one, all of them, a line still being
// entered), the server stores exactly the lines that are left and the reopened document shows them.
#include "QtTestApp.h"

#include "OrderWindowFixture.h"

#include "sql/ModuleQuery.h"

namespace {

using namespace orderwindowtest;

class OrderLineDeletion : public OrderWindow {
protected:
    // The quantities of the document's lines as the server stores them, in line order.
    std::vector<double> storedQuantities(const orders::TfrmBaseOrder &form, const QString &number) const
    {
        core::DataSet lines;
        EXPECT_TRUE(server::GetModuleData(lines, {.kind = sql::ModuleRequestKind::SqlData, .moduleNo = form.MP->ModuleNo,
                                                  .tableNo = 2, .condition = sql::OrderDetailCondition(*form.MP, number)}));
        return quantities(lines);
    }

    static std::vector<double> quantities(core::DataSet &lines)
    {
        std::vector<double> result;
        for (lines.first(); !lines.eof(); lines.next())
            result.push_back(lines.fieldByName(QStringLiteral("Quantity")).asFloat());
        return result;
    }

    // Saved without a message; the number it was saved under.
    static QString save(orders::TfrmBaseOrder &form)
    {
        ShownMessages shown;
        form.btnSaveClick();
        EXPECT_TRUE(shown.texts.isEmpty()) << shown.all().toStdString();
        EXPECT_EQ(form.editState(), orders::OrderEditState::Browse);
        return form.KeyFieldValue;
    }

    // The lines the server stores and the window shows once the document is opened again.
    void expectLines(orders::TfrmBaseOrder &form, const QString &number, const std::vector<double> &expected)
    {
        ASSERT_FALSE(number.isEmpty());
        EXPECT_EQ(storedQuantities(form, number), expected);
        ASSERT_TRUE(form.OpenOrderNo(number));
        EXPECT_EQ(quantities(form.dtsDetail), expected);
    }
};

TEST_F(OrderLineDeletion, NewDocumentKeepsTheLinesLeftWhicheverOneIsDeleted)
{
    struct Case {
        const char *name;
        int deletedRecNo;
        std::vector<double> left;
    };
    for (const Case &c : {Case{"the last of two", 2, {3}}, Case{"the first of two", 1, {5}}}) {
        SCOPED_TRACE(c.name);
        auto form = open(PurchaseReceipt);
        fillNew(*form, {{1, 1, 2, 3, 10}, {1, 1, 2, 5, 10}});
        form->dtsDetail.setRecNo(c.deletedRecNo);
        form->btnDeleteRowClick();
        EXPECT_EQ(quantities(form->dtsDetail), c.left);
        expectLines(*form, save(*form), c.left);
    }
}

TEST_F(OrderLineDeletion, SavedLineDeletedFromAnExistingDocumentLeavesTheServer)
{
    auto form = open(PurchaseReceipt);
    fillNew(*form, {{1, 1, 2, 3, 10}, {1, 1, 2, 5, 10}, {1, 1, 2, 7, 10}});
    const QString number = save(*form);
    form->btnEditClick();
    form->dtsDetail.setRecNo(2);
    form->btnDeleteRowClick();
    form->dtsDetail.last();
    form->btnDeleteRowClick();
    EXPECT_EQ(save(*form), number);
    expectLines(*form, number, {3});
}

TEST_F(OrderLineDeletion, LineBeingEnteredIsDroppedAndTheOthersStay)
{
    auto form = open(PurchaseReceipt);
    fillNew(*form, {{1, 1, 2, 3, 10}, {1, 1, 2, 5, 10}});
    form->btnAddNewRowClick();
    ASSERT_EQ(form->dtsDetail.state(), core::DataSetState::Insert);
    form->btnDeleteRowClick();
    EXPECT_EQ(form->dtsDetail.state(), core::DataSetState::Browse);
    expectLines(*form, save(*form), {3, 5});
}

TEST_F(OrderLineDeletion, DeleteAllThenANewLineStoresOnlyTheNewLine)
{
    auto form = open(PurchaseReceipt);
    fillNew(*form, {{1, 1, 2, 3, 10}, {1, 1, 2, 5, 10}});
    const QString number = save(*form);
    form->btnEditClick();
    form->dtsDetail.setRecNo(2);
    form->btnDeleteAllRowClick();
    EXPECT_TRUE(form->dtsDetail.isEmpty());
    form->btnAddNewRowClick();
    core::DataSet &d = form->dtsDetail;
    d.fieldByName(QStringLiteral("GoodsNo")).setValue(core::Value(qint64(1)));
    d.fieldByName(QStringLiteral("ColorNo")).setValue(core::Value(qint64(1)));
    d.fieldByName(QStringLiteral("SizeNo")).setValue(core::Value(qint64(2)));
    d.fieldByName(QStringLiteral("Quantity")).setValue(core::Value(11.0));
    d.post();
    EXPECT_EQ(save(*form), number);
    expectLines(*form, number, {11});
}

} // namespace
