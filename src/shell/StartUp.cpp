/*
 * Drives the client's start-up and wires up the process-wide services the windows depend on.
 * RunAfterShowStartUp connects to the server and compares versions, then calls InitApplication.
 * That step loads system data, picks the account set, applies metadata through UseModuleStores,
 * logs in, fills the base-data caches and synchronises the server clock, and each step relies on
 * the ones before it. ConnectClientSeams and RegisterFormClasses install callbacks into the server
 * layer and the form registry, which maps a class name or a module type to a factory that builds a
 * window with the current client environment. Several factories fill the new window's public
 * function members before returning it.
 */
#include "shell/StartUp.h"

#include "core/DataSet.h"
#include "forms/MessageDialog.h"
#include "forms/PublicProgressBar.h"
#include "forms/Translate.h"
#include "masterdata/BaseDataEditForms.h"
#include "masterdata/uBaseData.h"
#include "metadata/LoadModuleData.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFunctions.h"
#include "metadata/SystemDataSets.h"
#include "masterdata/uEmployeeModuleOperationRight.h"
#include "masterdata/uCustomerContact.h"
#include "masterdata/uGoodsSKU.h"
#include "masterdata/uGoodsSKUImage.h"
#include "masterdata/uSizeGroup.h"
#include "orders/uBaseOrder.h"
#include "orders/uCustomerPointsExchangeDepositOrder.h"
#include "orders/uPurchaseOrder.h"
#include "reports/BaseMap.h"
#include "reports/SpecialOrders.h"
#include "reports/SpecialReports.h"
#include "reports/SuggestionReports.h"
#include "reports/uBaseReport.h"
#include "reports/uMrpOperation.h"
#include "server/ClientDataConnection.h"
#include "server/InterfaceHints.h"
#include "server/InterfaceHintsFromMetadata.h"
#include "server/MessageSink.h"
#include "server/RemoteCalls.h"
#include "server/BaseDataCaches.h"
#include "shell/AboutBox.h"
#include "shell/ClientEnvironment.h"
#include "shell/ClientGlobals.h"
#include "shell/EmployeeLogin.h"
#include "shell/FormRegistry.h"
#include "shell/InterfaceLanguage.h"
#include "shell/MainWindow.h"
#include "shell/ReportOrderPicker.h"
#include "shell/SelectUserDatabase.h"
#include "shell/ServerClock.h"
#include "shell/SystemDataCache.h"
#include "shell/uUpgradeSystem.h"
#include "sql/ReportQuery.h"
#include "web/uBaseExtractWebData.h"
#include "web/uCheckInvoice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace shell {

namespace {

// Shown, translated, when the account-set selection or the employee login ends without success.
const QString LoginFailedText = QStringLiteral("登陆失败，系统将退出。");

// System tables that StartUpBaseDataModuleCodes leaves out of the start-up caches, even though
// their modules are system modules of type BaseData.
bool IsExcludedSystemTable(const QString &tableName)
{
    static const QStringList excluded = {
        QStringLiteral("EnterpriseBusinessType"), QStringLiteral("EnterpriseType"), QStringLiteral("EnterpriseStatus"),
        QStringLiteral("EnterpriseContact"), QStringLiteral("Enterprise"), QStringLiteral("ExtractWebData"),
        QStringLiteral("ExtractWebDataClearWord"), QStringLiteral("ExtractWebDataFieldHtmlID")};
    return excluded.contains(tableName);
}

// Builds a fresh environment for each map window. It holds the module catalog from the current
// metadata, the detail rows and the control and arrow lookups from synced base data, and callbacks
// into the shell for rights, re-login, opening maps and tabs, recent maps and badge counts. It
// therefore reflects the metadata and caches in use when the window is created.
std::shared_ptr<const reports::MapEnvironment> MapEnvironmentForMain(TfrmMain *main)
{
    auto env = std::make_shared<reports::MapEnvironment>();
    const metadata::ModuleStores &stores = metadata::CurrentModuleStores();
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const metadata::TModuleClass *m = stores.ModuleAt(i);
        env->catalog.modules.push_back(reports::MapModuleInfo{m->ModuleNo, m->ModuleCode,
                                                              forms::Translate(m->ModuleName), m->ImageIndex});
    }
    // The elements, and the control and arrow types that place and draw them, come from system base data.
    const auto cached = [](const char *code) -> core::DataSet * {
        const QString moduleCode = QString::fromLatin1(code);
        // A code unknown to the metadata yields nullptr without touching the caches, and so does a
        // cached set that is not active, so callers need only a null check.
        if (!metadata::GetModulePropertyByCode(moduleCode))
            return nullptr;
        core::DataSet *data = ClientBaseData().GetSyncedBaseDataSet(moduleCode);
        return data && data->isActive() ? data : nullptr;
    };
    // Without the detail module the map keeps its default detail rows. The lookups need both the
    // control-type and arrow-type sets and are skipped when either one is missing.
    if (core::DataSet *details = cached("frmModuleMapDetail"))
        env->detailRows = reports::MapDetailRowsFromDataSet(*details);
    core::DataSet *controlTypes = cached("frmControlType");
    core::DataSet *arrowTypes = cached("frmArrowType");
    if (controlTypes && arrowTypes)
        reports::FillMapCatalogLookups(*controlTypes, *arrowTypes, env->catalog);
    env->systemAdministrator = TheClientEnvironment().employee().systemAdministrator;
    env->hasModuleRight = [](const QString &code) { return HasModuleAccess(code); };
    // When the re-login fails, the application leaves its event loop with exit code 1; InitLogin
    // has already shown the failure hint by then.
    env->relogin = [] {
        if (!InitLogin(TheClientEnvironment().employee().employeeNo))
            QCoreApplication::exit(1);
    };
    env->openMap = [](const QString &code) { ShowMapDialog(code); };
    env->openTab = [](const QString &code) {
        if (TfrmMain *m = frmMain())
            m->LoadTabForm(code);
    };
    env->reportRecentMap = [](const reports::MapModuleInfo &map) {
        if (TfrmMain *m = frmMain())
            m->LogRecentMapModuleList(map.ModuleNo);
    };
    // The badge counter reuses the same cache lookup, converting the QString code to Latin-1 for
    // it, and takes its dates from the server clock rather than the local one.
    env->badgeCount = reports::ServerBadgeCounts(
        [cached](const QString &code) { return cached(code.toLatin1().constData()); }, [] { return ServerDateTime(); });
    env->mainWindow = main;
    return env;
}

// A document window whose audits recount the badges of the map that shows its module.
orders::TfrmBaseOrder *WithMapRefresh(orders::TfrmBaseOrder *form)
{
    // Returns the same pointer so the decorators can be nested, as in
    // WithInvoiceCheck(WithMapRefresh(form)).
    form->refreshMapOfModule = [](int moduleNo) { reports::RefreshMapOfSubModule(moduleNo); };
    return form;
}

// "查验发票" opens the bureau's page in the embedded browser.
orders::TfrmBaseOrder *WithInvoiceCheck(orders::TfrmBaseOrder *form)
{
    form->checkInvoice = [](orders::TfrmBaseOrder &order) {
        // The callback receives the order window itself and passes its environment, MP and main
        // and detail data sets to the check, with the window as the dialog parent.
        return web::CheckInvoiceOfLine(order.env(), *order.MP, order.dtsMain, order.dtsDetail, &order);
    };
    return form;
}

// Each extraction module opens the extraction screen under its own class name.
void RegisterExtractionWindows(const metadata::ModuleStores &stores)
{
    // For an extraction module code such as frmX, the registered class name is TfrmX. The factory
    // receives the module code when the window opens, so every extraction module builds the same
    // window class for its own code.
    for (const QString &code : web::ExtractionModuleCodes(stores))
        RegisterFormClass(QStringLiteral("T") + code, [](const QString &moduleCode) -> QWidget * {
            return new web::TfrmBaseExtractWebData(TheClientEnvironment().formEnvironment(), moduleCode);
        });
}

} // namespace

void ConnectClientSeams()
{
    // Server-layer texts are translated through the client's language table, so the server code
    // needs no dependency on forms.
    server::setTranslator([](const QString &text) { return forms::Translate(text); });
    // Each message kind maps to one dialog function. A system box gets title and detail joined
    // directly, with no separator between them.
    server::installMessageSink([](const server::ShownMessage &message) {
        switch (message.kind) {
        case server::MessageKind::Hint:
            forms::ShowHintMessage(message.title, message.detail);
            break;
        case server::MessageKind::Error:
            forms::ShowErrorMessage(message.title, message.detail);
            break;
        case server::MessageKind::SystemBox:
            forms::ShowSystemError(message.title + message.detail);
            break;
        }
    });
}

void UseModuleStores(std::shared_ptr<const metadata::ModuleStores> stores)
{
    // The clock, data path, switches and open-module callbacks are set even when stores is null.
    // Only the extraction windows and the usage resolver need real metadata, and both are skipped
    // in that case.
    ClientEnvironment &environment = TheClientEnvironment();
    environment.setModules(stores);
    environment.setSoftwareDataPath(Globals().SoftwareDataPath);
    environment.setSwitches(Globals().ManufacturingEnabled, Globals().IsInDevelopment);
    // The environment reads the time through this lambda, so it follows TheServerClock, including
    // every later synchronisation.
    environment.setServerClock([] { return ServerDateTime(); });
    environment.setOpenModule([](const QString &moduleCode, const QString &keyFieldValue) {
        OpenModuleTab(moduleCode, keyFieldValue);
    });
    environment.setOpenModuleWithSearch([](const QString &moduleCode, const QList<QPair<QString, QString>> &searchValues) {
        OpenModuleTabWithSearch(moduleCode, searchValues);
    });
    if (stores)
        RegisterExtractionWindows(*stores);
    if (stores)
        server::setUsageResolver(server::MetadataUsageResolver(*stores, [](const QString &code, const QString &key, const QString &field) {
            return ClientBaseData().GetBaseDataFieldValue(code, key, field, true);
        }));
}

namespace {

// The report and document windows of modules with rules of their own.
void RegisterSpecialReportClasses()
{
    // The documents generated from a suggestion open in their module's tab.
    const auto openDocument = [](const QString &moduleCode) -> orders::TfrmBaseOrder * {
        // Returns nullptr when the tab could not be opened or the window found is not an order
        // window, so the report receives null in those cases.
        return OpenModuleTab(moduleCode) ? qobject_cast<orders::TfrmBaseOrder *>(FindOpenForm(moduleCode)) : nullptr;
    };
    // Both suggestion reports share the same openDocument, so the documents they generate open
    // like any other module tab.
    RegisterFormClass(QStringLiteral("TfrmReportInventoryChangeAndPurchaseSuggestion"), [openDocument](const QString &code) -> QWidget * {
        auto *form = new reports::TfrmReportInventoryChangeAndPurchaseSuggestion(TheClientEnvironment().formEnvironment(), code);
        form->openDocument = openDocument;
        return form;
    });
    RegisterFormClass(QStringLiteral("TfrmReportInventoryChangeAndAllocationSuggestion"), [openDocument](const QString &code) -> QWidget * {
        auto *form = new reports::TfrmReportInventoryChangeAndAllocationSuggestion(TheClientEnvironment().formEnvironment(), code);
        form->openDocument = openDocument;
        return form;
    });
    RegisterFormClass(QStringLiteral("TfrmReportInventoryProductionDate"), [](const QString &code) -> QWidget * {
        return new reports::TfrmReportInventoryProductionDate(TheClientEnvironment().formEnvironment(), code);
    });
    RegisterFormClass(QStringLiteral("TfrmReportStatementOfFinancialPosition"), [](const QString &code) -> QWidget * {
        return new reports::TfrmReportStatementOfFinancialPosition(TheClientEnvironment().formEnvironment(), code);
    });
    RegisterFormClass(QStringLiteral("TfrmEmployeeSalaryOrder"), [](const QString &code) -> QWidget * {
        return WithMapRefresh(new reports::TfrmEmployeeSalaryOrder(TheClientEnvironment().formEnvironment(), code));
    });
    RegisterFormClass(QStringLiteral("TfrmTransferAccountOrder"), [](const QString &code) -> QWidget * {
        return WithMapRefresh(new reports::TfrmTransferAccountOrder(TheClientEnvironment().formEnvironment(), code));
    });
}

} // namespace

void RegisterFormClasses()
{
    // RegisterGenericFormClass covers a whole module type by its type code, while
    // RegisterFormClass binds one concrete class name.
    RegisterGenericFormClass(QStringLiteral("BaseData"), [](const QString &code) -> QWidget * {
        return new masterdata::TfrmBaseData(TheClientEnvironment().formEnvironment(), code);
    });
    // "frmCustomerEdit": the edit form of the base-data module named before "Edit", on a new record.
    RegisterGenericFormClass(QStringLiteral("BaseDataEdit"), [](const QString &code) -> QWidget * {
        // chopped(4) drops the trailing "Edit", so frmCustomerEdit looks up frmCustomer. An
        // unknown module gives nullptr instead of a window, and release() hands ownership of the
        // new form to the caller.
        const metadata::TModuleClass *module = metadata::GetModulePropertyByCode(code.chopped(4));
        return module ? masterdata::CreateBaseDataEditForm(TheClientEnvironment().formEnvironment(), *module).release()
                      : nullptr;
    });
    // The base-data pickers choose in the module's list.
    masterdata::InstallBaseDataPickerWindow();
    // The parent-order pickers of the documents choose in the report of unfinished parents.
    InstallReportOrderPicker();
    RegisterGenericFormClass(QStringLiteral("Map"), [](const QString &code) -> QWidget * {
        // Each map window builds its environment at creation, from whatever frmMain() returns at
        // that moment.
        return new reports::TfrmBaseMap(code, MapEnvironmentForMain(frmMain()));
    });
    // Every document module opens in the one order window; a special document registers its own class.
    RegisterGenericFormClass(QStringLiteral("Order"), [](const QString &code) -> QWidget * {
        return WithInvoiceCheck(WithMapRefresh(new orders::TfrmBaseOrder(TheClientEnvironment().formEnvironment(), code)));
    });
    // The purchase order prints its lines' SKU labels through the goods' label list.
    RegisterFormClass(QStringLiteral("TfrmPurchaseOrder"), [](const QString &code) -> QWidget * {
        auto *form = new orders::TfrmPurchaseOrder(TheClientEnvironment().formEnvironment(), code);
        // The label printer receives the order's line data set and the order window as the dialog
        // parent.
        form->printSkuLabels = [](const core::DataSet &lines, QWidget *parent) {
            masterdata::ShowSkuLabelsOfLines(TheClientEnvironment().formEnvironment(), lines, parent);
        };
        return WithInvoiceCheck(WithMapRefresh(form));
    });
    RegisterFormClass(QStringLiteral("TfrmCustomerPointsExchangeDepositOrder"), [](const QString &code) -> QWidget * {
        return WithMapRefresh(new orders::TfrmCustomerPointsExchangeDepositOrder(TheClientEnvironment().formEnvironment(), code));
    });
    // The goods' own lists and the customer contacts.
    const auto registerList = [](const char *className, auto create) {
        RegisterFormClass(QString::fromLatin1(className), [create](const QString &code) -> QWidget * {
            return create(TheClientEnvironment().formEnvironment(), code);
        });
    };
    registerList("TfrmGoodsSKU", [](const forms::FormEnvironment &env, const QString &code) { return new masterdata::TfrmGoodsSKU(env, code); });
    registerList("TfrmGoodsSKUImage",
                 [](const forms::FormEnvironment &env, const QString &code) { return new masterdata::TfrmGoodsSKUImage(env, code); });
    registerList("TfrmGoodsUniqueCode",
                 [](const forms::FormEnvironment &env, const QString &code) { return new masterdata::TfrmGoodsUniqueCode(env, code); });
    registerList("TfrmGoodsSKUPrint",
                 [](const forms::FormEnvironment &env, const QString &code) { return new masterdata::TfrmGoodsSKUPrint(env, code); });
    registerList("TfrmGoodsUniqueCodePrint",
                 [](const forms::FormEnvironment &env, const QString &code) { return new masterdata::TfrmGoodsUniqueCodePrint(env, code); });
    registerList("TfrmCustomerContact",
                 [](const forms::FormEnvironment &env, const QString &code) { return new masterdata::TfrmCustomerContact(env, code); });
    registerList("TfrmSizeGroup", [](const forms::FormEnvironment &env, const QString &code) { return new masterdata::TfrmSizeGroup(env, code); });
    // These classes ignore the module code their factory receives.
    RegisterFormClass(QStringLiteral("TfrmEmployeeModuleOperationRight"), [](const QString &) -> QWidget * {
        return new masterdata::TfrmEmployeeModuleOperationRight(TheClientEnvironment().formEnvironment());
    });
    RegisterGenericFormClass(QStringLiteral("Report"), [](const QString &code) -> QWidget * {
        return new reports::TfrmBaseReport(TheClientEnvironment().formEnvironment(), code);
    });
    RegisterSpecialReportClasses();
    RegisterFormClass(QStringLiteral("TfrmMrpOperation"), [](const QString &code) -> QWidget * {
        return new reports::TfrmMrpOperation(TheClientEnvironment().formEnvironment(), code);
    });
    RegisterFormClass(QStringLiteral("TfrmMrpOperationHelp"), [](const QString &code) -> QWidget * {
        return new reports::TfrmMrpOperationHelp(TheClientEnvironment().formEnvironment(), code);
    });
    RegisterFormClass(QStringLiteral("TfrmEmployeeLogin"), [](const QString &) -> QWidget * {
        return new TfrmEmployeeLogin;
    });
    RegisterFormClass(QStringLiteral("TfrmAboutUs"), [](const QString &) -> QWidget * {
        return new TfrmAboutUs(CurrentAboutFacts());
    });
    RegisterFormClass(QStringLiteral("TfrmUserSuggestion"), [](const QString &code) -> QWidget * {
        const metadata::TModuleClass *module = metadata::GetModulePropertyByCode(code);
        // An unknown module code sends suggestions under module number 0. The number is fixed when
        // the window is built, while the employee number is read each time a suggestion is sent.
        const int moduleNo = module ? module->ModuleNo : 0;
        return new TfrmUserSuggestion([moduleNo](const QString &text) {
            return SendUserSuggestion(moduleNo, TheClientEnvironment().employee().employeeNo, text);
        });
    });
}

// Builds a new dialog each time the old one asks to be re-created. Any other close ends the loop,
// showing the failure hint when the selection was not accepted.
bool InitUserDatabase()
{
    for (;;) {
        TfrmSelectUserDatabase form;
        form.exec();
        if (form.ReCreateForm)
            continue;
        if (!form.IsOK)
            forms::ShowTimedHint(forms::Translate(LoginFailedText));
        return form.IsOK;
    }
}

bool InitLogin(int operatorNo)
{
    TfrmEmployeeLogin form;
    // The given operator is preset in the dialog. On success, the environment receives the current
    // data connection and its user-database code, which is 0 when there is no connection, before
    // the employee is marked as logged in.
    form.SelectedOperatorNo = operatorNo;
    form.exec();
    if (!form.IsOK) {
        forms::ShowTimedHint(forms::Translate(LoginFailedText));
        return false;
    }
    ClientEnvironment &environment = TheClientEnvironment();
    server::TfrmBaseClientDataConnection *connection = server::frmBaseClientDataConnection();
    environment.setConnection(connection, connection ? connection->UserDatabaseCode : 0);
    environment.loggedIn(form.EmployeeNo);   // the employee's record and module rights
    return true;
}

// Always returns true. When the call reports an error or returns no active data, the switches keep
// their current values. Otherwise the first row's ShelfLifeEnabled and ManufacturingEnabled fields
// set those switches where present, and UniqueCodeEnabled is switched on.
bool LoadUserDatabaseInfo()
{
    core::DataSet info;
    if (!server::InterfaceGetUserDatabaseInfo(info).isEmpty() || !info.isActive())
        return true;   // the switches keep their defaults
    info.first();
    ClientGlobals &g = Globals();
    if (const core::Field *f = info.findField(QStringLiteral("ShelfLifeEnabled")))
        g.ShelfLifeEnabled = f->asBoolean();
    if (const core::Field *f = info.findField(QStringLiteral("ManufacturingEnabled")))
        g.ManufacturingEnabled = f->asBoolean();
    g.UniqueCodeEnabled = true;
    return true;
}

// Walks the modules in store order and stops at the first one numbered above 10000, so a
// lower-numbered module stored after it is never checked. A module qualifies when it is a system
// module of type BaseData and its table is not on the excluded list.
QStringList StartUpBaseDataModuleCodes(const metadata::ModuleStores &stores)
{
    QStringList codes;
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const metadata::TModuleClass *m = stores.ModuleAt(i);
        if (m->ModuleNo > 10000)
            break;
        if (metadata::IsSystemModule(m->ModuleNo) && m->ModuleTypeCode == QStringLiteral("BaseData") &&
            !IsExcludedSystemTable(m->TableName))
            codes << m->ModuleCode;
    }
    return codes;
}

void LoadBaseDataCaches()
{
    // Swaps the message sink for one that gathers failures, so a module's sync errors are
    // collected instead of each opening a dialog. The previous sink comes back after the loop.
    // Only messages raised during one module's sync get that module's name as a prefix, which is
    // why the loop records the failure count before each sync.
    const QStringList codes = StartUpBaseDataModuleCodes(metadata::CurrentModuleStores());
    forms::ShowProgress(forms::Translate(QStringLiteral("加载")) + QStringLiteral("【") +
                            forms::Translate(QStringLiteral("系统数据")) + QStringLiteral("】"),
                        int(codes.size()));
    // Failures are gathered into one message instead of one dialog per module.
    QStringList failures;
    QString firstTitle;
    const server::MessageSinkFunction previous = server::installMessageSink([&](const server::ShownMessage &m) {
        // The first message's title heads the combined dialog; the titles of later messages are
        // dropped.
        if (firstTitle.isEmpty())
            firstTitle = m.title;
        // The wrappers put the server's message after the network text in the title.
        failures << (m.detail.isEmpty() ? m.title.section(QLatin1Char('\n'), -1).trimmed() : m.detail);
    });
    for (const QString &code : codes) {
        // Example: with 2 failures already gathered, a sync that raises one message titled
        // "net\nrefused" with no detail adds "refused" at index 2, which then becomes the module's
        // name followed by ": refused".
        const qsizetype before = failures.size();
        ClientBaseData().PointToAndSyncBaseData(code);
        for (qsizetype i = before; i < failures.size(); ++i)
            failures[i] = metadata::GetModuleNameByCode(code) + QStringLiteral(": ") + failures[i];
        forms::StepProgress(metadata::GetModuleNameByCode(code));
    }
    // Later server messages go back to the previous sink; the gathered failures are shown once,
    // joined by CR LF.
    server::installMessageSink(previous);
    forms::CloseProgress();
    if (!failures.isEmpty())
        forms::ShowErrorMessage(firstTitle, failures.join(QStringLiteral("\r\n")));
}

// Returns false only when the developer-info module is missing. Each key, such as QQNo, is looked
// up as a record of that module and its primary name field is read. An empty value leaves the
// global's earlier text in place, and the support caption is rebuilt from QQNo either way.
bool InitDeveloperInfo()
{
    const metadata::TModuleClass *module = metadata::GetModulePropertyByCode(QStringLiteral("frmDeveloperInfo"));
    if (!module)
        return false;
    ClientGlobals &g = Globals();
    const struct {
        const char *code;
        QString *target;
    } texts[] = {{"QQNo", &g.QQNo}, {"DeveloperName", &g.DeveloperName}, {"ApplicationName", &g.ApplicationName},
                 {"WeChatNo", &g.WeChatNo}};
    for (const auto &t : texts) {
        const QString value = ClientBaseData().GetBaseDataFieldValueByCode(module->ModuleCode, QString::fromLatin1(t.code),
                                                          module->PrimaryNameField);
        if (!value.isEmpty())
            *t.target = value;
    }
    g.SupportQQCaption = QStringLiteral("QQ: ") + g.QQNo;
    return true;
}

namespace {

// The order matters. The interface language needs the SystemLanguage set, the metadata needs the
// system data sets, and the login needs the account set and the metadata. The network error text,
// base-data caches, developer info and company texts come after login. The clock is synchronised
// last, and its result is not checked, so start-up continues on local time when the server returns
// none.
bool InitApplication(TfrmMain &main)
{
    ClientGlobals &g = Globals();
    SystemDataLoadResult systemData = LoadSystemData(g.SoftwareDataPath, g.IsInDevelopment, ServerSystemDataFetch());
    if (!systemData.errors.isEmpty()) {
        forms::ShowErrorMessage(forms::Translate(QStringLiteral("无法读取系统数据。")), systemData.errors.join(QStringLiteral("\r\n")));
        return false;
    }
    metadata::SystemDataSets sets;
    // The sets are parsed from the packets before the packets move into the process store;
    // systemData.packets must not be used after the move.
    SystemDataSetsFromPackets(systemData.packets, sets);
    SetSystemDataPackets(std::move(systemData.packets));
    UseInterfaceLanguage(*sets.get(QStringLiteral("SystemLanguage")), g.ConfigIniFileName);
    // Puts the environment in its logged-out state before the account set is chosen.
    TheClientEnvironment().loggedOut();
    if (!InitUserDatabase())
        return false;
    LoadUserDatabaseInfo();
    metadata::LoadModuleData(sets, &sql::ComposeBuiltInReports);
    UseModuleStores(metadata::CurrentModuleStoresShared());
    server::LoadInterfaceHints(metadata::CurrentModuleStores(), sets);
    // -1 lets any employee log in.
    if (!InitLogin(-1))
        return false;
    server::BuildNetworkErrorText();
    forms::TranslateForm(&main);
    LoadBaseDataCaches();
    InitDeveloperInfo();
    main.setWindowTitle(g.ApplicationName);
    // Company name and taxpayer ID come from the first row of the synced company set when it is
    // active; otherwise they keep their current values.
    if (core::DataSet *company = ClientBaseData().GetSyncedBaseDataSet(QStringLiteral("frmCompany")); company && company->isActive()) {
        company->first();
        if (const core::Field *f = company->findField(QStringLiteral("CompanyName")))
            g.CompanyName = f->asString();
        if (const core::Field *f = company->findField(QStringLiteral("TaxpayerID")))
            g.TaxpayerID = f->asString();
    }
    TheServerClock().synchronise();
    return true;
}

} // namespace

// Returns false when the TLS set-up fails, when there is no connection, on a version mismatch
// after handing over to the upgrade, or when InitApplication or the main form's initialisation
// fails.
bool RunAfterShowStartUp(TfrmMain &main)
{
    ClientGlobals &g = Globals();
    // Until the server's system data is read, the messages and the upgrade's download speak the language
    // of the copy on disk.
    UseCachedInterfaceLanguage(g.SoftwareDataPath, g.ConfigIniFileName);
    rpc::ClientOptions options;
    if (g.ServerTls) {
        try {
            // The CA file builds the client TLS context. An error here stops start-up with its
            // message before any connection is attempted.
            options.tls = rpc::TlsContext::forClient(g.ServerCaFile);
        } catch (const rpc::Error &e) {
            forms::ShowErrorMessage(e.message());
            return false;
        }
    }
    server::TfrmBaseClientDataConnection &connection = server::CreateBaseClientDataConnection(g.ServerHost, g.ServerPort, options);
    if (!connection.IsConnected) {
        forms::ShowErrorMessage(server::BuildNetworkErrorText());
        return false;
    }
    const int serverVersion = server::GetVersionNo();
    // Any difference, older or newer, starts the upgrade. The hand-over writes the download link
    // and this executable's path to the config file before the upgrade runs.
    if (serverVersion != ClientVersionNo) {
        // Another version on the server: hand over to the upgrade program, which replaces this one.
        g.ApplicationExeDownloadLink = server::GetApplicationExeDownloadLink();
        WriteUpgradeHandOver(g.ConfigIniFileName, g.ApplicationExeDownloadLink, QCoreApplication::applicationFilePath());
        UpgradeSystem();
        return false;
    }
    if (!InitApplication(main) || !main.InitForm())
        return false;
    // Full screen even where no window manager maximises (a bare X server, a remote session).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    // The timers start last, only once start-up has succeeded and the window is shown.
    main.tmr1sForServerDateTime->start();
    main.LoadRecentMapModuleList();
    main.Timer1ForInitApplication->start();
    return true;
}

} // namespace shell
