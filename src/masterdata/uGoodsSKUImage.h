#pragma once
// The list of goods pictures, one per goods and colour: the rows as any base-data list, and beside them the
// current row's picture with buttons to choose a picture file for it (replacing the one it has) and to
// remove it.
#include "masterdata/uBaseData.h"

class QLabel;

namespace masterdata {

class TfrmGoodsSKUImage final : public TfrmBaseData {
    Q_OBJECT
public:
    TfrmGoodsSKUImage(const forms::FormEnvironment &env, const QString &formName, QWidget *parent = nullptr);

    QWidget *pnlPicture = nullptr;
    QLabel *imgPicture = nullptr;
    QPushButton *btnLoadPicture = nullptr;
    QPushButton *btnClearPicture = nullptr;

    void InitForm() override;
    // The current row's stored picture; empty when it has none (or there is no row).
    QByteArray CurrentPicture() const;
    // Stores the image file as the current row's picture and shows it; an error text (nothing is stored for
    // a file that is no image or too big).
    QString LoadPictureFile(const QString &path);
    // Removes the current row's picture; an error text.
    QString ClearPicture();
    void ShowCurrentPicture();
    void btnLoadPictureClick();
    void btnClearPictureClick();

private:
    QString storeCurrentPicture(const QByteArray &picture);
    bool currentKeys(qint64 &goodsNo, qint64 &colorNo) const;
};

} // namespace masterdata
