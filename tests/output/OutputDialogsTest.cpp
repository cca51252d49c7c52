/*
 * Checks the output dialogs without showing any window. CapturedMessages installs a message
 * responder for its lifetime that records each request and returns one fixed answer. One test
 * makes ResetTemplate fail through its writer callback. The other runs PrintTemplate with PATH
 * pointed at an empty folder, so no print program is found.
 */
#include "QtTestApp.h"
#include "core/DataSet.h"
#include "forms/MessageDialog.h"
#include "output/widgets/OutputDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CapturedMessages {
    QList<forms::MessageRequest> requests;
    // The responder is declared after requests, so it is built after the list and destroyed before
    // it. Its callback therefore never reaches a destroyed list.
    forms::ScopedMessageResponder responder{[this](const forms::MessageRequest &request) {
        requests.append(request);
        return forms::MessageAnswer{true, {}, false};
    }};
};

TEST(OutputDialogs, ResetFailureNamesTheFile)
{
    testApp();
    CapturedMessages messages;
    // The writer callback reports failure by returning a non-empty text, and the message title
    // then ends with the path.
    output::ResetTemplate(QStringLiteral("/no/such/folder/Goods-Printing-Template.xlsx"),
                          [](const QString &) { return QStringLiteral("cannot write"); });
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests[0].title,
              QStringLiteral("操作失败。\n可能该文件正在使用中。\n文件: /no/such/folder/Goods-Printing-Template.xlsx"));
}

TEST(OutputDialogs, PrintingWithoutLibreOfficeCreatesTheTemplateAndKeepsTheFilledWorkbook)
{
    testApp();
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("Goods-Printing-Template.xlsx"));
    int created = 0;
    const output::TemplateCreator create = [&](const QString &path) {
        // created counts how often the template had to be made.
        ++created;
        output::DocumentTemplateLayout layout;
        layout.title = QStringLiteral("商品");
        layout.detailFields = {{QStringLiteral("商品名称"), 150, false}};
        return output::CreateDocumentTemplate(layout, path);
    };
    core::DataSet goods;
    goods.addField(QStringLiteral("GoodsName"), core::FieldKind::WideString).setDisplayLabel(QStringLiteral("商品名称"));
    goods.createDataSet();
    goods.appendRowUnlogged({QStringLiteral("紫砂壶")});

    CapturedMessages messages;
    const QByteArray path = qgetenv("PATH");
    // PATH is set to the empty temporary folder and restored straight after the call.
    qputenv("PATH", dir.path().toLocal8Bit());   // neither LibreOffice nor the print service can be found
    const bool printed = output::PrintTemplate(nullptr, goods, templatePath, create);
    qputenv("PATH", path);
    EXPECT_FALSE(printed);
    EXPECT_EQ(created, 1);
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_TRUE(messages.requests[0].title.contains(QStringLiteral("LibreOffice")));
    // The filled workbook is kept in a Printed folder beside the template, and the message detail
    // ends with its name.
    const QStringList kept = QDir(dir.filePath(QStringLiteral("Printed"))).entryList({QStringLiteral("*.xlsx")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(messages.requests[0].detail.endsWith(kept.first()));

    // The template now exists and is used again without being made anew.
    messages.requests.clear();
    qputenv("PATH", dir.path().toLocal8Bit());
    output::PrintTemplate(nullptr, goods, templatePath, create);
    qputenv("PATH", path);
    // The template now exists, so the creator is not called a second time.
    EXPECT_EQ(created, 1);
}

} // namespace
