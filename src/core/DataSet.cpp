/*
 * Keeps a table of typed rows in memory with a cursor, an edit buffer, a change log, named indexes
 * and a filter, and tells attached observers of its changes. Rows live in the Impl's rows vector
 * and are addressed by storage index: natural lists those indices in insertion order, and view
 * holds the ones rowShown lets through, sorted when sort keys are set, rebuilt lazily while
 * viewDirty is set. The cursor is kept both as a storage index (current) and as a view position
 * (currentPos), and many changes keep the two in step by hand instead of rebuilding. Edits go to a
 * buffer that post() writes back; the first change of a row saves its earlier values in original
 * and numbers the change with changeSeq, so delta() can list changes in order. Removed rows are
 * marked gone and leave natural but keep their slot in rows, so storage indices and bookmarks stay
 * stable until the rows are reset.
 */
#include "DataSetImpl.h"

#include <algorithm>

namespace core {

using Internal::Row;
using Internal::SortKey;

namespace {

// "A;B" or "A,B" (blanks around names allowed).
QStringList splitFieldList(const QString &list)
{
    // The loop runs one step past the end so the last name is closed like the others. Empty pieces
    // are dropped, so "A;;B," gives A and B, and ";" and "," may be mixed.
    QStringList names;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= list.size(); ++i) {
        if (i == list.size() || list[i] == QLatin1Char(';') || list[i] == QLatin1Char(',')) {
            const QString name = list.mid(start, i - start).trimmed();
            if (!name.isEmpty())
                names << name;
            start = i + 1;
        }
    }
    return names;
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// ================= Impl helpers

int DataSet::Impl::columnOf(const QString &name) const
{
    // An exact spelling wins. Otherwise the case-folded map is tried, so "name" finds a field
    // called "Name"; -1 when neither map has it.
    auto it = exactNames.constFind(name);
    if (it != exactNames.constEnd())
        return it.value();
    it = foldedNames.constFind(name.toCaseFolded());
    return it != foldedNames.constEnd() ? it.value() : -1;
}

int DataSet::Impl::requireColumn(const QString &name) const
{
    // Like columnOf, but a missing field throws DataSetError instead of giving -1. The field-list
    // and index helpers rely on this to reject bad names.
    const int c = columnOf(name);
    if (c < 0)
        throw DataSetError(QStringLiteral("Field \"%1\" not found").arg(name));
    return c;
}

std::vector<int> DataSet::Impl::columnsOf(const QString &list) const
{
    // One unknown name throws before any column is returned; an empty list gives no columns.
    std::vector<int> columns;
    for (const QString &name : splitFieldList(list))
        columns.push_back(requireColumn(name));
    return columns;
}

bool DataSet::Impl::rowShown(int storage) const
{
    const Row &r = rows[size_t(storage)];
    // The checks run in order of precedence. A gone row is hidden, an unposted pending row is
    // shown, a deleted row appears only in a delta, and the filter applies only when it is both
    // set and switched on.
    if (r.gone)
        return false;
    if (r.pending)
        return true;
    if (r.status == UpdateStatus::Deleted && !delta)
        return false;
    if (!(filtered && filter))
        return true;
    if (r.storeRow < 0)
        return filter->matches(r.values);
    // A row held in the store is not copied whole: only the columns the filter names are read into
    // the reused scratch vector. That vector is sized to all fields so the filter can index it by
    // column.
    filterScratch.resize(fields.size());
    for (int column : filterColumns)
        filterScratch[size_t(column)] = store->cell(r.storeRow, column);
    return filter->matches(filterScratch);
}

void DataSet::Impl::ensureView() const
{
    if (viewDirty)
        rebuildView();
}

void DataSet::Impl::rebuildView() const
{
    // The view is rebuilt from natural, so rows come out in insertion order and are sorted
    // afterwards when an index is active.
    view.clear();
    view.reserve(natural.size());
    for (int s : natural) {
        if (rowShown(s))
            view.push_back(s);
    }
    if (!sortKeys.empty())
        sortView();
    viewDirty = false;
    // The cursor follows its storage row. If that row is no longer shown, the old position is
    // clamped into the new view: a cursor at position 5 of a view that shrank to three rows lands
    // on position 2.
    const int oldPos = currentPos;
    currentPos = current >= 0 ? positionOf(current) : -1;
    if (currentPos < 0) {
        // The current record left the view: its neighbour takes its place.
        currentPos = view.empty() ? -1 : std::clamp(oldPos, 0, int(view.size()) - 1);
        current = currentPos >= 0 ? view[size_t(currentPos)] : -1;
    }
}

void DataSet::Impl::sortView() const
{
    // The keys are copied next to each other first: comparing them there is far kinder to the cache than
    // following every row to its own value vector.
    const size_t n = view.size(), k = sortKeys.size();
    std::vector<Value> keys(n * k);
    for (size_t i = 0; i < n; ++i) {
        const Row &row = rows[size_t(view[i])];
        for (size_t j = 0; j < k; ++j)
            keys[i * k + j] = cellOf(row, sortKeys[j].column);
    }
    // A permutation of positions is sorted so the key blocks stay in place. stable_sort leaves
    // rows with equal keys in insertion order.
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Value *x = &keys[size_t(a) * k];
        const Value *y = &keys[size_t(b) * k];
        for (size_t j = 0; j < k; ++j) {
            const SortKey &key = sortKeys[j];
            const int c = key.caseInsensitive ? Value::compareNoCase(x[j], y[j]) : Value::compare(x[j], y[j]);
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<int> sorted(n);
    // The sorted permutation is then mapped back to storage indices.
    for (size_t i = 0; i < n; ++i)
        sorted[i] = view[size_t(order[i])];
    view.swap(sorted);
}

int DataSet::Impl::positionOf(int storage) const
{
    // The cursor's own position is tried first; otherwise a linear search, with -1 for a row not
    // in the view.
    if (currentPos >= 0 && size_t(currentPos) < view.size() && view[size_t(currentPos)] == storage)
        return currentPos;
    const auto it = std::find(view.begin(), view.end(), storage);
    return it == view.end() ? -1 : int(it - view.begin());
}

int DataSet::Impl::compareRows(int storageA, int storageB) const
{
    // Keys are compared in order and the first difference decides; a descending key flips the
    // sign. Gives 0 when every key ties or no key is set.
    for (const SortKey &k : sortKeys) {
        const Value x = cell(storageA, k.column);
        const Value y = cell(storageB, k.column);
        const int c = k.caseInsensitive ? Value::compareNoCase(x, y) : Value::compare(x, y);
        if (c != 0)
            return k.descending ? -c : c;
    }
    return 0;
}

int DataSet::Impl::sortedInsertPosition(int storage) const
{
    // upper_bound calls the comparator with the searched value first, so the lambda only needs the
    // element. The row goes after every row with equal keys. Precondition: view is already in sort
    // order.
    const auto it = std::upper_bound(view.begin(), view.end(), storage, [&](int, int s) {
        return compareRows(storage, s) < 0;
    });
    return int(it - view.begin());
}

std::vector<SortKey> DataSet::Impl::resolveIndex(const IndexDef &def) const
{
    std::vector<SortKey> keys;
    for (const QString &name : def.fields) {
        // Each name is trimmed and must exist. A field is descending when descendingFields names
        // it in any case, and every key takes the index's case sensitivity.
        const int column = requireColumn(name.trimmed());
        const bool desc = std::any_of(def.descendingFields.begin(), def.descendingFields.end(),
                                      [&](const QString &d) { return sameName(d.trimmed(), name.trimmed()); });
        keys.push_back(SortKey{column, desc, def.caseInsensitive});
    }
    return keys;
}

void DataSetObserver::dataSetRowMove(DataSetEvent event, int from, int to)
{
    // The default turns a finished move into a removal at from and an insertion at to, for
    // observers that handle only those events. RowAboutToMove is ignored here.
    if (event != DataSetEvent::RowMoved)
        return;
    dataSetEvent(DataSetEvent::RowRemoved, from, nullptr);
    dataSetEvent(DataSetEvent::RowInserted, to, nullptr);
}

template <typename Call>
void DataSet::Impl::forEachObserver(Call call) const
{
    // While controls are disabled nothing is sent; enableControls makes up for it with one reset.
    if (disableCount > 0)
        return;
    // By position, without a copy (this runs per row on bulk loads); an observer may detach itself meanwhile.
    size_t i = 0;
    while (i < observers.size()) {
        DataSetObserver *o = observers[i];
        call(*o);
        if (i < observers.size() && observers[i] == o)
            ++i;   // else it removed itself and the next one moved into its place
    }
}

void DataSet::Impl::notify(DataSetEvent event, int row, const Field *field) const
{
    forEachObserver([&](DataSetObserver &o) { o.dataSetEvent(event, row, field); });
}

void DataSet::Impl::notifyMove(DataSetEvent event, int from, int to) const
{
    forEachObserver([&](DataSetObserver &o) { o.dataSetRowMove(event, from, to); });
}

void DataSet::Impl::notifyReset(bool layoutToo) const
{
    // The layout change is announced before the data reset, so observers rebuild their columns
    // before reading rows.
    if (layoutToo)
        notify(DataSetEvent::LayoutChanged);
    notify(DataSetEvent::DataReset);
}

void DataSet::Impl::setCurrentPosition(int pos)
{
    // The position is clamped into the view, and an empty view leaves no current record (-1).
    // CurrentChanged is sent only when the storage row or the position actually changed.
    ensureView();
    if (view.empty()) {
        pos = -1;
    } else {
        pos = std::clamp(pos, 0, int(view.size()) - 1);
    }
    const int storage = pos >= 0 ? view[size_t(pos)] : -1;
    const bool moved = storage != current || pos != currentPos;
    current = storage;
    currentPos = pos;
    if (moved)
        notify(DataSetEvent::CurrentChanged, pos);
}

Value DataSet::Impl::currentCell(int column) const
{
    // While editing or inserting, the current record's values come from the buffer, not from the
    // stored row.
    if (state == DataSetState::Edit || state == DataSetState::Insert)
        return buffer[size_t(column)];
    return cell(current, column);
}

const std::vector<Value> &DataSet::Impl::valuesOf(const Row &row, std::vector<Value> &scratch) const
{
    // Returns a reference either to the row's own values or to scratch filled from the store. The
    // caller must keep scratch alive while it uses the result.
    if (row.storeRow < 0)
        return row.values;
    store->readRow(row.storeRow, scratch);
    return scratch;
}

std::vector<Value> DataSet::Impl::valuesCopy(const Row &row) const
{
    // A copy that stays valid after the scratch vector is gone.
    std::vector<Value> copy;
    return valuesOf(row, copy);
}

void DataSet::Impl::resetRows()
{
    // Raising bookmarkBase past every storage index of the old rows keeps earlier bookmarks out of
    // the new range. With 10 rows and a base of 0 the base becomes 11, and an old bookmark 3 then
    // fails bookmarkValid.
    bookmarkBase += rows.size() + 1;
    rows.clear();
    store.reset();
    natural.clear();
    view.clear();
    viewDirty = false;
    current = -1;
    currentPos = -1;
    bof = eof = true;
    buffer.clear();
    changeCounter = 0;
}

void DataSet::Impl::removeFromNatural(int storage)
{
    const auto it = std::find(natural.begin(), natural.end(), storage);
    if (it != natural.end())
        natural.erase(it);
}

void DataSet::Impl::compactNatural()
{
    // Removes every gone row from the insertion order in one pass; the rows keep their slots.
    natural.erase(std::remove_if(natural.begin(), natural.end(), [this](int s) { return rows[size_t(s)].gone; }), natural.end());
}

void DataSet::Impl::appendLoadedRow(std::vector<Value> values, UpdateStatus status, std::unique_ptr<std::vector<Value>> original)
{
    Row row;
    row.values = std::move(values);
    row.status = status;
    row.original = std::move(original);
    // Only rows loaded with a change status get a sequence number, so delta() keeps them in their
    // loaded order.
    if (status != UpdateStatus::Unmodified)
        row.changeSeq = ++changeCounter;
    const int storage = int(rows.size());
    rows.push_back(std::move(row));
    natural.push_back(storage);
    // The view is only marked stale. Callers either rebuild it or, like appendRowUnlogged, clear
    // the flag and place the row themselves.
    viewDirty = true;
}

// ================= construction and schema

DataSet::DataSet() : d(std::make_unique<Impl>()) { d->q = this; }
DataSet::~DataSet() = default;

std::unique_ptr<DataSet> DataSet::clone() const
{
    // The copy gets the same fields, open state, delta flag, rows, indexes, filter and cursor, but
    // no observers. It starts in Browse.
    auto copy = std::make_unique<DataSet>();
    for (const auto &f : d->fields) {
        Field &nf = copy->addField(f->def());
        nf.setDisplayLabel(f->m_displayLabel);
        nf.setDisplayFormat(f->displayFormat());
        nf.setVisible(f->isVisible());
    }
    Impl &c = *copy->d;
    c.active = d->active;
    c.delta = d->delta;
    c.state = d->active ? DataSetState::Browse : DataSetState::Inactive;
    c.rows.reserve(d->rows.size());
    c.store = d->store;
    for (const Row &r : d->rows) {
        Row nr;
        nr.values = r.values;
        // Rows held in the store keep their storeRow, and the copy's store is assigned from this
        // one, so those values are read from it.
        nr.storeRow = r.storeRow;
        if (r.original)
            nr.original = std::make_unique<std::vector<Value>>(*r.original);
        nr.status = r.status;
        // A pending insert of this data set is marked gone in the copy, and compactNatural then
        // removes it from the copy's natural order.
        nr.gone = r.gone || r.pending;   // an unposted record is not data yet
        nr.changeSeq = r.changeSeq;
        c.rows.push_back(std::move(nr));
    }
    c.natural = d->natural;
    c.compactNatural();
    c.changeCounter = d->changeCounter;
    c.indexes = d->indexes;
    c.currentIndexName = d->currentIndexName;
    c.sortKeys = d->sortKeys;
    // The filter expression is parsed again from its text. The copy's filtered flag is still off
    // at this point, so the parse does not rebuild the view; the flag is set right after.
    if (!d->filterText.isEmpty())
        copy->setFilterText(d->filterText);
    c.filtered = d->filtered;
    c.viewDirty = true;
    // The cursor keeps its storage row unless that row was just marked gone; then the first shown
    // record becomes current.
    c.current = d->current >= 0 && !c.rows[size_t(d->current)].gone ? d->current : -1;
    c.ensureView();
    if (c.currentPos < 0)
        c.setCurrentPosition(0);
    c.bof = d->bof;
    c.eof = d->eof;
    return copy;
}

Field &DataSet::addField(const FieldDef &def)
{
    // Fields can be added only while the data set is closed, since rows are sized to the field
    // count.
    if (d->active)
        throw DataSetError(QStringLiteral("Cannot add field \"%1\" to an open data set").arg(def.name));
    const QString name = def.name.trimmed();
    if (name.isEmpty())
        throw DataSetError(QStringLiteral("A field needs a name"));
    // The duplicate check goes through columnOf, which also matches case-insensitively, so "Qty"
    // and "QTY" cannot both be added.
    if (d->columnOf(name) >= 0)
        throw DataSetError(QStringLiteral("Duplicate field name \"%1\"").arg(name));
    if (int(def.kind) >= FieldKindCount)
        throw DataSetError(QStringLiteral("Field \"%1\" has an unknown kind").arg(name));
    FieldDef clean = def;
    clean.name = name;
    // A field's index is its position in fields, and the field is entered under that index in both
    // name maps.
    const int index = int(d->fields.size());
    d->fields.push_back(std::unique_ptr<Field>(new Field(this, index, clean)));
    d->exactNames.insert(name, index);
    d->foldedNames.insert(name.toCaseFolded(), index);
    return *d->fields.back();
}

void DataSet::createDataSet()
{
    // Opens with no rows and keeps the fields; earlier rows, and with them every earlier bookmark,
    // are dropped.
    if (d->fields.empty())
        throw DataSetError(QStringLiteral("Cannot open a data set without fields"));
    d->notify(DataSetEvent::AboutToReset);
    d->resetRows();
    d->active = true;
    d->state = DataSetState::Browse;
    d->notifyReset(true);
}

void DataSet::close()
{
    const bool wasActive = d->active;
    // Observers hear the reset only if the set was open; closing a closed set is silent.
    if (wasActive)
        d->notify(DataSetEvent::AboutToReset);
    d->closeRows();
    if (wasActive)
        d->notifyReset(true);
}

void DataSet::Impl::closeRows()
{
    // Besides the rows, closing forgets the delta flag, the indexes and the filter, so reopening
    // starts in insertion order with no filter.
    resetRows();
    active = false;
    delta = false;
    state = DataSetState::Inactive;
    indexes.clear();
    currentIndexName.clear();
    sortKeys.clear();
    filter.reset();
    filterColumns.clear();
    filterText.clear();
    filtered = false;
}

void DataSet::clearFields()
{
    // With no fields there is no layout for observers to drop, and close() is enough.
    if (d->fields.empty()) {
        close();
        return;
    }
    // Observers still hold columns of this layout: one reset around closing and dropping them.
    d->notify(DataSetEvent::AboutToReset);
    d->closeRows();
    d->fields.clear();
    d->exactNames.clear();
    d->foldedNames.clear();
    d->notifyReset(true);
}

bool DataSet::isActive() const { return d->active; }
int DataSet::fieldCount() const { return int(d->fields.size()); }

Field &DataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(index));
    return *d->fields[size_t(index)];
}

Field *DataSet::findField(const QString &name) const
{
    const int c = d->columnOf(name);
    return c >= 0 ? d->fields[size_t(c)].get() : nullptr;
}

Field &DataSet::fieldByName(const QString &name) const { return *d->fields[size_t(d->requireColumn(name))]; }

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const auto &f : d->fields)
        names << f->name();
    return names;
}

// ================= navigation

int DataSet::recordCount() const
{
    // Counts the view, so rows hidden by the filter, and deleted rows outside a delta, are not
    // counted.
    d->ensureView();
    return int(d->view.size());
}

int DataSet::recNo() const
{
    d->ensureView();
    // 1-based; 0 when there is no current record.
    return d->currentPos + 1;
}

void DataSet::setRecNo(int recNo)
{
    // A number outside 1 to recordCount is ignored. Otherwise pending edits are posted first,
    // which may throw.
    if (recNo < 1 || recNo > recordCount())
        return;
    post();
    d->setCurrentPosition(recNo - 1);
    d->bof = d->eof = false;
}

// Both report true for an empty view, whatever the flags say.
bool DataSet::bof() const { return d->bof || recordCount() == 0; }
bool DataSet::eof() const { return d->eof || recordCount() == 0; }

void DataSet::first()
{
    post();
    d->setCurrentPosition(0);
    // After first() bof is set; eof is also set only when there are no records.
    d->bof = true;
    d->eof = recordCount() == 0;
}

void DataSet::last()
{
    post();
    d->setCurrentPosition(recordCount() - 1);
    d->eof = true;
    d->bof = recordCount() == 0;
}

void DataSet::next() { moveBy(1); }
void DataSet::prior() { moveBy(-1); }

int DataSet::moveBy(int distance)
{
    // Posts first, then moves within the view, clamping at the ends. With five records at position
    // 3, moveBy(4) asks for 7, lands on 4, sets eof and returns 1, the distance actually moved.
    // The 64-bit sum keeps a huge distance from overflowing.
    post();
    const int count = recordCount();
    if (count == 0) {
        d->bof = d->eof = true;
        return 0;
    }
    // Without a current record the move counts from the first position.
    const int from = std::max(d->currentPos, 0);
    const qint64 wanted = qint64(from) + distance;
    const int to = int(std::clamp<qint64>(wanted, 0, count - 1));
    d->setCurrentPosition(to);
    // Bof and Eof tell that a move tried to go beyond the first or the last record.
    d->bof = wanted < 0;
    d->eof = wanted > count - 1;
    return to - from;
}

Bookmark DataSet::bookmark() const
{
    d->ensureView();
    // A bookmark is the storage index plus bookmarkBase, so it survives sorting and filtering; 0
    // stands for no current record.
    return d->current >= 0 ? d->bookmarkBase + Bookmark(d->current) : 0;
}

bool DataSet::bookmarkValid(Bookmark bookmark) const
{
    // Rejects bookmarks taken before the last reset or beyond the rows, then requires the row to
    // be in the view now.
    if (bookmark < d->bookmarkBase || bookmark - d->bookmarkBase >= d->rows.size())
        return false;
    d->ensureView();
    const int storage = int(bookmark - d->bookmarkBase);
    return d->rowShown(storage) && d->positionOf(storage) >= 0;
}

bool DataSet::gotoBookmark(Bookmark bookmark)
{
    if (!bookmarkValid(bookmark))
        return false;
    post();
    d->ensureView();
    // Posting may move or drop rows, so the position is looked up again afterwards.
    const int pos = d->positionOf(int(bookmark - d->bookmarkBase));
    if (pos < 0)
        return false;
    d->setCurrentPosition(pos);
    d->bof = d->eof = false;
    return true;
}

// ================= editing

DataSetState DataSet::state() const { return d->state; }

void DataSet::Impl::requireActive(const char *what) const
{
    if (!active)
        throw DataSetError(QStringLiteral("Cannot %1: the data set is not open").arg(QLatin1String(what)));
}

int DataSet::Impl::addPendingRow()
{
    // The new row has a null value for each field, is marked Inserted and pending, and goes to the
    // end of rows; the caller puts its storage index into natural.
    Row row;
    row.values.resize(fields.size());
    row.status = UpdateStatus::Inserted;
    row.pending = true;
    rows.push_back(std::move(row));
    return int(rows.size()) - 1;
}

void DataSet::Impl::enterInsert(int pos)
{
    // Relies on the new row being the last of rows. currentPos is cleared before
    // setCurrentPosition, so the move counts as a change and CurrentChanged follows RowInserted.
    view.insert(view.begin() + pos, int(rows.size()) - 1);
    buffer = rows.back().values;   // a new row has values of its own
    state = DataSetState::Insert;
    currentPos = -1;
    notify(DataSetEvent::RowInserted, pos);
    setCurrentPosition(pos);
    bof = eof = false;
    notify(DataSetEvent::StateChanged);
}

void DataSet::append()
{
    d->requireActive("append");
    post();
    d->ensureView();
    // An appended record goes to the end of the view even when an index is active; post() moves it
    // to its sorted place.
    const int pos = int(d->view.size());
    d->notify(DataSetEvent::RowAboutToBeInserted, pos);
    d->natural.push_back(d->addPendingRow());
    d->enterInsert(pos);
}

void DataSet::insert()
{
    d->requireActive("insert");
    post();
    d->ensureView();
    // With no current record the new record goes first.
    const int pos = std::max(d->currentPos, 0);
    // In insertion order the new record goes before the current one.
    d->notify(DataSetEvent::RowAboutToBeInserted, pos);
    auto at = d->current >= 0 ? std::find(d->natural.begin(), d->natural.end(), d->current) : d->natural.end();
    const int storage = d->addPendingRow();
    d->natural.insert(at, storage);
    d->enterInsert(pos);
}

void DataSet::edit()
{
    d->requireActive("edit");
    // Calling edit while editing or inserting keeps the buffer as it is.
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        return;
    d->ensureView();
    if (d->current < 0)
        throw DataSetError(QStringLiteral("Cannot edit: the data set has no current record"));
    // The buffer is a full copy of the row, so setCurrentValue changes nothing in the row until
    // post.
    d->buffer = d->valuesCopy(d->rows[size_t(d->current)]);
    d->state = DataSetState::Edit;
    d->notify(DataSetEvent::StateChanged);
}

void DataSet::post()
{
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    for (const auto &f : d->fields) {
        // Required fields are checked before anything changes, so a throw leaves the record in
        // edit or insert state with its buffer intact.
        if (f->isRequired() && d->buffer[size_t(f->index())].isNull())
            throw DataSetError(QStringLiteral("Field \"%1\" must have a value").arg(f->displayLabel()));
    }
    d->ensureView();
    Row &row = d->rows[size_t(d->current)];
    const int oldPos = d->currentPos;
    if (d->state == DataSetState::Insert) {
        row.setValues(std::move(d->buffer));
        row.pending = false;
        row.changeSeq = ++d->changeCounter;
    } else if (std::vector<Value> scratch; d->valuesOf(row, scratch) != d->buffer) {
        if (row.status == UpdateStatus::Unmodified) {
            // The earlier values come from scratch when the row lives in the store; otherwise they
            // are moved out of the row's own vector, which is replaced next.
            row.original = std::make_unique<std::vector<Value>>(row.storeRow >= 0 ? std::move(scratch) : std::move(row.values));
            row.status = UpdateStatus::Modified;
            row.changeSeq = ++d->changeCounter;
        }
        row.setValues(std::move(d->buffer));
    }
    d->buffer.clear();
    d->state = DataSetState::Browse;

    // The record may have left the filter or moved in the index order.
    if (const int storage = d->current; !d->rowShown(storage)) {
        // A record that no longer passes the filter leaves the view but stays in natural, and the
        // cursor moves to the neighbouring record.
        d->notify(DataSetEvent::RowAboutToBeRemoved, oldPos);
        d->dropRow(storage);
    } else {
        // Without an index the record stays where it is.
        const int newPos = d->sortKeys.empty() ? oldPos : d->postedPosition(oldPos);
        if (newPos != oldPos) {
            // Observers hear RowAboutToMove and RowMoved around the change to view, then the new
            // cursor position.
            d->notifyMove(DataSetEvent::RowAboutToMove, oldPos, newPos);
            d->view.erase(d->view.begin() + oldPos);
            d->view.insert(d->view.begin() + newPos, d->current);
            d->currentPos = newPos;
            d->notifyMove(DataSetEvent::RowMoved, oldPos, newPos);
            d->notify(DataSetEvent::CurrentChanged, newPos);
        }
        d->notify(DataSetEvent::RowChanged, newPos);
    }
    d->notify(DataSetEvent::StateChanged);
}

int DataSet::Impl::postedPosition(int pos) const
{
    // Where the row at pos belongs in the index order, found among the others (the view is left as it was).
    const int storage = view[size_t(pos)];
    // The row is taken out so it is not compared with itself, then put back, so the view is
    // unchanged on return. With keys 1, 5, 9 and the middle row edited to 10, the search over 1, 9
    // gives 2.
    view.erase(view.begin() + pos);
    const int sorted = sortedInsertPosition(storage);
    view.insert(view.begin() + pos, storage);
    return sorted;
}

void DataSet::cancel()
{
    // Cancelling an insert discards the pending row: it is marked gone, and dropRow takes it out
    // of natural and the view.
    if (d->state == DataSetState::Insert) {
        d->ensureView();
        const int storage = d->current;
        d->notify(DataSetEvent::RowAboutToBeRemoved, d->currentPos);
        Row &row = d->rows[size_t(storage)];
        row.gone = true;
        row.pending = false;
        row.dropValues();
        d->buffer.clear();
        d->state = DataSetState::Browse;
        d->dropRow(storage);
        d->notify(DataSetEvent::StateChanged);
    } else if (d->state == DataSetState::Edit) {
        // Cancelling an edit only drops the buffer; RowChanged makes observers show the stored
        // values again. In Browse state cancel does nothing.
        d->buffer.clear();
        d->state = DataSetState::Browse;
        d->notify(DataSetEvent::RowChanged, d->currentPos);
        d->notify(DataSetEvent::StateChanged);
    }
}

void DataSet::remove()
{
    d->requireActive("delete");
    // Deleting a record being inserted just cancels it. An edit in progress is abandoned, not
    // posted, before the delete.
    if (d->state == DataSetState::Insert) {
        cancel();
        return;
    }
    cancel();
    d->ensureView();
    if (d->current < 0)
        throw DataSetError(QStringLiteral("Cannot delete: the data set is empty"));
    const int pos = d->currentPos;
    const int storage = d->current;
    // A delta shows deleted rows.
    const bool staysShown = d->delta && d->rows[size_t(storage)].status != UpdateStatus::Inserted;
    if (!staysShown)
        d->notify(DataSetEvent::RowAboutToBeRemoved, pos);
    Row &row = d->rows[size_t(storage)];
    // An unmodified row saves its values in original and gets a new sequence number. A modified
    // row keeps the original and sequence number of its first change, so delta() sends the values
    // from before any change.
    switch (row.status) {
    case UpdateStatus::Inserted:
        // Never sent: it simply leaves the log.
        row.gone = true;
        row.dropValues();
        break;
    case UpdateStatus::Unmodified:
        row.original = std::make_unique<std::vector<Value>>(d->valuesCopy(row));
        row.status = UpdateStatus::Deleted;
        row.changeSeq = ++d->changeCounter;
        break;
    case UpdateStatus::Modified:
        row.status = UpdateStatus::Deleted;
        break;
    case UpdateStatus::Deleted:
        break;
    }
    if (staysShown) {
        d->notify(DataSetEvent::RowChanged, d->positionOf(storage));
        return;
    }
    // eof is set when the removed record was the last one: removing position 2 of three rows
    // leaves two, and 2 >= 2.
    d->eof = d->dropRow(storage) >= int(d->view.size());
}

int DataSet::Impl::dropRow(int storage)
{
    // Observers hearing that a row is about to go may move the current record (a view moves its current row off
    // a row being removed): the row announced is the one that goes, wherever the cursor is now.
    if (rows[size_t(storage)].gone)
        removeFromNatural(storage);
    // Rows only filtered out stay in natural; gone rows leave it. The row's old view position is
    // returned, or -1. The cursor is then cleared and set to that position, clamped, which lands
    // on the next row or the new last one.
    const int pos = positionOf(storage);
    if (pos >= 0) {
        view.erase(view.begin() + pos);
        notify(DataSetEvent::RowRemoved, pos);
    }
    current = -1;
    currentPos = -1;
    setCurrentPosition(std::max(pos, 0));
    return pos;
}

void DataSet::emptyDataSet()
{
    // Rows are logged as deleted rather than dropped, as remove() would log them one by one; rows
    // inserted since the last merge disappear instead. Outside a delta deleted rows are hidden, so
    // the view ends up empty.
    d->requireActive("empty");
    cancel();
    d->notify(DataSetEvent::AboutToReset);
    for (int s : d->natural) {
        Row &row = d->rows[size_t(s)];
        if (row.status == UpdateStatus::Inserted) {
            row.gone = true;
            row.dropValues();
        } else if (row.status == UpdateStatus::Unmodified) {
            row.original = std::make_unique<std::vector<Value>>(d->valuesCopy(row));
            row.status = UpdateStatus::Deleted;
            row.changeSeq = ++d->changeCounter;
        } else {
            row.status = UpdateStatus::Deleted;
        }
    }
    d->compactNatural();
    d->current = -1;
    d->rebuildView();
    d->notify(DataSetEvent::DataReset);
    // The cursor then goes to the first shown row, if any.
    d->setCurrentPosition(0);
    d->bof = d->eof = true;
}

void DataSet::appendRowUnlogged(const std::vector<Value> &values)
{
    d->requireActive("append a row");
    // Fewer values than fields are allowed, and the rest stay null. Each value is coerced to its
    // field's kind, and one that does not fit throws before anything is added.
    if (values.size() > d->fields.size())
        throw DataSetError(QStringLiteral("A row of %1 values does not fit %2 fields").arg(values.size()).arg(d->fields.size()));
    std::vector<Value> row(d->fields.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const Field &f = *d->fields[i];
        if (!coerceValue(f.kind(), values[i], row[i]))
            throw DataSetError(QStringLiteral("Value \"%1\" does not fit field \"%2\" (%3)")
                                   .arg(values[i].toString(), f.name(), fieldKindName(f.kind())));
    }
    // If the view is already stale, positions are unknown, so observers get a full reset instead
    // of one insert.
    if (d->viewDirty) {
        d->notify(DataSetEvent::AboutToReset);
        d->appendLoadedRow(std::move(row), UpdateStatus::Unmodified, nullptr);
        d->notify(DataSetEvent::DataReset);
    } else {
        // The view is up to date: the row takes its place in it (index order, filter applied) as one insert.
        d->appendLoadedRow(std::move(row), UpdateStatus::Unmodified, nullptr);
        // appendLoadedRow marked the view stale; the flag is cleared because showLoadedRow places
        // the row itself.
        d->viewDirty = false;
        d->showLoadedRow(int(d->rows.size()) - 1);
    }
    // The first loaded row becomes current when there was none.
    if (d->current < 0 && d->state == DataSetState::Browse)
        d->setCurrentPosition(0);
}

void DataSet::Impl::showLoadedRow(int storage)
{
    // A row the filter rejects is stored but not shown.
    if (!rowShown(storage))
        return;
    // Without an index it goes last; with one, after the rows with equal keys.
    const int pos = sortKeys.empty() ? int(view.size()) : sortedInsertPosition(storage);
    notify(DataSetEvent::RowAboutToBeInserted, pos);
    view.insert(view.begin() + pos, storage);
    // The cursor keeps its row, so an insert at or before it shifts its position: cursor at 3,
    // insert at 2, cursor becomes 4.
    const bool currentShifted = currentPos >= pos;
    if (currentShifted)
        ++currentPos;
    notify(DataSetEvent::RowInserted, pos);
    if (currentShifted)
        notify(DataSetEvent::CurrentChanged, currentPos);
}

// ================= change log

bool DataSet::hasChanges() const { return changeCount() > 0; }

int DataSet::changeCount() const
{
    // Counts rows in natural with a change status; a pending insert is not counted until it is
    // posted.
    int n = 0;
    for (int s : d->natural) {
        const Row &r = d->rows[size_t(s)];
        if (r.status != UpdateStatus::Unmodified && !r.pending)
            ++n;
    }
    return n;
}

UpdateStatus DataSet::updateStatus() const
{
    d->ensureView();
    // The status of the current record, or Unmodified when there is none; a record being inserted
    // reports Inserted.
    return d->current >= 0 ? d->rows[size_t(d->current)].status : UpdateStatus::Unmodified;
}

void DataSet::mergeChangeLog()
{
    // Accepts the logged changes: deleted rows become gone, and the rest become Unmodified with no
    // original and no sequence number. The delta flag is dropped, so deleted rows stop showing.
    post();
    d->notify(DataSetEvent::AboutToReset);
    for (int s : d->natural) {
        Row &r = d->rows[size_t(s)];
        if (r.status == UpdateStatus::Deleted) {
            r.gone = true;
            r.dropValues();
        }
        r.status = UpdateStatus::Unmodified;
        r.original.reset();
        r.changeSeq = 0;
    }
    d->compactNatural();
    d->delta = false;
    d->rebuildView();
    d->notify(DataSetEvent::DataReset);
    d->setCurrentPosition(d->currentPos < 0 ? 0 : d->currentPos);
}

void DataSet::cancelUpdates()
{
    // Undoes the logged changes: rows inserted since the last merge become gone, and modified or
    // deleted rows take back their original values. The cursor keeps its row if it survives, else
    // the old position.
    cancel();
    d->notify(DataSetEvent::AboutToReset);
    for (int s : d->natural) {
        Row &r = d->rows[size_t(s)];
        if (r.status == UpdateStatus::Inserted) {
            r.gone = true;
            r.dropValues();
        } else if (r.original) {
            r.setValues(std::move(*r.original));
        }
        r.status = UpdateStatus::Unmodified;
        r.original.reset();
        r.changeSeq = 0;
    }
    d->compactNatural();
    const int pos = d->currentPos;
    d->rebuildView();
    d->notify(DataSetEvent::DataReset);
    d->setCurrentPosition(d->currentPos >= 0 ? d->currentPos : pos);
}

bool DataSet::revertRecord()
{
    // Returns true when something was undone: a pending insert cancelled, or the current record
    // put back as it was before its first change. Returns false without a current record or for an
    // unmodified one; an edit in progress is cancelled either way.
    if (d->state == DataSetState::Insert) {
        cancel();
        return true;
    }
    cancel();
    d->ensureView();
    if (d->current < 0)
        return false;
    const int storage = d->current;
    Row &r = d->rows[size_t(storage)];
    const int pos = d->currentPos;
    if (r.status == UpdateStatus::Unmodified)
        return false;
    d->notify(DataSetEvent::AboutToReset);
    if (r.status == UpdateStatus::Inserted) {
        r.gone = true;
        r.dropValues();
        d->removeFromNatural(storage);
    } else {
        r.setValues(std::move(*r.original));
        r.original.reset();
    }
    r.status = UpdateStatus::Unmodified;
    r.changeSeq = 0;
    d->rebuildView();
    d->notify(DataSetEvent::DataReset);
    // An inserted record is now gone, and its old position goes to the neighbour; otherwise the
    // cursor follows the restored row to its place in the index order.
    const int newPos = d->rows[size_t(storage)].gone ? pos : d->positionOf(storage);
    // Clearing the cursor first makes setCurrentPosition send CurrentChanged whenever a record
    // becomes current.
    d->current = -1;
    d->currentPos = -1;
    d->setCurrentPosition(newPos >= 0 ? newPos : pos);
    return true;
}

std::unique_ptr<DataSet> DataSet::delta() const
{
    // Builds a new open data set with the same fields, holding only the logged rows ordered by
    // changeSeq. It is marked as a delta so its deleted rows stay visible. This data set's log is
    // left as it is.
    auto result = std::make_unique<DataSet>();
    if (d->fields.empty())
        return result;   // nothing was ever loaded: no columns, no changes
    for (const auto &f : d->fields)
        result->addField(f->def());
    result->createDataSet();
    result->d->delta = true;
    std::vector<int> changed;
    for (int s : d->natural) {
        const Row &r = d->rows[size_t(s)];
        if (r.status != UpdateStatus::Unmodified && !r.pending)
            changed.push_back(s);
    }
    std::stable_sort(changed.begin(), changed.end(),
                     [this](int a, int b) { return d->rows[size_t(a)].changeSeq < d->rows[size_t(b)].changeSeq; });
    for (int s : changed) {
        const Row &r = d->rows[size_t(s)];
        std::unique_ptr<std::vector<Value>> original;
        if (r.original)
            original = std::make_unique<std::vector<Value>>(*r.original);
        const bool deleted = r.status == UpdateStatus::Deleted;
        // A deleted row carries its values from before its first change; other rows carry their
        // current values. Each row also gets a copy of its original.
        result->d->appendLoadedRow(deleted && r.original ? *r.original : d->valuesCopy(r), r.status, std::move(original));
    }
    result->d->rebuildView();
    result->d->setCurrentPosition(0);
    return result;
}

bool DataSet::isDelta() const { return d->delta; }

// ================= indexes

void DataSet::addIndex(const IndexDef &def)
{
    // The definition is resolved before it is stored, so a bad field name throws and leaves the
    // index list as it was. A name already present, in any case, is replaced.
    if (def.name.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("An index needs a name"));
    if (def.fields.isEmpty())
        throw DataSetError(QStringLiteral("Index \"%1\" has no fields").arg(def.name));
    const auto keys = d->resolveIndex(def);   // validates the field names
    auto it = std::find_if(d->indexes.begin(), d->indexes.end(), [&](const IndexDef &i) { return sameName(i.name, def.name); });
    if (it != d->indexes.end())
        *it = def;
    else
        d->indexes.push_back(def);
    // Redefining the active index re-sorts the view at once; other definitions take effect only
    // when chosen.
    if (sameName(d->currentIndexName, def.name)) {
        post();
        d->notify(DataSetEvent::AboutToReset);
        d->sortKeys = keys;
        d->rebuildView();
        d->notify(DataSetEvent::DataReset);
    }
}

void DataSet::deleteIndex(const QString &name)
{
    // An unknown name is ignored; deleting the active index returns the view to insertion order.
    auto it = std::find_if(d->indexes.begin(), d->indexes.end(), [&](const IndexDef &i) { return sameName(i.name, name); });
    if (it == d->indexes.end())
        return;
    d->indexes.erase(it);
    if (sameName(d->currentIndexName, name))
        setIndexName(QString());
}

void DataSet::setIndexName(const QString &name)
{
    // An empty name clears the sort keys, giving insertion order. The name is looked up
    // case-insensitively and kept as the index spells it; an unknown name throws before anything
    // changes.
    std::vector<SortKey> keys;
    QString canonical;
    if (!name.isEmpty()) {
        auto it = std::find_if(d->indexes.begin(), d->indexes.end(), [&](const IndexDef &i) { return sameName(i.name, name); });
        if (it == d->indexes.end())
            throw DataSetError(QStringLiteral("Index \"%1\" not found").arg(name));
        keys = d->resolveIndex(*it);
        canonical = it->name;
    }
    post();
    d->notify(DataSetEvent::AboutToReset);
    d->currentIndexName = canonical;
    d->sortKeys = std::move(keys);
    d->rebuildView();
    d->notify(DataSetEvent::DataReset);
    // CurrentChanged follows because the cursor's position may have changed with the new order.
    d->notify(DataSetEvent::CurrentChanged, d->currentPos);
}

QString DataSet::indexName() const { return d->currentIndexName; }

QStringList DataSet::indexNames() const
{
    QStringList names;
    for (const IndexDef &i : d->indexes)
        names << i.name;
    return names;
}

void DataSet::setIndexFieldNames(const QString &fieldsSeparatedBySemicolon)
{
    // Sorts by an index without a name, built from a default definition with the listed fields, so
    // indexName() becomes empty. Unknown fields throw before the view changes.
    IndexDef def;
    def.fields = splitFieldList(fieldsSeparatedBySemicolon);
    const auto keys = d->resolveIndex(def);
    post();
    d->notify(DataSetEvent::AboutToReset);
    d->currentIndexName.clear();
    d->sortKeys = keys;
    d->rebuildView();
    d->notify(DataSetEvent::DataReset);
    d->notify(DataSetEvent::CurrentChanged, d->currentPos);
}

bool DataSet::findKey(const std::vector<Value> &keyValues)
{
    // Searches the active index for the first row whose leading keys equal the values; fewer
    // values than index fields match on a prefix. A value that cannot be coerced to its field's
    // kind is compared as given.
    if (d->sortKeys.empty())
        throw DataSetError(QStringLiteral("findKey needs a current index"));
    if (keyValues.empty() || keyValues.size() > d->sortKeys.size())
        throw DataSetError(QStringLiteral("findKey got %1 values for an index of %2 fields").arg(keyValues.size()).arg(d->sortKeys.size()));
    post();
    d->ensureView();
    std::vector<Value> keys(keyValues.size());
    for (size_t i = 0; i < keyValues.size(); ++i) {
        const FieldKind kind = d->fields[size_t(d->sortKeys[i].column)]->kind();
        if (!coerceValue(kind, keyValues[i], keys[i]))
            keys[i] = keyValues[i];
    }
    auto compareKey = [&](int storage) {
        for (size_t i = 0; i < keys.size(); ++i) {
            const SortKey &k = d->sortKeys[i];
            const Value value = d->cell(storage, k.column);
            const int c = k.caseInsensitive ? Value::compareNoCase(value, keys[i]) : Value::compare(value, keys[i]);
            if (c != 0)
                return k.descending ? -c : c;
        }
        return 0;
    };
    // partition_point finds the first row not below the key, which needs the view in index order;
    // that row matches only if it compares equal. With keys 1, 3, 3, 7, searching 3 finds the
    // first 3, while searching 4 stops at 7 and fails.
    const auto it = std::partition_point(d->view.begin(), d->view.end(), [&](int s) { return compareKey(s) < 0; });
    if (it == d->view.end() || compareKey(*it) != 0)
        return false;
    d->setCurrentPosition(int(it - d->view.begin()));
    d->bof = d->eof = false;
    return true;
}

namespace {

using Internal::LocateSpec;

bool cellMatches(const Value &cell, const Value &wanted, const LocateOptions &options)
{
    // Null matches only null. With partialKey a text cell matches when it starts with the wanted
    // value. Other cells, and every cell without partialKey, must compare equal,
    // case-insensitively if asked.
    if (cell.isNull() || wanted.isNull())
        return cell.isNull() && wanted.isNull();
    const QString *text = std::get_if<QString>(&cell.storage());
    if (options.partialKey && text) {
        const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return text->startsWith(wanted.toString(), cs);
    }
    return (options.caseInsensitive ? Value::compareNoCase(cell, wanted) : Value::compare(cell, wanted)) == 0;
}

} // namespace

LocateSpec DataSet::Impl::makeLocateSpec(const QString &fieldList, const std::vector<Value> &values, LocateOptions options) const
{
    const Impl &d = *this;
    LocateSpec spec;
    spec.columns = d.columnsOf(fieldList);
    spec.options = options;
    // At least one field is needed, and the number of values must equal the number of fields.
    if (spec.columns.empty() || spec.columns.size() != values.size())
        throw DataSetError(QStringLiteral("Locate over \"%1\" got %2 values").arg(fieldList).arg(values.size()));
    spec.values.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const FieldKind kind = d.fields[size_t(spec.columns[i])]->kind();
        // A value that cannot be coerced is compared as given.
        if (!coerceValue(kind, values[i], spec.values[i]))
            spec.values[i] = values[i];
    }
    return spec;
}

int DataSet::Impl::locatePosition(const LocateSpec &spec) const
{
    const Impl &d = *this;
    d.ensureView();
    // Binary search when the current index starts with exactly these fields and compares as asked.
    bool indexed = !spec.options.partialKey && spec.columns.size() <= d.sortKeys.size();
    for (size_t i = 0; indexed && i < spec.columns.size(); ++i) {
        const SortKey &k = d.sortKeys[i];
        const bool text = isTextKind(d.fields[size_t(k.column)]->kind());
        indexed = k.column == spec.columns[i] && (!text || k.caseInsensitive == spec.options.caseInsensitive);
    }
    auto matches = [&](int storage) {
        const Row &row = d.rows[size_t(storage)];
        for (size_t i = 0; i < spec.columns.size(); ++i) {
            if (!cellMatches(d.cellOf(row, spec.columns[i]), spec.values[i], spec.options))
                return false;
        }
        return true;
    };
    if (indexed) {
        auto compareKey = [&](int storage) {
            for (size_t i = 0; i < spec.columns.size(); ++i) {
                const SortKey &k = d.sortKeys[i];
                const Value value = d.cell(storage, k.column);
                const int c = k.caseInsensitive ? Value::compareNoCase(value, spec.values[i]) : Value::compare(value, spec.values[i]);
                if (c != 0)
                    return k.descending ? -c : c;
            }
            return 0;
        };
        // A pending record sits where it was inserted, not in index order, so the search does not
        // return it. When one exists (Insert state), a failed search falls back to the full scan.
        const auto it = std::partition_point(d.view.begin(), d.view.end(), [&](int s) { return compareKey(s) < 0; });
        if (it != d.view.end() && !d.rows[size_t(*it)].pending && matches(*it))
            return int(it - d.view.begin());
        // The pending record is not in index order: fall through to the scan only when one exists.
        if (d.state != DataSetState::Insert)
            return -1;
    }
    // The scan returns the first match in view order.
    for (size_t pos = 0; pos < d.view.size(); ++pos) {
        if (matches(d.view[pos]))
            return int(pos);
    }
    return -1;
}

bool DataSet::locate(const QString &fields, const std::vector<Value> &values, LocateOptions options)
{
    // The spec is built before posting, so bad arguments throw without posting the edit.
    const LocateSpec spec = d->makeLocateSpec(fields, values, options);
    post();
    const int pos = d->locatePosition(spec);
    if (pos < 0)
        return false;
    d->setCurrentPosition(pos);
    d->bof = d->eof = false;
    return true;
}

Value DataSet::lookup(const QString &fields, const std::vector<Value> &values, const QString &resultField) const
{
    // Unlike locate, lookup neither posts nor moves the cursor, and uses default options; a null
    // Value means no row matched.
    const int result = d->requireColumn(resultField);
    const LocateSpec spec = d->makeLocateSpec(fields, values, {});
    const int pos = d->locatePosition(spec);
    return pos < 0 ? Value() : d->cell(d->view[size_t(pos)], result);
}

// ================= filter

QString DataSet::setFilterText(const QString &text)
{
    std::unique_ptr<Internal::FilterExpression> expression;
    std::vector<int> columns;
    // Blank text removes the filter. Otherwise each field name in the text is resolved through
    // columnOf and its column recorded for rowShown. When parsing fails, the error is returned and
    // the old filter stays. Returns an empty string on success.
    if (!text.trimmed().isEmpty()) {
        QString error;
        expression = Internal::FilterExpression::parse(text, [this, &columns](const QString &name) -> std::optional<Internal::FilterColumn> {
            const int c = d->columnOf(name);
            if (c < 0)
                return std::nullopt;
            columns.push_back(c);
            return Internal::FilterColumn{c, d->fields[size_t(c)]->kind()};
        }, &error);
        if (!expression)
            return error;
    }
    post();
    // The view is rebuilt only while filtering is on; otherwise the new text waits for
    // setFiltered(true).
    if (d->filtered)
        d->notify(DataSetEvent::AboutToReset);
    d->filterText = text;
    d->filter = std::move(expression);
    d->filterColumns = std::move(columns);
    if (d->filtered) {
        d->rebuildView();
        d->notify(DataSetEvent::DataReset);
        d->setCurrentPosition(d->currentPos < 0 ? 0 : d->currentPos);
    }
    return QString();
}

QString DataSet::filterText() const { return d->filterText; }

void DataSet::setFiltered(bool on)
{
    // The view changes only when a filter expression exists, but pending edits are posted whenever
    // the switch changes.
    if (d->filtered == on)
        return;
    post();
    if (d->filter)
        d->notify(DataSetEvent::AboutToReset);
    d->filtered = on;
    if (d->filter) {
        d->rebuildView();
        d->notify(DataSetEvent::DataReset);
        d->setCurrentPosition(d->currentPos < 0 ? 0 : d->currentPos);
    }
}

bool DataSet::isFiltered() const { return d->filtered; }

// ================= controls and observers

void DataSet::disableControls()
{
    // Observers hear nothing until the last enable, which sends DataReset: they are told now that it will come.
    if (d->disableCount == 0)
        d->notify(DataSetEvent::AboutToReset);
    // Calls nest; only the first disable announces the reset.
    ++d->disableCount;
}

void DataSet::enableControls()
{
    // An enable without a matching disable is ignored. The last enable sends the DataReset the
    // first disable announced, then the cursor position.
    if (d->disableCount == 0)
        return;
    if (--d->disableCount == 0) {
        d->ensureView();
        d->notify(DataSetEvent::DataReset);
        d->notify(DataSetEvent::CurrentChanged, d->currentPos);
    }
}

bool DataSet::controlsDisabled() const { return d->disableCount > 0; }

void DataSet::addObserver(DataSetObserver *observer)
{
    // Null pointers and observers already attached are ignored, so one observer is not told an
    // event twice.
    if (observer && std::find(d->observers.begin(), d->observers.end(), observer) == d->observers.end())
        d->observers.push_back(observer);
}

void DataSet::removeObserver(DataSetObserver *observer)
{
    // Removing an observer that is not attached does nothing; forEachObserver copes with removal
    // during a notification.
    d->observers.erase(std::remove(d->observers.begin(), d->observers.end(), observer), d->observers.end());
}

// ================= raw access

Value DataSet::valueAt(int row, int column) const
{
    d->ensureView();
    // row is a view position. Out-of-range positions or columns give a null Value, and the row
    // being edited shows the buffer, unposted changes included.
    if (row < 0 || size_t(row) >= d->view.size() || column < 0 || size_t(column) >= d->fields.size())
        return Value();
    if (row == d->currentPos && (d->state == DataSetState::Edit || d->state == DataSetState::Insert))
        return d->buffer[size_t(column)];
    return d->cell(d->view[size_t(row)], column);
}

Value DataSet::oldValueAt(int row, int column) const
{
    d->ensureView();
    if (row < 0 || size_t(row) >= d->view.size() || column < 0 || size_t(column) >= d->fields.size())
        return Value();
    const Row &r = d->rows[size_t(d->view[size_t(row)])];
    // The value from before the first change if the row has one. A row inserted since the last
    // merge has none and gives null; any other row gives its stored value.
    if (r.original)
        return (*r.original)[size_t(column)];
    return r.status == UpdateStatus::Inserted ? Value() : d->cellOf(r, column);
}

UpdateStatus DataSet::statusAt(int row) const
{
    d->ensureView();
    if (row < 0 || size_t(row) >= d->view.size())
        return UpdateStatus::Unmodified;
    return d->rows[size_t(d->view[size_t(row)])].status;
}

Value DataSet::currentValue(int column) const
{
    d->ensureView();
    // Null when there is no current record; while editing the value comes from the buffer.
    if (d->current < 0)
        return Value();
    return d->currentCell(column);
}

Value DataSet::currentOldValue(int column) const
{
    d->ensureView();
    if (d->current < 0)
        return Value();
    const Row &r = d->rows[size_t(d->current)];
    if (r.original)
        return (*r.original)[size_t(column)];
    return r.status == UpdateStatus::Inserted ? Value() : d->cellOf(r, column);
}

void DataSet::setCurrentValue(Field &field, const Value &value)
{
    // Only the buffer changes, and the row takes the value at post(). The set must be editing or
    // inserting, the field not read-only, and the value must coerce to its kind, or it throws with
    // nothing changed.
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("Cannot set field \"%1\": the data set is not in edit or insert state").arg(field.name()));
    if (field.isReadOnly())
        throw DataSetError(QStringLiteral("Field \"%1\" is read-only").arg(field.name()));
    Value stored;
    if (!coerceValue(field.kind(), value, stored))
        throw DataSetError(QStringLiteral("\"%1\" is not a valid value for field \"%2\" (%3)")
                               .arg(value.toString(), field.name(), fieldKindName(field.kind())));
    d->buffer[size_t(field.index())] = std::move(stored);
    d->notify(DataSetEvent::FieldChanged, d->currentPos, &field);
}

} // namespace core
