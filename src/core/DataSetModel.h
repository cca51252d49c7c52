#pragma once
// The one table model over a DataSet, used by every grid. Rows are the data set's current view (index
// order, filter applied); columns are the visible fields in order. Captions, display formats, read-only
// and finance masking come from the fields themselves (display label, display format, "******"), which
// the control factory sets from the module's field metadata. The model keeps no copy of the rows: it reads
// through DataSet::valueAt and follows the data set's before/after events, so inserts, deletes, posts that
// move a row under an index, filters, cancels and merges all reach the view as proper model signals.
#include "DataSet.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace core {

class DataSetModel final : public QAbstractTableModel, private DataSetObserver {
    Q_OBJECT
public:
    // Extra roles beside Qt's display, edit, alignment, tooltip and check-state roles.
    enum Role {
        ValueRole = Qt::UserRole + 1,   // the cell's core::Value as a QVariant (null = invalid QVariant)
        FieldNameRole,                  // the column's field name (on headers and cells)
        UpdateStatusRole,               // int(core::UpdateStatus) of the row
        CurrentRowRole,                 // true on the data set's current record
    };

    // Name of the data-set index that sort() sets.
    static inline const QString SortIndexName = QStringLiteral("DataSetModelSort");

    // The data set must outlive the model (or be detached with setDataSet(nullptr) first).
    explicit DataSetModel(DataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }

    // Columns: every visible field, in field order, unless a list of field names is given (grid column order;
    // names the data set lacks are left out).
    void setColumnFields(const QStringList &fieldNames);
    QStringList columnFields() const;
    int columnOfField(const QString &fieldName) const;   // -1 when not shown
    Field *fieldAtColumn(int column) const;
    // Re-reads the columns and headers after fields were shown, hidden or relabelled.
    void refreshColumns();

    // A read-only model refuses every edit (view forms, report grids).
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // Whether a cell of the column may be edited: the model and the field are writable and its value is not hidden.
    bool isColumnEditable(int column) const;

    // Model row of the data set's current record (-1 when none); and moving the current record to a row
    // (which posts a pending edit of another row; a refused post is reported through editRefused). No move is
    // made while a row is being inserted, removed or moved: the data set says where its record went once done.
    int currentRow() const;
    void setCurrentRow(int row);
    bool isChangingRows() const { return m_open != OpenChange::None && m_open != OpenChange::Reset; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Editing a cell moves the current record there, puts the data set in edit state and sets the field from
    // the text (or value); the record is posted when the current row changes, as a data-aware grid does.
    // EditRole takes a text (the field's text contract) or a typed QVariant; ValueRole a core::Value;
    // CheckStateRole a Qt::CheckState for Boolean fields.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Sorting sets the named index SortIndexName over the column's field (descending on request);
    // column -1 returns to insertion order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // The data set's current record moved to `row` (-1: none): views follow it with their selection.
    void currentRowChanged(int row);
    // An edit of a cell was refused (read-only field, text that does not convert): the reason for the user.
    void editRefused(const QString &reason);

private:
    // The change announced to Qt and not finished yet.
    enum class OpenChange : quint8 { None, Reset, Insert, Remove, Move };

    void dataSetEvent(DataSetEvent event, int row, const Field *field) override;
    void dataSetRowMove(DataSetEvent event, int from, int to) override;
    void rebuildColumns();
    void openReset();
    void closeReset();
    void closeChange(OpenChange expected);
    void rowChanged(int row);
    void fieldChanged(int row, const Field *field);
    void announceCurrent();
    bool moveCurrentTo(int row);
    void storeEdit(Field &field, const QVariant &value, int role);

    DataSet *m_dataSet = nullptr;
    QStringList m_requestedColumns;
    std::vector<int> m_columns;   // field index per model column
    bool m_readOnly = false;
    OpenChange m_open = OpenChange::None;
    int m_announcedCurrent = -1;
};

} // namespace core

Q_DECLARE_METATYPE(core::Value)
