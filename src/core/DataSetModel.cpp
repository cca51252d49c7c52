/*
 * Presents a DataSet as a flat Qt table model: model rows are the data set's records in view
 * order, and model columns are chosen fields. As an observer it turns the data set's events into
 * Qt's begin/end notifications. It keeps at most one change open in m_open so that each begin is
 * paired with its end, and it falls back to a full reset when an end does not match. Edits first
 * make the row current, which posts any edit on the previous row, then call edit() and store
 * through the Field. Data-set errors are reported through editRefused instead of propagating to
 * the view.
 */
#include "DataSetModel.h"

#include <QPersistentModelIndex>

namespace core {

namespace Internal {

// A typed QVariant from an editor (a date edit, a spin box, a check box) as a data-set value.
Value valueFromVariant(const QVariant &variant)
{
    // An invalid or null variant becomes a null Value.
    if (!variant.isValid() || variant.isNull())
        return Value();
    // A Value carried in the variant passes through unchanged.
    if (variant.metaType() == QMetaType::fromType<Value>())
        return variant.value<Value>();
    switch (variant.typeId()) {
    case QMetaType::Bool:
        return Value(variant.toBool());
    // Each integral type listed here is widened to a 64-bit integer value.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
        return Value(variant.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(variant.toDouble());
    case QMetaType::QDate:
        return Value(variant.toDate());
    case QMetaType::QTime:
        return Value(variant.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = variant.toDateTime();
        // Only the date and time parts are kept; they are handed to wallClockDateTime.
        return Value(wallClockDateTime(dt.date(), dt.time()));
    }
    case QMetaType::QByteArray:
        return Value(variant.toByteArray());
    // Every type not listed, QString included, is stored as its string form.
    default:
        return Value(variant.toString());
    }
}

// Boolean fields are shown and edited as check boxes rather than as text.
bool isCheckKind(const Field &field) { return field.kind() == FieldKind::Boolean; }

} // namespace Internal

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

DataSetModel::~DataSetModel()
{
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

// Switching data sets is wrapped in one reset, so the view never reads rows of the old set through
// the new one; the columns are rebuilt when the reset closes.
void DataSetModel::setDataSet(DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    openReset();
    if (m_dataSet)
        m_dataSet->removeObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(this);
    closeReset();
}

// ---- columns

void DataSetModel::rebuildColumns()
{
    // With no requested names, every visible field is shown in field order. Otherwise the
    // requested names are shown in the requested order, and names the data set does not know are
    // skipped.
    m_columns.clear();
    if (!m_dataSet)
        return;
    if (m_requestedColumns.isEmpty()) {
        for (int i = 0; i < m_dataSet->fieldCount(); ++i) {
            if (m_dataSet->field(i).isVisible())
                m_columns.push_back(i);
        }
        return;
    }
    for (const QString &name : m_requestedColumns) {
        if (const Field *field = m_dataSet->findField(name))
            m_columns.push_back(field->index());
    }
}

// The new list takes effect in closeReset, which rebuilds the columns inside the reset.
void DataSetModel::setColumnFields(const QStringList &fieldNames)
{
    openReset();
    m_requestedColumns = fieldNames;
    closeReset();
}

QStringList DataSetModel::columnFields() const
{
    QStringList names;
    for (int column = 0; column < columnCount(); ++column) {
        if (const Field *field = fieldAtColumn(column))
            names << field->name();
    }
    return names;
}

// Returns the first model column showing the field, or -1 when the field does not exist or is not
// shown.
int DataSetModel::columnOfField(const QString &fieldName) const
{
    const Field *field = m_dataSet ? m_dataSet->findField(fieldName) : nullptr;
    if (!field)
        return -1;
    const auto it = std::find(m_columns.begin(), m_columns.end(), field->index());
    return it == m_columns.end() ? -1 : int(it - m_columns.begin());
}

Field *DataSetModel::fieldAtColumn(int column) const
{
    if (!m_dataSet || column < 0 || size_t(column) >= m_columns.size())
        return nullptr;
    const int index = m_columns[size_t(column)];
    // Between a reset's announcement and its end the fields may already be gone.
    return index < m_dataSet->fieldCount() ? &m_dataSet->field(index) : nullptr;
}

// An empty reset reruns rebuildColumns, for example after field visibility changed.
void DataSetModel::refreshColumns()
{
    openReset();
    closeReset();
}

void DataSetModel::setReadOnly(bool on) { m_readOnly = on; }

bool DataSetModel::isColumnEditable(int column) const
{
    const Field *field = fieldAtColumn(column);
    // Fields with hidden values are not editable either, since their EditRole yields nothing to
    // edit.
    return field && !m_readOnly && !field->isReadOnly() && !field->isValueHidden();
}

// ---- current record

int DataSetModel::currentRow() const
{
    // recNo is 1-based, so record 1 is model row 0.
    return m_dataSet && m_dataSet->isActive() ? m_dataSet->recNo() - 1 : -1;
}

void DataSetModel::setCurrentRow(int row)
{
    if (row != currentRow())
        moveCurrentTo(row);
}

bool DataSetModel::moveCurrentTo(int row)
{
    // A selection moves its current row off a row about to be removed; the data set is mid-change then.
    if (!m_dataSet || isChangingRows() || row < 0 || row >= rowCount())
        return false;
    // The row that is already current returns true without posting.
    if (row == currentRow())
        return true;
    try {
        // Leaving the row posts it, and a post under an index or a filter may move or hide rows:
        // the target is followed through that change.
        const QPersistentModelIndex target(index(row, 0));
        m_dataSet->post();
        // With no columns, index(row, 0) is invalid and cannot follow the post, so the requested
        // row is used as it is.
        const int targetRow = columnCount() > 0 ? target.row() : row;
        if (targetRow < 0)
            return false;   // the target row left the view
        // The model row is converted back to the data set's 1-based record number.
        m_dataSet->setRecNo(targetRow + 1);
        return true;
    } catch (const DataSetError &e) {
        // The current record stays where the failed post or move left it.
        emit editRefused(e.message());
        return false;
    }
}

// Repaints CurrentRowRole on both the old and the new current row, so delegates restyle both. For
// example, moving from row 2 to row 5 emits dataChanged for row 2, then row 5. Rows that are -1 or
// out of range are skipped.
void DataSetModel::announceCurrent()
{
    const int row = currentRow();
    if (row == m_announcedCurrent)
        return;
    const int previous = m_announcedCurrent;
    m_announcedCurrent = row;
    const int rows = rowCount();
    const int lastColumn = columnCount() - 1;
    for (const int r : {previous, row}) {
        if (r >= 0 && r < rows && lastColumn >= 0)
            emit dataChanged(index(r, 0), index(r, lastColumn), {CurrentRowRole});
    }
    emit currentRowChanged(row);
}

// ---- reading

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->isActive())
        return 0;
    return m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    const Field *field = index.isValid() ? fieldAtColumn(index.column()) : nullptr;
    // The row is checked against the live record count, because a view may still hold indexes from
    // before a removal.
    if (!field || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case FieldNameRole:
        return field->name();
    case UpdateStatusRole:
        return int(m_dataSet->statusAt(row));
    case CurrentRowRole:
        return row == currentRow();
    case Qt::TextAlignmentRole:
        // Numeric kinds are right-aligned; all others are left-aligned, and every kind is centred
        // vertically.
        return int((isNumericKind(field->kind()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        break;
    }
    // The value is read once and serves every remaining role.
    const Value value = m_dataSet->valueAt(row, field->index());
    const bool hidden = field->isValueHidden();
    switch (role) {
    case Qt::DisplayRole:
        if (Internal::isCheckKind(*field))
            return {};   // a check box shows it
        return formatValue(value, field->kind(), field->displayFormat());
    case Qt::ToolTipRole: {
        const QString text = formatValue(value, field->kind(), field->displayFormat());
        // An empty text gives no tooltip.
        return text.isEmpty() || Internal::isCheckKind(*field) ? QVariant() : QVariant(text);
    }
    case Qt::EditRole:
        // The editor gets unformatted text, so editing does not round-trip through the display
        // format.
        return hidden ? QVariant() : QVariant(textOfValue(value));
    case Qt::CheckStateRole:
        if (!Internal::isCheckKind(*field))
            return {};
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    case ValueRole:
        // A null value gives an invalid QVariant, not a Value holding null.
        return hidden || value.isNull() ? QVariant() : QVariant::fromValue(value);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header shows 1-based record numbers.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole && section >= 0 ? QVariant(section + 1) : QVariant();
    const Field *field = fieldAtColumn(section);
    if (!field)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return field->displayLabel();
    case FieldNameRole:
        return field->name();
    default:
        return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    const Field *field = index.isValid() ? fieldAtColumn(index.column()) : nullptr;
    if (!field)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (isColumnEditable(index.column()))
        flags |= Internal::isCheckKind(*field) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

// ---- editing

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *field = index.isValid() ? fieldAtColumn(index.column()) : nullptr;
    if (!field || index.row() >= rowCount())
        return false;
    // CheckStateRole is accepted only on Boolean fields; for other fields it is refused below.
    const bool checkRole = role == Qt::CheckStateRole && Internal::isCheckKind(*field);
    if (role != Qt::EditRole && role != ValueRole && !checkRole)
        return false;
    if (!isColumnEditable(index.column())) {
        emit editRefused(tr("\"%1\" cannot be changed here").arg(field->displayLabel()));
        return false;
    }
    // Moving posts any pending edit on another row first; when the move fails, editRefused has
    // already been emitted if there was an error.
    if (!moveCurrentTo(index.row()))
        return false;
    try {
        m_dataSet->edit();
        storeEdit(*field, value, checkRole ? Qt::CheckStateRole : role);
        return true;
    } catch (const DataSetError &e) {
        emit editRefused(e.message());
    } catch (const std::exception &e) {   // a change handler of the form
        emit editRefused(QString::fromUtf8(e.what()));
    }
    return false;
}

void DataSetModel::storeEdit(Field &field, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole) {
        // Accepts either a Qt::CheckState or a plain int equal to Qt::Checked.
        field.setValue(Value(value.value<Qt::CheckState>() == Qt::Checked || value.toInt() == Qt::Checked));
        return;
    }
    // Text typed in an editor goes through setText so the field parses it by its kind; any other
    // variant is converted by valueFromVariant.
    if (role == Qt::EditRole && value.typeId() == QMetaType::QString) {
        field.setText(value.toString());
        return;
    }
    field.setValue(Internal::valueFromVariant(value));
}

// Sorting builds a one-field index under SortIndexName and makes it current. An invalid column
// clears the index name, returning to insertion order.
void DataSetModel::sort(int column, Qt::SortOrder order)
{
    if (!m_dataSet || !m_dataSet->isActive())
        return;
    try {
        const Field *field = fieldAtColumn(column);
        if (!field) {
            m_dataSet->setIndexName(QString());
            return;
        }
        IndexDef index{SortIndexName, {field->name()}, {}, false};
        if (order == Qt::DescendingOrder)
            index.descendingFields << field->name();
        m_dataSet->addIndex(index);
        m_dataSet->setIndexName(SortIndexName);
    } catch (const DataSetError &e) {
        emit editRefused(e.message());
    }
}

// ---- following the data set

void DataSetModel::openReset()
{
    // Opening a reset twice begins it only once, so a second AboutToReset while one is open adds
    // nothing.
    if (m_open == OpenChange::Reset)
        return;
    m_open = OpenChange::Reset;
    beginResetModel();
}

void DataSetModel::closeReset()
{
    if (m_open != OpenChange::Reset)
        beginResetModel();   // a reset nobody announced (controls enabled after the model was attached)
    // The columns are rebuilt inside the reset, so the view reads the new column count when
    // endResetModel runs.
    rebuildColumns();
    m_open = OpenChange::None;
    endResetModel();
    // The current row is announced only after the reset has ended, since rows and columns may both
    // have changed.
    announceCurrent();
}

void DataSetModel::closeChange(OpenChange expected)
{
    if (m_open != expected) {
        closeReset();   // out of step: start over rather than tell the view something false
        return;
    }
    m_open = OpenChange::None;
    switch (expected) {
    case OpenChange::Insert:
        endInsertRows();
        break;
    case OpenChange::Remove:
        endRemoveRows();
        break;
    case OpenChange::Move:
        endMoveRows();
        break;
    default:
        break;
    }
}

void DataSetModel::rowChanged(int row)
{
    // The whole row is repainted; rows out of range or a model with no columns emit nothing.
    if (row >= 0 && row < rowCount() && !m_columns.empty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSetModel::fieldChanged(int row, const Field *field)
{
    // A field without a model column emits nothing.
    const int column = field ? columnOfField(field->name()) : -1;
    if (row >= 0 && row < rowCount() && column >= 0)
        emit dataChanged(index(row, column), index(row, column));
}

void DataSetModel::dataSetEvent(DataSetEvent event, int row, const Field *field)
{
    switch (event) {
    case DataSetEvent::AboutToReset:
        openReset();
        break;
    case DataSetEvent::LayoutChanged:
        break;   // the columns are read again when the DataReset that follows ends the reset
    case DataSetEvent::DataReset:
        closeReset();
        break;
    case DataSetEvent::RowAboutToBeInserted:
        // An announcement that arrives while another change is open is not begun. Its end then
        // fails to match, and closeChange resets the whole model.
        if (m_open == OpenChange::None) {
            m_open = OpenChange::Insert;   // set first: views react inside the announcement
            beginInsertRows({}, row, row);
        }
        break;
    case DataSetEvent::RowInserted:
        closeChange(OpenChange::Insert);
        break;
    case DataSetEvent::RowAboutToBeRemoved:
        if (m_open == OpenChange::None) {
            m_open = OpenChange::Remove;
            beginRemoveRows({}, row, row);
        }
        break;
    case DataSetEvent::RowRemoved:
        closeChange(OpenChange::Remove);
        break;
    case DataSetEvent::RowChanged:
        rowChanged(row);
        break;
    case DataSetEvent::FieldChanged:
        fieldChanged(row, field);
        break;
    case DataSetEvent::CurrentChanged:
        // While a change is open, row numbers are in flux, so the announcement is skipped;
        // closeReset announces the current row when a reset ends.
        if (m_open == OpenChange::None)
            announceCurrent();
        break;
    case DataSetEvent::StateChanged:
    // Moves arrive through dataSetRowMove, not here.
    case DataSetEvent::RowAboutToMove:
    case DataSetEvent::RowMoved:
        break;
    }
}

void DataSetModel::dataSetRowMove(DataSetEvent event, int from, int to)
{
    if (event == DataSetEvent::RowAboutToMove) {
        if (m_open != OpenChange::None)
            return;
        // Qt counts the destination before the move: a row going down lands before the row after `to`.
        m_open = OpenChange::Move;
        // For example, moving row 2 down to 5 passes 6 as the destination, while moving row 5 up
        // to 2 passes 2.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    } else if (event == DataSetEvent::RowMoved) {
        closeChange(OpenChange::Move);
    }
}

} // namespace core
