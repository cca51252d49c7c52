#pragma once
// The goods' edit form: the generic record controls, and below them the goods' colour/size SKU matrix with
// the colours not chosen yet. Saving checks shelf life against unique codes, fills empty cells with the
// default SKU, refuses a SKU twice in the goods or already another goods', then stores the goods and its SKU
// records. Taking a colour or size off that a document uses is refused before anything is stored.
#include "masterdata/GoodsSkuMatrix.h"
#include "masterdata/uBaseDataEdit.h"
#include "masterdata/uGoodsClass.h"

class QLabel;

namespace forms {
class DataGrid;
}

namespace masterdata {

class TfrmGoodsEdit : public TfrmBaseDataEdit {
    Q_OBJECT
public:
    TfrmGoodsEdit(const forms::FormEnvironment &env, const metadata::TModuleClass &module, QWidget *parent = nullptr);

    QWidget *pnlGoodsSKU = nullptr;
    forms::DataGrid *dbgColorBase = nullptr;
    forms::DataGrid *dbgGoodsSKU = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnAddAll = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnPrint = nullptr;
    QLabel *lblSKUTip = nullptr;
    core::DataSet dtsGoodsSKU;   // the goods' SKU records
    GoodsSkuMatrix Matrix;       // dtsColorSize (matrix()) and dtsColorBase (unchosen())

    void InitForm() override;
    void OpenThisDataset(const QString &strKeyFieldValue) override;
    QString CheckBeforeSave() override;
    QString InitSave() override;
    QString AfterSaveDone() override;

    // Rebuilds the matrix for the record's size type from the goods' stored SKU records.
    void BuildSkuMatrix();
    // A sheet row's SKU for this goods, by colour name and size (the SKU list's import); an error text for a
    // colour or size the goods cannot have, and then nothing changes.
    QString ImportSku(const QString &colourName, const QString &sizeName, const QString &sku);
    void btnAddClick();
    void btnAddAllClick();
    void btnDeleteClick();
    void btnPrintClick();

private:
    void buildSkuPanel();
    void loadSkuRecords();
    void enableShelfLifeDays();
    QString formatSkus(qint64 goodsNo);
    QString duplicateSkuText(const SkuClash &clash) const;
    QString storeSkuRecords();
    QString removedSkusText() const;
    QString colourName(qint64 colorNo) const;
    QString sizeName(qint64 sizeNo) const;
    QString fieldCaption(const QString &column) const;

    const metadata::TModuleClass &m_goods;
    const metadata::TModuleClass *m_skuModule = nullptr;
};

} // namespace masterdata
