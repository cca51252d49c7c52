/*
 * Checks the shared progress window and the picture list used by forms. The progress test runs one
 * full ShowProgress, StepProgress and CloseProgress cycle, then a second one, reading the window's
 * title, size and bar position after each call. The image tests treat indices below
 * FirstSinglePicture as groups of four (normal, hot, disabled, empty fourth slot). Indices from
 * FirstSinglePicture on are single pictures, and 500 to 507 are map arrows. The last test has
 * AttachImageList give a button its picture from its "imageIndex" property.
 */
#include "QtTestApp.h"

#include "forms/ImageList.h"
#include "forms/PublicProgressBar.h"

#include <QImage>
#include <QSet>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace forms;

namespace {

TEST(Progress, StepsShowTitlePositionAndItem)
{
    testApp();
    // Opens the window with a title and a total of 13 steps; the bar starts at 0.
    ShowProgress("初始化【系统数据】", 13);
    TfrmPublicProgressBar *form = frmPublicProgressBar();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->size(), QSize(634, 20));
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    StepProgress("Module");
    StepProgress("ModuleSQL");
    EXPECT_EQ(form->ProgressBar1->value(), 2);
    // The title is built as "title position / total item", so after the second step it reads "… 2
    // / 13 ModuleSQL".
    EXPECT_EQ(form->windowTitle(), "初始化【系统数据】 2 / 13 ModuleSQL");
    CloseProgress();
    EXPECT_FALSE(form->isVisible());
    // Closing hides the window and leaves the bar at the full total, even though only two of 13
    // steps were taken.
    EXPECT_EQ(form->ProgressBar1->value(), 13);

    // A second operation starts from 0 again with its own title.
    ShowProgress("加载", 2);
    StepProgress("frmGoods");
    EXPECT_EQ(form->windowTitle(), "加载 1 / 2 frmGoods");
    CloseProgress();
}

TEST(ImageList, GroupsOfNormalHotAndDisabledPictures)
{
    testApp();
    // Indices 16, 17 and 18 share one theme name, while 19, the fourth slot of the group, and -1
    // have none.
    EXPECT_EQ(ImageThemeIconName(16), ImageThemeIconName(17));
    EXPECT_EQ(ImageThemeIconName(16), ImageThemeIconName(18));
    EXPECT_TRUE(ImageThemeIconName(19).isEmpty());
    EXPECT_TRUE(ImageThemeIconName(-1).isEmpty());
    EXPECT_TRUE(ImageListPixmap(-1).isNull());

    const QImage normal = ImageListPixmap(16).toImage();
    const QImage hot = ImageListPixmap(17).toImage();
    const QImage disabled = ImageListPixmap(18).toImage();
    ASSERT_FALSE(normal.isNull());
    EXPECT_NE(normal, hot);
    EXPECT_NE(normal, disabled);
}

TEST(ImageList, EveryTableEntryIsAnInstalledPicture)
{
    testApp();
    // Stepping by four visits only the first index of each group below 1000; empty entries are
    // skipped, and every named one must load a pixmap.
    for (int index = 0; index < 1000; index += 4) {
        if (ImageThemeIconName(index).isEmpty())
            continue;
        EXPECT_FALSE(ImageListPixmap(index).isNull()) << index << " " << ImageThemeIconName(index).toStdString();
    }
    for (int index : {ImageOK, ImageRefresh, ImageCancel, ImageMapForm})
        EXPECT_FALSE(ImageThemeIconName(index).isEmpty()) << index;
}

TEST(ImageList, ModulePicturesStandAloneWithoutVariants)
{
    testApp();
    // The ten navigation maps: each index its own installed picture, the same in every state.
    QStringList names;
    for (int index = FirstSinglePicture; index < FirstSinglePicture + 10; ++index) {
        names << ImageThemeIconName(index);
        EXPECT_FALSE(ImageListPixmap(index).isNull()) << index;
    }
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 10);
    const QIcon icon = ImageListIcon(FirstSinglePicture);
    // A single picture has no hot variant, so its Active and Normal pixmaps are identical.
    EXPECT_EQ(icon.pixmap(32, QIcon::Active).toImage(), icon.pixmap(32, QIcon::Normal).toImage());
    EXPECT_TRUE(ImageThemeIconName(FirstSinglePicture + 50).isEmpty());

    // The map arrows: one picture turned into eight directions, every one distinct.
    QList<QImage> arrows;
    // Each of the eight arrows 500 to 507 is compared with every earlier one, so any two equal
    // images fail.
    for (int index = 500; index < 508; ++index) {
        arrows << ImageListPixmap(index).toImage();
        ASSERT_FALSE(arrows.last().isNull()) << index;
        for (int earlier = 0; earlier + 1 < arrows.size(); ++earlier)
            EXPECT_NE(arrows[earlier], arrows.last()) << index;
    }
}

TEST(ImageList, ButtonsGetTheirPictureByIndex)
{
    testApp();
    QWidget form;
    auto *withImage = new QPushButton("OK", &form);
    auto *without = new QPushButton("Cancel", &form);
    withImage->setProperty("imageIndex", 48);
    // AttachImageList reads the property from buttons under the form; the button without one is
    // left without an icon.
    AttachImageList(&form);
    EXPECT_FALSE(withImage->icon().isNull());
    EXPECT_TRUE(without->icon().isNull());
    // An index of -1 clears the button's icon.
    SetButtonImage(withImage, -1);
    EXPECT_TRUE(withImage->icon().isNull());
}

} // namespace
