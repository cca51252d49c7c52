// The keys of the order window's head boxes, against the in-process server with the demo account set: a reference
// box takes no typing, yet the key in its placeholder opens its picker while the document is being written.
#include "QtTestApp.h"

#include "OrderWindowFixture.h"

#include "forms/BaseDataPicker.h"
#include "forms/FieldControls.h"
#include "forms/FormProperties.h"
#include "forms/HotKey.h"
#include "metadata/ModuleStores.h"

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

// A head box of a read-only field (the paid document's customer and warehouse on a payment, for one) stays
// disabled while the document is written, as it looks in the factory's panels; the others open for typing.
TEST_F(OrderHeadKeys, ReadOnlyHeadBoxesStayDisabledWhileTheDocumentIsWritten)
{
    int readOnlyBoxes = 0;
    for (const QString &module : {QStringLiteral("frmRetailOrderPayment"), QStringLiteral("frmRetailOrder"), SalesDelivery}) {
        SCOPED_TRACE(module.toStdString());
        auto form = open(module);
        form->btnAddClick();
        ASSERT_EQ(form->editState(), orders::OrderEditState::Insert);
        const int moduleNo = env().modules->GetModuleNoByCode(module);
        for (QWidget *box : form->pnlMain->findChildren<QWidget *>()) {
            if (!dynamic_cast<forms::FieldControl *>(box))
                continue;
            const QString column = forms::HelpKeyword(box);
            const metadata::TModuleFieldClass *field = env().modules->GetModuleFieldRecord(moduleNo, 1, column);
            ASSERT_TRUE(field) << column.toStdString();
            readOnlyBoxes += field->ReadOnlyFlag;
            EXPECT_EQ(box->isEnabled(), !field->ReadOnlyFlag) << column.toStdString();
        }
        form->btnCancelClick();
    }
    EXPECT_GT(readOnlyBoxes, 0);
}

} // namespace
