#pragma once
// Internal state of a DataSet, shared by its implementation files; not part of the API.
#include "DataSet.h"
#include "DataSetCellStore.h"
#include "DataSetFilter.h"

#include <QHash>

namespace core {

namespace Internal {

struct Row {
    std::vector<Value> values;   // empty while the row's values are in the cell store
    int storeRow = -1;           // its record in the cell store while unchanged since loading
    std::unique_ptr<std::vector<Value>> original;   // values before the unmerged changes (modified and deleted rows)
    UpdateStatus status = UpdateStatus::Unmodified;
    bool gone = false;       // no longer data: a cancelled or reverted insert, a merged delete
    bool pending = false;    // appended or inserted and not posted yet
    quint64 changeSeq = 0;   // when the row entered the change log

    void setValues(std::vector<Value> own)
    {
        values = std::move(own);
        storeRow = -1;
    }
    void dropValues() { setValues({}); }
};

struct SortKey {
    int column;
    bool descending;
    bool caseInsensitive;
};

struct LocateSpec {
    std::vector<int> columns;
    std::vector<Value> values;   // coerced to the column kinds where possible
    LocateOptions options;
};

} // namespace Internal

struct DataSet::Impl {
    DataSet *q = nullptr;

    // schema
    std::vector<std::unique_ptr<Field>> fields;
    QHash<QString, int> exactNames;
    QHash<QString, int> foldedNames;
    bool active = false;
    bool delta = false;   // rows carry statuses as data; deleted rows are shown

    // rows: storage never shrinks while active, so a storage index is a stable identity
    std::vector<Internal::Row> rows;
    std::shared_ptr<const Internal::CellStore> store;   // the rows loaded from a packet; shared with copies
    Bookmark bookmarkBase = 1;           // bookmark = bookmarkBase + storage index
    std::vector<int> natural;            // storage indices in insertion order (without gone rows)
    mutable std::vector<int> view;       // storage indices shown: natural order or index order, filter applied
    mutable bool viewDirty = false;
    quint64 changeCounter = 0;

    // current record
    mutable int current = -1;            // storage index
    mutable int currentPos = -1;         // position in view
    bool bof = true;
    bool eof = true;
    DataSetState state = DataSetState::Inactive;
    std::vector<Value> buffer;           // edit buffer in edit and insert state

    // indexes
    std::vector<IndexDef> indexes;
    QString currentIndexName;
    std::vector<Internal::SortKey> sortKeys;

    // filter
    QString filterText;
    std::unique_ptr<Internal::FilterExpression> filter;
    std::vector<int> filterColumns;                   // the columns the filter reads
    mutable std::vector<Value> filterScratch;         // a stored row's cells the filter reads
    bool filtered = false;

    // observers
    std::vector<DataSetObserver *> observers;
    int disableCount = 0;

    // ---- helpers
    int columnOf(const QString &name) const;
    int requireColumn(const QString &name) const;
    std::vector<int> columnsOf(const QString &list) const;

    bool rowShown(int storage) const;
    void ensureView() const;
    void rebuildView() const;
    void sortView() const;
    int positionOf(int storage) const;
    int compareRows(int storageA, int storageB) const;
    int sortedInsertPosition(int storage) const;
    int postedPosition(int pos) const;   // index position of the row at view position pos, after its edit
    std::vector<Internal::SortKey> resolveIndex(const IndexDef &def) const;

    template <typename Call>
    void forEachObserver(Call call) const;
    void notify(DataSetEvent event, int row = -1, const Field *field = nullptr) const;
    void notifyMove(DataSetEvent event, int from, int to) const;
    void notifyReset(bool layoutToo) const;   // the answer to AboutToReset: [LayoutChanged,] DataReset
    void setCurrentPosition(int pos);

    // A cell of a row, wherever it is kept.
    Value cellOf(const Internal::Row &row, int column) const
    {
        return row.storeRow >= 0 ? store->cell(row.storeRow, column) : row.values[size_t(column)];
    }
    Value cell(int storage, int column) const { return cellOf(rows[size_t(storage)], column); }
    // All values of a row: its own, or its stored cells read into scratch.
    const std::vector<Value> &valuesOf(const Internal::Row &row, std::vector<Value> &scratch) const;
    std::vector<Value> valuesCopy(const Internal::Row &row) const;
    Value currentCell(int column) const;   // the edit buffer's in edit and insert state
    void resetRows();
    void closeRows();   // close() without telling the observers
    void removeFromNatural(int storage);
    // Takes a row that was announced as about to be removed out of the view (and out of the data when it is gone);
    // the record at its position becomes current. Returns the position it had, -1 when it was not shown.
    int dropRow(int storage);
    void compactNatural();

    void requireActive(const char *what) const;
    // A pending inserted row at the end of the storage; returns its storage index.
    int addPendingRow();
    // Puts the data set into insert state on the new row shown at view position pos.
    void enterInsert(int pos);
    Internal::LocateSpec makeLocateSpec(const QString &fieldList, const std::vector<Value> &values, LocateOptions options) const;
    int locatePosition(const Internal::LocateSpec &spec) const;   // view position or -1

    // packets (DataSetPacket.cpp)
    QByteArray encodePacket() const;
    static QString decodePacket(const QByteArray &packet, DataSet &target);

    // appends a row as it comes from a packet (statuses kept when the data set is a delta)
    // shows a row appended to an up-to-date view in place (index order, filter applied), as one insert
    void showLoadedRow(int storage);
    void appendLoadedRow(std::vector<Value> values, UpdateStatus status, std::unique_ptr<std::vector<Value>> original);
};

} // namespace core
