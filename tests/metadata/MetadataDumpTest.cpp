// yanchuan-tool metadata dump on the fixture: modules in store order, every member by name, messages.
#include "SystemDataFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace metadata;

namespace {

// Runs the built tool at YC_TOOL_PATH, waiting up to 60 seconds. Standard output is returned
// followed by standard error, so a failing run's messages show up in the assertion text. The exit
// code comes back through the pointer.
QByteArray runTool(const QStringList &args, int *exitCode)
{
    QProcess tool;
    tool.start(QStringLiteral(YC_TOOL_PATH), args);
    tool.waitForFinished(60000);
    *exitCode = tool.exitCode();
    return tool.readAllStandardOutput() + tool.readAllStandardError();
}

} // namespace

TEST(MetadataDump, PrintsEveryModuleFieldAndSQLRecord)
{
    int exitCode = -1;
    const QByteArray output = runTool({QStringLiteral("metadata"), QStringLiteral("dump"), test::fixtureDirectory()}, &exitCode);
    ASSERT_EQ(exitCode, 0) << output.toStdString();
    QJsonParseError error;
    // The whole combined output must parse as one JSON object, so a successful dump writes nothing
    // else.
    const QJsonObject dump = QJsonDocument::fromJson(output, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

    const QJsonArray modules = dump.value(QStringLiteral("modules")).toArray();
    const ModuleStores &stores = test::fixtureStores();
    ASSERT_EQ(modules.size(), stores.ModuleCount());
    // Module objects must come in the stores' order, checked position by position through
    // ModuleNo.
    for (int i = 0; i < modules.size(); ++i)
        EXPECT_EQ(modules[i].toObject().value(QStringLiteral("ModuleNo")).toInt(), stores.ModuleAt(i)->ModuleNo);

    // Each module object has one key per ModuleClassMembers entry plus the two extra keys "fields"
    // and "sql".
    EXPECT_EQ(modules[0].toObject().size(), int(ModuleClassMembers().size()) + 2);   // every member, "fields", "sql"
    QJsonObject order;
    for (const QJsonValue &m : modules)
        if (m.toObject().value(QStringLiteral("ModuleCode")).toString() == QLatin1String("frmPurchaseOrder"))
            order = m.toObject();
    EXPECT_EQ(order.value(QStringLiteral("SumQuantityField")).toString(), QStringLiteral("SumQuantity"));
    EXPECT_EQ(order.value(QStringLiteral("QuantityNeedToBeFinished")).toBool(), true);
    const QJsonArray fields = order.value(QStringLiteral("fields")).toArray();
    // Module 10010 (frmPurchaseOrder) lists the fields of both its table 1 and table 2, with table
    // 1's OrderNo first.
    EXPECT_EQ(fields.size(), int(stores.TableFields(10010, 1).size() + stores.TableFields(10010, 2).size()));
    EXPECT_EQ(fields.first().toObject().size(), int(ModuleFieldClassMembers().size()));
    EXPECT_EQ(fields.first().toObject().value(QStringLiteral("FieldName")).toString(), QStringLiteral("OrderNo"));
    EXPECT_EQ(order.value(QStringLiteral("sql")).toArray().size(), 2);

    const QJsonArray messages = dump.value(QStringLiteral("messages")).toArray();
    // The dump may hold more messages than the stores do, hence at least rather than equal, but
    // the first one must match.
    EXPECT_GE(messages.size(), stores.Messages.size());
    EXPECT_EQ(messages.first().toString(), stores.Messages.first());
}

TEST(MetadataDump, RefusesAFolderWithoutSystemData)
{
    int exitCode = -1;
    const QByteArray output = runTool({QStringLiteral("metadata"), QStringLiteral("dump"), QStringLiteral("/nonexistent/folder")},
                                      &exitCode);
    // A folder without system data ends with exit code 1 and a "no such folder" message in the
    // output.
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(output.contains("no such folder")) << output.toStdString();
}
