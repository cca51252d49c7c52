/*
 * A two-grid dialog that moves rows between the caller's `available` and `chosen` data sets in
 * place. Add, delete and their all-variants go through MoveCurrentRow, whether fired by a button
 * or a double-click. Move up and down swap the values of neighbouring chosen rows. The constructor
 * first drops from `available` every row already in `chosen`. Nothing is copied, so the caller's
 * data sets hold the result; IsOK only records whether OK closed the dialog.
 */
#include "forms/SelectMultiItems.h"

#include "core/DataSet.h"
#include "forms/DataGrid.h"
#include "forms/DialogButtons.h"
#include "forms/HotKey.h"
#include "forms/ImageList.h"
#include "forms/SmallDialogs.h"
#include "forms/Translate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace forms {
namespace Internal {

// Only text and integer columns take part in matching; other kinds, such as dates or floating
// numbers, are ignored.
bool ComparedKind(core::FieldKind kind) { return core::isTextKind(kind) || core::isIntegerKind(kind); }

// Every compared column of `a` that also exists in `b` must be equal; columns absent from `b` are
// skipped, so two rows sharing no compared column count as the same.
bool SameRow(const core::DataSet &a, int rowA, const core::DataSet &b, int rowB)
{
    for (int column = 0; column < a.fieldCount(); ++column) {
        const core::Field &field = a.field(column);
        if (!ComparedKind(field.kind()))
            continue;
        const core::Field *other = b.findField(field.name());
        if (other && !(a.valueAt(rowA, column) == b.valueAt(rowB, other->index())))
            return false;
    }
    return true;
}

// Both grids get the same read-only column specs.
QList<GridColumnSpec> Specs(const QList<MultiItemsColumn> &columns)
{
    QList<GridColumnSpec> specs;
    for (const MultiItemsColumn &column : columns) {
        GridColumnSpec spec;
        spec.fieldName = column.fieldName;
        spec.title = column.title;
        spec.width = column.width;
        spec.readOnly = true;
        specs << spec;
    }
    return specs;
}

} // namespace Internal

void RemoveChosenFromAvailable(core::DataSet &available, const core::DataSet &chosen)
{
    // Walks backwards so removing a row does not shift the rows still to be checked.
    for (int row = available.recordCount() - 1; row >= 0; --row) {
        for (int c = 0; c < chosen.recordCount(); ++c) {
            if (Internal::SameRow(available, row, chosen, c)) {
                // setRecNo is 1-based: model row 4 is record 5.
                available.setRecNo(row + 1);
                available.remove();
                // One matching chosen row is enough; the inner loop stops so the removed row is
                // not compared again.
                break;
            }
        }
    }
    // Leaves the cursor on the first remaining row.
    available.first();
}

TfrmSelectMultiItems::TfrmSelectMultiItems(const QString &title, core::DataSet &available, core::DataSet &chosen,
                                           const QList<MultiItemsColumn> &columns, const MultiItemsOptions &options,
                                           QWidget *parent)
    : QDialog(parent), m_available(available), m_chosen(chosen)
{
    setObjectName(QStringLiteral("frmSelectMultiItems"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    int fieldsWidth = 0;
    for (const MultiItemsColumn &column : columns)
        fieldsWidth += column.width;
    // Room for both grids plus the button column: two columns of 120 give 2 * (240 + 96) + 80 =
    // 752 pixels wide.
    resize(2 * (fieldsWidth + 96) + 80, 600);

    auto *layout = new QVBoxLayout(this);
    auto *main = new QGridLayout;
    QFont big = font();
    big.setPointSize(12);
    lblNotSelected = new QLabel(Translate(QStringLiteral("未选择的")), this);
    lblNotSelected->setObjectName(QStringLiteral("lblNotSelected"));
    lblNotSelected->setFont(big);
    lblSelected = new QLabel(Translate(QStringLiteral("已选择的")), this);
    lblSelected->setObjectName(QStringLiteral("lblSelected"));
    lblSelected->setFont(big);
    dbgNotSelected = new DataGrid(this);
    dbgNotSelected->setObjectName(QStringLiteral("dbgNotSelected"));
    dbgSelected = new DataGrid(this);
    dbgSelected->setObjectName(QStringLiteral("dbgSelected"));
    // Sorting is off, so each grid shows its data set's order, which the chosen list's user order
    // and the swaps rely on.
    for (DataGrid *grid : {dbgNotSelected, dbgSelected}) {
        grid->gridReadOnly = true;
        grid->setSortingEnabled(false);
    }
    dbgNotSelected->setDataSet(&available);
    dbgSelected->setDataSet(&chosen);
    dbgNotSelected->setColumns(Internal::Specs(columns));
    dbgSelected->setColumns(Internal::Specs(columns));
    main->addWidget(lblNotSelected, 0, 0);
    main->addWidget(lblSelected, 0, 2);
    main->addWidget(dbgNotSelected, 1, 0);
    main->addWidget(dbgSelected, 1, 2);

    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    // Each button shows the translated word followed by its key hint, uses the given image index
    // and calls the given member on click.
    const auto addButton = [&](const QString &name, const QString &word, const QString &key, int image, void (TfrmSelectMultiItems::*action)()) {
        QPushButton *button = CreateImageButton(this, name, Translate(word) + key, image, QSize(120, 40));
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
        buttons->addSpacing(16);
    };
    if (options.addAll)
        addButton(QStringLiteral("btnAddAll"), QStringLiteral("添加全部"), QStringLiteral(" (Ctrl+Q)"), 36, &TfrmSelectMultiItems::addAll);
    addButton(QStringLiteral("btnAdd"), QStringLiteral("添加"), QStringLiteral(" (Ctrl+E)"), 36, &TfrmSelectMultiItems::addCurrent);
    addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), QStringLiteral(" (Ctrl+D)"), 32, &TfrmSelectMultiItems::deleteCurrent);
    if (options.deleteAll)
        addButton(QStringLiteral("btnDeleteAll"), QStringLiteral("删除全部"), QStringLiteral(" (Ctrl+R)"), 32, &TfrmSelectMultiItems::deleteAll);
    if (options.moveUpDown) {
        addButton(QStringLiteral("btnMoveUp"), QStringLiteral("上移"), QString(), 200, &TfrmSelectMultiItems::moveUp);
        addButton(QStringLiteral("btnMoveDown"), QStringLiteral("下移"), QString(), 204, &TfrmSelectMultiItems::moveDown);
    }
    buttons->addStretch(1);
    main->addLayout(buttons, 1, 1);
    main->setColumnStretch(0, 1);
    main->setColumnStretch(2, 1);
    layout->addLayout(main, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    QPushButton *ok = CreateImageButton(this, QStringLiteral("btnOK"), QStringLiteral("OK (F5)"), ImageOK, QSize(80, 36), true);
    QPushButton *exit = CreateImageButton(this, QStringLiteral("btnExit"), Translate(QStringLiteral("退出")) + QStringLiteral(" (Esc)"),
                                          ImageCancel, QSize(80, 36));
    bottom->addWidget(ok);
    bottom->addSpacing(32);
    bottom->addWidget(exit);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    // IsOK is set before accept so that SelectMultiItems can read it after exec returns.
    connect(ok, &QPushButton::clicked, this, [this] {
        IsOK = true;
        accept();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgNotSelected, &QTableView::doubleClicked, this, &TfrmSelectMultiItems::addCurrent);
    connect(dbgSelected, &QTableView::doubleClicked, this, &TfrmSelectMultiItems::deleteCurrent);
    // Runs after both grids are attached, so they show the reduced list from the start.
    RemoveChosenFromAvailable(available, chosen);
    InstallHotKeyHandler(this);
}

void TfrmSelectMultiItems::addCurrent() { MoveCurrentRow(m_available, m_chosen); }

void TfrmSelectMultiItems::addAll()
{
    m_available.first();   // in list order, wherever the cursor stood
    // Each move is expected to leave a next current row, and the loop ends when MoveCurrentRow
    // returns false.
    while (MoveCurrentRow(m_available, m_chosen)) {
    }
}

void TfrmSelectMultiItems::deleteCurrent() { MoveCurrentRow(m_chosen, m_available); }

void TfrmSelectMultiItems::deleteAll()
{
    m_chosen.first();
    while (MoveCurrentRow(m_chosen, m_available)) {
    }
}

// Swaps all column values of the current chosen row with its neighbour `distance` away, using
// 1-based records. E.g. record 2 of 3 moving down swaps records 2 and 3. Record 1 moving up gives
// a target of 0 and does nothing, as does having no current record.
void TfrmSelectMultiItems::swapChosen(int distance)
{
    const int from = m_chosen.recNo();
    const int to = from + distance;
    if (from <= 0 || to < 1 || to > m_chosen.recordCount())
        return;
    // Both rows are copied out first, because writing one row would otherwise overwrite values
    // still needed for the other.
    std::vector<core::Value> current, other;
    for (int column = 0; column < m_chosen.fieldCount(); ++column) {
        current.push_back(m_chosen.valueAt(from - 1, column));
        other.push_back(m_chosen.valueAt(to - 1, column));
    }
    const auto write = [this](int recNo, const std::vector<core::Value> &values) {
        m_chosen.setRecNo(recNo);
        m_chosen.edit();
        for (int column = 0; column < m_chosen.fieldCount(); ++column)
            m_chosen.field(column).setValue(values[size_t(column)]);
        m_chosen.post();
    };
    // The target row is written last, so the cursor ends on the moved row and repeated moves keep
    // following it.
    write(from, other);
    write(to, current);
}

void TfrmSelectMultiItems::moveUp() { swapChosen(-1); }
void TfrmSelectMultiItems::moveDown() { swapChosen(1); }

bool SelectMultiItems(const QString &title, core::DataSet &available, core::DataSet &chosen,
                      const QList<MultiItemsColumn> &columns, const MultiItemsOptions &options)
{
    // Runs modally on the stack; the data sets are already updated when it returns, and the result
    // only says whether OK was pressed.
    TfrmSelectMultiItems dialog(title, available, chosen, columns, options);
    dialog.exec();
    return dialog.IsOK;
}

} // namespace forms
