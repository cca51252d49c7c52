#pragma once
// The order window against a real server in-process with the demo account set: a window opened on a module
// with its options unticked, a new document filled as a user would, the stock of a SKU, and every message the
// window shows kept instead of shown.
#include "DemoAccountSetFixture.h"

#include "core/DataSet.h"
#include "forms/MessageDialog.h"
#include "orders/OrderOptions.h"
#include "orders/uBaseOrder.h"
#include "server/MessageSink.h"
#include "server/ModuleData.h"
#include "shell/ClientEnvironment.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orderwindowtest {

const QString PurchaseReceipt = QStringLiteral("frmPurchaseOrder");
const QString SalesDelivery = QStringLiteral("frmSaleOrder");

struct Line {
    qint64 goods = 1, color = 1, size = 1;
    double quantity = 1;
    double price = 0;
};

class OrderWindow : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        logIn(QStringLiteral("admin"));
        environment.setSoftwareDataPath(dataDir.path() + QLatin1Char('/'));
        previousSink =
            server::installMessageSink([this](const server::ShownMessage &m) { messages << m.title + m.detail; });
    }
    void TearDown() override { server::installMessageSink(previousSink); }

    const forms::FormEnvironment &env() const { return environment.formEnvironment(); }

    template <typename Form = orders::TfrmBaseOrder>
    std::unique_ptr<Form> open(const QString &moduleCode)
    {
        auto form = std::make_unique<Form>(env(), moduleCode);
        form->InitForm();
        untickOptions(*form);
        return form;
    }

    // No printing, new order or audit of its own after a step: each test clicks what it means.
    static void untickOptions(orders::TfrmBaseOrder &form)
    {
        if (form.optionsPanel)
            for (QCheckBox *option : form.optionsPanel->findChildren<QCheckBox *>())
                option->setChecked(false);
    }

    // New, the head's partner and warehouse 1, and the lines, as the entry line leaves them.
    static void fillNew(orders::TfrmBaseOrder &form, const std::vector<Line> &lines)
    {
        form.btnAddClick();
        ASSERT_EQ(form.editState(), orders::OrderEditState::Insert);
        core::DataSet &head = form.dtsMain;
        for (const QString &party : {QStringLiteral("Supplier"), QStringLiteral("Customer")}) {
            if (head.findField(party + QStringLiteral("No"))) {
                head.fieldByName(party + QStringLiteral("No")).setValue(core::Value(qint64(1)));
                head.fieldByName(party + QStringLiteral("Name")).setValue(core::Value(QStringLiteral("demo")));
            }
        }
        head.fieldByName(QStringLiteral("WarehouseNo")).setValue(core::Value(qint64(1)));
        head.fieldByName(QStringLiteral("WarehouseName")).setValue(core::Value(QStringLiteral("demo")));
        for (const Line &line : lines) {
            form.btnAddNewRowClick();
            core::DataSet &d = form.dtsDetail;
            d.fieldByName(QStringLiteral("GoodsNo")).setValue(core::Value(line.goods));
            d.fieldByName(QStringLiteral("ColorNo")).setValue(core::Value(line.color));
            d.fieldByName(QStringLiteral("SizeNo")).setValue(core::Value(line.size));
            d.fieldByName(QStringLiteral("GoodsName")).setValue(core::Value(QStringLiteral("demo")));
            d.fieldByName(QStringLiteral("Quantity")).setValue(core::Value(line.quantity));
            d.fieldByName(QStringLiteral("Price")).setValue(core::Value(line.price));
            d.fieldByName(QStringLiteral("Amount")).setValue(core::Value(line.quantity * line.price));
            d.post();
        }
    }

    // The stock of one SKU in warehouse 1, from the server's inventory table.
    static double stock(qint64 goods, qint64 color, qint64 size)
    {
        core::DataSet rows;
        const bool read = server::GetModuleData(
            rows,
            sql::ModuleDataRequest{
                .kind = sql::ModuleRequestKind::TableData,
                .moduleNo = 16001,
                .condition = QStringLiteral("a.WarehouseNo=1 and a.GoodsNo=%1 and a.ColorNo=%2 and a.SizeNo=%3")
                                 .arg(goods)
                                 .arg(color)
                                 .arg(size)});
        EXPECT_TRUE(read);
        double total = 0;
        for (rows.first(); !rows.eof(); rows.next())
            total += rows.fieldByName(QStringLiteral("Quantity")).asFloat();
        return total;
    }

    QStringList messages;
    server::MessageSinkFunction previousSink;
    // Messages no step expects are kept rather than shown (a modal dialog would stop the test).
    forms::ScopedMessageResponder unexpected{[this](const forms::MessageRequest &r) {
        messages << r.title + r.detail;
        return forms::MessageAnswer{true, {}, false};
    }};
};

// Every message the forms would show, in order.
struct ShownMessages {
    QStringList texts;
    forms::ScopedMessageResponder responder{[this](const forms::MessageRequest &r) {
        texts << r.title + QLatin1Char('|') + r.detail + QLatin1Char('|') + r.titleDetails.join(QLatin1Char(';'));
        return forms::MessageAnswer{true, {}, false};
    }};
    QString all() const { return texts.join(QLatin1Char('\n')); }
};

}   // namespace orderwindowtest
