/*
 * Lists for goods-related data, built on TfrmBaseData. The SKU list never edits SKUs itself. Add
 * opens the goods module, while edit and delete open the row's goods in its edit form. An imported
 * sheet row goes to that goods' edit form in auto-save mode through ImportSku. The unique-code
 * list refuses to edit a code the server reports as used. The label lists let only PrintingCount
 * be typed, and the SKU label list can be narrowed to one goods or filled from a document's lines.
 */
#include "masterdata/uGoodsSKU.h"

#include "core/DataSet.h"
#include "forms/DataGrid.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "masterdata/BaseDataImport.h"
#include "masterdata/uGoodsEdit.h"
#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"
#include "server/InterfaceHints.h"
#include "server/RemoteCalls.h"

#include <QLineEdit>
#include <cmath>
#include <QMenu>
#include <QPushButton>

namespace masterdata {

namespace Internal {

const QString GoodsModule = QStringLiteral("frmGoods");
const QString PrintingCountColumn = QStringLiteral("PrintingCount");
// The goods by code, the colour and size by name, and the SKU: what one sheet row of SKUs must give.
const QStringList ImportedSkuColumns{QStringLiteral("GoodsCode"), QStringLiteral("ColorName"), QStringLiteral("SizeName"),
                                     QStringLiteral("SKU")};

} // namespace Internal

// ---- SKUs

TfrmGoodsSKU::TfrmGoodsSKU(const forms::FormEnvironment &env, const QString &formName, QWidget *parent)
    : TfrmBaseData(env, formName, parent)
{
}

void TfrmGoodsSKU::InitForm()
{
    TfrmBaseData::InitForm();
    // The edit module is the goods' edit form, named from the goods module code.
    EditModuleCode = Internal::GoodsModule + QStringLiteral("Edit");
    if (btnPrint)
        btnPrint->hide();
}

void TfrmGoodsSKU::DoAdd()
{
    forms::ShowTimedHint(forms::Translate(QStringLiteral("请在商品模块中新增SKU。")));
    // Opens the goods module with an empty key when the environment offers a way to open modules;
    // otherwise only the hint appears.
    if (env().openModule)
        env().openModule(Internal::GoodsModule, QString());
}

void TfrmGoodsSKU::DoEdit()
{
    if (dtsDetail->isEmpty())
        return;
    // The goods number is read before the edit form runs, because a search after a save reloads
    // the rows.
    const qint64 goodsNo = dtsDetail->fieldByName(QStringLiteral("GoodsNo")).asLargeInt();
    const EditOutcome outcome = OpenBaseDataEdit(env(), {Internal::GoodsModule, EditMode::Edit, QString::number(goodsNo), {}}, this);
    if (outcome.saved)
        btnSearchClick();
    // locate goes to the first row with this GoodsNo, whether or not the list was searched again.
    dtsDetail->locate(QStringLiteral("GoodsNo"), {core::Value(goodsNo)});
}

void TfrmGoodsSKU::DoDelete()
{
    forms::ShowTimedHint(forms::Translate(QStringLiteral("请在商品模块中删除该SKU。")));
    // After the hint, delete behaves as edit: the row's goods opens in its edit form.
    DoEdit();
}

QString TfrmGoodsSKU::CheckImportDataset(const core::DataSet &sheet)
{
    return CheckImportColumns(*env().modules, *MP, sheet, Internal::ImportedSkuColumns);
}

QString TfrmGoodsSKU::ImportRecord(const core::DataSet &sheet)
{
    QStringList texts;
    for (const QString &column : Internal::ImportedSkuColumns) {
        const core::Field *cell = ImportColumnOf(sheet, column);
        // A column the sheet lacks reads as empty text, so texts always holds four entries in
        // ImportedSkuColumns order.
        texts << (cell ? cell->asString().trimmed() : QString());
    }
    if (texts.join(QString()).isEmpty())
        return {};   // a blank line of the sheet
    const QString &goodsCode = texts[0];
    const QString goodsKey = env().caches->FindBaseDataKeyByCode(Internal::GoodsModule, goodsCode);
    if (goodsKey.isEmpty())
        return InvalidImportValueText(env().modules->GetModuleFieldCaption(MP->ModuleNo, 1, Internal::ImportedSkuColumns[0]), goodsCode);
    EditRequest request{Internal::GoodsModule, EditMode::AutoSave, goodsKey, {}, {}};
    // Hands the colour name, size name and SKU to the opened goods form; a form of another class
    // yields a module-not-found text instead.
    request.prepare = [&texts](TfrmBaseDataEdit &form) {
        auto *goods = qobject_cast<TfrmGoodsEdit *>(&form);
        return goods ? goods->ImportSku(texts[1], texts[2], texts[3])
                     : forms::Translate(QStringLiteral("未找到模块")) + QStringLiteral(": ") + Internal::GoodsModule + QStringLiteral("Edit");
    };
    const EditOutcome outcome = OpenBaseDataEdit(env(), request, this);
    // A saved goods counts as imported; otherwise the edit outcome's error becomes the row's
    // error.
    return outcome.saved ? QString() : outcome.error;
}

// ---- unique codes

void TfrmGoodsUniqueCode::DoEdit()
{
    const QString key = CurrentKey();
    if (key.isEmpty())
        return;
    int useModuleNo = 0;
    QString useKey;
    // A non-zero hint means the code is in use: the hint is described with the using module and
    // key the server filled in, and the edit is not opened.
    if (const int hint = server::CheckDataUsage(MP->ModuleNo, key, useModuleNo, useKey); hint != 0) {
        forms::ShowHintMessage(server::DescribeUsage(hint, useModuleNo, useKey));
        return;
    }
    TfrmBaseData::DoEdit();
}

// ---- labels

void TfrmGoodsLabelPrint::InitForm()
{
    TfrmBaseData::InitForm();
    // The number of labels is the one thing typed here.
    dbgDetail->gridReadOnly = false;
    QList<forms::GridColumnSpec> columns = dbgDetail->columns();
    for (forms::GridColumnSpec &column : columns)
        column.readOnly = column.fieldName.compare(Internal::PrintingCountColumn, Qt::CaseInsensitive) != 0;
    dbgDetail->setColumns(columns);
    dbgDetail->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
    // The dataset field must be writable as well as its grid column.
    if (core::Field *count = dtsDetail->findField(Internal::PrintingCountColumn))
        count->setReadOnly(false);
    // A right-click on the print button pops up the print menu at the click point, mapped to
    // screen coordinates.
    if (btnPrint && pmnPrint) {
        btnPrint->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(btnPrint, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &at) { pmnPrint->popup(btnPrint->mapToGlobal(at)); });
    }
}

void TfrmGoodsSKUPrint::RestrictToGoods(qint64 goodsNo, const QString &goodsCode, const QString &goodsName)
{
    // The list filters its cached rows on the client: the condition names the column alone.
    FixedSQLCondition = QStringLiteral("GoodsNo=") + QString::number(goodsNo);
    setWindowTitle(forms::Translate(QStringLiteral("打印商品SKU")));
    const struct {
        const char *column;
        const QString &text;
    } shown[] = {{"GoodsCode", goodsCode}, {"GoodsName", goodsName}};
    // Each text goes into the first search edit whose object name contains the column name,
    // ignoring case; the break stops the search after that one.
    for (const auto &item : shown)
        for (QLineEdit *edit : pnlSearch->findChildren<QLineEdit *>())
            if (edit->objectName().contains(QString::fromLatin1(item.column), Qt::CaseInsensitive)) {
                edit->setText(item.text);
                break;
            }
    FilterRecords();
}

void TfrmGoodsSKUPrint::LoadOutsideRows(const core::DataSet &lines)
{
    pnlSearch->hide();
    if (btnSearch)
        btnSearch->hide();
    FixedSQLCondition.clear();
    // The grid is detached while the dataset is closed and rebuilt empty, and attached again at
    // the end.
    dbgDetail->setDataSet(nullptr);
    dtsDetail->setFiltered(false);
    dtsDetail->close();
    dtsDetail->createDataSet();
    const core::Field *quantity = lines.findField(QStringLiteral("Quantity"));
    const core::Field *sku = lines.findField(QStringLiteral("SKU"));
    // sourceOf maps each label column to the same-named column of the lines, or to -1 when the
    // lines have none, which leaves that value null.
    std::vector<int> sourceOf(size_t(dtsDetail->fieldCount()), -1);
    for (int c = 0; c < dtsDetail->fieldCount(); ++c)
        if (const core::Field *source = lines.findField(dtsDetail->field(c).name()))
            sourceOf[size_t(c)] = source->index();
    const core::Field *count = dtsDetail->findField(Internal::PrintingCountColumn);
    std::vector<core::Value> values(size_t(dtsDetail->fieldCount()));
    for (int row = 0; row < lines.recordCount(); ++row) {
        // Lines are skipped when there is no SKU column or the SKU is blank.
        if (!sku || lines.valueAt(row, sku->index()).toString().trimmed().isEmpty())
            continue;
        for (int c = 0; c < dtsDetail->fieldCount(); ++c)
            values[size_t(c)] = sourceOf[size_t(c)] < 0 ? core::Value() : lines.valueAt(row, sourceOf[size_t(c)]);
        // The quantity is rounded up to a whole label count and coerced to the count field's kind;
        // for example, 2.5 becomes 3 and 2 stays 2. Without a Quantity column, the count keeps any
        // same-named value from the lines.
        if (count && quantity)
            core::coerceValue(count->kind(), core::Value(qint64(std::ceil(lines.valueAt(row, quantity->index()).toDouble()))),
                              values[size_t(count->index())]);
        dtsDetail->appendRowUnlogged(values);
    }
    dtsDetail->first();
    dbgDetail->setDataSet(dtsDetail.get());
}

void ShowSkuLabelsOfLines(const forms::FormEnvironment &env, const core::DataSet &lines, QWidget *parent)
{
    TfrmGoodsSKUPrint labels(env, QStringLiteral("frmGoodsSKUPrint"), parent);
    labels.InitForm();
    labels.FormIsInitialized = true;   // shown with the lines, not searched
    labels.LoadOutsideRows(lines);
    // Blocks until the dialog closes; the form lives on the stack and is destroyed when this
    // function returns.
    labels.exec();
}

} // namespace masterdata
