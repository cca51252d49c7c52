// The base-data edit form against a real server in-process with the demo account set: the save checks in
// their order, bills of material, two editors of one record, automatic codes and records added by name.
#include "DemoAccountSetFixture.h"
#include "QtPrinters.h"

#include "core/DataSet.h"
#include "core/PacketJson.h"
#include "forms/BaseDataPicker.h"
#include "forms/FieldControls.h"
#include "forms/MessageDialog.h"
#include "forms/PublicProgressBar.h"
#include "forms/SmallDialogs.h"
#include "masterdata/BaseDataRecords.h"
#include "masterdata/MaterialStructure.h"
#include "masterdata/uBaseDataEdit.h"
#include "masterdata/uCacheFunctions.h"
#include "metadata/Language.h"
#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"
#include "server/InterfaceHints.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "shell/ClientEnvironment.h"
#include "sql/ModuleQuery.h"
#include "sql/SQLText.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// Each test starts from the demo account set fixture, logged in as admin. The module stores are
// kept so tests can look modules up by their code.
class BaseDataEdit : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        // Read after the base SetUp, once the environment it comes from has been prepared.
        stores = environment.modules();
        // Tests that need fewer rights, such as the supplier refusal, log in again over this user.
        logIn(QStringLiteral("admin"));
    }

    const forms::FormEnvironment &env() const { return environment.formEnvironment(); }

    // The rows the server holds with this code.
    int storedCount(const metadata::TModuleClass &module, const QString &code) const
    {
        core::DataSet rows;
        // The filter is on the module's primary code column of the table alias a, with the code
        // quoted as SQL text; tests compare this count before and after a save, so a duplicate or
        // a missing row shows up as a difference.
        const QString condition =
            QStringLiteral("a.") + module.PrimaryCodeField + QStringLiteral("=") + sql::QuotedSQLText(code);
        EXPECT_TRUE(server::GetModuleData(
            rows, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = module.ModuleNo, .condition = condition}));
        return rows.recordCount();
    }
    // A column of the record as the server holds it.
    QString stored(const metadata::TModuleClass &module, const QString &key, const QString &column) const
    {
        core::DataSet rows;
        EXPECT_TRUE(server::GetModuleData(rows,
                                          {.kind = sql::ModuleRequestKind::TableData,
                                           .moduleNo = module.ModuleNo,
                                           .condition = sql::BaseDataRowCondition(module, key)}));
        // Anything other than exactly one row comes back as a marker such as "<0 rows>". A
        // comparison then fails with the count in its message instead of reading a field of no
        // record.
        return rows.recordCount() == 1 ? rows.fieldByName(column).asString()
                                       : QStringLiteral("<%1 rows>").arg(rows.recordCount());
    }

    // Set in SetUp; the tests dereference it and the records it returns without checking for null.
    const metadata::ModuleStores *stores = nullptr;
};

// The save as the form runs it after the user's input: a subclass that records the hooks it reached.
class ProbeEdit final : public masterdata::TfrmBaseDataEdit {
public:
    using TfrmBaseDataEdit::TfrmBaseDataEdit;
    // Handed back by CheckBeforeSave: a non-empty text stops the save with that refusal, an empty
    // one lets it go on.
    QString refusalBeforeSave;
    // Hook names in the order the save called them, so a case can tell how far a save got before
    // it was refused.
    QStringList reached;
    QString CheckBeforeSave() override
    {
        reached << QStringLiteral("CheckBeforeSave");
        return refusalBeforeSave;
    }
    QString AfterSaveDone() override
    {
        // Returns empty, so this hook never refuses a save.
        reached << QStringLiteral("AfterSaveDone");
        return {};
    }
    void type(const QString &column, const QString &text)
    {
        // A browsing row is put into edit state first, so that several calls in a row change the
        // same record.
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
        QString expected;   // contained in the refusal; empty: saved
        // The hooks expected in order. The list is empty when the form refuses before
        // CheckBeforeSave, as for a missing required name.
        QStringList reached;
    };
    const QStringList before{QStringLiteral("CheckBeforeSave")};
    const QStringList all{QStringLiteral("CheckBeforeSave"), QStringLiteral("AfterSaveDone")};
    // The first case shows that a missing name wins over both the window's refusal and the bad
    // code. The next two show that the window's check runs before the code's characters are
    // tested.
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
        // Counted before the save, so each case checks its own change and not an absolute number;
        // C001 already exists in the demo data.
        const int storedBefore = storedCount(module, c.code);
        ProbeEdit form(env(), module);
        // The form is set up before any input is typed into its detail record.
        form.InitForm();
        form.refusalBeforeSave = c.refusalBeforeSave;
        form.type(module.PrimaryCodeField, c.code);
        form.type(module.PrimaryNameField, c.name);
        // An empty result means the save went through; otherwise it is the refusal text that
        // stopped it.
        const QString refusal = form.ProcSave();
        EXPECT_EQ(form.reached, c.reached);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(refusal, QString());
            EXPECT_TRUE(form.IsOk);
            EXPECT_EQ(storedCount(module, c.code), storedBefore + 1);
            // The save fills KeyFieldValue with the new record's key, which is then used to read
            // the name back from the server.
            EXPECT_EQ(stored(module, form.KeyFieldValue, module.PrimaryNameField), c.name);
        } else {
            // Matched by containment because a refusal can carry more text around the expected
            // part.
            EXPECT_TRUE(refusal.contains(c.expected)) << refusal.toStdString();
            EXPECT_FALSE(form.IsOk);
            EXPECT_EQ(storedCount(module, c.code), storedBefore);
        }
    }
}

TEST_F(BaseDataEdit, AnEmptyCodeBecomesTheServerTimeAndTheCacheKnowsTheNewRecord)
{
    const QString name = QStringLiteral("自动编号客户");
    // AutoSave with no key and only the name preset, so the code is left empty for the save to
    // fill in.
    const masterdata::EditOutcome outcome = masterdata::OpenBaseDataEdit(
        env(),
        {QStringLiteral("frmCustomer"), masterdata::EditMode::AutoSave, {}, {{QStringLiteral("CustomerName"), name}}});
    ASSERT_TRUE(outcome.saved) << outcome.error.toStdString();
    const metadata::TModuleClass &customer = *stores->GetModulePropertyByCode(QStringLiteral("frmCustomer"));
    const QString code = stored(customer, outcome.keyValue, QStringLiteral("CustomerCode"));
    // Fourteen digits that begin with 20, the form the server's time takes as a code.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^20\\d{12}$")).match(code).hasMatch()) << code.toStdString();
    // The module's cache was brought up to date by the save.
    core::DataSet *cached = environment.caches().GetBaseDataSet(QStringLiteral("frmCustomer"));
    ASSERT_TRUE(cached);
    // The key arrives as text, and the cache is searched by its integer key column.
    EXPECT_TRUE(cached->locate(QStringLiteral("CustomerNo"), {core::Value(outcome.keyValue.toLongLong())}));
    EXPECT_EQ(cached->fieldByName(QStringLiteral("CustomerCode")).asString(), code);
}

TEST_F(BaseDataEdit, ARecordAddedByName)
{
    QString key;
    QString error;
    // The blanks around the name are dropped: both the cache lookup and the stored name below use
    // the trimmed text.
    ASSERT_TRUE(masterdata::AddBaseDataRecordByName(env(), QStringLiteral("frmCustomerType"),
                                                    QStringLiteral(" 代理商 "), key, &error))
        << error.toStdString();
    EXPECT_EQ(
        environment.caches().FindBaseDataKeyByNameOnce(QStringLiteral("frmCustomerType"), QStringLiteral("代理商")),
        key);
    const metadata::TModuleClass &type = *stores->GetModulePropertyByCode(QStringLiteral("frmCustomerType"));
    EXPECT_EQ(stored(type, key, QStringLiteral("CustomerTypeName")), QStringLiteral("代理商"));
    // An automatic code, fourteen characters like the server-time code in the previous test.
    EXPECT_EQ(stored(type, key, QStringLiteral("CustomerTypeCode")).size(), 14);
    // Names added one after another (within one second) each get a code of their own.
    QStringList keys;
    // Each call gets a fresh string from emplace_back as its output key, so the three keys land in
    // order in the list.
    for (const char *name : {"经销商", "加盟店", "团购"}) {
        ASSERT_TRUE(masterdata::AddBaseDataRecordByName(env(), type.ModuleCode, QString::fromUtf8(name),
                                                        keys.emplace_back(), &error))
            << error.toStdString();
    }
    // Three distinct keys prove that no two quick additions were given the same code.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 3);

    QString none;
    // A name of only blanks is refused, and an error text is given.
    EXPECT_FALSE(masterdata::AddBaseDataRecordByName(env(), QStringLiteral("frmCustomerType"), QStringLiteral("  "),
                                                     none, &error));
    EXPECT_FALSE(error.isEmpty());
    // An unknown module code is refused, and it is named in the error.
    EXPECT_FALSE(masterdata::AddBaseDataRecordByName(env(), QStringLiteral("frmNoSuchModule"), QStringLiteral("x"),
                                                     none, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("frmNoSuchModule"))) << error.toStdString();
}

// A record saved without a window; its key.
QString AutoSaved(const forms::FormEnvironment &env, const QString &moduleCode, const QVariantMap &presets,
                  QString *error = nullptr)
{
    // Runs the edit without a window in AutoSave mode. It returns the new key, or empty when the
    // save failed. When an error pointer is given, it always receives the outcome's error text.
    const masterdata::EditOutcome outcome =
        masterdata::OpenBaseDataEdit(env, {moduleCode, masterdata::EditMode::AutoSave, {}, presets});
    if (error)
        *error = outcome.error;
    return outcome.saved ? outcome.keyValue : QString();
}

// Every caption of the panel is whole and no two controls overlap.
void ExpectWholeCaptionsWithoutOverlap(const masterdata::TfrmBaseDataEdit &form)
{
    // Widgets already checked; each new one is tested against these, so each pair is compared
    // once.
    QList<QWidget *> placed;
    // Only the direct children of the main panel are checked, and hidden ones are skipped.
    for (QWidget *w : form.pnlMain->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
        for (QWidget *other : placed)
            EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                << w->objectName().toStdString() << " / " << other->objectName().toStdString();
        // Each control must lie wholly inside the main panel.
        EXPECT_TRUE(form.pnlMain->rect().contains(w->geometry())) << w->objectName().toStdString();
        placed << w;
    }
    // The two buttons are checked against the bottom panel, and each must be wide enough for its
    // text plus its icon.
    for (const QPushButton *button : {form.btnSave, form.btnCancel}) {
        EXPECT_TRUE(form.pnlBottom->rect().contains(button->geometry())) << button->text().toStdString();
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + button->iconSize().width())
            << button->text().toStdString();
    }
}

TEST_F(BaseDataEdit, ABillOfMaterialThatWouldContainItselfIsRefused)
{
    QStringList materials;
    // Three materials with the codes BOM-0, BOM-1 and BOM-2, taken from the list's size before
    // each append.
    for (const char *name : {"外套", "内胆", "填充层"}) {
        QString error;
        materials << AutoSaved(env(), QStringLiteral("frmMaterial"),
                               {{QStringLiteral("MaterialCode"), QStringLiteral("BOM-%1").arg(materials.size())},
                                {QStringLiteral("MaterialName"), QString::fromUtf8(name)},
                                {QStringLiteral("MaterialSourceTypeNo"), 2}},
                               &error);
        ASSERT_FALSE(materials.last().isEmpty()) << error.toStdString();
    }
    // Saves one component row, assembly holding component with quantity 2, and returns its key, or
    // empty when refused.
    auto contains = [&](int assembly, int component, QString *error) {
        return AutoSaved(env(), masterdata::SelfMadeComponentModule,
                         {{QStringLiteral("SelfMadeMaterialNo"), materials[assembly]},
                          {QStringLiteral("MaterialNo"), materials[component]},
                          {QStringLiteral("Quantity"), 2}},
                         error);
    };
    QString error;
    ASSERT_FALSE(contains(0, 1, &error).isEmpty()) << error.toStdString();   // 外套 holds 内胆
    ASSERT_FALSE(contains(1, 2, &error).isEmpty()) << error.toStdString();   // 内胆 holds 填充层
    const metadata::TModuleClass &components = *stores->GetModulePropertyByCode(masterdata::SelfMadeComponentModule);
    // Counts every stored component row, to show that no refused case left a row behind.
    auto storedComponents = [&] {
        core::DataSet rows;
        EXPECT_TRUE(
            server::GetModuleData(rows, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = components.ModuleNo}));
        return rows.recordCount();
    };
    const int before = storedComponents();
    struct Case {
        int assembly;
        int component;
        const char *cycle;
    };
    // With 0 holding 1 and 1 holding 2 already, case {2, 0} would close the loop 2 → 0 → 1 → 2.
    // The message's last line spells this loop out by code and name.
    const Case cases[] = {
        {1, 0, "BOM-1 | 内胆 → BOM-0 | 外套 → BOM-1 | 内胆"},   // two levels
        {2, 0, "BOM-2 | 填充层 → BOM-0 | 外套 → BOM-1 | 内胆 → BOM-2 | 填充层"},   // three levels
        {2, 2, "BOM-2 | 填充层 → BOM-2 | 填充层"},   // itself
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cycle);
        // Each of these saves is refused, so the key comes back empty.
        EXPECT_TRUE(contains(c.assembly, c.component, &error).isEmpty());
        // The error opens with the assembly's name as the server stores it.
        EXPECT_TRUE(error.startsWith(QStringLiteral("自制原材料名称【") +
                                     stored(*stores->GetModulePropertyByCode(QStringLiteral("frmMaterial")),
                                            materials[c.assembly], QStringLiteral("MaterialName"))))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("】:\n它在自己的组成清单中。\n"))) << error.toStdString();
        // The last line of the error is the cycle path, starting and ending at the assembly.
        EXPECT_EQ(error.section(QLatin1Char('\n'), -1), QString::fromUtf8(c.cycle));
    }
    // None of the refused cases stored a row.
    EXPECT_EQ(storedComponents(), before);

    // The structure of the outer material: its component and the component's own.
    const masterdata::StructureNode tree = masterdata::MaterialStructure(env(), materials[0].toLongLong());
    // The outer material has only the inner one as a direct component.
    ASSERT_EQ(tree.children.size(), 1);
    // The text carries the name, the quantity 2 given by contains, and the source type in
    // brackets.
    EXPECT_TRUE(tree.children[0].text.contains(QStringLiteral("内胆 * 2   (自制)")))
        << tree.children[0].text.toStdString();
    ASSERT_EQ(tree.children[0].children.size(), 1);
    EXPECT_TRUE(tree.children[0].children[0].text.contains(QStringLiteral("填充层")))
        << tree.children[0].children[0].text.toStdString();
}

TEST_F(BaseDataEdit, TheSecondOfTwoEditorsIsRefusedWithTheServersHintAndNothingIsOverwritten)
{
    const metadata::TModuleClass &customer = *stores->GetModulePropertyByCode(QStringLiteral("frmCustomer"));
    ProbeEdit first(env(), customer);
    ProbeEdit second(env(), customer);
    // Both forms load record 2 before either saves, so both hold the same version of it.
    for (ProbeEdit *form : {&first, &second}) {
        form->KeyFieldValue = QStringLiteral("2");
        form->InitForm();
        // The type's name came from the cache, not from the server's statement.
        EXPECT_EQ(form->dtsDetail.fieldByName(QStringLiteral("CustomerTypeName")).asString(), QStringLiteral("会员"));
    }
    first.type(QStringLiteral("Address"), QStringLiteral("湖滨路 1 号"));
    // The first save goes through and records a newer version.
    ASSERT_EQ(first.ProcSave(), QString());
    second.type(QStringLiteral("Telephone"), QStringLiteral("0571-555"));
    // The second save is refused because its loaded version is out of date.
    const QString refusal = second.ProcSave();
    EXPECT_FALSE(second.IsOk);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("客户编号【C002】:\n该数据已经被其他人修改，请刷新后重试。\n")))
        << refusal.toStdString();
    // The hint lists the record's code, name and edit time as the server holds them after the
    // first save.
    EXPECT_TRUE(refusal.contains(QStringLiteral("    客户编号: C002\n    客户名称: 周敏\n    编辑时间: ")))
        << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("2026-01-01"))) << "the other editor's time, not the loaded one";
    // The first editor's address stays, and the second editor's telephone was never written.
    EXPECT_EQ(stored(customer, QStringLiteral("2"), QStringLiteral("Address")), QStringLiteral("湖滨路 1 号"));
    EXPECT_EQ(stored(customer, QStringLiteral("2"), QStringLiteral("Telephone")), QString());
}

TEST_F(BaseDataEdit, AnInconsistentFieldIsNamedOnceAndTheRestOfTheFormOpens)
{
    const metadata::TModuleClass &customer = *stores->GetModulePropertyByCode(QStringLiteral("frmCustomer"));
    // The reference of the type-name field is made inconsistent by changing its module number in
    // the shared metadata.
    stores->GetModuleFieldRecord(customer.ModuleNo, 1, QStringLiteral("CustomerTypeName"))->RefModuleNo = 99999;
    QStringList messages;
    // Every message is collected, so the count shows that the fault is reported once and not once
    // per use.
    forms::ScopedMessageResponder responder([&](const forms::MessageRequest &r) {
        messages << r.title + QLatin1Char('\n') + r.detail;
        return forms::MessageAnswer{};
    });
    masterdata::TfrmBaseDataEdit form(env(), customer);
    form.KeyFieldValue = QStringLiteral("1");
    form.InitForm();
    ASSERT_EQ(messages.size(), 1) << messages.join("\n---\n").toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("CustomerTypeName"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("frmCustomer"))) << messages[0].toStdString();
    // The other fields are still built, and the record's name is loaded, despite the broken field.
    EXPECT_TRUE(form.findChild<QWidget *>(QStringLiteral("dynamicCustomerName")));
    EXPECT_TRUE(form.findChild<QWidget *>(QStringLiteral("dynamicAddress")));
    EXPECT_EQ(form.dtsDetail.fieldByName(QStringLiteral("CustomerName")).asString(), QStringLiteral("杭州优衣服饰店"));
}

TEST_F(BaseDataEdit, ACustomerAddedThroughTheFormWithItsTypePicked)
{
    const metadata::TModuleClass &customer = *stores->GetModulePropertyByCode(QStringLiteral("frmCustomer"));
    // locate leaves the cache's current row on the wholesale type, which the picker below hands
    // back.
    core::DataSet *types = environment.caches().GetSyncedBaseDataSet(QStringLiteral("frmCustomerType"));
    ASSERT_TRUE(types && types->locate(QStringLiteral("CustomerTypeName"), {core::Value(QStringLiteral("批发客户"))}));
    // Replaces the picker window: it checks the requested module and returns the type cache,
    // positioned on that row, as selected.
    forms::ScopedBaseDataPickerWindow picker([&](const forms::FormEnvironment &,
                                                 const forms::BaseDataPickRequest &request,
                                                 forms::BaseDataPickResult &result) {
        EXPECT_EQ(request.moduleCode, QStringLiteral("frmCustomerType"));
        result.IsSelected = true;
        result.dataSet = types;
    });
    ProbeEdit form(env(), customer);
    form.InitForm();
    // Shown and processed so that the layout is done before the geometry checks below.
    form.show();
    QApplication::processEvents();
    form.type(QStringLiteral("CustomerCode"), QStringLiteral("C101"));
    form.type(QStringLiteral("CustomerName"), QStringLiteral("西湖区新开的批发部"));
    form.type(QStringLiteral("Address"), QStringLiteral("杭州市西湖区文三路 100 号"));
    auto *typeEdit = form.findChild<forms::PopUpEdit *>(QStringLiteral("dynamicCustomerTypeName"));
    ASSERT_TRUE(typeEdit);
    // The button opens the picker. The picked row's name goes into the edit, and its key goes into
    // CustomerTypeNo, which is 3 in the demo data.
    typeEdit->clickButton();
    QApplication::processEvents();
    EXPECT_EQ(typeEdit->text(), QStringLiteral("批发客户"));
    EXPECT_EQ(form.dtsDetail.fieldByName(QStringLiteral("CustomerTypeNo")).asString(), QStringLiteral("3"));

    ExpectWholeCaptionsWithoutOverlap(form);
    // A screenshot is saved only when the folder variable is set.
    if (const QByteArray folder = qgetenv("YC_SCREENSHOT_DIR"); !folder.isEmpty())
        form.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/base-data-edit-customer.png"));

    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);   // saves and closes
    EXPECT_TRUE(form.IsOk);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(stored(customer, form.KeyFieldValue, QStringLiteral("CustomerTypeNo")), QStringLiteral("3"));
    EXPECT_EQ(stored(customer, form.KeyFieldValue, QStringLiteral("CustomerName")),
              QStringLiteral("西湖区新开的批发部"));
}

TEST_F(BaseDataEdit, ReferenceNamesComeFromTheCachesThroughChainsOfReferences)
{
    const metadata::TModuleClass &components = *stores->GetModulePropertyByCode(masterdata::SelfMadeComponentModule);
    core::DataSet rows;
    // Columns 0 and 1 hold keys, columns 2 to 4 hold names to fill, and column 5 is a remark that
    // is never filled.
    for (const char *column : {"SelfMadeMaterialNo", "MaterialNo"})
        rows.addField(QString::fromLatin1(column), core::FieldKind::Integer);
    for (const char *column : {"SelfMadeMaterialName", "MaterialName", "MaterialSourceTypeName", "Remark"})
        rows.addField(QString::fromLatin1(column), core::FieldKind::WideString, 100);
    rows.createDataSet();
    rows.appendRowUnlogged({core::Value(4), core::Value(1), {}, {}, {}, core::Value(QStringLiteral("x"))});
    rows.appendRowUnlogged({core::Value(4), core::Value(2), {}, {}, {}, {}});
    // The third row's key 999 is not cached, and its material name holds a stale text.
    rows.appendRowUnlogged({core::Value(4), core::Value(999), {}, core::Value(QStringLiteral("stale")), {}, {}});

    // Record numbers count from 1, so 2 is the row at index 1; with false, only that row is
    // filled.
    rows.setRecNo(2);
    masterdata::CacheInitForeignTable(env(), components.ModuleNo, 1, rows, false);   // the current row only
    EXPECT_EQ(rows.valueAt(0, 3).toString(), QString());
    EXPECT_EQ(rows.valueAt(1, 3).toString(), QStringLiteral("拉链"));

    // With true every row is filled. Row 0 keeps its remark x, since that column is not a
    // reference.
    masterdata::CacheInitForeignTable(env(), components.ModuleNo, 1, rows, true);
    EXPECT_EQ(rows.recNo(), 2) << "the position is kept";
    const QStringList expected[] = {
        {"裁片", "布", "外购", "x"},   // the source type's name is two references away (material, then source type)
        {"裁片", "拉链", "外购", ""},
        {"裁片", "", "", ""},   // a key that is not cached clears what was there
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 2; column < 6; ++column)
            EXPECT_EQ(rows.valueAt(row, column).toString(), expected[row][column - 2]) << row << "," << column;
}

TEST_F(BaseDataEdit, ManyRowsAreFilledUnderTheProgressWindow)
{
    const metadata::TModuleClass &customer = *stores->GetModulePropertyByCode(QStringLiteral("frmCustomer"));
    core::DataSet rows;
    rows.addField(QStringLiteral("CustomerTypeNo"), core::FieldKind::Integer);
    rows.addField(QStringLiteral("CustomerTypeName"), core::FieldKind::WideString, 100);
    rows.createDataSet();
    // Type keys cycle 1, 2, 3, so row 0 has key 1 and row 599 has 1 + 599 % 3 = 3.
    for (int i = 0; i < 600; ++i)
        rows.appendRowUnlogged({core::Value(1 + i % 3), {}});
    int steps = 0;
    QObject::connect(forms::frmPublicProgressBar()->ProgressBar1, &QProgressBar::valueChanged, [&] { ++steps; });
    masterdata::CacheInitForeignTable(env(), customer.ModuleNo, 1, rows, true);
    // At least one progress step for each of the 600 rows.
    EXPECT_GE(steps, 600);
    EXPECT_EQ(forms::frmPublicProgressBar()->ProgressBar1->maximum(), 600);
    // The progress window is hidden again when the filling ends.
    EXPECT_FALSE(forms::frmPublicProgressBar()->isVisible());
    EXPECT_EQ(rows.valueAt(0, 1).toString(), QStringLiteral("普通客户"));
    EXPECT_EQ(rows.valueAt(599, 1).toString(), QStringLiteral("批发客户"));
}

TEST_F(BaseDataEdit, ViewModeOffersNoSave)
{
    bool checked = false;
    // OpenBaseDataEdit blocks in the modal dialog, so the checks run from a zero timer once the
    // dialog's event loop is running.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<masterdata::TfrmBaseDataEdit *>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->btnSave->isHidden());
        EXPECT_TRUE(form->btnCancel->isVisible());
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("dynamicCustomerName"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), QStringLiteral("周敏"));
        EXPECT_TRUE(name->isReadOnly());
        // Ctrl+S in view mode saves nothing and leaves IsOk false.
        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form->IsOk);
        checked = true;
        // Escape closes the dialog, so OpenBaseDataEdit returns.
        QTest::keyClick(form, Qt::Key_Escape);
    });
    const masterdata::EditOutcome outcome = masterdata::OpenBaseDataEdit(
        env(), {QStringLiteral("frmCustomer"), masterdata::EditMode::View, QStringLiteral("2"), {}});
    // True only if the timer really ran inside the dialog.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.keyValue, QStringLiteral("2"));

    // A record that is gone opens no form that would save it as a new one.
    QStringList messages;
    forms::ScopedMessageResponder responder([&](const forms::MessageRequest &r) {
        messages << r.title;
        return forms::MessageAnswer{};
    });
    const masterdata::EditOutcome gone = masterdata::OpenBaseDataEdit(
        env(), {QStringLiteral("frmCustomer"), masterdata::EditMode::Edit, QStringLiteral("4711"), {}});
    EXPECT_FALSE(gone.saved);
    // Exactly one message is shown, and its title is the error the outcome returns.
    EXPECT_EQ(messages, QStringList{gone.error});
    EXPECT_TRUE(gone.error.contains(QStringLiteral("4711"))) << gone.error.toStdString();
}

TEST_F(BaseDataEdit, ClosingWithTypedInputAsksWhetherToSave)
{
    const metadata::TModuleClass &customer = *stores->GetModulePropertyByCode(QStringLiteral("frmCustomer"));
    // The same walk is run once answering no to the save question and once answering yes.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save);
        int asked = 0;
        forms::ScopedMessageResponder responder([&](const forms::MessageRequest &r) {
            // Only the question whether to save is counted; other messages answer the same way but
            // are not counted.
            asked += r.title.contains(QStringLiteral("是否要保存？"));
            return forms::MessageAnswer{.ok = save};
        });
        ProbeEdit form(env(), customer);
        form.KeyFieldValue = QStringLiteral("3");
        form.show();
        form.activateWindow();
        // Waiting for activation makes the focus checks below see real keyboard focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // The first field has the focus; Enter goes on to the next one.
        auto *code = form.findChild<QLineEdit *>(QStringLiteral("dynamicCustomerCode"));
        ASSERT_TRUE(code && code->hasFocus());
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_TRUE(form.findChild<QLineEdit *>(QStringLiteral("dynamicCustomerName"))->hasFocus());
        EXPECT_TRUE(form.isVisible());
        if (!save) {
            // Tab walks the fields in their order, then Save and Cancel, and comes back to the first field.
            QStringList walked;
            // Sixteen presses: eleven fields, Save and Cancel make 13, and three more show the
            // wrap back to the first fields. Each focus is recorded before its press, so the walk
            // starts at the name.
            for (int i = 0; i < 16; ++i) {
                walked << QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            const QStringList fields{"CustomerName", "CustomerTypeName", "ContactPerson", "GenderName",
                                     "BirthDate",    "MobilePhone",      "Telephone",     "Address",
                                     "TaxpayerID",   "UserDatabaseName", "Remark"};
            QStringList expected;
            for (const QString &field : fields)
                expected << QStringLiteral("dynamic") + field;
            expected << "btnSave"
                     << "btnCancel"
                     << "dynamicCustomerCode"
                     << "dynamicCustomerName"
                     << "dynamicCustomerTypeName";
            EXPECT_EQ(walked, expected);
        }
        const QString remark = save ? QStringLiteral("saved on closing") : QStringLiteral("dropped");
        form.type(QStringLiteral("Remark"), remark);
        // A refused save leaves the input to be asked about.
        form.refusalBeforeSave = QStringLiteral("not yet");
        QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(form.isVisible());
        form.refusalBeforeSave.clear();
        // Escape asks once; asked staying at 1 also shows that the refused save did not ask.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.IsOk, save);
        // The remark reaches the server only when the answer was yes.
        EXPECT_EQ(stored(customer, QStringLiteral("3"), QStringLiteral("Remark")), save ? remark : QString());
    }
}

TEST_F(BaseDataEdit, AMappingWhoseKeysExistAsksToOverwriteTheExistingRecord)
{
    const metadata::TModuleClass &mapping = *stores->GetModulePropertyByCode(QStringLiteral("frmSupplierGoodsMapping"));
    core::DataSet *allGoods = environment.caches().GetSyncedBaseDataSet(QStringLiteral("frmGoods"));
    ASSERT_TRUE(allGoods && !allGoods->isEmpty());
    allGoods->first();
    const QString goods = allGoods->fieldByName(QStringLiteral("GoodsNo")).asString();
    // The mapping's key is made of the supplier and the goods.
    const QVariantMap keys{{QStringLiteral("SupplierNo"), 1}, {QStringLiteral("GoodsNo"), goods}};
    QVariantMap first = keys;
    first.insert(QStringLiteral("SupplierGoodsMappingCode"), QStringLiteral("SUP-OLD"));
    QString error;
    const QString existing = AutoSaved(env(), mapping.ModuleCode, first, &error);
    // The key of a mapping is the two key values joined by a comma.
    ASSERT_EQ(existing, QStringLiteral("1,") + goods) << error.toStdString();

    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        QString question;
        forms::ScopedMessageResponder responder([&](const forms::MessageRequest &r) {
            question = r.title;
            return forms::MessageAnswer{.ok = overwrite};
        });
        ProbeEdit form(env(), mapping);
        form.InitForm();
        form.type(QStringLiteral("SupplierNo"), QStringLiteral("1"));
        form.type(QStringLiteral("GoodsNo"), goods);
        form.type(QStringLiteral("SupplierGoodsMappingCode"), QStringLiteral("SUP-NEW"));
        // The same keys with a new code lead to the overwrite question instead of a new record.
        const QString refusal = form.ProcSave();
        EXPECT_TRUE(question.contains(QStringLiteral("即将执行以下操作：【覆盖】"))) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("SUP-OLD")) && question.contains(QStringLiteral("SUP-NEW")))
            << question.toStdString();
        if (overwrite) {
            EXPECT_EQ(refusal, QString());
            // An overwrite keeps the existing record's key.
            EXPECT_EQ(form.KeyFieldValue, existing);
        } else {
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("该项已经存在于另一个记录中了。"))) << refusal.toStdString();
        }
        // The old code stays unless the overwrite was accepted.
        EXPECT_EQ(stored(mapping, existing, QStringLiteral("SupplierGoodsMappingCode")),
                  overwrite ? QStringLiteral("SUP-NEW") : QStringLiteral("SUP-OLD"));
    }
}

TEST_F(BaseDataEdit, TheStructureOfAGoodsItemGoesDownThroughItsMaterials)
{
    const qint64 goods = 1;   // the demo's first goods: cut pieces (made of cloth) and buttons
    const QString goodsName = environment.caches().GetBaseDataName(
        stores->GetModuleNoByCode(QStringLiteral("frmGoods")), QStringLiteral("1"));
    masterdata::StructureNode tree;
    // A goods number with no components returns false and shows no tree.
    EXPECT_FALSE(masterdata::GoodsStructure(env(), 999999, tree)) << "no components: nothing to show";
    ASSERT_TRUE(masterdata::GoodsStructure(env(), goods, tree));
    EXPECT_EQ(tree.text, goodsName);
    ASSERT_EQ(tree.children.size(), 2);
    // The children come in this order: a bought button, then a self-made cut piece whose own
    // component is cloth.
    EXPECT_EQ(tree.children[0].text, QStringLiteral("M003 | 纽扣 * 3   (外购)"));
    EXPECT_EQ(tree.children[1].text, QStringLiteral("M004 | 裁片 * 1   (自制)"));
    EXPECT_TRUE(tree.children[0].children.isEmpty());
    ASSERT_EQ(tree.children[1].children.size(), 1);
    EXPECT_EQ(tree.children[1].children[0].text, QStringLiteral("M001 | 布 * 1.2   (外购)"));

    // The list's structure button shows the same tree in the tree dialog, without selection.
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<forms::TfrmTreeView *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(dialog->btnOK->isVisible());
        // The iterator visits each parent before its children, so the list follows the tree from
        // the top down.
        for (QTreeWidgetItemIterator it(dialog->TreeViewBase); *it; ++it)
            shown << (*it)->text(0);
        dialog->close();
    });
    EXPECT_TRUE(masterdata::ShowBillOfMaterialStructure(env(), QStringLiteral("frmGoods"), QString::number(goods)));
    EXPECT_EQ(
        shown,
        (QStringList{goodsName, tree.children[0].text, tree.children[1].text, tree.children[1].children[0].text}));
    // A customer has no structure, so nothing is shown and false is returned.
    EXPECT_FALSE(masterdata::ShowBillOfMaterialStructure(env(), QStringLiteral("frmCustomer"), QStringLiteral("1")));
}

TEST_F(BaseDataEdit, TheServersRefusalOfARightIsReturnedInItsOwnWords)
{
    logIn(QStringLiteral("sales"));   // no right to the suppliers
    QString error;
    EXPECT_TRUE(AutoSaved(env(), QStringLiteral("frmSupplier"),
                          {{QStringLiteral("SupplierName"), QStringLiteral("新供应商")}}, &error)
                    .isEmpty());
    // The error begins with the server's refusal and names the module.
    EXPECT_TRUE(error.startsWith(QStringLiteral("服务器拒绝保存。\n"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("frmSupplier"))) << error.toStdString();
    // The text must not be the network error, so a refused right is not mistaken for a lost
    // connection.
    EXPECT_FALSE(error.contains(server::NetworkErrorText())) << error.toStdString();
}

TEST_F(BaseDataEdit, InEnglishTheCaptionsStayWhole)
{
    // The language table comes from the server's seed data in the source folder.
    QFile file(QStringLiteral(YC_SOURCE_DIR_FALLBACK "/src/appserver/seed/SystemLanguage.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    core::DataSet languages;
    ASSERT_EQ(core::dataSetFromJson(QJsonDocument::fromJson(file.readAll()).object(), languages), QString());
    ASSERT_EQ(metadata::LoadLanguageTable(languages), QString());
    metadata::SetLanguageIndex(1);
    struct Chinese {
        // The destructor switches back to the first column even when an ASSERT below ends the test
        // early.
        ~Chinese() { metadata::SetLanguageIndex(0); }
    } restore;

    masterdata::TfrmBaseDataEdit form(env(), *stores->GetModulePropertyByCode(QStringLiteral("frmCustomer")));
    form.KeyFieldValue = QStringLiteral("1");
    form.show();
    QApplication::processEvents();
    // The button caption comes from the English column of the table.
    EXPECT_EQ(form.btnSave->text(), QStringLiteral("Save (Ctrl+S)"));
    ExpectWholeCaptionsWithoutOverlap(form);
    if (const QByteArray folder = qgetenv("YC_SCREENSHOT_DIR"); !folder.isEmpty())
        form.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/base-data-edit-customer-en.png"));
}

}   // namespace
