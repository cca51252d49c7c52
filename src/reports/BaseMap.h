#pragma once
// The navigation map window: the elements of MapLayout as controls on a gradient panel, their badges,
// the fixed buttons, keys and the ten-minute badge refresh. Everything outside the map (module rights,
// counts from the server, opening modules, the main window's menu) comes in through MapEnvironment.
#include "reports/MapLayout.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QScrollArea;
class QTimer;
class QPushButton;

namespace reports {

struct MapEnvironment {
    MapCatalog catalog;                                   // modules (names translated), control and arrow types
    std::vector<MapDetailRow> detailRows;                 // every map-detail row, maps contiguous
    bool systemAdministrator = false;                     // every element enabled
    std::function<bool(const QString &moduleCode)> hasModuleRight;   // unset: every module allowed
    BadgeCountProvider badgeCount;                        // unset: every count is 0
    std::function<void()> relogin;                        // "frmEmployeeLogin"
    std::function<void(const QString &mapCode)> openMap;  // codes beginning with "frmMap"
    std::function<void(const QString &moduleCode)> openTab;
    std::function<void(const MapModuleInfo &map)> reportRecentMap;   // on every showing
    QPointer<QWidget> mainWindow;                         // holds the menu badges by name
};

// The gradient background of a map.
class MapPanel final : public QWidget {
    Q_OBJECT
public:
    explicit MapPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TfrmBaseMap : public QDialog {
    Q_OBJECT
public:
    TfrmBaseMap(const QString &mapModuleCode, std::shared_ptr<const MapEnvironment> environment, QWidget *parent = nullptr);
    ~TfrmBaseMap() override;

    MapRefreshCountdown CountDownToRefresh;
    bool FormIsInitialized = false;
    MapItemRecordType miCenter = MapCenter();
    std::vector<MapItemRecordType> arrMapItem;
    MapModuleInfo MP;
    MapPanel *pnlMain = nullptr;
    QScrollArea *scrollArea = nullptr;
    QTimer *Timer1 = nullptr;
    QPushButton *btnRefresh = nullptr;

    const MapEnvironment &environment() const { return *m_environment; }
    // The control created for an element, by the element's name.
    QWidget *controlOf(const QString &elementName) const;

    // One second of the refresh countdown (the timer's handler).
    void Timer1Timer();
    // Recounts the badges with the given counts; returns the total.
    int refreshBadges(const BadgeCountProvider &provider);

public slots:
    void btnMapItemClick();
    void btnRefreshClick();
    void btnExitClick();

protected:
    virtual void InitMapItem();
    virtual void InitMapForm();
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A map docked in a tab of the main window is a home screen there: it never closes itself, or its tab
    // would stay behind empty.
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void handleClick(QWidget *control);
    void createControls();
    void createFixedButtons();
    void centerMapItems();
    void fitPanel();
    bool isDocked() const { return !isWindow(); }
    bool elementEnabled(const QString &moduleCode) const;
    std::shared_ptr<const MapEnvironment> m_environment;
};

// The badge counts as the client has them: unaudited documents, stock out of its limits and expiring stock
// from the server, birthdays and overdue contacts from the cached rows of "frmCustomer" and
// "frmCustomerContact" (`cachedRows` gives a synchronised cache, nullptr when there is none).
BadgeCountProvider ServerBadgeCounts(std::function<core::DataSet *(const QString &moduleCode)> cachedRows,
                                     std::function<QDateTime()> now);

// Every map window that exists (shown or kept for the next showing).
QList<TfrmBaseMap *> OpenMapForms();

// Recounts the badges of the open map with that code and updates the main window's badge; 0 when none is open.
int RefreshMapMessageCounts(const QString &mapModuleCode, const BadgeCountProvider &provider);
// The same with the map's own count provider.
int RefreshMapMessageCounts(const QString &mapModuleCode);
// Refreshes the map that shows the module (after auditing a document of it).
int RefreshMapOfSubModule(int moduleNo);

// Shows or hides the main window's badge of a map ("dynamicLabel_" + code + "_MessageCount" and
// "dynamicShape_" + code + "_MessageCount"); nothing when either is missing.
void UpdateMainWindowMapBadge(QWidget *mainWindow, const QString &mapModuleCode, int total);

} // namespace reports
