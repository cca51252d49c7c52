#pragma once
// The grid of every window: a table view over the one data-set model, with column settings taken from
// module fields (titles, widths, read-only, visibility, edit buttons), a footer row of sums, and an
// optional colour per row. It shows the data set's rows; it never copies them.
#include <QColor>
#include <QTableView>
#include <functional>

namespace core {
class DataSet;
class DataSetModel;
}

namespace forms {

class GridFooter;

struct GridColumnSpec {
    QString fieldName;
    QString title;              // shown as it stands (translated by whoever built the column)
    QString titleHint;
    int width = 80;
    bool bold = false;
    bool readOnly = false;
    bool visible = true;
    bool sum = false;           // footer sum
    bool editButton = false;    // an ellipsis button that runs the grid's edit-button handler
    QColor titleColour;         // invalid = the normal text colour
};

// How a cell is drawn beyond the defaults (invalid colour: the normal text colour).
struct CellStyle {
    QColor colour;
    QColor background;   // invalid = the grid's own (alternating) background
    bool bold = false;
    bool underline = false;
};

class DataGrid final : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    core::DataSetModel *dataModel() const { return m_model; }
    core::DataSet *dataSet() const;
    void setDataSet(core::DataSet *dataSet);
    // Marks the data set's current record as the view's current, selected row.
    void showCurrentRecord();

    // The table number of the module table the columns come from (the grid picker reads it).
    int tableNo = 0;
    bool gridReadOnly = false;

    // Replaces the columns; an empty list shows every visible field of the data set.
    void setColumns(const QList<GridColumnSpec> &columns);
    const QList<GridColumnSpec> &columns() const { return m_columns; }
    GridColumnSpec *columnSpec(const QString &fieldName);
    // Re-applies titles, widths and visibility (after the data set's fields changed).
    void applyColumns();

    // The field of the focused column; empty when none.
    QString focusedFieldName() const;
    bool focusColumn(const QString &fieldName);

    // Runs when the edit button of a column is pressed.
    void setEditButtonHandler(std::function<bool(DataGrid *)> handler) { m_editButton = std::move(handler); }
    bool pressEditButton();
    // The drawing of a cell by its model row and the field of its column.
    void setCellStyle(std::function<CellStyle(int row, const QString &fieldName)> style)
    {
        m_cellStyle = std::move(style);
        viewport()->update();
    }
    CellStyle cellStyle(int row, const QString &fieldName) const
    {
        return m_cellStyle ? m_cellStyle(row, fieldName) : CellStyle();
    }

    bool footerShown() const;
    // The footer text of a column ("" when it carries no sum).
    QString footerText(const QString &fieldName) const;

protected:
    void updateGeometries() override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The row the user moves to becomes the data set's current record (what a picker or a button acts on).
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class GridFooter;
    core::DataSetModel *m_model;
    GridFooter *m_footer;
    QList<GridColumnSpec> m_columns;
    std::function<bool(DataGrid *)> m_editButton;
    std::function<CellStyle(int, const QString &)> m_cellStyle;
    void updateFooterGeometry();
    void applyPresentation();   // hidden columns, widths, footer
    QStringList m_columnsSet;
};

} // namespace forms
