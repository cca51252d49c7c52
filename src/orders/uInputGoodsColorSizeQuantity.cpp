/*
 * Lets the user type quantities for one goods by colour and size, then returns them as that goods'
 * SKU records. Execute calls Prepare, which copies the goods' rows from the synced frmGoodsSKU
 * cache into dtsSKU. Prepare then folds them into ColorSizeMatrix, a data set with one row per
 * colour and one currency column per size plus SumAmount, and binds that matrix to the grid.
 * Change handlers on the size cells keep SumAmount up to date while the user types. Confirm
 * commits the open editor and the pending edit, then writeBack turns the cells into Quantity on
 * dtsSKU, appending missing colour/size pairs and dropping rows that are not above zero.
 */
#include "orders/uInputGoodsColorSizeQuantity.h"

#include "core/DataSetModel.h"
#include "forms/DataGrid.h"
#include "forms/FormEnvironment.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"
#include "sql/FieldValues.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace orders {

namespace Internal {

const QString SumColumn = QStringLiteral("SumAmount");
const QString SizeColumnPrefix = QStringLiteral("SizeNo");
// Used both for the grid's row and column sizes and for sizing the dialog in applyColumns, so a
// change here also changes the window size.
constexpr int MatrixRowHeight = 24;
constexpr int MatrixColumnWidth = 80;

// Returns an empty string when the column is absent, so build's toInt() then gives 0 and every SKU
// would fall into colour 0 or size 0.
QString ValueText(const core::DataSet &rows, const QString &column)
{
    const core::Field *field = rows.findField(column);
    return field ? field->asString() : QString();
}

// For example, size number 3 gives "SizeNo3". The grid columns and writeBack's lookups find the
// size cells by this name.
QString ColorSizeMatrix::sizeColumn(int sizeNo) const
{
    return SizeColumnPrefix + QString::number(sizeNo);
}

void ColorSizeMatrix::build(const core::DataSet &constSkus)
{
    // Walking the rows moves the cursor, hence the const_cast. The bookmark taken next is restored
    // after the loop, so the caller keeps its current record.
    core::DataSet &skus = const_cast<core::DataSet &>(constSkus);
    m_sizeNos.clear();
    m_sizeCodes.clear();
    QList<int> colorNos;
    QHash<int, QPair<QString, QString>> colors;
    const core::Bookmark current = skus.bookmark();
    // Colours and sizes are kept in the order they first appear, and a colour's code and name come
    // from its first row. For example, SKUs (red,S), (blue,M), (red,M) give rows red and blue and
    // columns S then M.
    for (skus.first(); !skus.eof(); skus.next()) {
        const int colorNo = ValueText(skus, QStringLiteral("ColorNo")).toInt();
        const int sizeNo = ValueText(skus, QStringLiteral("SizeNo")).toInt();
        if (!colorNos.contains(colorNo)) {
            colorNos.append(colorNo);
            colors.insert(colorNo, {ValueText(skus, QStringLiteral("ColorCode")), ValueText(skus, QStringLiteral("ColorName"))});
        }
        if (!m_sizeNos.contains(sizeNo)) {
            m_sizeNos.append(sizeNo);
            m_sizeCodes.insert(sizeNo, ValueText(skus, QStringLiteral("SizeCode")));
        }
    }
    skus.gotoBookmark(current);

    // Closing and clearing the fields lets a second build, for another goods, start from no
    // columns at all.
    m_matrix.close();
    m_matrix.clearFields();
    // The column order is fixed: the row vectors below fill indexes 0 to 2 by position, and
    // writeBack reads ColorNo at index 0 and ColorCode at index 1.
    m_matrix.addField(QStringLiteral("ColorNo"), core::FieldKind::Integer).setReadOnly(true);
    m_matrix.addField(QStringLiteral("ColorCode"), core::FieldKind::WideString, 64).setReadOnly(true);
    m_matrix.addField(QStringLiteral("ColorName"), core::FieldKind::WideString, 64).setReadOnly(true);
    for (int sizeNo : m_sizeNos) {
        core::Field &cell = m_matrix.addField(sizeColumn(sizeNo), core::FieldKind::Currency);
        // The column label is the SizeCode of the first SKU row with that size; applyColumns falls
        // back to it when the size has no name.
        cell.setDisplayLabel(m_sizeCodes.value(sizeNo));
        cell.setDisplayFormat(QStringLiteral("0.####"));
    }
    // Written by the row total only; the grid column is read-only.
    core::Field &sum = m_matrix.addField(SumColumn, core::FieldKind::Currency);
    sum.setDisplayFormat(QStringLiteral("0.####"));
    m_matrix.createDataSet();
    for (int colorNo : colorNos) {
        // The vector is sized to every field, so the size cells and SumAmount entries stay
        // default-constructed values.
        std::vector<core::Value> row(size_t(m_matrix.fieldCount()));
        row[0] = core::Value(qint64(colorNo));
        row[1] = core::Value(colors.value(colorNo).first);
        row[2] = core::Value(colors.value(colorNo).second);
        m_matrix.appendRowUnlogged(row);
    }
    // The handlers are attached only after the rows are appended, so filling the rows never runs
    // updateRowSum.
    for (int sizeNo : m_sizeNos)
        m_matrix.fieldByName(sizeColumn(sizeNo)).setChangeHandler([this](core::Field &) { updateRowSum(); });
    m_matrix.first();
}

// Adds up the size cells of the matrix's current record. For example, 2 in S and 3 in M give a
// SumAmount of 5.
void ColorSizeMatrix::updateRowSum()
{
    // With no rows there is no current record to write the sum into.
    if (m_matrix.isEmpty())
        return;
    core::Currency sum;
    for (int sizeNo : m_sizeNos)
        sum += m_matrix.fieldByName(sizeColumn(sizeNo)).asCurrency();
    sql::SetFieldCurrencySilently(m_matrix.fieldByName(SumColumn), sum);
}

// Reads rows by index with valueAt and does not move the cursor. An unknown column gives zero,
// because the loop condition fails at once.
core::Currency ColorSizeMatrix::columnTotal(const QString &column) const
{
    const core::Field *field = m_matrix.findField(column);
    core::Currency total;
    for (int row = 0; field && row < m_matrix.recordCount(); ++row)
        total += m_matrix.valueAt(row, field->index()).toCurrency();
    return total;
}

void ColorSizeMatrix::writeBack(core::DataSet &skus) const
{
    core::DataSet &matrix = const_cast<core::DataSet &>(m_matrix);
    // Posts a pending edit first, so the cell still being typed is visible to valueAt below.
    if (matrix.state() != core::DataSetState::Browse)
        matrix.post();
    core::Field &quantity = skus.fieldByName(QStringLiteral("Quantity"));
    for (int row = 0; row < matrix.recordCount(); ++row) {
        const qint64 colorNo = matrix.valueAt(row, 0).toInt64();
        for (int sizeNo : m_sizeNos) {
            const core::Value cell = matrix.valueAt(row, matrix.fieldByName(sizeColumn(sizeNo)).index());
            // A cell that was never typed is skipped. A typed 0 is still written here and is then
            // removed by the sweep below.
            if (cell.isNull())
                continue;
            const std::vector<core::Value> key = {core::Value(colorNo), core::Value(qint64(sizeNo))};
            // An existing SKU for the colour and size is edited in place; its other columns keep
            // the values copied from the cache.
            if (skus.locate(QStringLiteral("ColorNo;SizeNo"), key)) {
                skus.edit();
            } else {
                // A colour and size without a SKU record of its own: kept as typed, without SKU text.
                skus.append();
                skus.fieldByName(QStringLiteral("ColorNo")).setValue(core::Value(colorNo));
                if (core::Field *code = skus.findField(QStringLiteral("ColorCode")))
                    code->setValue(matrix.valueAt(row, 1));
                skus.fieldByName(QStringLiteral("SizeNo")).setValue(core::Value(qint64(sizeNo)));
                if (core::Field *code = skus.findField(QStringLiteral("SizeCode")))
                    code->setText(m_sizeCodes.value(sizeNo).trimmed());
            }
            // The Quantity field reference is taken once and applies to whichever record is
            // current, whether found or just appended.
            quantity.setValue(cell.toCurrency());
            skus.post();
        }
    }
    // Keeps the rows whose Quantity is above zero and sets their CheckedFlag, and removes the
    // others. The cursor advances with next only for a kept row, so it does not step past the
    // record that follows a removed one.
    skus.first();
    while (!skus.eof()) {
        if (quantity.asCurrency() > core::Currency()) {
            skus.edit();
            skus.fieldByName(QStringLiteral("CheckedFlag")).setValue(true);
            skus.post();
            skus.next();
        } else {
            skus.remove();
        }
    }
    skus.first();
}

} // namespace Internal

// Builds the title panel with the goods code and name, the matrix grid, and the OK and Cancel
// buttons. The grid opens an editor on any key press, so typing digits starts a cell directly.
TfrmInputGoodsColorSizeQuantity::TfrmInputGoodsColorSizeQuantity(const forms::FormEnvironment &env, QWidget *parent)
    : QDialog(parent), m_env(env)
{
    setObjectName(QStringLiteral("frmInputGoodsColorSizeQuantity"));
    setWindowTitle(forms::Translate(QStringLiteral("商品")) + QStringLiteral(" - ") + forms::Translate(QStringLiteral("颜色"))
                   + QStringLiteral(" - ") + forms::Translate(QStringLiteral("尺码")) + QStringLiteral(" - ")
                   + forms::Translate(QStringLiteral("数量")));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("pnlTitle"));
    auto *titleLayout = new QGridLayout(title);
    edtGoodsCode = new QLineEdit(title);
    edtGoodsCode->setObjectName(QStringLiteral("edtGoodsCode"));
    edtGoodsCode->setReadOnly(true);
    edtGoodsName = new QLineEdit(title);
    edtGoodsName->setObjectName(QStringLiteral("edtGoodsName"));
    edtGoodsName->setReadOnly(true);
    titleLayout->addWidget(new QLabel(forms::Translate(QStringLiteral("商品编号")), title), 0, 0);
    titleLayout->addWidget(edtGoodsCode, 0, 1);
    titleLayout->addWidget(new QLabel(forms::Translate(QStringLiteral("商品名称")), title), 0, 2);
    titleLayout->addWidget(edtGoodsName, 0, 3);
    auto *prompt = new QLabel(forms::Translate(QStringLiteral("请输入")) + QStringLiteral("【") + forms::Translate(QStringLiteral("数量"))
                                  + QStringLiteral("】"),
                              title);
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    titleLayout->addWidget(prompt, 1, 0, 1, 4);
    layout->addWidget(title);

    grdMatrix = new forms::DataGrid(this);
    grdMatrix->setObjectName(QStringLiteral("grdMatrix"));
    QFont font = grdMatrix->font();
    font.setPointSize(10);
    grdMatrix->setFont(font);
    grdMatrix->horizontalHeader()->setFont(font);
    grdMatrix->verticalHeader()->setDefaultSectionSize(Internal::MatrixRowHeight);
    grdMatrix->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grdMatrix->setTabKeyNavigation(true);
    grdMatrix->setSelectionBehavior(QAbstractItemView::SelectItems);   // a cell at a time, not the row
    // The filter lets Enter on a cell that is not being edited move on, in eventFilter.
    grdMatrix->installEventFilter(this);
    layout->addWidget(grdMatrix, 1);
    // Enter after typing a cell moves on, as Tab does.
    connect(grdMatrix->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // Enter closes the editor with SubmitModelCache, and losing focus closes it with
                // NoHint. Tab's EditNextItem and Esc's RevertModelCache are left to the view's own
                // handling.
                if (hint == QAbstractItemDelegate::SubmitModelCache || hint == QAbstractItemDelegate::NoHint)
                    moveToNextCell();
            });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK (F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel (Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // A QDialog presses its auto-default button on Enter. Without these two lines, Enter in the
    // grid could press OK.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The OK button and F5 both go through Confirm. Esc rejects through QDialog's own key
    // handling.
    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *okKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(okKey, &QShortcut::activated, this, [this] { Confirm(); });
}

TfrmInputGoodsColorSizeQuantity::~TfrmInputGoodsColorSizeQuantity()
{
    // The grid is a child widget, so it is deleted in QWidget's destructor, after this class's
    // members, including the matrix data set, are already gone. Detaching here means the grid
    // never holds a pointer to a destroyed data set.
    grdMatrix->setDataSet(nullptr);
}

// The dialog is rebuilt when it was deleted, since QPointer then reads null, or when it is asked
// for with a different FormEnvironment, compared by address. The parent is used only when a dialog
// is created.
TfrmInputGoodsColorSizeQuantity &TfrmInputGoodsColorSizeQuantity::instance(const forms::FormEnvironment &env, QWidget *parent)
{
    static QPointer<TfrmInputGoodsColorSizeQuantity> dialog;
    static const forms::FormEnvironment *owner = nullptr;
    if (!dialog || owner != &env) {
        delete dialog.data();
        dialog = new TfrmInputGoodsColorSizeQuantity(env, parent);
        owner = &env;
    }
    return *dialog;
}

bool TfrmInputGoodsColorSizeQuantity::Prepare(int goodsNo)
{
    IsOK = false;
    intGoodsNo = goodsNo;
    // The grid is detached before build closes and rebuilds the matrix it shows.
    grdMatrix->setDataSet(nullptr);
    dtsSKU.close();
    dtsSKU.clearFields();
    core::DataSet *cache = m_env.caches->GetSyncedBaseDataSet(QStringLiteral("frmGoodsSKU"));
    // A missing or inactive cache returns false before anything is built.
    if (!cache || !cache->isActive())
        return false;
    for (int i = 0; i < cache->fieldCount(); ++i)
        dtsSKU.addField(cache->field(i).def()).setReadOnly(false);
    if (!dtsSKU.findField(QStringLiteral("Quantity")))
        dtsSKU.addField(QStringLiteral("Quantity"), core::FieldKind::Currency);
    if (!dtsSKU.findField(QStringLiteral("CheckedFlag")))
        dtsSKU.addField(QStringLiteral("CheckedFlag"), core::FieldKind::Boolean);
    for (int i = 0; i < dtsSKU.fieldCount(); ++i)
        dtsSKU.field(i).setRequired(false);
    dtsSKU.createDataSet();
    const core::Field *goods = cache->findField(QStringLiteral("GoodsNo"));
    // Without a GoodsNo column no row is copied, and Prepare returns false below.
    for (int row = 0; goods && row < cache->recordCount(); ++row) {
        if (cache->valueAt(row, goods->index()).toInt64() != goodsNo)
            continue;
        // Values are placed by column index. This relies on dtsSKU starting with the cache's
        // columns in the same order, which the loop above guarantees. The added Quantity and
        // CheckedFlag entries stay default.
        std::vector<core::Value> values(size_t(dtsSKU.fieldCount()));
        for (int column = 0; column < cache->fieldCount(); ++column)
            values[size_t(column)] = cache->valueAt(row, column);
        dtsSKU.appendRowUnlogged(values);
    }
    if (dtsSKU.isEmpty())
        return false;
    dtsSKU.first();
    // The code and name shown come from the goods' first SKU row.
    edtGoodsCode->setText(Internal::ValueText(dtsSKU, QStringLiteral("GoodsCode")));
    edtGoodsName->setText(Internal::ValueText(dtsSKU, QStringLiteral("GoodsName")));
    m_matrix.build(dtsSKU);
    applyColumns();
    return true;
}

void TfrmInputGoodsColorSizeQuantity::applyColumns()
{
    const metadata::ModuleStores &stores = *m_env.modules;
    const int colorModule = stores.GetModuleNoByCode(QStringLiteral("frmColor"));
    QList<forms::GridColumnSpec> columns;
    const QColor grey(Qt::darkGray);
    for (const char *name : {"ColorNo", "ColorCode", "ColorName"}) {
        forms::GridColumnSpec spec;
        spec.fieldName = QString::fromLatin1(name);
        // Colour captions come from the frmColor module's field captions for table 1, falling back
        // to the field name. ColorNo is kept as a column but hidden.
        QString caption = stores.GetModuleFieldCaption(colorModule, 1, spec.fieldName);
        spec.title = caption.isEmpty() ? spec.fieldName : caption;
        spec.readOnly = true;
        spec.titleColour = grey;
        spec.width = Internal::MatrixColumnWidth;
        spec.visible = spec.fieldName != QLatin1String("ColorNo");
        columns.append(spec);
    }
    for (int sizeNo : m_matrix.sizeNos()) {
        forms::GridColumnSpec spec;
        spec.fieldName = m_matrix.sizeColumn(sizeNo);
        // A size's title is its SizeName from the frmSize cache, or else the SizeCode label set in
        // build.
        const QString name = m_env.caches->GetBaseDataFieldValue(QStringLiteral("frmSize"), QString::number(sizeNo),
                                                                 QStringLiteral("SizeName"), false);
        spec.title = name.isEmpty() ? m_matrix.matrix().fieldByName(spec.fieldName).displayLabel() : name;
        spec.width = Internal::MatrixColumnWidth;
        spec.sum = true;
        spec.bold = true;
        columns.append(spec);
    }
    forms::GridColumnSpec sum;
    sum.fieldName = Internal::SumColumn;
    sum.title = forms::Translate(QStringLiteral("汇总"));
    sum.readOnly = true;
    sum.bold = true;
    sum.sum = true;
    sum.titleColour = grey;
    sum.width = Internal::MatrixColumnWidth;
    columns.append(sum);
    grdMatrix->setDataSet(&m_matrix.matrix());
    grdMatrix->setColumns(columns);

    // The count leaves out the hidden ColorNo column. For example, 5 sizes give 3 colour columns +
    // 5 + SumAmount = 9 columns, so 8 visible, and a width of 8*80+128 = 768. The width is never
    // less than 680 and never more than the screen.
    const int visibleColumns = int(columns.size()) - 1;
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int width = std::min(std::max(680, visibleColumns * Internal::MatrixColumnWidth + 128), screen.width());
    const int titleHeight = findChild<QWidget *>(QStringLiteral("pnlTitle"))->sizeHint().height();
    // Two extra rows allow for the header and the totals line. For example, 4 colours give
    // (4+2)*24 = 144, plus the title panel and 160, capped at the screen height.
    const int height = std::min((m_matrix.matrix().recordCount() + 2) * Internal::MatrixRowHeight + titleHeight + 160, screen.height());
    resize(width, height);
    focusFirstCell();
}

// Puts the current cell on the first size column of the first colour. It does nothing when there
// are no sizes.
void TfrmInputGoodsColorSizeQuantity::focusFirstCell()
{
    if (m_matrix.sizeNos().isEmpty())
        return;
    const int column = grdMatrix->dataModel()->columnOfField(m_matrix.sizeColumn(m_matrix.sizeNos().first()));
    grdMatrix->dataModel()->setCurrentRow(0);
    grdMatrix->setCurrentIndex(grdMatrix->dataModel()->index(0, column));
    grdMatrix->setFocus();
}

// Steps one column right. Past the last size column it wraps to the first size column of the next
// row; on the last row it wraps within that same row. For example, with sizes in columns 3 to 5,
// leaving (row 1, column 5) lands on (row 2, column 3).
void TfrmInputGoodsColorSizeQuantity::moveToNextCell()
{
    const QModelIndex current = grdMatrix->currentIndex();
    if (!current.isValid() || m_matrix.sizeNos().isEmpty())
        return;
    core::DataSetModel *model = grdMatrix->dataModel();
    const int firstSize = model->columnOfField(m_matrix.sizeColumn(m_matrix.sizeNos().first()));
    const int lastSize = model->columnOfField(m_matrix.sizeColumn(m_matrix.sizeNos().last()));
    int row = current.row();
    int column = current.column() + 1;
    if (column > lastSize) {
        column = firstSize;
        row = std::min(row + 1, model->rowCount() - 1);
    }
    model->setCurrentRow(row);   // the data set's current record follows, or it would pull the view back
    grdMatrix->setCurrentIndex(model->index(row, column));
}

bool TfrmInputGoodsColorSizeQuantity::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdMatrix && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on a cell that is not being typed into; an open editor moves on when it closes.
        const bool gridFocused = QApplication::focusWidget() == grdMatrix;
        if (gridFocused && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            moveToNextCell();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmInputGoodsColorSizeQuantity::Execute(int goodsNo)
{
    // With no SKUs for the goods, the dialog is never shown and the result is false.
    if (!Prepare(goodsNo))
        return false;
    // One colour in one size: nothing to choose.
    if (m_matrix.sizeNos().size() == 1 && m_matrix.matrix().recordCount() == 1) {
        core::DataSet &matrix = m_matrix.matrix();
        matrix.first();
        matrix.edit();
        // The single cell gets 1 and is confirmed at once, so IsOK comes back true without the
        // dialog appearing.
        matrix.fieldByName(m_matrix.sizeColumn(m_matrix.sizeNos().first())).setValue(core::Currency::fromInteger(1));
        matrix.post();
        Confirm();
        return IsOK;
    }
    exec();
    // Detaching after exec keeps the grid from tracking the matrix between uses of this shared
    // dialog.
    grdMatrix->setDataSet(nullptr);
    return IsOK;
}

void TfrmInputGoodsColorSizeQuantity::Confirm()
{
    // Moving the current cell commits an editor that is still open.
    const QModelIndex current = grdMatrix->currentIndex();
    grdMatrix->setCurrentIndex(QModelIndex());
    grdMatrix->setCurrentIndex(current);
    core::DataSet &matrix = m_matrix.matrix();
    // Posting a pending edit of the matrix runs the row-sum handler before writeBack.
    if (matrix.state() != core::DataSetState::Browse)
        matrix.post();
    m_matrix.writeBack(dtsSKU);
    IsOK = true;
    accept();
}

} // namespace orders
