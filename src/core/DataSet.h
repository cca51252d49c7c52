#pragma once
// The in-memory client data set: typed columns, a current record with browse/edit/insert states,
// a change log that yields deltas, named indexes, locate, filters, and packets/files.
#include "Field.h"

#include <QJsonObject>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

namespace core {

class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

enum class DataSetState : quint8 { Inactive, Browse, Edit, Insert };

// State of a record in the change log (and of a row in a delta).
enum class UpdateStatus : quint8 { Unmodified, Modified, Inserted, Deleted };

using Bookmark = quint64;   // stable identity of a record for the life of the data set; 0 = none

// What observers hear. `row` is the 0-based position in the current view (index order, filter applied), -1 when
// not relevant. The "about to" events come before the change, while the view still shows the old rows, so that a
// Qt model can announce it; every AboutToReset is answered by a DataReset (a LayoutChanged may come between), and
// a DataReset may also come alone (controls enabled again, an observer added while they were disabled).
enum class DataSetEvent : quint8 {
    LayoutChanged,          // columns were defined or the data set was opened/closed (a DataReset follows)
    DataReset,              // rows replaced, reordered or refiltered: re-read everything
    RowChanged,             // the values or the state of row changed (post, revert, silent set)
    RowInserted,            // a row now exists at `row`
    RowRemoved,             // the row at `row` is gone
    CurrentChanged,         // the current record moved
    StateChanged,           // browse/edit/insert changed
    FieldChanged,           // a field of the current record was set while editing (`field` names it)
    AboutToReset,           // rows, columns or their order are about to change wholesale (also controls disabled)
    RowAboutToBeInserted,   // a row is about to be inserted at `row`
    RowAboutToBeRemoved,    // the row at `row` is about to go
    RowAboutToMove,         // heard through DataSetObserver::dataSetRowMove only
    RowMoved,               // heard through DataSetObserver::dataSetRowMove only
};

class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetEvent(DataSetEvent event, int row, const Field *field) = 0;
    // A row moves from view position `from` to `to` (its final position), as a post under an index does:
    // RowAboutToMove before, RowMoved after. Observers that do not follow moves hear RowRemoved(from) and
    // RowInserted(to) after the move.
    virtual void dataSetRowMove(DataSetEvent event, int from, int to);
};

struct IndexDef {
    QString name;
    QStringList fields;             // in key order
    QStringList descendingFields;   // subset of fields sorted descending
    bool caseInsensitive = false;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;        // text values match when the stored text starts with the searched text
};

class DataSet final {
public:
    DataSet();
    ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;
    // A deep copy of schema, rows, change log, indexes and filter (observers are not copied).
    std::unique_ptr<DataSet> clone() const;

    // ---- schema
    // Columns can be added while the data set is inactive; createDataSet opens it empty.
    Field &addField(const FieldDef &def);
    Field &addField(const QString &name, FieldKind kind, int size = 0) { return addField(FieldDef{name, kind, size}); }
    void createDataSet();
    void close();                   // drops rows, log, indexes and filter; keeps the columns
    void clearFields();             // inactive and without columns
    bool isActive() const;

    int fieldCount() const;
    Field &field(int index) const;
    Field *findField(const QString &name) const;     // case-insensitive; nullptr when missing
    Field &fieldByName(const QString &name) const;   // throws DataSetError naming the missing field
    QStringList fieldNames() const;

    // ---- records and navigation (over the current view: index order, filter applied, deleted rows hidden)
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const;              // 1-based; 0 when there is no current record
    void setRecNo(int recNo);
    bool bof() const;
    bool eof() const;
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);       // returns how far it actually moved

    Bookmark bookmark() const;      // of the current record; 0 when none
    bool bookmarkValid(Bookmark bookmark) const;
    bool gotoBookmark(Bookmark bookmark);   // false when the record is gone or filtered out

    // ---- editing
    DataSetState state() const;
    void append();                  // new record at the end, insert state
    void insert();                  // new record before the current one, insert state
    void edit();                    // browse -> edit (no-op when already editing)
    void post();                    // validates required fields (DataSetError naming the field), logs the change
    void cancel();
    void remove();                  // deletes the current record (logged with its original values)
    void emptyDataSet();            // deletes every record (logged)

    // Rows can be appended in bulk without logging (loading data); the data set must be active.
    void appendRowUnlogged(const std::vector<Value> &values);

    // ---- change log
    bool hasChanges() const;
    int changeCount() const;
    UpdateStatus updateStatus() const;          // of the current record
    void mergeChangeLog();                      // after a successful apply: current values become the originals
    void cancelUpdates();                       // revert every change
    bool revertRecord();                        // revert the current record's changes (an inserted record disappears)
    // The delta: one row per changed record, in change order, each with its status; modified and deleted rows
    // carry their original values (Field::oldValue), deleted rows keep the original values as values too.
    std::unique_ptr<DataSet> delta() const;
    bool isDelta() const;                       // a delta shows deleted rows during navigation

    // ---- indexes
    void addIndex(const IndexDef &def);         // replaces an index of the same name
    void deleteIndex(const QString &name);      // dropping the current index returns to insertion order
    void setIndexName(const QString &name);     // "" = insertion order; DataSetError for an unknown name
    QString indexName() const;
    QStringList indexNames() const;
    // Temporary index over "A;B" (ascending); "" drops it.
    void setIndexFieldNames(const QString &fieldsSeparatedBySemicolon);
    // Binary search on the current index's leading fields; moves to the first match.
    bool findKey(const std::vector<Value> &keyValues);
    // Moves to the first record (view order) whose fields equal the values; fields "A;B" or "A,B".
    bool locate(const QString &fields, const std::vector<Value> &values, LocateOptions options = {});
    // The value of resultField in the first matching record, without moving; null when none.
    Value lookup(const QString &fields, const std::vector<Value> &values, const QString &resultField) const;

    // ---- filter
    // Grammar: comparisons (= <> < > <= >=) between fields and literals ('text' with '' doubled, numbers,
    // true/false, null), "like" with % and _ wildcards, "is [not] null", "in (...)", and/or/not, parentheses,
    // [bracketed] field names, a Boolean field alone. "X=null" / "X<>null" test for null; any other comparison
    // with null is false. A literal takes the kind of the field it is compared with ('2024-01-31' against a
    // date). "=" on text is case-sensitive, "like" is not. A record that no longer passes after a post leaves
    // the view. Returns an error text (empty = accepted); on error the previous filter stays.
    QString setFilterText(const QString &text);
    QString filterText() const;
    void setFiltered(bool on);
    bool isFiltered() const;

    // ---- controls
    void disableControls();
    void enableControls();          // the last enable sends DataReset and CurrentChanged
    bool controlsDisabled() const;
    void addObserver(DataSetObserver *observer);
    void removeObserver(DataSetObserver *observer);

    // ---- packets and files (uncompressed binary form; see docs/packet-format.md)
    // Schema + the current values of every record not deleted, in insertion order (filter and index do not
    // apply), no change log. A delta data set keeps its form: row states and original values.
    QByteArray toPacket() const;
    QByteArray deltaPacket() const;             // the delta() as a packet with row states and original values
    // Replaces schema and rows (an empty packet leaves the data set closed and without data). Error text or "".
    QString loadPacket(const QByteArray &packet);
    QString saveToFile(const QString &path) const;
    QString loadFromFile(const QString &path);

    // ---- raw access for models: values of the row at a view position, without moving the current record
    Value valueAt(int row, int column) const;
    // Original value of the row at a view position (a delta's old value); null for inserted rows.
    Value oldValueAt(int row, int column) const;
    UpdateStatus statusAt(int row) const;

    struct Impl;   // internal state (DataSetImpl.h)

private:
    friend class Field;
    friend QString dataSetFromJson(const QJsonObject &json, DataSet &dataSet);
    std::unique_ptr<Impl> d;
    Value currentValue(int column) const;
    Value currentOldValue(int column) const;
    void setCurrentValue(Field &field, const Value &value);
};

} // namespace core
