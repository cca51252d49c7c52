#pragma once
// The goods' own lists: the SKU list (SKUs are added, changed and deleted through their goods' edit form),
// the unique-code list (a code already used is not edited), and the two label lists, where only the number
// of labels of a row can be typed and the print button offers the print templates.
#include "masterdata/uBaseData.h"

namespace masterdata {

class TfrmGoodsSKU : public TfrmBaseData {
    Q_OBJECT
public:
    TfrmGoodsSKU(const forms::FormEnvironment &env, const QString &formName, QWidget *parent = nullptr);

    void InitForm() override;
    void DoAdd() override;
    // Opens the row's goods in the goods' edit form; afterwards the list stands on that goods' first SKU.
    void DoEdit() override;
    void DoDelete() override;
    // A sheet of SKUs names the goods by code, the colour and size by name; each row goes into its goods'
    // matrix and the goods is saved as in its edit form.
    QString CheckImportDataset(const core::DataSet &sheet) override;
    QString ImportRecord(const core::DataSet &sheet) override;
};

class TfrmGoodsUniqueCode : public TfrmBaseData {
    Q_OBJECT
public:
    using TfrmBaseData::TfrmBaseData;
    void DoEdit() override;
};

// The label lists (SKUs, unique codes): each row printed PrintingCount times through the label template.
class TfrmGoodsLabelPrint : public TfrmBaseData {
    Q_OBJECT
public:
    using TfrmBaseData::TfrmBaseData;
    void InitForm() override;
};

class TfrmGoodsSKUPrint final : public TfrmGoodsLabelPrint {
    Q_OBJECT
public:
    using TfrmGoodsLabelPrint::TfrmGoodsLabelPrint;
    // Only this goods' SKUs, its code and name in the search panel.
    void RestrictToGoods(qint64 goodsNo, const QString &goodsCode, const QString &goodsName);
    // The lines of a document as the rows, without search: each line's Quantity (a part counts whole) as its
    // number of labels. A line without SKU has no label.
    void LoadOutsideRows(const core::DataSet &lines);
};

// The SKU label list over a document's lines, shown as a modal dialog.
void ShowSkuLabelsOfLines(const forms::FormEnvironment &env, const core::DataSet &lines, QWidget *parent = nullptr);

class TfrmGoodsUniqueCodePrint final : public TfrmGoodsLabelPrint {
    Q_OBJECT
public:
    using TfrmGoodsLabelPrint::TfrmGoodsLabelPrint;
};

} // namespace masterdata
