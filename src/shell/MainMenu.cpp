/*
 * Pure layout and lookup rules that MainMenuPanel applies to its widgets. They decide which map
 * modules get a menu item, build the item caption, fit the item width and margin to the panel,
 * place each item's five controls at creation and on resize, and pick the item a typed key
 * selects.
 */
#include "MainMenu.h"

namespace shell {

bool IsTopLevelMapModule(const QString &moduleTypeCode, int moduleNo, const QString &moduleCode)
{
    return moduleTypeCode == QLatin1String("Map") && moduleNo % 1000 == 0
           && moduleCode != QLatin1String("frmMapSystemNavigation");
}

QString MenuItemCaption(const QString &moduleName, const QString &moduleShortName)
{
    return moduleName + QStringLiteral(" (") + moduleShortName + QLatin1Char(')');
}

bool CalcMenuWidth(int panelWidth, int controlCount, int &intItemWidth, int &intMargin)
{
    constexpr int MaxItemWidth = 256;
    intItemWidth = 1;
    intMargin = 32;
    if (controlCount < ControlsPerMenuItem)
        return false;
    const int items = controlCount / ControlsPerMenuItem;
    // Halves the margin until the item width is at least eight times the margin, or the margin
    // reaches 1. Example: a panel 300 wide with 15 controls (3 items) gives margin 32 → width 89
    // (ratio 2), margin 16 → 94 (ratio 5), margin 8 → 97 (ratio 12), where it stops.
    do {
        intItemWidth = qMin((panelWidth - intMargin) / items, MaxItemWidth);
        if (intItemWidth / intMargin >= 8)
            break;
        intMargin /= 2;
    } while (intMargin > 1);
    return true;
}

MenuItemGeometry CreatedMenuItemGeometry(int k, int itemWidth)
{
    // Example with k 1 and width 160: picture at 160, spacer at 192, caption at 208 and 112 wide,
    // badge at 296.
    MenuItemGeometry g;
    g.pictureLeft = k * itemWidth;
    g.spacerLeft = g.pictureLeft + MenuPictureWidth;
    g.spacerWidth = MenuSpacerWidth;
    g.captionLeft = g.spacerLeft + g.spacerWidth;
    g.captionWidth = itemWidth - MenuSpacerWidth - MenuPictureWidth;
    g.badgeLeft = g.captionLeft + g.captionWidth - MenuBadgeWidth;
    return g;
}

MenuItemGeometry ResizedMenuItemGeometry(int k, int itemWidth, int margin)
{
    // Here the caption runs to the item's right edge and the badge is right-aligned in the item.
    // Example with k 1, width 97 and margin 8: picture at 105, spacer at 137 and 2 wide, caption
    // at 139 and 55 wide, badge at 170.
    MenuItemGeometry g;
    g.pictureLeft = k * itemWidth + margin;
    g.spacerLeft = g.pictureLeft + MenuPictureWidth;
    g.spacerWidth = margin / 4;
    g.captionLeft = g.spacerLeft + g.spacerWidth;
    g.captionWidth = (k + 1) * itemWidth - g.captionLeft;
    g.badgeLeft = (k + 1) * itemWidth - MenuBadgeWidth;
    return g;
}

int MenuItemIndexForKey(const QStringList &labelCaptions, const QString &keyCharacter)
{
    if (keyCharacter.isEmpty())
        return -1;
    const QString mark = QLatin1Char('(') + keyCharacter + QLatin1Char(')');
    for (int i = 0; i < labelCaptions.size(); ++i) {
        if (labelCaptions[i].endsWith(mark))
            return i;
    }
    return -1;
}

} // namespace shell
