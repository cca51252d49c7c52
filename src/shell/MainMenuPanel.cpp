/*
 * Builds and lays out the main menu panel. CreateMenuButton adds five child controls per top-level
 * map and tags each one with item index × 5 + control number. ResizeMenuWidth, run on every
 * resize, repositions the controls from those tags alone. A click on a picture, caption or badge
 * count, or a typed key matched against the caption texts, emits mapButtonClicked with the
 * module's code. FillRecentMapMenu separately rebuilds the tab strip's popup of recent maps.
 */
#include "MainMenuPanel.h"

#include "forms/ClickableLabel.h"
#include "forms/FormProperties.h"
#include "forms/GradientPaint.h"
#include "forms/ImageList.h"
#include "forms/Translate.h"
#include "shell/MainMenu.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace shell {

namespace {

constexpr int MenuHeight = 41;
constexpr int PictureSize = 32;
constexpr int BadgeSize = 24;

using MenuLabel = forms::ClickableLabel;

// A red filled circle, inset by one pixel on each side so the antialiased edge stays inside the
// widget.
class BadgeEllipse final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(220, 30, 30));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// Reads the tag set in CreateMenuButton. A control without a tag reads as 0, which is item 0's
// picture.
int tagOf(const QWidget *control)
{
    return control->property("tag").toInt();
}

} // namespace

MainMenuPanel::MainMenuPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlMenu"));
    setFixedHeight(MenuHeight);
}

// Every direct child counts as a menu control. Both the item count in CalcMenuWidth and the tag
// walk in ResizeMenuWidth rely on the panel having no other direct children.
QList<QWidget *> MainMenuPanel::menuControls() const
{
    return findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

void MainMenuPanel::CreateMenuButton(const QList<MenuModule> &modules)
{
    // With no controls on the panel yet, CalcMenuWidth returns false, so items are placed 160 wide
    // with no margin. TfrmMain::InitForm then calls ResizeMenuWidth to fit them to the panel.
    int itemWidth = 0, margin = 0;
    if (!CalcMenuWidth(itemWidth, margin))
        itemWidth = MenuItemWidthBeforeLayout;
    // (41 − 32) / 2 = 4 centres the picture vertically. The badge controls sit 4 pixels higher, at
    // y 0.
    const int top = (MenuHeight - PictureSize) / 2;
    // k counts only the items actually created, so tags stay contiguous when non-map modules are
    // skipped.
    int k = 0;
    for (const MenuModule &module : modules) {
        if (!IsTopLevelMapModule(module.ModuleTypeCode, module.ModuleNo, module.ModuleCode))
            continue;
        const QString caption = MenuItemCaption(module.ModuleName, module.ModuleShortName);
        const MenuItemGeometry g = CreatedMenuItemGeometry(k, itemWidth);
        const QString code = module.ModuleCode;
        // The code is captured by value, so each item's clickable controls emit their own module
        // code.
        const auto open = [this, code] { emit mapButtonClicked(code); };

        auto *picture = new MenuLabel(this);
        picture->setObjectName(QStringLiteral("dynamicImage_") + code);
        picture->setPixmap(forms::ImageListPixmap(module.ImageIndex, PictureSize));
        picture->setGeometry(g.pictureLeft, top, PictureSize, PictureSize);
        picture->setToolTip(caption);
        picture->setCursor(Qt::PointingHandCursor);
        picture->onClick = open;

        auto *spacer = new QLabel(this);
        spacer->setObjectName(QStringLiteral("dynamicLabel_Space_") + code);
        spacer->setGeometry(g.spacerLeft, top, g.spacerWidth, PictureSize);

        auto *label = new MenuLabel(caption, this);
        label->setObjectName(QStringLiteral("dynamicLabel_") + code);
        label->setGeometry(g.captionLeft, top, g.captionWidth, PictureSize);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setToolTip(caption);
        label->elideText = true;
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setCursor(Qt::PointingHandCursor);
        label->onClick = open;

        auto *ellipse = new BadgeEllipse(this);
        ellipse->setObjectName(QStringLiteral("dynamicShape_") + code + QStringLiteral("_MessageCount"));
        ellipse->setGeometry(g.badgeLeft, top - 4, BadgeSize, BadgeSize);
        ellipse->hide();

        auto *count = new MenuLabel(this);
        count->setObjectName(QStringLiteral("dynamicLabel_") + code + QStringLiteral("_MessageCount"));
        count->setGeometry(g.badgeLeft, top - 4, BadgeSize, BadgeSize);
        count->setAlignment(Qt::AlignCenter);
        QFont small = count->font();
        small.setPixelSize(10);
        small.setBold(true);
        count->setFont(small);
        QPalette white = count->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        count->setPalette(white);
        count->setCursor(Qt::PointingHandCursor);
        count->onClick = open;
        count->hide();
        // The count shares the ellipse's rectangle and is raised so its text paints over the red
        // circle.
        count->raise();

        QWidget *const controls[ControlsPerMenuItem] = {picture, spacer, label, ellipse, count};
        for (int j = 0; j < ControlsPerMenuItem; ++j) {
            // Tag = item × 5 + control number; for example, item 2's caption gets 12.
            // ResizeMenuWidth decodes it with / 5 and % 5.
            controls[j]->setProperty("tag", k * ControlsPerMenuItem + j);
            // The module code goes onto the three clickable controls as their help keyword.
            // HandleMenuKey reads it back from the matched label.
            if (j == MenuPicture || j == MenuCaption || j == MenuBadgeCount)
                forms::SetHelpKeyword(controls[j], code);
        }
        ++k;
    }
}

bool MainMenuPanel::CalcMenuWidth(int &intItemWidth, int &intMargin) const
{
    return shell::CalcMenuWidth(width(), int(menuControls().size()), intItemWidth, intMargin);
}

void MainMenuPanel::ResizeMenuWidth()
{
    int itemWidth = 0, margin = 0;
    // No complete item yet, so there is nothing to move.
    if (!CalcMenuWidth(itemWidth, margin))
        return;
    for (QWidget *control : menuControls()) {
        const int tag = tagOf(control);
        // The item index and control number come from the tag only, so the order in which
        // findChildren returns controls does not matter.
        const MenuItemGeometry g = ResizedMenuItemGeometry(tag / ControlsPerMenuItem, itemWidth, margin);
        // The picture and badges only move. The spacer and caption also take new widths.
        switch (tag % ControlsPerMenuItem) {
        case MenuPicture:
            control->move(g.pictureLeft, control->y());
            break;
        case MenuSpacer:
            control->setGeometry(g.spacerLeft, control->y(), g.spacerWidth, control->height());
            break;
        case MenuCaption:
            control->setGeometry(g.captionLeft, control->y(), g.captionWidth, control->height());
            break;
        // The ellipse (3) and the count (4) share badgeLeft.
        default:
            control->move(g.badgeLeft, control->y());
            break;
        }
    }
}

bool MainMenuPanel::HandleMenuKey(const QString &keyCharacter)
{
    // labels and captions are filled in step, so the index MenuItemIndexForKey returns selects the
    // matching label, whose help keyword is the emitted module code.
    QStringList captions;
    QList<QLabel *> labels;
    for (QWidget *control : menuControls()) {
        if (auto *label = qobject_cast<QLabel *>(control)) {
            labels << label;
            captions << label->text();
        }
    }
    const int index = MenuItemIndexForKey(captions, keyCharacter);
    if (index < 0)
        return false;
    emit mapButtonClicked(forms::HelpKeyword(labels[index]));
    return true;
}

void MainMenuPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every resize of the panel lays the items out again, so they follow the width of the main
    // window.
    ResizeMenuWidth();
}

void MainMenuPanel::paintEvent(QPaintEvent *)
{
    const QColor window = palette().color(QPalette::Window);
    // Paints a vertical gradient from slightly lighter to slightly darker than the palette's
    // window colour.
    forms::PaintVerticalGradient(this, window.lighter(108), window.darker(110));
}

void FillRecentMapMenu(QMenu *pmnTab, const QList<RecentMapEntry> &entries, const std::function<void()> &closeOtherTabs,
                       const std::function<void(int moduleNo)> &openMap)
{
    // clear removes the previous actions and their connections, so rebuilding does not stack
    // duplicate items.
    pmnTab->clear();
    QAction *closeOthers = pmnTab->addAction(forms::Translate(QStringLiteral("关闭其它标签")));
    closeOthers->setObjectName(QStringLiteral("NCloseOtherTabs"));
    // The callbacks are copied into the lambdas and checked at trigger time, so an empty
    // std::function makes its item do nothing.
    QObject::connect(closeOthers, &QAction::triggered, pmnTab, [closeOtherTabs] {
        if (closeOtherTabs)
            closeOtherTabs();
    });
    for (const RecentMapEntry &entry : entries) {
        QAction *item = pmnTab->addAction(forms::ImageListIcon(entry.imageIndex), entry.caption);
        item->setData(entry.moduleNo);
        const int moduleNo = entry.moduleNo;
        QObject::connect(item, &QAction::triggered, pmnTab, [openMap, moduleNo] {
            if (openMap)
                openMap(moduleNo);
        });
    }
}

} // namespace shell
