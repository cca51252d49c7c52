// The goods pictures against a real server in-process with the demo account set: a picture stored from a file,
// shown, replaced and removed; a file that is no image or too big refused with nothing stored; the list's rows
// never carry the pictures.
#include "DemoAccountSetFixture.h"

#include "core/DataSet.h"
#include "masterdata/BaseDataEditing.h"
#include "masterdata/GoodsPictures.h"
#include "masterdata/uGoodsSKUImage.h"
#include "metadata/ModuleStores.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "sql/ModuleQuery.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class GoodsPictures : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        logIn(QStringLiteral("admin"));
        module = environment.modules()->GetModulePropertyByCode(QStringLiteral("frmGoodsSKUImage"));
        ASSERT_TRUE(module);
        // T001 in red, still without picture, added as through the list's edit form.
        const masterdata::EditOutcome added = masterdata::OpenBaseDataEdit(
            environment.formEnvironment(),
            {QStringLiteral("frmGoodsSKUImage"), masterdata::EditMode::AutoSave, {},
             {{QStringLiteral("GoodsNo"), 1}, {QStringLiteral("GoodsCode"), QStringLiteral("T001")}, {QStringLiteral("ColorNo"), 1},
              {QStringLiteral("ColorName"), QStringLiteral("红色")}}});
        ASSERT_TRUE(added.saved) << added.error.toStdString();
    }

    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    static QByteArray png(Qt::GlobalColor colour)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    const metadata::TModuleClass *module = nullptr;
    QTemporaryDir files;
};

TEST_F(GoodsPictures, APictureIsStoredShownReplacedAndRemovedAndABadFileIsRefused)
{
    masterdata::TfrmGoodsSKUImage list(environment.formEnvironment(), QStringLiteral("frmGoodsSKUImage"));
    list.InitForm();
    list.btnSearchClick();
    ASSERT_TRUE(list.LocateKey(QStringLiteral("1,1")));
    EXPECT_TRUE(list.btnLoadPicture->isEnabled());
    EXPECT_TRUE(list.CurrentPicture().isEmpty());

    const struct {
        const char *name;
        QByteArray bytes;
        const char *refusal;
    } bad[] = {{"notes.png", QByteArray("just some text"), "该文件不是图片。"},
               {"empty.jpg", QByteArray(), "该文件不是图片。"},
               {"huge.bmp", QByteArray(int(masterdata::MaxPictureBytes) + 1, 'x'), "图片太大。"}};
    for (const auto &file : bad) {
        SCOPED_TRACE(file.name);
        EXPECT_TRUE(list.LoadPictureFile(this->file(QString::fromLatin1(file.name), file.bytes)).startsWith(QString::fromUtf8(file.refusal)));
        EXPECT_TRUE(list.CurrentPicture().isEmpty());
    }
    EXPECT_FALSE(list.LoadPictureFile(files.filePath(QStringLiteral("missing.png"))).isEmpty());

    const QByteArray red = png(Qt::red);
    ASSERT_EQ(list.LoadPictureFile(file(QStringLiteral("red.png"), red)), QString());
    EXPECT_EQ(list.CurrentKey(), QStringLiteral("1,1"));
    EXPECT_EQ(list.CurrentPicture(), red);
    ASSERT_FALSE(list.imgPicture->pixmap().isNull());
    EXPECT_EQ(list.imgPicture->pixmap().toImage().pixelColor(list.imgPicture->pixmap().width() / 2, list.imgPicture->pixmap().height() / 2),
              QColor(Qt::red));
    // The list's rows (and the module's cache) do not carry the pictures; they are read when shown.
    EXPECT_EQ(list.dtsDetail->findField(QStringLiteral("Picture")), nullptr);

    const QByteArray blue = png(Qt::blue);
    ASSERT_EQ(list.LoadPictureFile(file(QStringLiteral("blue.png"), blue)), QString());
    EXPECT_EQ(list.CurrentPicture(), blue);
    // A refused file leaves the stored picture as it was.
    EXPECT_FALSE(list.LoadPictureFile(file(QStringLiteral("bad.gif"), QByteArray("GIF89a broken"))).isEmpty());
    EXPECT_EQ(masterdata::ReadPicture(*module, 1, 1), blue);

    ASSERT_EQ(list.ClearPicture(), QString());
    EXPECT_TRUE(list.CurrentPicture().isEmpty());
    EXPECT_TRUE(list.imgPicture->pixmap().isNull());
    EXPECT_EQ(list.CurrentKey(), QStringLiteral("1,1"));   // the row stays, only its picture went
}

} // namespace
