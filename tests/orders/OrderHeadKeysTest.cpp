// The keys of the order window's head boxes, against the in-process server with the demo account set: a reference
// box takes no typing, yet the key in its placeholder opens its picker while the document is being written.
#include "QtTestApp.h"

#include "OrderWindowFixture.h"

#include "forms/BaseDataPicker.h"
#include "forms/FieldControls.h"
#include "forms/FormProperties.h"
#include "forms/HotKey.h"

#include <QKeySequence>

namespace {

using namespace orderwindowtest;

class OrderHeadKeys : public OrderWindow {
protected:
    // Presses the key written in the placeholder of the head box of `column`.
    static void pressKeyOf(orders::TfrmBaseOrder &form, const QString &column)
    {
        forms::PopUpEdit *box = nullptr;
        for (auto *edit : form.pnlMain->findChildren<forms::PopUpEdit *>())
            if (forms::HelpKeyword(edit).compare(column, Qt::CaseInsensitive) == 0)
                box = edit;
        ASSERT_TRUE(box) << column.toStdString();
        const QString mark = box->placeholderText().trimmed();
        ASSERT_TRUE(mark.startsWith(QLatin1Char('(')) && mark.endsWith(QLatin1Char(')'))) << mark.toStdString();
        const QKeyCombination key = QKeySequence(mark.mid(1, mark.size() - 2))[0];
        forms::DispatchHotKey(&form, key.key(), key.keyboardModifiers());
    }

    QStringList pickedModules;
    forms::ScopedBaseDataPickerWindow picker{
        [this](const forms::FormEnvironment &, const forms::BaseDataPickRequest &request, forms::BaseDataPickResult &result) {
            pickedModules << request.moduleCode;
            result.IsSelected = false;
        }};
};

TEST_F(OrderHeadKeys, ReferenceBoxKeyOpensItsPickerOnlyWhileTheDocumentIsWritten)
{
    auto form = open(PurchaseReceipt);
    pressKeyOf(*form, QStringLiteral("SupplierName"));
    EXPECT_TRUE(pickedModules.isEmpty());   // nothing is being written

    form->btnAddClick();
    ASSERT_EQ(form->editState(), orders::OrderEditState::Insert);
    pressKeyOf(*form, QStringLiteral("SupplierName"));
    pressKeyOf(*form, QStringLiteral("WarehouseName"));
    EXPECT_EQ(pickedModules, (QStringList{QStringLiteral("frmSupplier"), QStringLiteral("frmWarehouse")}));
    form->btnCancelClick();
}

} // namespace
