#pragma once
// The main window: menu of top-level maps, tabs tied to module windows by name, recent maps, the
// system-information bar.
#include "shell/RecentMapModules.h"

#include <QMainWindow>
#include <memory>

class QMenu;
class QTabWidget;
class QTimer;

namespace forms {
class TfrmBase;
}

namespace shell {

class MainMenuPanel;
class SystemInfoBar;

class TfrmMain final : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    MainMenuPanel *pnlMenu = nullptr;
    QWidget *pnlMain = nullptr;
    QWidget *pnlTab = nullptr;
    QTabWidget *RzPageControlNavigator = nullptr;
    SystemInfoBar *pnlBottom = nullptr;
    QMenu *pmnTab = nullptr;
    QTimer *Timer1ForInitApplication = nullptr;
    QTimer *tmr1sForServerDateTime = nullptr;

    // The main menu, one item per top-level map of the current module stores.
    bool InitForm();
    bool CreateSystemInfoLabel();
    bool LoadTabForm(const QString &strFormName, const QString &strKeyFieldValue = {});
    void CloseMainFormTagSheet(const QString &strFormName);
    // The tab strip's close button; false (and nothing closed) for the system map.
    bool RzPageControlNavigatorClose(int index);
    void NCloseOtherTabsClick();
    void LoadRecentMapModuleList();
    void LogRecentMapModuleList(int moduleNo);
    void MapButtonClick(const QString &moduleCode);
    // Shows the open window named by the sender's help keyword.
    void tabButtonClick(QObject *sender);
    // The tab page of a form name; -1 when none.
    int TabIndexOf(const QString &formName) const;
    // The module window of the current tab; nullptr for a map or no tab.
    forms::TfrmBase *CurrentTabForm() const;
    // One second after start-up: the system map tab and the information bar.
    void Timer1ForInitApplicationTimer();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showTabForm(int index);
    // Function keys and Ctrl combinations pressed outside the current tab's window go to it; true when used.
    bool handOnToTabForm(const QKeyEvent &event);
    void rebuildRecentMenu();

    std::unique_ptr<RecentMapModuleList> m_recentMaps;
    bool m_destroying = false;
};

// The process's main window (nullptr before it exists).
TfrmMain *frmMain();

} // namespace shell
