// The hint table, the usage description and the network error text.
#include "HintFixture.h"
#include "MessageCapture.h"

#include "server/InterfaceHints.h"
#include "server/MessageSink.h"

#include <gtest/gtest.h>

using namespace servertest;

namespace {

// Every translated text gets a visible mark, so a test sees which parts were translated.
class MarkedTranslation final {
public:
    // Installs a translator that wraps each text in angle brackets and restores the replaced
    // translator when destroyed.
    MarkedTranslation() : m_previous(server::setTranslator([](const QString &t) { return "<" + t + ">"; })) {}
    ~MarkedTranslation() { server::setTranslator(std::move(m_previous)); }

private:
    server::Translator m_previous;
};

TEST(InterfaceHints, NumberOfCode)
{
    HintTableLoaded table;
    MessageCapture messages;
    // The empty code gives 0, while an unknown code gives -1.
    EXPECT_EQ(server::HintNumber(""), 0);
    EXPECT_EQ(server::HintNumber("NoEnoughInventory"), NoInventoryHint);
    EXPECT_EQ(server::HintNumber("noenoughinventory"), -1);   // codes are exact
    EXPECT_EQ(server::HintNumber("NoSuchCode"), -1);
    EXPECT_EQ(server::NetworkConnectionErrorCode(), NetworkErrorHint);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(InterfaceHints, TextOfNumberIsTranslated)
{
    HintTableLoaded table;
    MarkedTranslation marks;
    MessageCapture messages;
    // Number 0 gives an empty text and shows no message; stored texts pass through the translator.
    EXPECT_EQ(server::HintText(0), "");
    EXPECT_EQ(server::HintText(SaveUsedHint), "<已被其它记录使用。>");
    EXPECT_EQ(server::HintTextOfCode("NoEnoughInventory"), "<库存不足。>");
    EXPECT_TRUE(messages.shown.empty());
}

TEST(InterfaceHints, UnknownNumberIsNamedAndShownInSystemBox)
{
    HintTableLoaded table;
    MarkedTranslation marks;
    MessageCapture messages;
    // The bracketed name and the sentence are translated separately.
    const QString expected = "【<界面提示>】<未知错误。>";
    EXPECT_EQ(server::HintText(999), expected);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, server::MessageKind::SystemBox);
    EXPECT_EQ(messages.shown[0].title, expected);
    // An unknown code goes through number -1, which the table does not hold either.
    EXPECT_EQ(server::HintTextOfCode("NoSuchCode"), expected);
}

TEST(InterfaceHints, TableWithoutNetworkErrorGivesMinusOne)
{
    // Without row 1 no code is NetworkConnectionError, so the lookup gives -1.
    HintTableLoaded table(false);
    EXPECT_EQ(server::NetworkConnectionErrorCode(), -1);
}

TEST(InterfaceHints, MissingColumnIsAnErrorAndLeavesTableEmpty)
{
    HintTableLoaded table;
    // The code column is named Code, which the rows lack; the error names it and the table loaded
    // by the fixture is emptied.
    const QString error = server::LoadInterfaceHints({&table.rows, "HintNo", "Code", "HintName", 42, "界面提示"});
    EXPECT_TRUE(error.contains("Code")) << error.toStdString();
    EXPECT_EQ(server::HintNumber("NoEnoughInventory"), -1);
    EXPECT_EQ(server::NetworkConnectionErrorCode(), -1);
    // A load with no dataset is an error as well.
    EXPECT_FALSE(server::LoadInterfaceHints({}).isEmpty());
}

struct UsageCase {
    const char *name;
    int useModuleNo;
    QString key;
    QString expected;
};

// Lets gtest print a case by its name.
void PrintTo(const UsageCase &c, std::ostream *os) { *os << c.name; }

class DescribeUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(DescribeUsageTest, NamesTheUsingRecord)
{
    HintTableLoaded table;
    server::UsageResolver resolver;
    // Three known modules are answered; any other number gives no module.
    resolver.findModule = [](int moduleNo) -> std::optional<server::UsageModule> {
        switch (moduleNo) {
        case 10001: return server::UsageModule{"frmGoods", "商品", true, false, "GoodsCode"};
        case 10002: return server::UsageModule{"frmGoodsSKU", "商品SKU", true, true, "SKU"};
        case 10003: return server::UsageModule{"frmSalesOrder", "销售单", false, false, ""};
        default: return std::nullopt;
        }
    };
    // Only key 17 of frmGoods has a code, G-017.
    resolver.baseDataFieldValue = [](const QString &module, const QString &key, const QString &field) {
        return module == "frmGoods" && key == "17" && field == "GoodsCode" ? QString("G-017") : QString();
    };
    // setUsageResolver hands back the resolver it replaces, restored at the end.
    const server::UsageResolver previous = server::setUsageResolver(resolver);
    const UsageCase &c = GetParam();
    EXPECT_EQ(server::DescribeUsage(SaveUsedHint, c.useModuleNo, c.key), c.expected);
    server::setUsageResolver(previous);
}

const QString usedText = "已被其它记录使用。";
// A module number of 0 or an empty key yields only the hint text; otherwise the module name, or
// its number when the resolver does not know it, is followed by the record's code, empty brackets
// for frmGoodsSKU, or the key itself for frmSalesOrder.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeUsageTest,
    ::testing::Values(UsageCase{"NoModule", 0, "17", usedText},
                      UsageCase{"NoKey", 10001, "", usedText},
                      UsageCase{"BaseDataShowsCode", 10001, "17", usedText + "\r\n\r\n商品: 【G-017】"},
                      UsageCase{"MultiKeyShowsEmptyBrackets", 10002, "17,3", usedText + "\r\n\r\n商品SKU: 【】"},
                      UsageCase{"OrderShowsKey", 10003, "20260101001", usedText + "\r\n\r\n销售单: 【20260101001】"},
                      UsageCase{"UnknownModuleNamedByNumber", 555, "9", usedText + "\r\n\r\n555: 【9】"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NetworkErrorText, ThreeSentencesEachTranslated)
{
    MarkedTranslation marks;
    // Each sentence is translated on its own and the three are joined with CR LF; NetworkErrorText
    // then returns the same text.
    const QString text = server::BuildNetworkErrorText();
    EXPECT_EQ(text, "<无法连接到服务器。>\r\n<如果您的设备无法连接网络，请向网络管理员寻求帮助。>\r\n"
                    "<如果您的设备可以正常连接网络，则可能是服务器出现了异常，请与软件提供商联系。>");
    EXPECT_EQ(server::NetworkErrorText(), text);
    // The text is built once more with an empty translator, before marks restores the earlier one.
    server::setTranslator({});
    server::BuildNetworkErrorText();
}

} // namespace
