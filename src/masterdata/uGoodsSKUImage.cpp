/*
 * Adds a picture panel beside the base-data list of goods pictures. InitForm builds the panel
 * once, and it is redrawn whenever the grid's current row changes or its model resets. currentKeys
 * gives the goods and colour of the current row; CurrentPicture reads by these keys and
 * storeCurrentPicture writes by them. Storing either a file's bytes or an empty array searches the
 * list again, returns to the same key and redraws.
 */
#include "masterdata/uGoodsSKUImage.h"

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "forms/DataGrid.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "masterdata/GoodsPictures.h"
#include "metadata/uModuleClass.h"

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace masterdata {

namespace Internal {

// Width and height in pixels of the square picture label.
constexpr int PictureSide = 280;

} // namespace Internal

TfrmGoodsSKUImage::TfrmGoodsSKUImage(const forms::FormEnvironment &env, const QString &formName, QWidget *parent)
    : TfrmBaseData(env, formName, parent)
{
}

void TfrmGoodsSKUImage::InitForm()
{
    TfrmBaseData::InitForm();
    // A second call keeps the panel already built instead of adding another.
    if (pnlPicture)
        return;
    pnlPicture = new QWidget(this);
    pnlPicture->setObjectName(QStringLiteral("pnlPicture"));
    auto *column = new QVBoxLayout(pnlPicture);
    imgPicture = new QLabel(pnlPicture);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setFixedSize(Internal::PictureSide, Internal::PictureSide);
    imgPicture->setAlignment(Qt::AlignCenter);
    imgPicture->setFrameShape(QFrame::Box);
    column->addWidget(imgPicture);
    const auto addButton = [&](const QString &name, const QString &caption, void (TfrmGoodsSKUImage::*handler)()) {
        auto *button = new QPushButton(forms::Translate(caption), pnlPicture);
        button->setObjectName(name);
        // Not auto-default, so a focused button does not become the default button for Enter.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        column->addWidget(button);
        return button;
    };
    btnLoadPicture = addButton(QStringLiteral("btnLoadPicture"), QStringLiteral("选择图片"), &TfrmGoodsSKUImage::btnLoadPictureClick);
    btnClearPicture = addButton(QStringLiteral("btnClearPicture"), QStringLiteral("删除图片"), &TfrmGoodsSKUImage::btnClearPictureClick);
    column->addStretch();
    // Changing a picture is editing the row.
    const bool mayEdit = btnEdit && !btnEdit->isHidden() && btnEdit->isEnabled();
    btnLoadPicture->setEnabled(mayEdit);
    btnClearPicture->setEnabled(mayEdit);
    // The panel joins the splitter only when pnlMain sits in one.
    if (auto *splitter = qobject_cast<QSplitter *>(pnlMain->parentWidget()))
        splitter->addWidget(pnlPicture);
    // Both a row move and a reloaded model redraw the picture, so a new search does not leave the
    // previous row's picture shown.
    connect(dbgDetail->dataModel(), &core::DataSetModel::currentRowChanged, this, &TfrmGoodsSKUImage::ShowCurrentPicture);
    connect(dbgDetail->dataModel(), &QAbstractItemModel::modelReset, this, &TfrmGoodsSKUImage::ShowCurrentPicture);
}

bool TfrmGoodsSKUImage::currentKeys(qint64 &goodsNo, qint64 &colorNo) const
{
    // There is no row when the module is missing, the dataset is inactive or no record is current
    // (recNo at or below 0).
    if (!MP || !dtsDetail->isActive() || dtsDetail->recNo() <= 0)
        return false;
    const core::Field *goods = dtsDetail->findField(QStringLiteral("GoodsNo"));
    const core::Field *colour = dtsDetail->findField(QStringLiteral("ColorNo"));
    // A missing column or an empty goods number also means no keys; the outputs are then left as
    // passed in.
    if (!goods || !colour || goods->isNull())
        return false;
    goodsNo = goods->asLargeInt();
    colorNo = colour->asLargeInt();
    return true;
}

QByteArray TfrmGoodsSKUImage::CurrentPicture() const
{
    qint64 goodsNo = 0;
    qint64 colorNo = 0;
    return currentKeys(goodsNo, colorNo) ? ReadPicture(*MP, goodsNo, colorNo) : QByteArray();
}

void TfrmGoodsSKUImage::ShowCurrentPicture()
{
    if (!imgPicture)
        return;
    // An empty array, as for a row without a picture, and data that is no image both give a null
    // QImage.
    const QImage image = QImage::fromData(CurrentPicture());
    if (image.isNull()) {
        imgPicture->setPixmap(QPixmap());
        imgPicture->setText(forms::Translate(QStringLiteral("没有图片")));
        return;
    }
    // The image is scaled into the label keeping its proportions; for example, 800×400 becomes
    // 280×140.
    imgPicture->setPixmap(QPixmap::fromImage(image.scaled(imgPicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QString TfrmGoodsSKUImage::storeCurrentPicture(const QByteArray &picture)
{
    qint64 goodsNo = 0;
    qint64 colorNo = 0;
    if (!currentKeys(goodsNo, colorNo))
        return forms::Translate(QStringLiteral("没有数据。"));
    // The key is taken before writing so the same row can be found again after the search reloads
    // the rows.
    const QString key = CurrentKey();
    // On a write error, nothing is searched again and the error is returned as is.
    if (QString error = WritePicture(*MP, goodsNo, colorNo, picture, env().now()); !error.isEmpty())
        return error;
    btnSearchClick();
    LocateKey(key);
    ShowCurrentPicture();
    return {};
}

QString TfrmGoodsSKUImage::LoadPictureFile(const QString &path)
{
    QString error;
    const QByteArray picture = ReadPictureFile(path, error);
    return error.isEmpty() ? storeCurrentPicture(picture) : error;
}

QString TfrmGoodsSKUImage::ClearPicture()
{
    // Storing an empty array leaves the row without a picture.
    return storeCurrentPicture({});
}

void TfrmGoodsSKUImage::btnLoadPictureClick()
{
    // These checks repeat the button state, so the handler does nothing for an absent or disabled
    // button or when no row is current.
    if (!btnLoadPicture || !btnLoadPicture->isEnabled() || CurrentKey().isEmpty())
        return;
    const QString path = QFileDialog::getOpenFileName(this, forms::Translate(QStringLiteral("选择图片")), QString(),
                                                      forms::Translate(QStringLiteral("图片")) +
                                                          QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (path.isEmpty())
        return;
    if (const QString error = LoadPictureFile(path); !error.isEmpty())
        forms::ShowErrorMessage(error, path);
}

void TfrmGoodsSKUImage::btnClearPictureClick()
{
    if (!btnClearPicture || !btnClearPicture->isEnabled() || CurrentKey().isEmpty())
        return;
    // Removal goes ahead only after the user confirms.
    if (!forms::AskQuestion(forms::Translate(QStringLiteral("删除图片")) + QStringLiteral("?")))
        return;
    if (const QString error = ClearPicture(); !error.isEmpty())
        forms::ShowErrorMessage(error);
}

} // namespace masterdata
