/*
 * Adds a SKU panel to the goods edit dialog: a list of colours not yet chosen, buttons to move
 * colours in and out, and a matrix of chosen colours by the sizes of the goods' size type, with
 * SKU texts in its cells. Opening a record loads its SKU records and builds the matrix from them,
 * and a change of size type rebuilds it. Before saving, CheckBeforeSave settles the shelf-life
 * fields and runs formatSkus, which writes the matrix into the SKU records and checks them locally
 * and on the server. A stored goods stores its SKU records in InitSave, ahead of its own record; a
 * new goods does so in AfterSaveDone.
 */
#include "masterdata/uGoodsEdit.h"

#include "masterdata/BaseDataImport.h"
#include "masterdata/uGoodsSKU.h"

#include "forms/BaseDataAccess.h"
#include "forms/ControlFactory.h"
#include "forms/DataGrid.h"
#include "forms/DialogButtons.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "server/InterfaceHints.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "sql/ModuleQuery.h"
#include "sql/SQLText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

namespace Internal {

const QString SizeTypeNoColumn = QStringLiteral("SizeTypeNo");
const QString SizeTypeNameColumn = QStringLiteral("SizeTypeName");
const QString ShelfLifeEnabledColumn = QStringLiteral("ShelfLifeEnabled");
const QString ShelfLifeDaysColumn = QStringLiteral("ShelfLifeDays");
const QString UniqueCodeEnabledColumn = QStringLiteral("UniqueCodeEnabled");
const QString GoodsSkuModule = QStringLiteral("frmGoodsSKU");
// Colour number used when the user chose no colour at all; see CheckBeforeSave.
constexpr qint64 NoColour = 0;
// Height of the SKU panel, which InitForm also adds to the form's height.
constexpr int SkuPanelHeight = 300;
constexpr int FormMinimumWidth = 960;
constexpr int ColourListWidth = 190;
constexpr int MatrixCellWidth = 100;
constexpr int ButtonWidth = 110;
const QString LineBreak = QStringLiteral("\n");

QString Bracket(const QString &text)
{
    return QStringLiteral("【") + text + QStringLiteral("】");
}

// False when the column is missing or null, so an unset tick box counts as not ticked.
bool IsTicked(const core::DataSet &record, const QString &column)
{
    const core::Field *field = record.findField(column);
    return field && !field->isNull() && field->asBoolean();
}

// Name for a key from a cached base-data list, or an empty string when the list or either column
// is not there.
QString NameInCache(const forms::FormEnvironment &env, const QString &moduleCode, const QString &keyColumn, qint64 key,
                    const QString &nameColumn)
{
    core::DataSet *rows = forms::CachedBaseData(env, moduleCode, false);
    if (!rows || !rows->findField(keyColumn) || !rows->findField(nameColumn))
        return {};
    return rows->lookup(keyColumn, {core::Value(key)}, nameColumn).toString();
}

} // namespace Internal

TfrmGoodsEdit::TfrmGoodsEdit(const forms::FormEnvironment &env, const metadata::TModuleClass &module, QWidget *parent)
    : TfrmBaseDataEdit(env, module, parent), m_goods(module)
{
    // Without a module list m_skuModule stays null: SKU records are then not loaded, and
    // formatSkus reports the module as not found.
    if (env.modules)
        m_skuModule = env.modules->GetModulePropertyByCode(Internal::GoodsSkuModule);
}

// ---- the window

void TfrmGoodsEdit::InitForm()
{
    TfrmBaseDataEdit::InitForm();
    setWindowTitle(forms::Translate(QStringLiteral("编辑商品")));
    buildSkuPanel();
    // At least FormMinimumWidth wide, and taller by the SKU panel inserted below the existing
    // fields.
    resize(qMax(width(), Internal::FormMinimumWidth), height() + Internal::SkuPanelHeight);
    if (core::Field *shelfLife = dtsDetail.findField(Internal::ShelfLifeEnabledColumn))
        shelfLife->setChangeHandler([this](core::Field &) { enableShelfLifeDays(); });
    // Called once directly to set the starting state, because the handler runs only on later
    // changes of the tick box.
    enableShelfLifeDays();
}

void TfrmGoodsEdit::buildSkuPanel()
{
    pnlGoodsSKU = new QWidget(this);
    pnlGoodsSKU->setObjectName(QStringLiteral("pnlGoodsSKU"));
    pnlGoodsSKU->setFixedHeight(Internal::SkuPanelHeight);
    auto *row = new QHBoxLayout(pnlGoodsSKU);
    row->setContentsMargins(0, 0, 0, 0);

    auto *colourSide = new QVBoxLayout;
    auto *title = new QLabel(forms::Translate(QStringLiteral("未选择的")), pnlGoodsSKU);
    title->setObjectName(QStringLiteral("lblColorBase"));
    colourSide->addWidget(title);
    dbgColorBase = new forms::DataGrid(pnlGoodsSKU);
    dbgColorBase->setObjectName(QStringLiteral("dbgColorBase"));
    // Read-only: colours move between this list and the matrix only through the buttons and
    // double-click.
    dbgColorBase->gridReadOnly = true;
    dbgColorBase->setDataSet(&Matrix.unchosen());
    dbgColorBase->setColumns({{.fieldName = QStringLiteral("ColorNo"), .visible = false},
                              {.fieldName = QStringLiteral("ColorCode"), .title = forms::Translate(QStringLiteral("颜色编号")), .width = 80},
                              {.fieldName = QStringLiteral("ColorName"), .title = forms::Translate(QStringLiteral("颜色名称")), .width = 90}});
    dbgColorBase->setFixedWidth(Internal::ColourListWidth);
    // A double-click adds the list's current colour, the same as the Add button; the clicked index
    // is not passed on.
    connect(dbgColorBase, &QAbstractItemView::doubleClicked, this, &TfrmGoodsEdit::btnAddClick);
    colourSide->addWidget(dbgColorBase, 1);
    row->addLayout(colourSide);

    auto *buttons = new QVBoxLayout;
    const auto addButton = [&](const QString &name, const QString &caption, void (TfrmGoodsEdit::*handler)()) {
        auto *button = new QPushButton(forms::Translate(caption), pnlGoodsSKU);
        button->setObjectName(name);
        button->setFixedWidth(Internal::ButtonWidth);
        // Without auto-default, pressing Enter while editing the matrix does not trigger one of
        // these buttons.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
        return button;
    };
    buttons->addStretch();
    btnAdd = addButton(QStringLiteral("btnAdd"), QStringLiteral("添加"), &TfrmGoodsEdit::btnAddClick);
    btnAddAll = addButton(QStringLiteral("btnAddAll"), QStringLiteral("全部添加"), &TfrmGoodsEdit::btnAddAllClick);
    btnDelete = addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), &TfrmGoodsEdit::btnDeleteClick);
    btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("打印SKU"), &TfrmGoodsEdit::btnPrintClick);
    buttons->addStretch();
    row->addLayout(buttons);

    auto *matrixSide = new QVBoxLayout;
    dbgGoodsSKU = new forms::DataGrid(pnlGoodsSKU);
    dbgGoodsSKU->setObjectName(QStringLiteral("dbgGoodsSKU"));
    dbgGoodsSKU->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing or a double-click opens a cell for editing, and Tab moves from cell to cell, so SKUs
    // can be typed along a row.
    dbgGoodsSKU->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
    dbgGoodsSKU->setTabKeyNavigation(true);
    dbgGoodsSKU->setDataSet(&Matrix.matrix());
    matrixSide->addWidget(dbgGoodsSKU, 1);
    lblSKUTip = new QLabel(forms::Translate(QStringLiteral("默认")) + Internal::Bracket(forms::Translate(QStringLiteral("商品SKU"))) +
                               QStringLiteral("= ") + forms::Translate(QStringLiteral("商品编号")) + QStringLiteral(" + ") +
                               forms::Translate(QStringLiteral("颜色编号")) + QStringLiteral(" + ") +
                               forms::Translate(QStringLiteral("尺码编号")) + QStringLiteral("  ") + Internal::LineBreak +
                               forms::Translate(QStringLiteral("如果不填写，将使用默认值。")),
                           pnlGoodsSKU);
    lblSKUTip->setObjectName(QStringLiteral("lblSKUTip"));
    matrixSide->addWidget(lblSKUTip);
    row->addLayout(matrixSide, 1);

    // Placed just above pnlBottom when the form's layout is a vertical box; otherwise the panel is
    // not added to the layout.
    if (auto *form = qobject_cast<QVBoxLayout *>(layout()))
        form->insertWidget(form->indexOf(pnlBottom), pnlGoodsSKU);
    // Needs dbgGoodsSKU to exist, because BuildSkuMatrix returns before setting columns when the
    // grid is missing.
    BuildSkuMatrix();
}

void TfrmGoodsEdit::enableShelfLifeDays()
{
    // Looks up the shelf-life days field of the goods module's first table; without it there is no
    // control to switch and nothing happens.
    const metadata::TModuleFieldClass *days =
        env().modules ? env().modules->GetModuleFieldRecord(m_goods.ModuleNo, 1, Internal::ShelfLifeDaysColumn) : nullptr;
    if (!days)
        return;
    const bool enabled = Internal::IsTicked(dtsDetail, Internal::ShelfLifeEnabledColumn);
    const QString name = forms::FieldControlName(*days);
    // Both the edit control and its label, found by name, follow the ShelfLifeEnabled tick.
    for (const QString &control : {name, QStringLiteral("Label_") + name})
        if (QWidget *widget = pnlMain->findChild<QWidget *>(control))
            widget->setEnabled(enabled);
}

// ---- the record and its matrix

void TfrmGoodsEdit::OpenThisDataset(const QString &strKeyFieldValue)
{
    TfrmBaseDataEdit::OpenThisDataset(strKeyFieldValue);
    core::Field *sizeType = dtsDetail.findField(Internal::SizeTypeNoColumn);
    // Without a size type column or a record there is no matrix to build.
    if (!sizeType || dtsDetail.isEmpty())
        return;
    if (strKeyFieldValue.isEmpty() && sizeType->isNull()) {
        // A new goods starts with the size type without sizes of its own (one "均码"), unless one was handed in.
        dtsDetail.edit();
        sizeType->setValue(core::Value(qint64(0)));
        if (core::Field *name = dtsDetail.findField(Internal::SizeTypeNameColumn))
            name->setValue(core::Value(Internal::NameInCache(env(), QStringLiteral("frmSizeType"), Internal::SizeTypeNoColumn, 0,
                                                             Internal::SizeTypeNameColumn)));
    }
    // The handler is set after the size type is filled in above, so that first write does not
    // rebuild the matrix before the SKU records are loaded.
    sizeType->setChangeHandler([this](core::Field &) { BuildSkuMatrix(); });
    // SKU records load before the matrix is built, because the build fills the cells from them.
    loadSkuRecords();
    BuildSkuMatrix();
}

void TfrmGoodsEdit::loadSkuRecords()
{
    if (!m_skuModule)
        return;
    // A new goods has no key, so "1=2" fetches no rows and leaves the SKU dataset empty.
    const QString condition = KeyFieldValue.isEmpty()
        ? QStringLiteral(" and 1=2")
        : QStringLiteral(" and a.GoodsNo=") + sql::QuotedSQLText(KeyFieldValue);
    server::GetModuleData(dtsGoodsSKU, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = m_skuModule->ModuleNo,
                                        .tableNo = 1, .condition = condition});
}

void TfrmGoodsEdit::BuildSkuMatrix()
{
    // All three lists must be in the cache; if any is missing, or the record has no size type, the
    // matrix is left as it was.
    core::DataSet *sizeGroups = forms::CachedBaseData(env(), QStringLiteral("frmSizeGroup"), true);
    core::DataSet *sizes = forms::CachedBaseData(env(), QStringLiteral("frmSize"), true);
    core::DataSet *colours = forms::CachedBaseData(env(), QStringLiteral("frmColor"), true);
    const core::Field *sizeType = dtsDetail.findField(Internal::SizeTypeNoColumn);
    if (!sizeGroups || !sizes || !colours || !sizeType)
        return;
    // The pending cell texts are the user's: a rebuild keeps the chosen colours, the stored SKUs fill the cells.
    const QList<qint64> kept = Matrix.chosenColours();
    Matrix.build(SizesOfSizeType(*sizeGroups, *sizes, sizeType->asLargeInt()), dtsGoodsSKU, *colours, kept);
    if (!dbgGoodsSKU)
        return;
    QList<forms::GridColumnSpec> columns{
        {.fieldName = QStringLiteral("ColorNo"), .visible = false},
        {.fieldName = QStringLiteral("ColorCode"), .title = forms::Translate(QStringLiteral("颜色编号")), .width = 80, .readOnly = true},
        {.fieldName = QStringLiteral("ColorName"), .title = forms::Translate(QStringLiteral("颜色名称")), .width = 90, .readOnly = true}};
    // One editable column per size, named prefix plus size number (size 7 gives "SizeNo7"), the
    // name cellsOf parses back into a size; the title falls back to the size code when the size
    // name is empty.
    for (const MatrixSize &size : Matrix.sizes())
        columns.append({.fieldName = SizeColumnPrefix + QString::number(size.sizeNo),
                        .title = size.sizeName.isEmpty() ? size.sizeCode : size.sizeName,
                        .width = Internal::MatrixCellWidth});
    dbgGoodsSKU->setColumns(columns);
}

QString TfrmGoodsEdit::ImportSku(const QString &colourName, const QString &sizeName, const QString &sku)
{
    // Names the bad column by its caption in the SKU module, or by the raw column name when that
    // module is unknown.
    const auto invalid = [this](const QString &column, const QString &text) {
        return InvalidImportValueText(m_skuModule ? env().modules->GetModuleFieldCaption(m_skuModule->ModuleNo, 1, column) : column, text);
    };
    // An empty result means the SKU was placed in the matrix; otherwise the result is the text
    // naming the colour or size that could not be matched.
    switch (Matrix.placeSku(colourName, sizeName, sku)) {
    case GoodsSkuMatrix::Placing::UnknownColour:
        return invalid(QStringLiteral("ColorName"), colourName);
    case GoodsSkuMatrix::Placing::UnknownSize:
        return invalid(QStringLiteral("SizeName"), sizeName);
    case GoodsSkuMatrix::Placing::Placed:
        break;
    }
    return {};
}

void TfrmGoodsEdit::btnAddClick()
{
    core::DataSet &list = Matrix.unchosen();
    // Takes the colour of the list's current record; an empty list does nothing.
    if (!list.isEmpty())
        Matrix.chooseColour(list.fieldByName(QStringLiteral("ColorNo")).asLargeInt());
}

void TfrmGoodsEdit::btnAddAllClick()
{
    Matrix.chooseAll();
}

void TfrmGoodsEdit::btnDeleteClick()
{
    core::DataSet &matrix = Matrix.matrix();
    // Removes the colour of the matrix's current row.
    if (!matrix.isEmpty())
        Matrix.unchooseColour(matrix.fieldByName(QStringLiteral("ColorNo")).asLargeInt());
}

void TfrmGoodsEdit::btnPrintClick()
{
    // Needs a key: an unsaved goods has no number to restrict the labels to, so only a hint is
    // shown.
    if (KeyFieldValue.isEmpty()) {
        forms::ShowHintMessage(forms::Translate(QStringLiteral("请先保存。")));
        return;
    }
    const core::Field *code = dtsDetail.findField(m_goods.PrimaryCodeField);
    const core::Field *name = dtsDetail.findField(m_goods.PrimaryNameField);
    TfrmGoodsSKUPrint labels(env(), QStringLiteral("frmGoodsSKUPrint"), this);
    labels.InitForm();
    // Marked as initialised by hand after InitForm, before RestrictToGoods narrows the dialog to
    // this goods; exec() shows it modally.
    labels.FormIsInitialized = true;
    labels.RestrictToGoods(KeyFieldValue.toLongLong(), code ? code->asString() : QString(), name ? name->asString() : QString());
    labels.exec();
}

// ---- saving

QString TfrmGoodsEdit::fieldCaption(const QString &column) const
{
    const core::Field *field = dtsDetail.findField(column);
    return field ? field->displayLabel() : column;
}

QString TfrmGoodsEdit::colourName(qint64 colorNo) const
{
    return Internal::NameInCache(env(), QStringLiteral("frmColor"), QStringLiteral("ColorNo"), colorNo, QStringLiteral("ColorName"));
}

QString TfrmGoodsEdit::sizeName(qint64 sizeNo) const
{
    return Internal::NameInCache(env(), QStringLiteral("frmSize"), QStringLiteral("SizeNo"), sizeNo, QStringLiteral("SizeName"));
}

QString TfrmGoodsEdit::CheckBeforeSave()
{
    // The tick is written back as an explicit true or false, with null becoming false, and the
    // days are cleared when it is off.
    if (core::Field *shelfLife = dtsDetail.findField(Internal::ShelfLifeEnabledColumn)) {
        const bool enabled = Internal::IsTicked(dtsDetail, Internal::ShelfLifeEnabledColumn);
        dtsDetail.edit();
        shelfLife->setValue(core::Value(enabled));
        if (core::Field *days = dtsDetail.findField(Internal::ShelfLifeDaysColumn); days && !enabled)
            days->clear();
        dtsDetail.post();
    }
    // Unique codes and shelf life exclude each other; the message names both fields by their
    // captions.
    if (Internal::IsTicked(dtsDetail, Internal::UniqueCodeEnabledColumn) && Internal::IsTicked(dtsDetail, Internal::ShelfLifeEnabledColumn))
        return Internal::Bracket(fieldCaption(Internal::UniqueCodeEnabledColumn)) + QStringLiteral(", ") +
            Internal::Bracket(fieldCaption(Internal::ShelfLifeEnabledColumn)) + QStringLiteral(":") + Internal::LineBreak +
            forms::Translate(QStringLiteral("不允许同时选择两者。"));
    // A goods without colours is sold in the one without colour.
    if (Matrix.matrix().isEmpty())
        Matrix.chooseColour(Internal::NoColour);
    // For a new goods KeyFieldValue is empty and toLongLong gives 0; AfterSaveDone runs formatSkus
    // again after the save.
    return formatSkus(KeyFieldValue.toLongLong());
}

QString TfrmGoodsEdit::formatSkus(qint64 goodsNo)
{
    if (!m_skuModule)
        return forms::Translate(QStringLiteral("未找到模块")) + QStringLiteral(": ") + Internal::GoodsSkuModule;
    const core::Field *code = dtsDetail.findField(m_goods.PrimaryCodeField);
    // The goods code is trimmed before it starts each default SKU.
    TGoodsClass::FormatSKU(int(goodsNo), code ? code->asString().trimmed() : QString(), dtsGoodsSKU, Matrix.matrix(), env().now());
    // A repeat within this goods is caught here, before the server is asked about other goods.
    if (SkuClash clash; TClientGoodsClass::IsSKUExistInThisGoods(dtsGoodsSKU, clash))
        return duplicateSkuText(clash);
    QString sku;
    QString otherGoodsCode;
    // True when the server finds a SKU of these records on another goods; it fills in that SKU and
    // the other goods' code for the message.
    if (server::CheckEditedGoodsSKU(dtsGoodsSKU, sku, otherGoodsCode))
        return forms::Translate(QStringLiteral("它已经被另一个数据使用。")) + Internal::LineBreak +
            forms::Translate(QStringLiteral("模块")) + QStringLiteral(": ") + env().modules->GetModuleNameByCode(m_goods.ModuleCode) +
            Internal::LineBreak + fieldCaption(m_goods.PrimaryCodeField) + QStringLiteral(": ") + otherGoodsCode +
            Internal::LineBreak + QStringLiteral("SKU: ") + sku;
    return {};
}

QString TfrmGoodsEdit::duplicateSkuText(const SkuClash &clash) const
{
    // Builds two lines, one per clashing record as 【colour】+【size】 -> 【SKU】, then a blank line and
    // the notice.
    const QString sku = Internal::Bracket(clash.sku);
    return Internal::Bracket(colourName(clash.colorNo1)) + QStringLiteral("+") + Internal::Bracket(sizeName(clash.sizeNo1)) +
        QStringLiteral(" -> ") + sku + Internal::LineBreak + Internal::Bracket(colourName(clash.colorNo2)) + QStringLiteral("+") +
        Internal::Bracket(sizeName(clash.sizeNo2)) + QStringLiteral(" -> ") + sku + Internal::LineBreak + Internal::LineBreak +
        QStringLiteral("SKU") + sku + QStringLiteral(": ") + forms::Translate(QStringLiteral("该项已经存在了。"));
}

QString TfrmGoodsEdit::InitSave()
{
    if (QString error = TfrmBaseDataEdit::InitSave(); !error.isEmpty())
        return error;
    // A stored goods stores its SKUs before its own record: a colour or size taken off that a document uses is
    // refused with nothing changed.
    return KeyFieldValue.isEmpty() ? QString() : storeSkuRecords();
}

QString TfrmGoodsEdit::AfterSaveDone()
{
    // formatSkus runs again with KeyFieldValue as it stands after the save, so the last pass of
    // FormatSKU can give records without a goods that number.
    if (QString error = formatSkus(KeyFieldValue.toLongLong()); !error.isEmpty())
        return error;
    return storeSkuRecords();
}

QString TfrmGoodsEdit::storeSkuRecords()
{
    // The removed SKUs are listed from the pending changes before applying, so the message can
    // name them if the server refuses.
    const QString removed = removedSkusText();
    const int hint = server::ApplyUpdatesAndBackupDeleted(dtsGoodsSKU, m_skuModule->ModuleNo, false);
    // Hint 0 is success; merging the change log makes the applied changes the dataset's base, so a
    // later delta no longer holds them.
    if (hint == 0) {
        dtsGoodsSKU.mergeChangeLog();
        return {};
    }
    // When the refusal is that another record uses the data and SKUs were removed, the message
    // lists those SKUs and says none was deleted; any other hint is returned as its text.
    if (hint == server::HintNumber(QStringLiteral("SaveHint_UseByAnotherRecord")) && !removed.isEmpty())
        return removed + server::HintText(hint) + Internal::LineBreak + forms::Translate(QStringLiteral("没有删除任何SKU。"));
    return server::HintText(hint);
}

QString TfrmGoodsEdit::removedSkusText() const
{
    // delta() gives the pending changes; deleted rows are read through their old values and listed
    // one per line, e.g. 【Blue】+【L】 -> 【G02-BLUE-L】.
    const std::unique_ptr<core::DataSet> changes = dtsGoodsSKU.delta();
    const core::Field *colour = changes->findField(QStringLiteral("ColorNo"));
    const core::Field *size = changes->findField(QStringLiteral("SizeNo"));
    const core::Field *sku = changes->findField(QStringLiteral("SKU"));
    // Without all three columns in the changes there is nothing to list, and the text is empty.
    if (!colour || !size || !sku)
        return {};
    QString text;
    for (int row = 0; row < changes->recordCount(); ++row)
        if (changes->statusAt(row) == core::UpdateStatus::Deleted)
            text += Internal::Bracket(colourName(changes->oldValueAt(row, colour->index()).toInt64())) + QStringLiteral("+") +
                Internal::Bracket(sizeName(changes->oldValueAt(row, size->index()).toInt64())) + QStringLiteral(" -> ") +
                Internal::Bracket(changes->oldValueAt(row, sku->index()).toString()) + Internal::LineBreak;
    return text;
}

} // namespace masterdata
