#pragma once
// The main menu panel: one item per top-level navigation map (picture, spacer, caption, badge ellipse,
// badge count), laid out again on every resize, and the tab strip's menu of recently opened maps.
#include "shell/RecentMapModules.h"

#include <QList>
#include <QWidget>
#include <functional>

class QMenu;

namespace shell {

// What the menu needs to know of a module.
struct MenuModule {
    int ModuleNo = 0;
    QString ModuleCode;
    QString ModuleTypeCode;
    QString ModuleName;        // translated
    QString ModuleShortName;   // translated
    int ImageIndex = -1;
};

class MainMenuPanel final : public QWidget {
    Q_OBJECT
public:
    explicit MainMenuPanel(QWidget *parent = nullptr);

    // Creates the five controls of every top-level map, in module order (CreateMenuButton).
    void CreateMenuButton(const QList<MenuModule> &modules);
    // Item width and margin from the controls on the panel; false while there is no item.
    bool CalcMenuWidth(int &intItemWidth, int &intMargin) const;
    void ResizeMenuWidth();
    // The main window's key handler: opens the map whose caption ends with "(" + key + ")". True when one did.
    bool HandleMenuKey(const QString &keyCharacter);

signals:
    // A picture, caption or badge was clicked, or its key pressed (MapButtonClick).
    void mapButtonClicked(const QString &moduleCode);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> menuControls() const;
};

// Fills the tab strip's popup menu: item 0 "关闭其它标签", then one item per recent map whose
// triggering opens the map's module number.
void FillRecentMapMenu(QMenu *pmnTab, const QList<RecentMapEntry> &entries, const std::function<void()> &closeOtherTabs,
                       const std::function<void(int moduleNo)> &openMap);

} // namespace shell
