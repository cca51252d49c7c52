// What the order window shows, against the in-process server with the demo account set: its button bar, entry
// line and line buttons at the widths of common screens (every button whole, as wide as its caption needs, none
// over another, all inside their panel, the grid below them; with YC_SCREENSHOT_DIR set each width is saved as
// 09-order-bars-<width>.png), and the grid's menu, which offers only the line buttons the module shows.
#include "QtTestApp.h"

#include "OrderWindowFixture.h"

#include "orders/OrderLineEntry.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>

namespace {

using namespace orderwindowtest;

// The panel's shown widgets: each inside it, whole, and clear of the others.
void ExpectWholeAndApart(QWidget *panel)
{
    QList<QWidget *> items;
    for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            items << child;
    ASSERT_GE(items.size(), 9) << panel->objectName().toStdString();
    for (QWidget *item : items) {
        const std::string name = item->objectName().toStdString();
        EXPECT_TRUE(panel->rect().contains(item->geometry())) << name;
        EXPECT_GE(item->width(), item->sizeHint().width()) << name << " is cut";
        for (QWidget *other : items) {
            if (other != item) {
                EXPECT_FALSE(item->geometry().intersects(other->geometry())) << name << " over " << other->objectName().toStdString();
            }
        }
    }
}

TEST_F(OrderWindow, ButtonBarsAndEntryLineStayWholeAtTheWidthsOfCommonScreens)
{
    auto form = open(SalesDelivery);
    form->FormIsInitialized = true;   // initialised by open()
    form->show();
    fillNew(*form, {{1, 1, 1, 2, 59}});
    for (const int width : {1280, 1024, 800}) {
        SCOPED_TRACE(width);
        form->resize(width, 700);
        QApplication::processEvents();
        ExpectWholeAndApart(form->pnlTop);
        ExpectWholeAndApart(form->pnlBottom);
        EXPECT_GE(form->pnlMainHead->y(), form->pnlTop->geometry().bottom());
        EXPECT_GE(form->pnlDetail->y(), form->pnlBottom->geometry().bottom());
        if (const QString dir = qEnvironmentVariable("YC_SCREENSHOT_DIR"); !dir.isEmpty()) {
            EXPECT_TRUE(form->grab().save(QDir(dir).filePath(QStringLiteral("09-order-bars-%1.png").arg(width))));
        }
    }
    // Wide enough for one row each: the bars are no higher than their buttons need.
    form->resize(2600, 700);
    QApplication::processEvents();
    EXPECT_LE(form->pnlTop->height(), form->btnAdd->height() + 8);
    EXPECT_LE(form->pnlBottom->height(), form->btnAddNewRow->height() + 8);
    form->btnCancelClick();
    form->hide();
}

TEST_F(OrderWindow, TheGridMenuOffersOnlyTheLineButtonsTheModuleShows)
{
    const struct {
        const char *module;
        bool importShown;
    } cases[] = {{"frmSaleOrder", true}, {"frmRetailOrder", false}};   // a retail sale imports no lines
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module);
        auto form = open(QString::fromLatin1(c.module));
        form->btnAddClick();
        ASSERT_TRUE(form->isEditing());
        EXPECT_EQ(form->btnImport->isHidden(), !c.importShown);
        QAction *import = nullptr;
        for (QAction *item : form->pmnDetail->actions())
            if (item->data().value<QPushButton *>() == form->btnImport)
                import = item;
        ASSERT_NE(import, nullptr);
        EXPECT_EQ(import->isVisible(), c.importShown);
        form->btnCancelClick();
    }
}

} // namespace
