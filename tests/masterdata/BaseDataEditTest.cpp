// The base-data edit form against a real server in-process with the demo account set: the save checks in
// their order, bills of material, two editors of one record, automatic codes and records added by name.
#include "DemoAccountSetFixture.h"
#include "QtPrinters.h"

#include "core/DataSet.h"
#include "forms/MessageDialog.h"
#include "masterdata/BaseDataRecords.h"
#include "masterdata/uBaseDataEdit.h"
#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "shell/ClientEnvironment.h"
#include "sql/ModuleQuery.h"
#include "sql/SQLText.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <iostream>

namespace {

class BaseDataEdit : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        stores = environment.modules();
        logIn(QStringLiteral("admin"));
    }

    const forms::FormEnvironment &env() const { return environment.formEnvironment(); }

    // The rows the server holds with this code.
    int storedCount(const metadata::TModuleClass &module, const QString &code) const
    {
        core::DataSet rows;
        const QString condition = QStringLiteral("a.") + module.PrimaryCodeField + QStringLiteral("=") + sql::QuotedSQLText(code);
        EXPECT_TRUE(server::GetModuleData(rows, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = module.ModuleNo, .condition = condition}));
        return rows.recordCount();
    }
    // A column of the record as the server holds it.
    QString stored(const metadata::TModuleClass &module, const QString &key, const QString &column) const
    {
        core::DataSet rows;
        EXPECT_TRUE(server::GetModuleData(rows, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = module.ModuleNo,
                                                 .condition = sql::BaseDataRowCondition(module, key)}));
        return rows.recordCount() == 1 ? rows.fieldByName(column).asString() : QStringLiteral("<%1 rows>").arg(rows.recordCount());
    }

    const metadata::ModuleStores *stores = nullptr;
};

// The save as the form runs it after the user's input: a subclass that records the hooks it reached.
class ProbeEdit final : public masterdata::TfrmBaseDataEdit {
public:
    using TfrmBaseDataEdit::TfrmBaseDataEdit;
    QString refusalBeforeSave;
    QStringList reached;
    QString CheckBeforeSave() override
    {
        reached << QStringLiteral("CheckBeforeSave");
        return refusalBeforeSave;
    }
    QString AfterSaveDone() override
    {
        reached << QStringLiteral("AfterSaveDone");
        return {};
    }
    void type(const QString &column, const QString &text)
    {
        if (dtsDetail.state() == core::DataSetState::Browse)
            dtsDetail.edit();
        dtsDetail.fieldByName(column).setText(text);
    }
};

TEST_F(BaseDataEdit, SaveChecksRunInOrderAndTheFirstRefusalStopsTheSave)
{
    struct Case {
        const char *moduleCode;
        QString code;
        QString name;
        QString refusalBeforeSave;
        QString expected;          // contained in the refusal; empty: saved
        QStringList reached;
    };
    const QStringList before{QStringLiteral("CheckBeforeSave")};
    const QStringList all{QStringLiteral("CheckBeforeSave"), QStringLiteral("AfterSaveDone")};
    const Case cases[] = {
        // required fields come before everything else, even a code with a blank
        {"frmCustomer", "BAD CODE", "", "refused by the window", "【客户名称】: 此项是必填项。", {}},
        {"frmCustomer", "BAD CODE", "甲", "refused by the window", "refused by the window", before},
        {"frmCustomer", "BAD CODE", "甲", "", "客户编号【BAD CODE】:\n它包含有无效的字符。", before},
        {"frmCustomer", "A,1", "甲", "", "它包含有无效的字符。", before},
        // a unique name is checked against the cache before the server is asked
        {"frmColor", "NEWC", "红色", "", "颜色名称【红色】:\n它已经被另一个数据使用。", before},
        // the server refuses a code already taken: the hook after the save is not reached
        {"frmCustomer", "C001", "甲", "", "该项已经存在于另一个记录中了。", before},
        {"frmCustomer", "NEW01", "甲", "", "", all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.moduleCode + QStringLiteral(" ") + c.code + QStringLiteral(" ") + c.expected).toStdString());
        const metadata::TModuleClass &module = *stores->GetModulePropertyByCode(c.moduleCode);
        const int storedBefore = storedCount(module, c.code);
        ProbeEdit form(env(), module);
        form.InitForm();
        form.refusalBeforeSave = c.refusalBeforeSave;
        form.type(module.PrimaryCodeField, c.code);
        form.type(module.PrimaryNameField, c.name);
        const QString refusal = form.ProcSave();
        EXPECT_EQ(form.reached, c.reached);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(refusal, QString());
            EXPECT_TRUE(form.IsOk);
            EXPECT_EQ(storedCount(module, c.code), storedBefore + 1);
            EXPECT_EQ(stored(module, form.KeyFieldValue, module.PrimaryNameField), c.name);
        } else {
            EXPECT_TRUE(refusal.contains(c.expected)) << refusal.toStdString();
            EXPECT_FALSE(form.IsOk);
            EXPECT_EQ(storedCount(module, c.code), storedBefore);
        }
    }
}

TEST_F(BaseDataEdit, AnEmptyCodeBecomesTheServerTimeAndTheCacheKnowsTheNewRecord)
{
    const QString name = QStringLiteral("自动编号客户");
    const masterdata::EditOutcome outcome =
        masterdata::OpenBaseDataEdit(env(), {QStringLiteral("frmCustomer"), masterdata::EditMode::AutoSave, {}, {{QStringLiteral("CustomerName"), name}}});
    ASSERT_TRUE(outcome.saved) << outcome.error.toStdString();
    const metadata::TModuleClass &customer = *stores->GetModulePropertyByCode(QStringLiteral("frmCustomer"));
    const QString code = stored(customer, outcome.keyValue, QStringLiteral("CustomerCode"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^20\\d{12}$")).match(code).hasMatch()) << code.toStdString();
    // The module's cache was brought up to date by the save.
    core::DataSet *cached = environment.caches().GetBaseDataSet(QStringLiteral("frmCustomer"));
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->locate(QStringLiteral("CustomerNo"), {core::Value(outcome.keyValue.toLongLong())}));
    EXPECT_EQ(cached->fieldByName(QStringLiteral("CustomerCode")).asString(), code);
}

TEST_F(BaseDataEdit, ARecordAddedByName)
{
    QString key;
    QString error;
    ASSERT_TRUE(masterdata::AddBaseDataRecordByName(env(), QStringLiteral("frmCustomerType"), QStringLiteral(" 代理商 "), key, &error)) << error.toStdString();
    EXPECT_EQ(environment.caches().FindBaseDataKeyByNameOnce(QStringLiteral("frmCustomerType"), QStringLiteral("代理商")), key);
    const metadata::TModuleClass &type = *stores->GetModulePropertyByCode(QStringLiteral("frmCustomerType"));
    EXPECT_EQ(stored(type, key, QStringLiteral("CustomerTypeName")), QStringLiteral("代理商"));
    EXPECT_EQ(stored(type, key, QStringLiteral("CustomerTypeCode")).size(), 14);

    QString none;
    EXPECT_FALSE(masterdata::AddBaseDataRecordByName(env(), QStringLiteral("frmCustomerType"), QStringLiteral("  "), none, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(masterdata::AddBaseDataRecordByName(env(), QStringLiteral("frmNoSuchModule"), QStringLiteral("x"), none, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("frmNoSuchModule"))) << error.toStdString();
}

} // namespace
