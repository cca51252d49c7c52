// The client against a real application server in-process: the system data disk cache, the account-set
// and login forms, and the main window's tabs.
#include "QtTestApp.h"
#include "ShellServer.h"

#include "core/DataSet.h"
#include "core/IniFile.h"
#include "forms/MessageDialog.h"
#include "forms/uBase.h"
#include "metadata/Language.h"
#include "metadata/LoadModuleData.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFunctions.h"
#include "metadata/SystemDataSets.h"
#include "server/RemoteCalls.h"
#include "masterdata/uBaseData.h"
#include "masterdata/uBaseDataEdit.h"
#include "shell/AboutBox.h"
#include "shell/AutoLoginCountdown.h"
#include "shell/ClientEnvironment.h"
#include "shell/ClientGlobals.h"
#include "shell/EmployeeLogin.h"
#include "shell/FormRegistry.h"
#include "shell/MainWindow.h"
#include "shell/MainMenu.h"
#include "shell/MainMenuPanel.h"
#include "shell/RememberedLogin.h"
#include "shell/SelectUserDatabase.h"
#include "shell/StartUp.h"
#include "shell/SystemDataCache.h"
#include "sql/ReportQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The suite's one account set. Its name is lower case because the form stores an accepted name
// lower-cased, and the checks below compare against this constant after typing it in other cases.
const QString AccountSetName = QStringLiteral("shelltst");
const QString AccountSetPassword = QStringLiteral("Pw-605");

// Gives the whole file, or an empty array when it cannot be opened, so a config file that was
// never written compares as empty instead of stopping the test.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ternary applies to the whole || expression. An empty packet, or one whose loadPacket returns
// error text, counts as 0 rows. Short-circuiting means loadPacket is never called on an empty
// packet.
int RowCount(const QByteArray &packet)
{
    core::DataSet ds;
    return packet.isEmpty() || !ds.loadPacket(packet).isEmpty() ? 0 : ds.recordCount();
}

// Records every message instead of showing it.
struct MessageLog {
    // Titles in the order the code asked for them, so tests can count messages or compare exact
    // texts.
    QStringList titles;
    // Every request gets the same fixed answer and only its title is kept, so forms run without a
    // dialog waiting for a person.
    forms::ScopedMessageResponder responder{[this](const forms::MessageRequest &r) {
        titles << r.title;
        return forms::MessageAnswer{true, {}, false};
    }};
};

// The server and the account set are built once for the whole suite. Each test gets a fresh
// temporary data directory, so cache files written by one test are not found by the next.
class ClientAgainstServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Called first, so the application object exists before the server and any widget are
        // created.
        testApp();
        server = new ShellServer;
        // The creation call gets a local copy, so nothing it does with its argument can reach the
        // constant that later tests log in with.
        QString password = AccountSetPassword;
        // Server calls here report success as an empty string and failure as message text, which
        // the assertion then prints.
        ASSERT_EQ(server::ServerCreateUserDatabase3(AccountSetName, password, QStringLiteral("test"), QStringLiteral("test")), QString());
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // QTemporaryDir can fail to create its directory; the data path must not be set to an
        // invalid one.
        ASSERT_TRUE(dataDir.isValid());
        shell::SetSoftwareDataPath(dataDir.path());
    }

    // Fetches through the connection and counts the rows each set brought.
    shell::SystemDataFetch countingFetch()
    {
        // The lambda captures this, so it must not be used after the fixture is gone. Counts keep
        // adding up across loads until rowsByIndex is cleared.
        return [this](int index, int &editCount) {
            // editCount is passed straight between the loader and the server call; the lambda
            // neither reads nor changes it.
            const QByteArray packet = server::InterfaceGetSystemDataByIndex(index, editCount);
            // Adds rather than assigns, so a set fetched twice with 5 rows each counts 10.
            rowsByIndex[index] += RowCount(packet);
            return packet;
        };
    }

    // The module metadata the server sends, in use by the shell (its environment and caches).
    void useServerMetadata()
    {
        // The flag is true, so this load writes nothing under the data path and fetches every set
        // in full, as DeveloperModeLeavesTheDiskAlone checks.
        const shell::SystemDataLoadResult data = shell::LoadSystemData(dataDir.path(), true, countingFetch());
        metadata::SystemDataSets sets;
        // An empty error list means every packet became a set.
        ASSERT_TRUE(shell::SystemDataSetsFromPackets(data.packets, sets).isEmpty());
        metadata::LoadModuleData(sets, &sql::ComposeBuiltInReports);
        shell::UseModuleStores(metadata::CurrentModuleStoresShared());
    }

    // Where a non-developer load keeps one ".CacheData" file per set, plus SystemDataConfig.ini
    // holding each set's EditCount.
    QString cacheFolder() const { return QDir(dataDir.path()).filePath(QStringLiteral("SystemData")); }

    static ShellServer *server;
    QTemporaryDir dataDir;
    // Rows received per system data index, filled only through countingFetch.
    QHash<int, int> rowsByIndex;
};

ShellServer *ClientAgainstServer::server = nullptr;

// One test follows a load on an empty folder, then on a current cache, then on a cache missing one
// file. Each step depends on what the step before left on disk.
TEST_F(ClientAgainstServer, SystemDataCacheIsWrittenReusedAndRepaired)
{
    // Positions in this list match the fetch index and the packets vector, so names[i] labels
    // packets[i] and rowsByIndex[i].
    const QStringList &names = metadata::SystemDataNames();
    const shell::SystemDataLoadResult first = shell::LoadSystemData(dataDir.path(), false, countingFetch());
    EXPECT_TRUE(first.errors.isEmpty()) << first.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(first.rowsReceived, 0);
    const QString ini = QDir(cacheFolder()).filePath(QStringLiteral("SystemDataConfig.ini"));
    // Each set must leave its data file and a numeric EditCount in its own section of the ini. A
    // missing entry reads as empty, and toInt then sets numeric to false.
    for (const QString &name : names) {
        EXPECT_TRUE(QFile::exists(QDir(cacheFolder()).filePath(name + QStringLiteral(".CacheData")))) << name.toStdString();
        bool numeric = false;
        core::IniReadString(ini, name, QStringLiteral("EditCount")).toInt(&numeric);
        EXPECT_TRUE(numeric) << name.toStdString();
    }

    // An up-to-date client receives no rows and still has every set.
    const shell::SystemDataLoadResult second = shell::LoadSystemData(dataDir.path(), false, countingFetch());
    // With current edit counts the server sends no rows, yet each packet, read from disk, must
    // hold as many rows as the first load brought.
    EXPECT_EQ(second.rowsReceived, 0);
    ASSERT_EQ(second.packets.size(), first.packets.size());
    for (size_t i = 0; i < first.packets.size(); ++i)
        EXPECT_EQ(RowCount(second.packets[i]), RowCount(first.packets[i])) << names[int(i)].toStdString();

    // A deleted cache file brings that set alone again.
    const int moduleField = names.indexOf(QStringLiteral("ModuleField"));
    // Only the data file goes; the set's ini entry stays behind.
    ASSERT_TRUE(QFile::remove(QDir(cacheFolder()).filePath(QStringLiteral("ModuleField.CacheData"))));
    // Cleared so the counts below come only from the third load.
    rowsByIndex.clear();
    const shell::SystemDataLoadResult third = shell::LoadSystemData(dataDir.path(), false, countingFetch());
    EXPECT_TRUE(third.errors.isEmpty());
    for (int i = 0; i < names.size(); ++i) {
        // The deleted set must come back with all its rows, for example all N rows the first load
        // gave it, while every other index stays at 0. value() gives 0 for an index never fetched.
        if (i == moduleField)
            EXPECT_EQ(rowsByIndex.value(i), RowCount(first.packets[size_t(i)]));
        else
            EXPECT_EQ(rowsByIndex.value(i), 0) << names[i].toStdString();
    }
    // The refetched set is written back to disk.
    EXPECT_TRUE(QFile::exists(QDir(cacheFolder()).filePath(QStringLiteral("ModuleField.CacheData"))));
}

// In developer mode nothing is cached, so the second load fetches rows again and the cache folder
// is never created.
TEST_F(ClientAgainstServer, DeveloperModeLeavesTheDiskAlone)
{
    const shell::SystemDataLoadResult result = shell::LoadSystemData(dataDir.path(), true, countingFetch());
    EXPECT_GT(result.rowsReceived, 0);
    EXPECT_FALSE(QDir(cacheFolder()).exists());
    EXPECT_FALSE(shell::LoadSystemData(dataDir.path(), true, countingFetch()).rowsReceived == 0);
}

TEST_F(ClientAgainstServer, AccountSetFormChecks)
{
    struct Case {
        QString name, password;
        bool accepted;
        QString message;   // the first message shown; "*" = any text beginning with the name in brackets
    };
    // The cases run in order and share one config file. Only the last case is accepted, so only it
    // writes the remembered name and token checked after the loop.
    const Case cases[] = {
        {QString(), QStringLiteral("x"), false, QStringLiteral("【账套】不能为空。")},
        {QStringLiteral("ShellTst"), QString(), false, QStringLiteral("【密码】不能为空。")},
        {QStringLiteral("nosuch_Test"), QString(), false, QStringLiteral("*")},   // reaches the server
        {AccountSetName, QStringLiteral("wrong"), false, QStringLiteral("*")},
        {QStringLiteral("SHELLTST"), AccountSetPassword, true, QString()},
    };
    // Each case gets a new log and form, so one case's messages and state do not carry into the
    // next.
    for (const Case &c : cases) {
        MessageLog log;
        shell::TfrmSelectUserDatabase form;
        form.edtDatabaseName->setText(c.name);
        form.edtPassword->setText(c.password);
        form.btnOK->click();
        EXPECT_EQ(form.IsOK, c.accepted) << c.name.toStdString();
        // For "*" exactly one message must be shown. It must start with the bracketed name in
        // lower case and carry more text, e.g. "nosuch_Test" must give "【nosuch_test】" followed by
        // the server's words.
        if (c.message == QStringLiteral("*")) {
            ASSERT_EQ(log.titles.size(), 1);
            const QString prefix = QStringLiteral("【") + c.name.toLower() + QStringLiteral("】");
            EXPECT_TRUE(log.titles[0].startsWith(prefix) && log.titles[0].size() > prefix.size())
                << log.titles[0].toStdString();
        } else if (!c.message.isEmpty()) {
            // Exactly one message, with that exact text; the accepted case checks no messages at
            // all.
            EXPECT_EQ(log.titles, QStringList{c.message});
        }
    }
    // The accepted name is remembered in lower case; what is remembered in place of the password is a token.
    const QString config = shell::Globals().ConfigIniFileName;
    // The name was typed as "SHELLTST" but is read back as the lower-case constant.
    EXPECT_EQ(core::IniReadString(config, QStringLiteral("Database"), QStringLiteral("DatabaseName")), AccountSetName);
    const QString token = shell::RememberedLogin(config, QStringLiteral("Database")).token();
    EXPECT_FALSE(token.isEmpty());
    EXPECT_NE(token, AccountSetPassword);
    // The raw file must not contain the password anywhere, whatever section or key it might appear
    // under.
    EXPECT_FALSE(QString::fromUtf8(ReadFile(config)).contains(AccountSetPassword));
}

TEST_F(ClientAgainstServer, RememberedAccountSetTokenOpensAgainUntilThePasswordChanges)
{
    // A separate account set, so changing its password cannot break the tests that open shelltst.
    const QString name = QStringLiteral("tokentst"), password = QStringLiteral("Tok-605"), changed = QStringLiteral("Tok-606");
    QString created = password;
    ASSERT_EQ(server::ServerCreateUserDatabase3(name, created, QStringLiteral("t"), QStringLiteral("t")), QString());
    const shell::RememberedLogin remembered(shell::Globals().ConfigIniFileName, QStringLiteral("Database"));
    MessageLog log;
    // Each press builds a new form, so whatever the form loads from the config at construction is
    // what gets tested. A null string leaves the password box as the form filled it; any other
    // string is typed in. The form is returned for inspection.
    const auto pressOk = [&](const QString &typed) {
        auto form = std::make_unique<shell::TfrmSelectUserDatabase>();
        form->edtDatabaseName->setText(name);
        if (!typed.isNull())
            form->edtPassword->setText(typed);
        form->btnOK->click();
        return form;
    };
    // Logging in with the real password is what stores the token.
    ASSERT_TRUE(pressOk(password)->IsOK);
    const QString token = remembered.token();
    ASSERT_FALSE(token.isEmpty());

    // A new form offers the token and is accepted with it; the stored entry is left as it was.
    const QByteArray storedBefore = ReadFile(shell::Globals().ConfigIniFileName);
    auto again = pressOk(QString());
    EXPECT_EQ(again->edtPassword->text(), token);
    EXPECT_TRUE(again->IsOK) << log.titles.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadFile(shell::Globals().ConfigIniFileName), storedBefore);

    // The token is no password: changing the password starts with an empty old-password box.
    QString offeredOldPassword = QStringLiteral("not asked");
    // The password dialog is modal and the click below blocks in its event loop. This 10 ms timer
    // plays the user: it reads the old-password box of the active modal dialog and cancels it. The
    // timer is stopped once the click returns.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto *ask = qobject_cast<shell::TfrmModifyPassword *>(QApplication::activeModalWidget())) {
            offeredOldPassword = ask->edtPassword->text();
            ask->btnCancel->click();
        }
    });
    user.start(10);
    again->btnModifyPassword->click();
    user.stop();
    EXPECT_EQ(offeredOldPassword, QString());

    // After a password change the token is refused, cleared from the form and the file; the password works.
    ASSERT_TRUE(server::InterfaceUserDatabaseModifyPassword(name, password, changed));
    log.titles.clear();
    auto refused = pressOk(QString());
    EXPECT_FALSE(refused->IsOK);
    // The refused token gives one message and is cleared both from the box and from the config
    // file. token() reflects the file each time it is called.
    EXPECT_EQ(log.titles.size(), 1);
    EXPECT_EQ(refused->edtPassword->text(), QString());
    EXPECT_EQ(remembered.token(), QString());
    EXPECT_TRUE(pressOk(changed)->IsOK);
    EXPECT_FALSE(remembered.token().isEmpty());
    // The new login stores a token different from the refused one.
    EXPECT_NE(remembered.token(), token);
}

TEST_F(ClientAgainstServer, LanguageChangeRecreatesTheAccountSetForm)
{
    // This load writes the disk cache, since the developer flag is false.
    const shell::SystemDataLoadResult data = shell::LoadSystemData(dataDir.path(), false, countingFetch());
    metadata::SystemDataSets sets;
    ASSERT_TRUE(shell::SystemDataSetsFromPackets(data.packets, sets).isEmpty());
    // An empty result means the language table loaded.
    ASSERT_EQ(metadata::LoadLanguageTable(*sets.get(QStringLiteral("SystemLanguage"))), QString());
    // At least two languages are needed, because the simulated user picks index 1.
    ASSERT_GE(metadata::CurrentLanguageTable().displayNames().size(), 2);
    // Starts in language 0 with no stored flag, so the first account-set form comes up in language
    // 0.
    metadata::SetLanguageIndex(0);
    core::IniWriteString(shell::Globals().ConfigIniFileName, QStringLiteral("Language"), QStringLiteral("LanguageFlag"), QString());

    // Plays the user on each account-set form the start-up shows: first picks language 1, then logs in.
    QStringList titles;
    QStringList cutCaptions;
    QString clearCaption;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *form = qobject_cast<shell::TfrmSelectUserDatabase *>(QApplication::activeModalWidget());
        if (!form || form->property("handled").toBool())
            return;
        form->setProperty("handled", true);
        titles << form->windowTitle();
        // The first form only switches language. The test expects that to replace the form, and
        // the second form is the one that logs in.
        if (titles.size() == 1) {
            form->cmbLanguage->setCurrentIndex(1);
        } else {
            // The longer English captions are shown whole.
            clearCaption = form->btnClearRecord->text();
            for (QPushButton *button : {form->btnCreateUserDatabase, form->btnModifyPassword, form->btnClearRecord, form->btnHelp}) {
                // A button narrower than its size hint would cut its caption.
                if (button->width() < button->sizeHint().width())
                    cutCaptions << button->text();
            }
            form->edtDatabaseName->setText(AccountSetName);
            form->edtPassword->setText(AccountSetPassword);
            form->btnOK->click();
        }
    });
    user.start(10);
    MessageLog log;
    const bool opened = shell::InitUserDatabase();
    user.stop();
    // Reset before any assertion, so a failing ASSERT cannot leave language 1 set for later tests.
    metadata::SetLanguageIndex(0);

    EXPECT_TRUE(opened) << log.titles.join(QLatin1Char('\n')).toStdString();
    // Exactly two forms: the original one and the one recreated after the language change.
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0], QStringLiteral("选择【账套】"));
    // The second title is the two words, each translated to language 1, around the literal
    // brackets.
    EXPECT_EQ(titles[1], metadata::TranslateTo(QStringLiteral("选择"), 1) + QStringLiteral("【") +
                             metadata::TranslateTo(QStringLiteral("账套"), 1) + QStringLiteral("】"));
    EXPECT_NE(titles[1], titles[0]);
    EXPECT_TRUE(cutCaptions.isEmpty()) << cutCaptions.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(clearCaption, metadata::TranslateTo(QStringLiteral("清除记录 (F8)"), 1));
    EXPECT_NE(clearCaption, QStringLiteral("清除记录 (F8)"));
    // The chosen language is stored as "1" for later start-ups.
    EXPECT_EQ(core::IniReadString(shell::Globals().ConfigIniFileName, QStringLiteral("Language"), QStringLiteral("LanguageFlag")),
              QStringLiteral("1"));
}

TEST_F(ClientAgainstServer, AutoLoginPressesOkOnTheThirdTick)
{
    // Both entries are written before the form is built, since the checks below find them already
    // applied at construction: name filled in, box ticked, timer running.
    core::IniWriteString(shell::Globals().ConfigIniFileName, QStringLiteral("Database"), QStringLiteral("DatabaseName"), AccountSetName);
    core::IniWriteString(shell::Globals().ConfigIniFileName, QStringLiteral("Database"), QStringLiteral("AutoLogin"), QStringLiteral("1"));
    MessageLog log;
    shell::TfrmSelectUserDatabase form;
    EXPECT_EQ(form.edtDatabaseName->text(), AccountSetName);
    EXPECT_TRUE(form.countdown->CheckBoxAutoLogin->isChecked());
    EXPECT_TRUE(form.countdown->Timer1->isActive());
    form.edtPassword->setText(AccountSetPassword);
    // The tick handler is called directly, so the test controls the ticks. After two ticks the
    // label shows 1 and OK has not been pressed. The third tick presses OK and stops the timer.
    form.countdown->Timer1Timer();
    form.countdown->Timer1Timer();
    EXPECT_FALSE(form.IsOK);
    EXPECT_EQ(form.countdown->lblCountDown->text(), QStringLiteral("1"));
    form.countdown->Timer1Timer();
    EXPECT_TRUE(form.IsOK);
    EXPECT_FALSE(form.countdown->Timer1->isActive());
    // No message was shown, so the automatic login succeeded.
    EXPECT_TRUE(log.titles.isEmpty());

    // Unticking the box stops the countdown.
    shell::TfrmSelectUserDatabase again;
    again.countdown->CheckBoxAutoLogin->setChecked(false);
    EXPECT_FALSE(again.countdown->Timer1->isActive());
}

TEST_F(ClientAgainstServer, EmployeeLoginIsCheckedByTheServer)
{
    // The account set is opened on the server before the metadata is loaded and the forms ask the
    // server about employees.
    ASSERT_EQ(server::ServerCheckDatabase(AccountSetName, AccountSetPassword), QString());
    useServerMetadata();
    // The system employee is the combo item with data "1". findData gives -1 if that item is
    // absent, leaving no employee chosen.
    const auto chooseSystemEmployee = [](shell::TfrmEmployeeLogin &form) {
        form.cbbEmployee->setCurrentIndex(form.cbbEmployee->findData(QStringLiteral("1")));
    };
    {
        MessageLog log;
        shell::TfrmEmployeeLogin form;
        chooseSystemEmployee(form);
        form.edtPassword->setText(QStringLiteral("not the password"));
        form.btnOK->click();
        EXPECT_FALSE(form.IsOK);
        ASSERT_EQ(log.titles.size(), 1);
    }
    {
        MessageLog log;
        shell::TfrmEmployeeLogin form;
        // Clearing leaves no employee chosen, so the empty-employee message is the only one shown.
        form.btnClearRecordClick();
        form.btnOK->click();
        EXPECT_FALSE(form.IsOK);
        EXPECT_EQ(log.titles, QStringList{QStringLiteral("【员工】不能为空。")});
    }
    // One log for the remaining steps, so a failing login's messages are printed with its
    // assertion.
    MessageLog log;
    {
        shell::TfrmEmployeeLogin form;
        chooseSystemEmployee(form);
        form.edtPassword->clear();
        form.btnOK->click();   // the initial system employee password is empty
        EXPECT_TRUE(form.IsOK) << log.titles.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(form.EmployeeNo, 1);
    }
    // The login is remembered as a token, which the next form offers and the server accepts.
    const metadata::TModuleClass *employees = metadata::GetModulePropertyByCode(QStringLiteral("frmEmployee"));
    const shell::RememberedLogin remembered(shell::Globals().ConfigIniFileName,
                                            employees ? employees->TableName : QStringLiteral("Employee"));
    const QString token = remembered.token();
    ASSERT_FALSE(token.isEmpty());
    {
        shell::TfrmEmployeeLogin form;
        EXPECT_EQ(form.edtPassword->text(), token);
        form.btnOK->click();
        EXPECT_TRUE(form.IsOK) << log.titles.join(QLatin1Char('\n')).toStdString();
        // Logging in with the token leaves the stored token unchanged.
        EXPECT_EQ(remembered.token(), token);
    }
    // A token the server does not know is refused and forgotten.
    remembered.remember(QStringLiteral("yct1.not-a-token"));
    log.titles.clear();
    shell::TfrmEmployeeLogin form;
    form.btnOK->click();
    EXPECT_FALSE(form.IsOK);
    EXPECT_EQ(log.titles.size(), 1);
    EXPECT_EQ(form.edtPassword->text(), QString());
    EXPECT_EQ(remembered.token(), QString());
}

TEST_F(ClientAgainstServer, MainWindowTabs)
{
    // Server-side login as employee 1 with an empty password, then the metadata, then the client
    // environment. RegisterFormClasses must run before LoadTabForm can create any window.
    ASSERT_EQ(server::ServerCheckDatabase(AccountSetName, AccountSetPassword), QString());
    ASSERT_EQ(server::ServerEmployeeLogin(1, QString()), QString());   // the system administrator
    useServerMetadata();
    ASSERT_TRUE(shell::TheClientEnvironment().loggedIn(1));
    shell::RegisterFormClasses();

    MessageLog log;
    shell::TfrmMain main;
    QTabWidget *tabs = main.RzPageControlNavigator;
    ASSERT_TRUE(main.LoadTabForm(QStringLiteral("frmMapSystemNavigation")));
    ASSERT_EQ(tabs->count(), 1);
    // The system map's tab refuses to close; the call returns false and the count stays 1.
    EXPECT_FALSE(main.RzPageControlNavigatorClose(0));
    EXPECT_EQ(tabs->count(), 1);

    // A top-level map opened twice keeps one tab and one window, and becomes the active tab again.
    QString mapCode;
    const metadata::ModuleStores &stores = metadata::CurrentModuleStores();
    // Picks the first module in store order that counts as a top-level map.
    for (int i = 0; i < stores.ModuleCount() && mapCode.isEmpty(); ++i) {
        const metadata::TModuleClass *m = stores.ModuleAt(i);
        if (shell::IsTopLevelMapModule(m->ModuleTypeCode, m->ModuleNo, m->ModuleCode))
            mapCode = m->ModuleCode;
    }
    ASSERT_FALSE(mapCode.isEmpty());
    ASSERT_TRUE(main.LoadTabForm(mapCode));
    // Moves away first, so the check at 525 shows that reopening made the map's tab current again.
    tabs->setCurrentIndex(0);
    ASSERT_TRUE(main.LoadTabForm(mapCode));
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Counted by code across open forms: reopening created no second window.
    EXPECT_EQ(shell::OpenFormNames().count(mapCode), 1);

    // "关闭其它标签" from the system map keeps only the system map.
    tabs->setCurrentIndex(0);
    main.NCloseOtherTabsClick();
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(main.TabIndexOf(QStringLiteral("frmMapSystemNavigation")), 0);

    // A module window is handed the key it is opened with, also when its tab is already there.
    shell::RegisterFormClass(QStringLiteral("TfrmKeyProbe"), [](const QString &code) -> QWidget * {
        return new forms::TfrmBase(shell::TheClientEnvironment().formEnvironment(), code);
    });
    ASSERT_TRUE(main.LoadTabForm(QStringLiteral("frmKeyProbe"), QStringLiteral("42")));
    auto *probe = qobject_cast<forms::TfrmBase *>(shell::FindOpenForm(QStringLiteral("frmKeyProbe")));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->KeyFieldValue, QStringLiteral("42"));
    // The tab already exists, so the same window is reused and its key is replaced with 43.
    ASSERT_TRUE(main.LoadTabForm(QStringLiteral("frmKeyProbe"), QStringLiteral("43")));
    EXPECT_EQ(probe->KeyFieldValue, QStringLiteral("43"));
    tabs->setCurrentIndex(0);
    // Closes the probe tab, leaving only the system map for the next step.
    main.NCloseOtherTabsClick();

    // A base-data module opens its list, on the record of the key it is handed.
    main.show();
    // Key "2" must leave the list's current record on key 2.
    ASSERT_TRUE(main.LoadTabForm(QStringLiteral("frmGender"), QStringLiteral("2")));
    auto *warehouses = qobject_cast<masterdata::TfrmBaseData *>(shell::FindOpenForm(QStringLiteral("frmGender")));
    ASSERT_NE(warehouses, nullptr);
    EXPECT_EQ(warehouses->CurrentKey(), QStringLiteral("2"));
    tabs->setCurrentIndex(0);
    main.NCloseOtherTabsClick();

    // "frmCustomerEdit" is the customer's edit form.
    std::unique_ptr<QWidget> customerEdit(shell::CreateModuleForm(QStringLiteral("frmCustomerEdit")));
    ASSERT_NE(qobject_cast<masterdata::TfrmBaseDataEdit *>(customerEdit.get()), nullptr);

    // A module type without its window yet says so and leaves no tab behind.
    QString waiting;
    for (int i = 0; i < stores.ModuleCount() && waiting.isEmpty(); ++i) {
        const metadata::TModuleClass *m = stores.ModuleAt(i);
        if (!m->ModuleTypeCode.isEmpty() && !shell::IsGenericFormClassRegistered(m->ModuleTypeCode) &&
            !shell::IsFormClassRegistered(QStringLiteral("T") + m->ModuleCode))
            waiting = m->ModuleCode;
    }
    // When every module has a window, there is nothing left to check.
    if (waiting.isEmpty())
        return;   // every window has landed
    log.titles.clear();
    // Refused with one message, and the count stays at 1 tab, the system map.
    EXPECT_FALSE(main.LoadTabForm(waiting));
    EXPECT_EQ(tabs->count(), 1);
    ASSERT_EQ(log.titles.size(), 1);
    EXPECT_TRUE(log.titles[0].contains(QStringLiteral("尚未提供"))) << log.titles[0].toStdString();
}

// A module window docked as a tab takes its function keys and Ctrl combinations: pressed in one of its
// controls (before the control's own use of Ctrl+arrows), and handed on by the main window when the focus is
// outside the window (the tab strip).
TEST_F(ClientAgainstServer, DockedWindowTakesItsFunctionKeys)
{
    ASSERT_EQ(server::ServerCheckDatabase(AccountSetName, AccountSetPassword), QString());
    ASSERT_EQ(server::ServerEmployeeLogin(1, QString()), QString());
    useServerMetadata();
    ASSERT_TRUE(shell::TheClientEnvironment().loggedIn(1));
    shell::RegisterFormClasses();

    QStringList pressed;
    // The factory captures pressed by reference; this is valid because the main window and the
    // form are destroyed before the test returns.
    shell::RegisterFormClass(QStringLiteral("TfrmKeyTarget"), [&pressed](const QString &code) -> QWidget * {
        auto *form = new forms::TfrmBase(shell::TheClientEnvironment().formEnvironment(), code);
        auto *layout = new QVBoxLayout(form);
        // The buttons have no shortcut set. F2 and Ctrl+Right appear only in the caption and the
        // tooltip, and the presses below are expected to click them.
        auto *newButton = new QPushButton(QStringLiteral("新增(F2)"), form);
        auto *nextButton = new QPushButton(QStringLiteral(">"), form);
        nextButton->setToolTip(QStringLiteral("下一个 (Ctrl+→)"));
        auto *edit = new QLineEdit(QStringLiteral("text"), form);
        // Named so the edit can be found after the factory has built it.
        edit->setObjectName(QStringLiteral("edtProbe"));
        QObject::connect(newButton, &QPushButton::clicked, [&pressed] { pressed << QStringLiteral("new"); });
        QObject::connect(nextButton, &QPushButton::clicked, [&pressed] { pressed << QStringLiteral("next"); });
        layout->addWidget(newButton);
        layout->addWidget(nextButton);
        layout->addWidget(edit);
        return form;
    });

    shell::TfrmMain main;
    // Shown so the focus changes below apply to visible widgets.
    main.show();
    // The system map goes in first, so tab 0 is another window for the check at 628.
    ASSERT_TRUE(main.LoadTabForm(QStringLiteral("frmMapSystemNavigation")));
    ASSERT_TRUE(main.LoadTabForm(QStringLiteral("frmKeyTarget")));
    auto *form = qobject_cast<forms::TfrmBase *>(shell::FindOpenForm(QStringLiteral("frmKeyTarget")));
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(main.CurrentTabForm(), form);
    auto *edit = form->findChild<QLineEdit *>(QStringLiteral("edtProbe"));

    // Pressed inside the edit: F2 gives "new", and Ctrl+Right gives "next" instead of reaching the
    // edit. The edit's text stays as it was.
    QTest::keyClick(edit, Qt::Key_F2);
    QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(pressed, QStringList({"new", "next"}));
    EXPECT_EQ(edit->text(), QStringLiteral("text"));

    pressed.clear();
    // Focus is now outside the docked window, on the tab bar and then the menu panel, so the main
    // window must hand the keys on.
    main.RzPageControlNavigator->tabBar()->setFocus();
    QTest::keyClick(main.RzPageControlNavigator->tabBar(), Qt::Key_F2);
    main.pnlMenu->setFocus();
    QTest::keyClick(main.pnlMenu, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(pressed, QStringList({"new", "next"}));

    // Another tab's window does not get them.
    pressed.clear();
    // With the system map current, F2 must not reach the key-target window.
    main.RzPageControlNavigator->setCurrentIndex(0);
    QTest::keyClick(&main, Qt::Key_F2);
    EXPECT_TRUE(pressed.isEmpty());

    // Esc in the docked window closes it with its tab, as it closes a window of its own.
    main.RzPageControlNavigator->setCurrentIndex(main.TabIndexOf(QStringLiteral("frmKeyTarget")));
    QTest::keyClick(edit, Qt::Key_Escape);
    // Processing events lets the close finish before the tab is looked up; -1 means it is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(main.TabIndexOf(QStringLiteral("frmKeyTarget")), -1);
}

TEST_F(ClientAgainstServer, HelpWindowsShowTheClientAndSendSuggestionsToTheOperationLog)
{
    ASSERT_EQ(server::ServerCheckDatabase(AccountSetName, AccountSetPassword), QString());
    ASSERT_EQ(server::ServerEmployeeLogin(1, QString()), QString());
    useServerMetadata();
    ASSERT_TRUE(shell::TheClientEnvironment().loggedIn(1));
    shell::RegisterFormClasses();
    // Set so the about box has the account-set name to show.
    shell::Globals().UserDatabaseName = AccountSetName;

    std::unique_ptr<QWidget> about(shell::CreateModuleForm(QStringLiteral("frmAboutUs")));
    ASSERT_NE(qobject_cast<shell::TfrmAboutUs *>(about.get()), nullptr);
    QStringList texts;
    // contains on a string list compares whole label texts, so the name and the version number
    // must each be one label's entire text.
    for (const QLabel *label : about->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(AccountSetName)) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QString::number(shell::ClientVersionNo)));

    MessageLog log;
    std::unique_ptr<QWidget> widget(shell::CreateModuleForm(QStringLiteral("frmUserSuggestion")));
    auto *suggestion = qobject_cast<shell::TfrmUserSuggestion *>(widget.get());
    ASSERT_NE(suggestion, nullptr);
    // Nothing typed, or more than the log keeps: said so, nothing sent.
    suggestion->btnOK->click();
    suggestion->memSuggestion->setPlainText(QString(shell::MaxSuggestionLength + 1, QLatin1Char('x')));
    suggestion->btnOK->click();
    EXPECT_FALSE(suggestion->IsOk);
    EXPECT_EQ(log.titles.size(), 2);

    // Text padded with spaces at both ends is still accepted.
    suggestion->memSuggestion->setPlainText(QStringLiteral("  希望报表能按周汇总。 "));
    suggestion->btnOK->click();
    EXPECT_TRUE(suggestion->IsOk) << log.titles.join(QLatin1Char('|')).toStdString();

    // A refusal of the server (reported by the call wrapper) keeps the text for another try.
    shell::TfrmUserSuggestion refused([](const QString &text) { return shell::SendUserSuggestion(0, 1, text); });
    refused.memSuggestion->setPlainText(QStringLiteral("建议"));
    refused.btnOK->click();
    EXPECT_FALSE(refused.IsOk);
    // After a refusal the typed text stays in the box.
    EXPECT_EQ(refused.memSuggestion->toPlainText(), QStringLiteral("建议"));
}

} // namespace
