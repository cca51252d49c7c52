#pragma once
// The main menu of navigation maps: which maps get an item, how wide the items are, where each of the
// five controls of an item sits, and which item a key opens.
#include <QString>
#include <QStringList>

namespace shell {

inline constexpr int ControlsPerMenuItem = 5;
inline constexpr int MenuPictureWidth = 32;
inline constexpr int MenuSpacerWidth = 16;
inline constexpr int MenuBadgeWidth = 24;
inline constexpr int MenuItemWidthBeforeLayout = 160;

// The control number (0 picture, 1 spacer, 2 caption, 3 badge ellipse, 4 badge count) within its item.
enum MenuControl { MenuPicture = 0, MenuSpacer = 1, MenuCaption = 2, MenuBadgeShape = 3, MenuBadgeCount = 4 };

// A map of its own on the main menu: type "Map", number a multiple of 1000, not the system map.
bool IsTopLevelMapModule(const QString &moduleTypeCode, int moduleNo, const QString &moduleCode);

// The caption of an item: name + " (" + short name + ")" (both already translated).
QString MenuItemCaption(const QString &moduleName, const QString &moduleShortName);

// Item width and margin for `controlCount` controls on a menu panel `panelWidth` wide. False (width 1,
// margin 32) while fewer controls than one item has exist.
bool CalcMenuWidth(int panelWidth, int controlCount, int &intItemWidth, int &intMargin);

// Where the controls of item k sit.
struct MenuItemGeometry {
    int pictureLeft = 0;
    int spacerLeft = 0;
    int spacerWidth = MenuSpacerWidth;
    int captionLeft = 0;
    int captionWidth = 0;
    int badgeLeft = 0;   // ellipse and count label
};
// When the item is created (item width 160 before the first layout).
MenuItemGeometry CreatedMenuItemGeometry(int k, int itemWidth);
// When the menu is laid out again (resize).
MenuItemGeometry ResizedMenuItemGeometry(int k, int itemWidth, int margin);

// The item whose caption ends with "(" + key + ")" (exact comparison); the first wins; -1 when none.
int MenuItemIndexForKey(const QStringList &labelCaptions, const QString &keyCharacter);

} // namespace shell
