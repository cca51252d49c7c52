#pragma once
// Navigation map rules without widgets: the elements of a map laid out from its map-detail rows,
// the badges and their counts, the fixed buttons, the refresh countdown and the centring.
#include "forms/CustomerReminders.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace core { class DataSet; }

namespace reports {

// One element of a map.
struct MapItemRecordType {
    int SerialNo = 0;                 // from the map-detail row; 0 for elements added by the program
    QString ControlTypeCode;          // "Label", "Button", "Image" or "Shape"
    QString Name;                     // the control's name, unique in the form
    QString ModuleCode;               // opened on click; empty for arrows
    QString Caption;
    int ImageIndex = -1;
    int Left = 0;
    int Top = 0;
    int Height = 0;
    int Width = 0;
    int Tag = 0;                      // index in the element list
    bool IsMessageCountControl = false;
    QString HotKey;
    QString Color;                    // font colour as a decimal number; empty = window text
};

// One row of the map-detail module.
struct MapDetailRow {
    int ModuleNo = 0;                 // the map
    int SerialNo = 0;
    int ParentSerialNo = 0;           // 0 = anchored at the centre
    int ControlTypeNo = 0;
    int ArrowTypeNo = 0;
    int SubModuleNo = 0;
    int LeftOffset = 0;
    int TopOffset = 0;
    int Width = 0;                    // grid cells
    int Height = 0;                   // grid cells
    bool ArrowVisible = false;
    bool ArrowIsOpposite = false;
    QString ArrowImageIndex;          // empty = the arrow type's picture
    QString HotKey;
};

struct MapArrowType {
    QString ArrowTypeCode;
    QString ImageIndex;
    QString OppositeImageIndex;
};

// What a map needs to know about a module.
struct MapModuleInfo {
    int ModuleNo = 0;
    QString ModuleCode;
    QString ModuleName;               // translated
    int ImageIndex = -1;
    bool RequireAudit = false;
    bool VisibleFlag = true;
};

// The lookups behind the map-detail rows.
struct MapCatalog {
    QHash<int, QString> controlTypeCodes;   // ControlTypeNo -> ControlTypeCode
    QHash<int, MapArrowType> arrowTypes;    // ArrowTypeNo -> arrow type
    std::vector<MapModuleInfo> modules;

    const MapModuleInfo *moduleByNo(int moduleNo) const;
    const MapModuleInfo *moduleByCode(const QString &moduleCode) const;
};

struct MapOffset {
    int dx = 0;
    int dy = 0;
};
// Offset of an element from its parent in a direction ("Left", "RightDown" ...); (0, 0) for any other text.
MapOffset ElementOffset(const QString &arrowTypeCode);
// Offset of the arrow picture from the parent.
MapOffset ArrowOffset(const QString &arrowTypeCode);
// Element size from grid cells: 88 x 80 below 2 cells, else cells x 112 - 32.
int ElementWidth(int cells);
int ElementHeight(int cells);

// The anchor of root elements.
MapItemRecordType MapCenter();

struct MapLayout {
    std::vector<MapItemRecordType> items;   // in creation order
    QString error;                          // the system-error text when a parent is missing; elements before it stay
};

// The elements of one map from its rows (in order; a parent must come before its children).
MapLayout LayOutMapItems(const std::vector<MapDetailRow> &rows, const MapCatalog &catalog);

// Rows of `mapModuleNo`: from the first row with that number while consecutive rows have it.
std::vector<MapDetailRow> MapDetailRowsOf(const std::vector<MapDetailRow> &allRows, int mapModuleNo);
// The map-detail rows of a data set (fields as the map-detail module names them). Error text in `error`.
std::vector<MapDetailRow> MapDetailRowsFromDataSet(const core::DataSet &dataSet, QString *error = nullptr);
// Control types and arrow types from their lookup data sets into the catalog.
void FillMapCatalogLookups(const core::DataSet &controlTypes, const core::DataSet &arrowTypes, MapCatalog &catalog);

// ---- badges

enum class BadgeCountKind { None, Birthdays, OverdueContacts, StockOutOfLimits, NearExpiry, UnauditedOrders };
// Which count a module's badge shows; None = no badge.
BadgeCountKind BadgeKindOf(const QString &moduleCode, bool requireAudit);
// The text of a badge: the count, or "99+" above 98.
QString BadgeText(int count);
// The count behind one badge: module code and number of the element's module.
using BadgeCountProvider = std::function<int(BadgeCountKind kind, const QString &moduleCode, int moduleNo)>;

// The customer reminders' rules, shared with the lists that colour them.
using forms::CountBirthdays;
using forms::CountOverdueContacts;
using forms::IsBirthdayToday;

// Where each kind of count comes from. The data sets are the synchronised caches of the customer and
// contact modules; the three remote counts are server calls (their wrapper reports a failure and gives 0).
struct BadgeCountSources {
    std::function<core::DataSet *()> customers;
    std::function<core::DataSet *()> contacts;
    std::function<int()> stockOutOfLimits;
    std::function<int()> nearExpiry;
    std::function<int(int moduleNo)> unauditedOrders;
    std::function<QDateTime()> now;   // the server clock; the local clock when unset
};
// A provider that answers each badge from its source; a missing source counts 0.
BadgeCountProvider MakeBadgeCountProvider(BadgeCountSources sources);

// ---- the form around the elements

// Shift that centres positions between `smallest` and `largest` on a panel of `extent` pixels.
int CenterMapShift(int smallest, int largest, int extent);
// The centring shift, but never moving the first position before `lowestStart`: a map larger than its
// window starts at the top left (below the fixed buttons) and scrolls, instead of losing its first rows.
int ClampedCenterMapShift(int smallest, int largest, int extent, int lowestStart);
// Top of the first map row: below the fixed buttons (top 8, 40 high) and a gap.
inline constexpr int MapTopMargin = 56;
inline constexpr int MapLeftMargin = 8;

struct MapFixedButton {
    QString name;
    QString caption;
    int imageIndex = -1;
    QString moduleCode;               // opened through the element click; empty for exit and refresh
    bool bold = false;
    int left = 0;
    int top = 8;
    int width = 96;
    int height = 40;
};
// The buttons at the top right, from the right edge with 8-pixel gaps: exit, refresh, and (except on the
// system map) about and suggestions. Each is 96 wide, or as wide as `captionWidth` says its caption needs.
std::vector<MapFixedButton> MapFixedButtons(const QString &mapModuleCode, int panelWidth, const MapCatalog &catalog,
                                            const std::function<QString(const QString &)> &translate,
                                            const std::function<int(const QString &caption)> &captionWidth = {});

inline constexpr int MapRefreshSeconds = 600;
inline const QString SystemNavigationMapCode = QStringLiteral("frmMapSystemNavigation");

// The refresh button's caption while counting down: its text before " (" and " (" + seconds + " s)".
QString RefreshCaption(const QString &currentCaption, int seconds);

// The once-a-second countdown to the next badge refresh.
class MapRefreshCountdown final {
public:
    int secondsLeft() const { return m_seconds; }
    // One second; true when the badges are due (never in development mode). Restarts at 600 after 0.
    bool tick(bool inDevelopment);

private:
    int m_seconds = MapRefreshSeconds;
};

enum class MapClickAction { None, Relogin, OpenMap, OpenTab };
// What a click on an element with that module code does (before the map closes).
MapClickAction MapClickActionOf(const QString &moduleCode);

// The map module that shows `subModuleNo` first; 0 when no row does.
int MapOfSubModule(const std::vector<MapDetailRow> &allRows, int subModuleNo);

} // namespace reports
