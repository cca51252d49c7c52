// The hint table and usage texts wired to module metadata, as the start-up builds them.
#include "MessageCapture.h"

#include "server/InterfaceHintsFromMetadata.h"

#include "metadata/ModuleStores.h"
#include "metadata/SystemDataSets.h"

#include <gtest/gtest.h>

namespace {

// Creates module metadata with number, code, name and type set; the caller sets any other field.
std::unique_ptr<metadata::TModuleClass> module(int no, const QString &code, const QString &name, const QString &type)
{
    auto m = std::make_unique<metadata::TModuleClass>();
    m->ModuleNo = no;
    m->ModuleCode = code;
    m->ModuleName = name;
    m->ModuleTypeCode = type;
    return m;
}

class HintsFromMetadata : public ::testing::Test {
protected:
    // Registers the hint module with its table and column names and a goods module with a code
    // field, then loads the seed hint rows under InterfaceHint.
    void SetUp() override
    {
        auto hint = module(1010, "frmInterfaceHint", "界面提示", "BaseData");
        hint->TableName = "InterfaceHint";
        hint->PrimaryKeyField = "InterfaceHintNo";
        hint->PrimaryCodeField = "InterfaceHintCode";
        hint->PrimaryNameField = "InterfaceHintName";
        stores.AddModule(std::move(hint));
        auto goods = module(10001, "frmGoods", "商品", "BaseData");
        goods->PrimaryCodeField = "GoodsCode";
        stores.AddModule(std::move(goods));
        ASSERT_EQ(systemData.loadFile("InterfaceHint", QStringLiteral(YC_SERVER_TEST_SEED_DIR "/InterfaceHint.json")), "");
    }
    // The hint table is process-wide, so each test unloads it.
    void TearDown() override { server::UnloadInterfaceHints(); }

    metadata::ModuleStores stores;
    metadata::SystemDataSets systemData;
    servertest::MessageCapture messages;
};

TEST_F(HintsFromMetadata, TheHintModuleNamesRowsAndColumns)
{
    // The numbers come from the seed rows; an unknown number gives the hint module's name in
    // brackets followed by an unknown-error text.
    ASSERT_EQ(server::LoadInterfaceHints(stores, systemData), "");
    EXPECT_EQ(server::NetworkConnectionErrorCode(), 1);
    EXPECT_EQ(server::HintNumber("NoEnoughInventory"), 2);
    EXPECT_EQ(server::HintText(99), "【界面提示】未知错误。");
}

TEST_F(HintsFromMetadata, WithoutTheHintModuleTheTableIsEmpty)
{
    metadata::ModuleStores empty;
    // Without the frmInterfaceHint module, loading reports an error and no network-error hint is
    // found.
    EXPECT_FALSE(server::LoadInterfaceHints(empty, systemData).isEmpty());
    EXPECT_EQ(server::NetworkConnectionErrorCode(), -1);
}

TEST_F(HintsFromMetadata, UsageNamesABaseDataRecordByItsCode)
{
    ASSERT_EQ(server::LoadInterfaceHints(stores, systemData), "");
    const server::UsageResolver previous = server::setUsageResolver(server::MetadataUsageResolver(
        stores, [](const QString &moduleCode, const QString &key, const QString &field) {
            return moduleCode + "/" + key + "/" + field;
        }));
    EXPECT_EQ(server::DescribeUsage(7, 10001, "17"), "该记录已被使用。\r\n\r\n商品: 【frmGoods/17/GoodsCode】");
    // The resolver is process-wide, so the previous one is restored.
    server::setUsageResolver(previous);
}

} // namespace
