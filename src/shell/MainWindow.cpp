/*
 * The shell's main window: a menu panel of navigation maps on top, a tab widget of docked module
 * windows, and a system info bar at the bottom. LoadTabForm checks access, then reuses a tab or an
 * open window, or asks the form registry for a new one. Each tab page and its window carry the
 * form name as help keyword, and TabIndexOf, showTabForm and the close paths find each other
 * through that keyword. When the single-shot init timer fires, it opens the system navigation tab
 * and fills the info bar. Keys go first to the current tab's window and then to the menu.
 */
#include "shell/MainWindow.h"

#include "forms/FormProperties.h"
#include "forms/HotKey.h"
#include "forms/ImageList.h"
#include "forms/Translate.h"
#include "forms/uBase.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFunctions.h"
#include "shell/ClientEnvironment.h"
#include "shell/ClientGlobals.h"
#include "shell/FormRegistry.h"
#include "shell/MainMenu.h"
#include "shell/MainMenuPanel.h"
#include "shell/MainTabs.h"
#include "shell/ServerClock.h"
#include "shell/SystemInfoBar.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace shell {

namespace {

// One main window per process. QPointer becomes null once the window is destroyed, so frmMain()
// returns null rather than a dangling pointer.
QPointer<TfrmMain> &MainWindowInstance()
{
    static QPointer<TfrmMain> instance;
    return instance;
}

// Builds a recent-map record with the translated name. An unknown number yields nullopt, so
// LogRecentMapModuleList logs nothing for it.
std::optional<RecentMapModule> RecentMapOf(int moduleNo)
{
    const metadata::TModuleClass *module = metadata::GetModuleProperty(moduleNo);
    if (!module)
        return std::nullopt;
    return RecentMapModule{module->ModuleNo, module->ModuleCode, module->ModuleTypeCode,
                           forms::Translate(module->ModuleName), module->ImageIndex};
}

} // namespace

TfrmMain *frmMain()
{
    return MainWindowInstance();
}

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    // Set first, so frmMain() already works for anything the constructor triggers.
    MainWindowInstance() = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ApplicationTitle);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlMenu = new MainMenuPanel(central);
    pnlMenu->setObjectName(QStringLiteral("pnlMenu"));
    pnlMenu->setFixedHeight(41);
    pnlMain = new QWidget(central);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    // pnlTab is the same widget as pnlMain, not a separate panel.
    pnlTab = pnlMain;
    RzPageControlNavigator = new QTabWidget(pnlMain);
    RzPageControlNavigator->setObjectName(QStringLiteral("RzPageControlNavigator"));
    RzPageControlNavigator->setTabsClosable(true);
    RzPageControlNavigator->setDocumentMode(true);
    mainLayout->addWidget(RzPageControlNavigator);
    pnlBottom = new SystemInfoBar(central);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    layout->addWidget(pnlMenu);
    layout->addWidget(pnlMain, 1);
    layout->addWidget(pnlBottom);
    setCentralWidget(central);

    pmnTab = new QMenu(this);
    // A right-click on the tab strip pops up pmnTab, which holds "close others" and the recent
    // maps.
    RzPageControlNavigator->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RzPageControlNavigator->tabBar(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmnTab->popup(RzPageControlNavigator->tabBar()->mapToGlobal(pos)); });
    connect(RzPageControlNavigator, &QTabWidget::tabCloseRequested, this,
            [this](int index) { RzPageControlNavigatorClose(index); });
    connect(RzPageControlNavigator, &QTabWidget::currentChanged, this, [this](int index) { showTabForm(index); });
    // A click on another tab changes the current one (above); only a click on the current tab needs its own call.
    connect(RzPageControlNavigator, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index == RzPageControlNavigator->currentIndex())
            showTabForm(index);
    });
    connect(pnlMenu, &MainMenuPanel::mapButtonClicked, this, &TfrmMain::MapButtonClick);

    Timer1ForInitApplication = new QTimer(this);
    Timer1ForInitApplication->setSingleShot(true);
    Timer1ForInitApplication->setInterval(1000);
    connect(Timer1ForInitApplication, &QTimer::timeout, this, &TfrmMain::Timer1ForInitApplicationTimer);
    tmr1sForServerDateTime = new QTimer(this);
    tmr1sForServerDateTime->setInterval(1000);
    connect(tmr1sForServerDateTime, &QTimer::timeout, this, [] { TheServerClock().tick(); });

    // rebuildRecentMenu dereferences m_recentMaps, so a list must exist before the menu is first
    // built. LoadRecentMapModuleList later replaces it with one loaded from the INI.
    m_recentMaps = std::make_unique<RecentMapModuleList>(Globals().UserParametersIniFileName);
    rebuildRecentMenu();
}

TfrmMain::~TfrmMain()
{
    m_destroying = true;   // module windows die with their tabs now; nothing to close any more
}

bool TfrmMain::InitForm()
{
    QList<MenuModule> modules;
    const metadata::ModuleStores &stores = metadata::CurrentModuleStores();
    // CreateMenuButton applies the same top-level-map filter again.
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const metadata::TModuleClass *m = stores.ModuleAt(i);
        if (!IsTopLevelMapModule(m->ModuleTypeCode, m->ModuleNo, m->ModuleCode))
            continue;
        modules << MenuModule{m->ModuleNo, m->ModuleCode, m->ModuleTypeCode, forms::Translate(m->ModuleName),
                              forms::Translate(m->ModuleShortName), m->ImageIndex};
    }
    pnlMenu->CreateMenuButton(modules);
    // Fits the new items to the panel's current width in place of the fixed 160-pixel creation
    // width.
    pnlMenu->ResizeMenuWidth();
    return true;
}

bool TfrmMain::CreateSystemInfoLabel()
{
    const ClientGlobals &g = Globals();
    pnlBottom->CreateSystemInfoLabel(
        SystemInfoValues{g.ServerHost, g.UserDatabaseName, TheClientEnvironment().employee().name, ClientVersionNo, g.QQNo});
    return true;
}

int TfrmMain::TabIndexOf(const QString &formName) const
{
    // A tab is found by its page's help keyword, which is the form name. The close paths clear
    // that keyword before removal, so a page waiting for deleteLater is no longer found.
    for (int i = 0; i < RzPageControlNavigator->count(); ++i) {
        if (forms::HelpKeyword(RzPageControlNavigator->widget(i)) == formName)
            return i;
    }
    return -1;
}

namespace {

// A docked window takes the keys once its tab is shown: its last focused control gets the focus back, else the
// window itself.
void FocusDockedForm(QWidget *form)
{
    // Focus already inside the window is left where it is.
    if (form->isAncestorOf(QApplication::focusWidget()))
        return;
    QWidget *last = form->focusWidget();
    (last && last->isVisible() && last->isEnabled() ? last : form)->setFocus(Qt::OtherFocusReason);
}

} // namespace

void TfrmMain::showTabForm(int index)
{
    // currentChanged reports -1 when the last tab goes. During destruction the pages and windows
    // are already being torn down.
    if (index < 0 || m_destroying)
        return;
    QWidget *page = RzPageControlNavigator->widget(index);
    if (QWidget *form = FindOpenForm(forms::HelpKeyword(page))) {
        forms::SetHelpKeyword(form, forms::HelpKeyword(page));
        form->show();
        FocusDockedForm(form);
        // The main window title follows the caption of the current tab.
        setWindowTitle(RzPageControlNavigator->tabText(index));
    }
}

forms::TfrmBase *TfrmMain::CurrentTabForm() const
{
    // Null when no tab is open or the current tab's window is not a TfrmBase.
    return qobject_cast<forms::TfrmBase *>(FindOpenForm(forms::HelpKeyword(RzPageControlNavigator->currentWidget())));
}

bool TfrmMain::handOnToTabForm(const QKeyEvent &event)
{
    if (!IsKeyForTabWindow(event.key(), event.modifiers()))
        return false;
    forms::TfrmBase *form = CurrentTabForm();
    // A key pressed inside the window went through its own key preview already.
    if (!form || form->isAncestorOf(QApplication::focusWidget()))
        return false;
    bool handled = false;
    // DispatchHotKey reports through handled whether the window used the key. An unused key falls
    // through to the menu keys in keyPressEvent.
    forms::DispatchHotKey(form, event.key(), event.modifiers(), &handled);
    return handled;
}

namespace {

// A module window shows the record it is handed; other windows take no key.
// A window being edited keeps the key of its own record: Cancel returns to that one.
void HandKeyTo(QWidget *form, const QString &keyFieldValue)
{
    if (auto *moduleForm = qobject_cast<forms::TfrmBase *>(form); moduleForm && !keyFieldValue.isEmpty() &&
                                                                  !IsFormBeingEdited(form))
        moduleForm->KeyFieldValue = keyFieldValue;
}

} // namespace

bool TfrmMain::LoadTabForm(const QString &strFormName, const QString &strKeyFieldValue)
{
    if (strFormName.isEmpty())
        return false;
    // When access to an Order module is denied, its report module's tab is opened instead, and the
    // recursive call checks access to it. The result is still false.
    if (!CheckModuleAccess(strFormName)) {
        const metadata::TModuleClass *module = metadata::GetModulePropertyByCode(strFormName);
        if (module && module->ModuleTypeCode == QStringLiteral("Order")) {
            if (const metadata::TModuleClass *report = metadata::GetModuleProperty(module->ReportModuleNo))
                LoadTabForm(report->ModuleCode);
        }
        return false;
    }
    // An existing tab is reused: its window gets the key value and the tab is shown even if
    // already current. The result tells whether the window still exists.
    if (const int existing = TabIndexOf(strFormName); existing >= 0) {
        HandKeyTo(FindOpenForm(strFormName), strKeyFieldValue);
        RzPageControlNavigator->setCurrentIndex(existing);
        showTabForm(existing);
        return FindOpenForm(strFormName) != nullptr;
    }
    // A window that is open but not in a tab is docked rather than created a second time.
    QWidget *form = FindOpenForm(strFormName);
    if (!form)
        form = CreateModuleForm(strFormName);
    if (!form)
        return false;   // the registry has said why; no empty tab is left behind
    HandKeyTo(form, strKeyFieldValue);
    // A window marked modal-only (the about box, the suggestion form) opens as a dialog, not as a tab.
    if (auto *dialog = qobject_cast<QDialog *>(form); dialog && dialog->property(ModalOnlyProperty).toBool()) {
        dialog->exec();
        delete dialog;
        return true;
    }
    // The window is reparented into a fresh page with a margin-free layout. Both the window and
    // the page get the form name as help keyword, which is how TabIndexOf and showTabForm pair
    // them.
    auto *page = new QWidget;
    page->setObjectName(TabPageName(strFormName));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    form->setParent(page, Qt::Widget);
    // However wide a window's own rows of controls are, it never widens the main window (and with it every
    // tab) beyond the screen: what does not fit is cut off in that window alone.
    form->setMinimumSize(1, 1);
    pageLayout->addWidget(form);
    form->show();
    forms::SetHelpKeyword(form, strFormName);
    forms::SetHelpKeyword(page, strFormName);
    const metadata::TModuleClass *module = metadata::GetModulePropertyByCode(strFormName);
    // The caption is the window's own title, or the module's translated name when that title is
    // empty and the module is known.
    const QString caption = form->windowTitle().isEmpty() && module ? forms::Translate(module->ModuleName)
                                                                   : form->windowTitle();
    const int index = module && module->ImageIndex >= 0
                          ? RzPageControlNavigator->addTab(page, forms::ImageListIcon(module->ImageIndex), caption)
                          : RzPageControlNavigator->addTab(page, caption);
    RzPageControlNavigator->setTabToolTip(index, caption);
    RzPageControlNavigator->setCurrentIndex(index);
    FocusDockedForm(form);   // the window's own keys (a map's element keys, F-keys) work at once
    setWindowTitle(caption);
    // A window that closes itself takes its tab with it.
    connect(form, &QObject::destroyed, this, [this, strFormName] {
        // After RzPageControlNavigatorClose, the page keyword is already cleared, so this finds no
        // tab and nothing is removed twice.
        if (!m_destroying)
            CloseMainFormTagSheet(strFormName);
    });
    if (auto *moduleForm = qobject_cast<forms::TfrmBase *>(form)) {
        // TabKey lets the window ask for its own tab to close through tabCloseRequested.
        moduleForm->TabKey = strFormName;
        connect(moduleForm, &forms::TfrmBase::tabCloseRequested, this,
                [this](const QString &tabKey) { CloseMainFormTagSheet(tabKey); });
    }
    return true;
}

// Brings a docked window's tab forward. Failing that, it shows and activates an open window of
// that name; anything else is ignored.
void TfrmMain::tabButtonClick(QObject *sender)
{
    const QString formName = forms::HelpKeyword(sender);
    if (const int index = TabIndexOf(formName); index >= 0) {
        RzPageControlNavigator->setCurrentIndex(index);
        showTabForm(index);
    } else if (QWidget *form = FindOpenForm(formName)) {
        form->show();
        form->activateWindow();
    }
}

void TfrmMain::CloseMainFormTagSheet(const QString &strFormName)
{
    const int index = TabIndexOf(strFormName);
    if (index < 0)
        return;
    QWidget *page = RzPageControlNavigator->widget(index);
    // The keyword is cleared before removal, so TabIndexOf stops finding this page while
    // deleteLater waits. The docked window is a child of the page and goes with it.
    forms::SetHelpKeyword(page, QString());
    RzPageControlNavigator->removeTab(index);
    page->deleteLater();
}

bool TfrmMain::RzPageControlNavigatorClose(int index)
{
    QWidget *page = RzPageControlNavigator->widget(index);
    if (!page)
        return false;
    const QString keyword = forms::HelpKeyword(page);
    // The system navigation tab refuses to close.
    if (!CanCloseTab(keyword))
        return false;
    if (QWidget *form = FindOpenForm(keyword)) {
        forms::SetHelpKeyword(form, QString());
        // The window is detached and deleted on its own. Its destroyed handler runs in the event
        // loop after the page keyword below is cleared, so it finds no tab.
        form->setParent(nullptr);
        form->deleteLater();
    }
    forms::SetHelpKeyword(page, QString());
    RzPageControlNavigator->removeTab(RzPageControlNavigator->indexOf(page));
    page->deleteLater();
    return true;
}

void TfrmMain::NCloseOtherTabsClick()
{
    QStringList keywords;
    for (int i = 0; i < RzPageControlNavigator->count(); ++i)
        keywords << forms::HelpKeyword(RzPageControlNavigator->widget(i));
    // The active tab's keyword is kept so that the tab can be made current again once the indexes
    // shift.
    const QString active = forms::HelpKeyword(RzPageControlNavigator->currentWidget());
    // Indexes come last first, so each close leaves the earlier indexes valid.
    for (const int index : TabsToCloseForOthers(keywords, active))
        RzPageControlNavigatorClose(index);
    // The active tab is never closed by this pass. Its index is looked up again because earlier
    // tabs may be gone.
    RzPageControlNavigator->setCurrentIndex(TabIndexOf(active));
}

void TfrmMain::rebuildRecentMenu()
{
    // A recent map opens as a modal dialog of its module, without an access check.
    FillRecentMapMenu(
        pmnTab, m_recentMaps->entries(), [this] { NCloseOtherTabsClick(); },
        [](int moduleNo) { OpenModuleDialog(metadata::GetModuleCodeByNo(moduleNo), false); });
}

void TfrmMain::LoadRecentMapModuleList()
{
    // Replaces the list with a freshly loaded one, handing load RecentMapOf to resolve the stored
    // numbers.
    m_recentMaps = std::make_unique<RecentMapModuleList>(Globals().UserParametersIniFileName);
    m_recentMaps->load(RecentMapOf);
    rebuildRecentMenu();
}

void TfrmMain::LogRecentMapModuleList(int moduleNo)
{
    const std::optional<RecentMapModule> map = RecentMapOf(moduleNo);
    // The menu is rebuilt only when log reports a change.
    if (map && m_recentMaps->log(*map))
        rebuildRecentMenu();
}

void TfrmMain::MapButtonClick(const QString &moduleCode)
{
    // A menu item opens its map as a modal dialog, not as a tab.
    ShowMapDialog(moduleCode);
}

void TfrmMain::Timer1ForInitApplicationTimer()
{
    // The system navigation map opens first, then the test tab (in development only), then the
    // info bar labels.
    LoadTabForm(SystemNavigationTab);
    if (Globals().IsInDevelopment)
        LoadTabForm(DeveloperTestTab);
    CreateSystemInfoLabel();
}

void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    // Order: keys meant for the current tab's window, then a typed character matched against the
    // menu captions, then default handling.
    if (handOnToTabForm(*event))
        return;
    if (!event->text().isEmpty() && pnlMenu->HandleMenuKey(event->text()))
        return;
    QMainWindow::keyPressEvent(event);
}

} // namespace shell
