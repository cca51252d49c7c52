/*
 * Shows a data set in a table view through a DataSetModel and keeps the view's current row and the
 * data set's current record in step both ways. Column specs drive the model's column list, field
 * titles, widths, visibility, read-only cells, edit buttons and sums: applyColumns pushes them
 * into the model, and applyPresentation into the header again on every model reset. A footer
 * widget placed under the viewport paints the sums. A delegate takes row colours from cellStyle
 * and adds an ellipsis action to line editors. The footer lives in a bottom viewport margin that
 * is recomputed on every resize and geometry update.
 */
#include "forms/DataGrid.h"

#include "core/DataSet.h"
#include "core/DataSetModel.h"

#include <QAction>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <cmath>

namespace forms {

// The row of sums under the grid, its cells under the columns they sum.
class GridFooter final : public QWidget {
public:
    explicit GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid) { setObjectName(QStringLiteral("footer")); }

protected:
    // Paints a top rule, then the bold total of each summed, visible column; section positions are
    // relative to the viewport, so the record-number header's width is added to line the cells up
    // under their columns while scrolling and resizing.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, 0, width(), 0);
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(palette().color(QPalette::ButtonText));
        const QHeaderView *header = m_grid->horizontalHeader();
        const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
        for (const GridColumnSpec &spec : m_grid->m_columns) {
            if (!spec.sum)
                continue;
            const int column = m_grid->m_model->columnOfField(spec.fieldName);
            // Spec fields that have no model column, and hidden columns, get no cell.
            if (column < 0 || header->isSectionHidden(column))
                continue;
            const QRect cell(offset + header->sectionViewportPosition(column), 0,
                             header->sectionSize(column), height());
            painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter, m_grid->footerText(spec.fieldName));
        }
    }

private:
    DataGrid *m_grid;
};

namespace Internal {

// Row colours, and the ellipsis button of the columns that have one.
class GridDelegate final : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The row's style comes from the grid's cellStyle, keyed by the field name that the model
    // gives for the column under FieldNameRole.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString field = index.model()->headerData(index.column(), Qt::Horizontal, core::DataSetModel::FieldNameRole).toString();
        const CellStyle style = m_grid->cellStyle(index.row(), field);
        if (style.colour.isValid())
            option->palette.setColor(QPalette::Text, style.colour);
        if (style.background.isValid())
            option->backgroundBrush = style.background;
        if (style.bold || style.underline) {
            // Bold is only ever added, so a font that is already bold stays bold; underline is set
            // either way once either flag is asked for, which turns it off for a bold-only style.
            option->font.setBold(style.bold || option->font.bold());
            option->font.setUnderline(style.underline);
        }
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        const QString field = index.model()->headerData(index.column(), Qt::Horizontal, core::DataSetModel::FieldNameRole).toString();
        const GridColumnSpec *spec = m_grid->columnSpec(field);
        // Only line-edit editors of columns whose spec asks for an edit button get the trailing
        // action; pressing it runs DataGrid::pressEditButton, which calls the installed handler.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && spec && spec->editButton) {
            QAction *button = line->addAction(QIcon::fromTheme(QStringLiteral("document-open")), QLineEdit::TrailingPosition);
            button->setText(QStringLiteral("..."));
            // The lambda captures the grid rather than the delegate, and the grid is the
            // connection's context, so the connection ends with the grid.
            DataGrid *grid = m_grid;
            QObject::connect(button, &QAction::triggered, grid, [grid] { grid->pressEditButton(); });
        }
        return editor;
    }

private:
    DataGrid *m_grid;
};

// The width of a title in a font, measured once: shaping text is slow, and a document's grid lays its
// columns out again every time its lines are read.
int TitleWidth(const QFont &font, const QString &fontKey, const QString &title)
{
    // The cache is static and shared by every grid, and it is never emptied; its key joins the
    // font key and the title with a newline.
    static QHash<QString, int> widths;
    const QString key = fontKey + QLatin1Char('\n') + title;
    const auto known = widths.constFind(key);
    if (known != widths.constEnd())
        return *known;
    const int width = QFontMetrics(font).horizontalAdvance(title);
    widths.insert(key, width);
    return width;
}

} // namespace Internal

// The model starts without a data set; setDataSet binds one later.
DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), m_model(new core::DataSetModel(nullptr, this)), m_footer(new GridFooter(this))
{
    setModel(m_model);
    setItemDelegate(new Internal::GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);   // the current row is marked across the whole row
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(true);                               // the titles sort
    // Sorting is on, but the header shows no sort indicator.
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setVisible(true);                    // record numbers
    m_footer->hide();
    // Follows record moves made outside the view; the current column is kept, or column 0 when
    // there is none.
    connect(m_model, &core::DataSetModel::currentRowChanged, this, [this](int row) {
        if (model() != m_model)   // a view through a proxy follows by itself
            return;
        if (row >= 0 && (!currentIndex().isValid() || currentIndex().row() != row))
            setCurrentIndex(m_model->index(row, qMax(0, currentIndex().column())));
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyPresentation();
        showCurrentRecord();   // a reset clears the view's current row, while the record stays current
    });
    // Every change that can alter a sum, or where a column sits, repaints the footer.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, m_footer, [this] { m_footer->update(); });
    connect(m_model, &QAbstractItemModel::dataChanged, m_footer, [this] { m_footer->update(); });
    connect(m_model, &QAbstractItemModel::modelReset, m_footer, [this] { m_footer->update(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, [this] { m_footer->update(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, [this] { m_footer->update(); });
}

// Unbinds the data set from the model before the grid and its model go away.
DataGrid::~DataGrid() { m_model->setDataSet(nullptr); }

core::DataSet *DataGrid::dataSet() const { return m_model->dataSet(); }

void DataGrid::setDataSet(core::DataSet *dataSet)
{
    m_model->setDataSet(dataSet);
    applyColumns();
    showCurrentRecord();
}

void DataGrid::showCurrentRecord()
{
    // The user sees which record the buttons act on from the moment the rows show.
    const int row = m_model->currentRow();
    if (model() != m_model || row < 0)
        return;
    // Starts at the current column, or 0, and skips right past hidden columns; the last column is
    // taken even when hidden. Example: with columns 0 and 1 hidden and no current index, the cell
    // goes to column 2.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    // The index is set only when the row differs or is not selected, so an unneeded currentChanged
    // is avoided.
    if (currentIndex().row() != row || !selectionModel()->isRowSelected(row, QModelIndex()))
        setCurrentIndex(m_model->index(row, column));
}

void DataGrid::setColumns(const QList<GridColumnSpec> &columns)
{
    m_columns = columns;
    applyColumns();
}

// Field names match ignoring case, and the first match wins, so a duplicate spec is never found.
GridColumnSpec *DataGrid::columnSpec(const QString &fieldName)
{
    for (GridColumnSpec &spec : m_columns)
        if (spec.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &spec;
    return nullptr;
}

void DataGrid::applyColumns()
{
    core::DataSet *data = dataSet();
    QStringList names;
    // A name is listed for every spec whether or not the data set has that field; only fields it
    // does have get their title as display label.
    for (const GridColumnSpec &spec : m_columns) {
        names << spec.fieldName;
        if (core::Field *field = data ? data->findField(spec.fieldName) : nullptr)
            field->setDisplayLabel(spec.title);
    }
    // The model's column list is set only when it changes: setting it resets the model.
    if (m_columnsSet != names) {
        m_columnsSet = names;
        m_model->setColumnFields(names);
    } else {
        // An unchanged list only refreshes the columns already there.
        m_model->refreshColumns();
    }
    applyPresentation();
}

// Called again on each model reset (see the constructor) as well as after the columns change.
void DataGrid::applyPresentation()
{
    const QFont font = horizontalHeader()->font();
    const QString fontKey = font.key();
    for (const GridColumnSpec &spec : m_columns) {
        const int column = m_model->columnOfField(spec.fieldName);
        if (column < 0)
            continue;
        setColumnHidden(column, !spec.visible);
        // Wide enough for its title.
        horizontalHeader()->resizeSection(column, qMax(spec.width, Internal::TitleWidth(font, fontKey, spec.title) + 24));
    }
    bool sums = false;
    for (const GridColumnSpec &spec : m_columns)
        sums = sums || spec.sum;
    // The footer shows when at least one spec sums.
    m_footer->setVisible(sums);
    updateFooterGeometry();
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // After the base class has moved the view, the data set's record follows the row the user
    // chose.
    QTableView::currentChanged(current, previous);
    // A view through a proxy moves the record itself; while rows change the data set places its record when done;
    // a refused move (the left row does not post) keeps the view on the record.
    if (model() != m_model || m_model->isChangingRows() || !current.isValid() || current.row() == m_model->currentRow())
        return;
    m_model->setCurrentRow(current.row());
    // The data set left its record elsewhere, so the view snaps back to that record in the same
    // column.
    if (m_model->currentRow() != current.row() && m_model->currentRow() >= 0)
        setCurrentIndex(m_model->index(m_model->currentRow(), current.column()));
}

QString DataGrid::focusedFieldName() const
{
    const QModelIndex index = currentIndex();
    const core::Field *field = index.isValid() ? m_model->fieldAtColumn(index.column()) : nullptr;
    return field ? field->name() : QString();
}

bool DataGrid::focusColumn(const QString &fieldName)
{
    const int column = m_model->columnOfField(fieldName);
    if (column < 0 || isColumnHidden(column))
        return false;
    setFocus(Qt::ShortcutFocusReason);
    // With no current record the cell goes on row 0.
    setCurrentIndex(m_model->index(qMax(0, m_model->currentRow()), column));
    return true;
}

bool DataGrid::pressEditButton() { return m_editButton ? m_editButton(this) : false; }

bool DataGrid::footerShown() const { return !m_footer->isHidden(); }

QString DataGrid::footerText(const QString &fieldName) const
{
    const core::DataSet *data = dataSet();
    const core::Field *field = data ? data->findField(fieldName) : nullptr;
    if (!field)
        return {};
    // When the field has the hidden-number display format, that format text is shown instead of a
    // total.
    if (field->displayFormat() == core::Field::HiddenNumberFormat)
        return field->displayFormat();
    double sum = 0;
    // Every record of the data set counts, whatever rows the view shows.
    for (int row = 0; row < data->recordCount(); ++row)
        sum += data->valueAt(row, field->index()).toDouble();
    // Quantities and money carry four decimals; the binary sum's noise (218.57999999999998) is not shown.
    sum = std::round(sum * 10000) / 10000;
    return core::formatValue(core::Value(sum), core::FieldKind::Float, field->displayFormat());
}

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (index.isValid()) {
        const core::Field *field = m_model->fieldAtColumn(index.column());
        const GridColumnSpec *spec = field ? columnSpec(field->name()) : nullptr;
        // A read-only grid or a read-only column spec refuses every edit trigger; an invalid index
        // goes straight to the base class.
        if (gridReadOnly || (spec && spec->readOnly))
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFooterGeometry();
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();   // sets the margins of the headers and none below
    updateFooterGeometry();
}

void DataGrid::updateFooterGeometry()
{
    // The footer is one row high (the default row height), and zero high when hidden.
    const int footerHeight = footerShown() ? verticalHeader()->defaultSectionSize() : 0;
    // The headers keep their margins; only the footer's is added below.
    const QMargins margins = viewportMargins();
    // Margins are set only when they differ, since this runs from both resizeEvent and
    // updateGeometries.
    if (margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
    const QRect area = viewport()->geometry();
    // The footer sits right under the viewport and spans the grid inside its frame on both sides.
    m_footer->setGeometry(frameWidth(), area.bottom() + 1, width() - 2 * frameWidth(), footerHeight);
}

} // namespace forms
