/*
 * Tests DataSet on its own. The areas covered are field lookup and value coercion, navigation, the
 * Browse, Edit and Insert states and their errors, and the change log with its delta packet.
 * Merging, reverting, indexes, key search, locate and lookup, bookmarks, filters, and the kind and
 * order of the events observers hear are covered too. Every test starts from four goods rows added
 * unlogged, with the cursor on the first record and no changes logged. Misuse is reported by
 * throwing DataSetError, while filter parsing and packet loading return an error string instead.
 */
#include "core/DataSet.h"

#include <functional>
#include <gtest/gtest.h>

using namespace core;

namespace {

// A small goods table: No, Code, Name, Price, Qty.
class GoodsTable : public ::testing::Test {
protected:
    // The codes and names mix upper and lower case, so binary and case-insensitive orders differ.
    // Two rows share the price 3.5, which gives equal keys to order by a second field.
    void SetUp() override
    {
        ds.addField(FieldDef{QStringLiteral("GoodsNo"), FieldKind::Integer, 0, true});
        ds.addField(QStringLiteral("GoodsCode"), FieldKind::String, 20);
        ds.addField(QStringLiteral("GoodsName"), FieldKind::WideString, 40);
        ds.addField(QStringLiteral("Price"), FieldKind::Currency);
        ds.addField(QStringLiteral("Qty"), FieldKind::Float);
        ds.createDataSet();
        add(1, "A01", "apple", "3.5", 10);
        add(2, "b02", "Banana", "1.25", 20);
        add(3, "C03", "cherry", "12", 5);
        add(4, "a04", "Apricot", "3.5", 0);
        ds.first();
    }
    void add(int no, const char *code, const char *name, const char *price, double qty)
    {
        // The price goes in as text for the Currency field to convert.
        ds.appendRowUnlogged({Value(no), Value(code), Value(name), Value(QString::fromUtf8(price)), Value(qty)});
    }
    // Reads the stored values in the current view order, which follows the active index and
    // filter, for as many rows as recordCount reports.
    std::vector<int> column(const char *name)
    {
        std::vector<int> out;
        const int c = ds.fieldByName(QString::fromUtf8(name)).index();
        for (int r = 0; r < ds.recordCount(); ++r)
            out.push_back(int(ds.valueAt(r, c).toInt64()));
        return out;
    }
    std::vector<int> goodsNos() { return column("GoodsNo"); }
    // The lower-case name "price" relies on field lookup ignoring case. ASSERT_TRUE in a void
    // helper only returns from the helper, not from the calling test.
    void editPrice(int no, const char *price)
    {
        ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), {Value(no)}));
        ds.edit();
        ds.fieldByName(QStringLiteral("price")).setText(QString::fromUtf8(price));
        ds.post();
    }
    DataSet ds;
};

} // namespace

TEST_F(GoodsTable, FieldsByNameIgnoreCaseAndValuesAreCoerced)
{
    EXPECT_EQ(ds.findField(QStringLiteral("GOODSNAME")), &ds.field(2));
    EXPECT_EQ(ds.findField(QStringLiteral("nope")), nullptr);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("nope")), DataSetError);
    // 3.5 scales to 35000, so a currency is held in ten-thousandths.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("price")).asCurrency().scaled(), 35000);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.recNo(), 1);
    // Fields are fixed once the data set is created.
    EXPECT_THROW(ds.addField(QStringLiteral("Late"), FieldKind::Integer), DataSetError);
}

TEST_F(GoodsTable, NavigationBofEof)
{
    std::vector<int> seen;
    for (ds.first(); !ds.eof(); ds.next())
        seen.push_back(ds.fieldByName(QStringLiteral("GoodsNo")).asInteger());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    // Stepping past the last record sets eof but leaves the record number at 4.
    EXPECT_EQ(ds.recNo(), 4);
    ds.last();
    EXPECT_TRUE(ds.eof());
    ds.prior();
    EXPECT_FALSE(ds.eof());
    // From record 3, moveBy(-10) can only move two records, returns the distance actually moved
    // (-2) and sets bof.
    EXPECT_EQ(ds.moveBy(-10), -2);
    EXPECT_TRUE(ds.bof());
    ds.setRecNo(3);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("GoodsNo")).asInteger(), 3);
}

TEST_F(GoodsTable, EditingRulesAndRequiredFields)
{
    // Setting a value needs Edit or Insert state.
    EXPECT_THROW(ds.fieldByName(QStringLiteral("Qty")).setValue(1.0), DataSetError);   // browse state
    ds.append();
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(ds.recordCount(), 5);
    // A failed post throws and leaves the record in Insert state, so GoodsNo can still be set.
    EXPECT_THROW(ds.post(), DataSetError);   // GoodsNo is required
    ds.fieldByName(QStringLiteral("GoodsNo")).setValue(9);
    // Text that cannot become a Float throws.
    EXPECT_THROW(ds.fieldByName(QStringLiteral("Qty")).setText(QStringLiteral("lots")), DataSetError);
    ds.post();
    EXPECT_EQ(ds.recNo(), 5);
    ds.fieldByName(QStringLiteral("Price")).setReadOnly(true);
    ds.edit();
    EXPECT_THROW(ds.fieldByName(QStringLiteral("Price")).setValue(1), DataSetError);
    ds.cancel();
    // insert places the new record at the current position, record 5. Cancelling it removes the
    // record, so only the appended post stays logged.
    ds.insert();
    EXPECT_EQ(ds.recNo(), 5);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST_F(GoodsTable, ChangeHandlerRunsAfterSetAndCanBeDetached)
{
    Field &qty = ds.fieldByName(QStringLiteral("Qty"));
    int calls = 0;
    double seen = 0;
    // The handler runs after the value is stored, so it reads the new value.
    qty.setChangeHandler([&](Field &f) { ++calls; seen = f.asFloat(); });
    ds.edit();
    qty.setValue(7.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 7.0);
    // The handler can be taken out and put back, so a value can be set without calling it: 8.0
    // adds no call.
    auto saved = qty.changeHandler();
    qty.setChangeHandler(nullptr);
    qty.setValue(8.0);
    qty.setChangeHandler(saved);
    EXPECT_EQ(calls, 1);
    ds.post();
}

TEST_F(GoodsTable, DeltaListsExactlyTheChangesWithOriginals)
{
    editPrice(2, "1.5");
    // The original price stays 1.25 (12500), and only the newest value 1.75 (17500) is kept.
    editPrice(2, "1.75");                 // a second edit keeps the first original
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), {Value(3)}));
    ds.remove();
    ds.append();
    ds.fieldByName(QStringLiteral("GoodsNo")).setValue(5);
    ds.fieldByName(QStringLiteral("GoodsName")).setValue(QStringLiteral("枣"));
    ds.post();
    ds.append();                          // inserted then deleted: never reaches the delta
    ds.fieldByName(QStringLiteral("GoodsNo")).setValue(6);
    ds.post();
    ds.remove();
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), {Value(1)}));
    // Qty of goods 1 is already 10, so this post has nothing to log and the count stays at three.
    ds.edit();                            // an edit that changes nothing is not logged
    ds.fieldByName(QStringLiteral("Qty")).setValue(10.0);
    ds.post();

    EXPECT_TRUE(ds.hasChanges());
    EXPECT_EQ(ds.changeCount(), 3);
    DataSet decoded;
    // Round-tripping the delta packet through a new data set checks what would be sent, not the
    // in-memory log.
    ASSERT_EQ(decoded.loadPacket(ds.deltaPacket()), QString());
    ASSERT_TRUE(decoded.isDelta());
    ASSERT_EQ(decoded.recordCount(), 3);
    // These are the field positions of GoodsNo, GoodsName and Price; Code and Qty are not read.
    const int price = 3, no = 0, name = 2;
    EXPECT_EQ(decoded.statusAt(0), UpdateStatus::Modified);
    // After the packet round trip, integers come back as qint64.
    EXPECT_EQ(decoded.valueAt(0, no), Value(qint64(2)));
    EXPECT_EQ(decoded.valueAt(0, price).toCurrency().scaled(), 17500);
    EXPECT_EQ(decoded.oldValueAt(0, price).toCurrency().scaled(), 12500);
    EXPECT_EQ(decoded.statusAt(1), UpdateStatus::Deleted);
    EXPECT_EQ(decoded.valueAt(1, no), Value(qint64(3)));
    // A deleted row carries its last stored values as its old values.
    EXPECT_EQ(decoded.oldValueAt(1, name), Value(QStringLiteral("cherry")));
    EXPECT_EQ(decoded.statusAt(2), UpdateStatus::Inserted);
    EXPECT_EQ(decoded.valueAt(2, name), Value(QStringLiteral("枣")));
    EXPECT_TRUE(decoded.oldValueAt(2, name).isNull());
    // oldValue on the current record gives the same original as oldValueAt.
    decoded.setRecNo(1);
    EXPECT_EQ(decoded.fieldByName(QStringLiteral("Price")).oldValue().toCurrency().scaled(), 12500);
}

TEST_F(GoodsTable, MergeAndRevert)
{
    editPrice(1, "9");
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), {Value(2)}));
    ds.remove();
    ds.append();
    ds.fieldByName(QStringLiteral("GoodsNo")).setValue(7);
    ds.post();

    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), {Value(1)}));
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);
    // Reverting the modified record restores its price 3.5 and drops that one change, so two
    // remain.
    EXPECT_TRUE(ds.revertRecord());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Price")).asString(), QStringLiteral("3.5"));
    EXPECT_EQ(ds.changeCount(), 2);

    // The clone carries the change log. Cancelling it there brings back 1 to 4 and drops 7,
    // without touching ds.
    auto copy = ds.clone();
    copy->cancelUpdates();
    EXPECT_EQ(copy->recordCount(), 4);
    EXPECT_FALSE(copy->hasChanges());

    ds.mergeChangeLog();
    EXPECT_FALSE(ds.hasChanges());
    // Merging accepts the delete of 2 and the insert of 7, leaving an empty delta that
    // cancelUpdates cannot undo.
    EXPECT_EQ(goodsNos(), (std::vector<int>{1, 3, 4, 7}));
    EXPECT_EQ(ds.delta()->recordCount(), 0);
    ds.cancelUpdates();   // nothing left to revert
    EXPECT_EQ(goodsNos(), (std::vector<int>{1, 3, 4, 7}));
}

TEST_F(GoodsTable, IndexesAscendingDescendingAndCaseInsensitive)
{
    // The descending list names "price" in lower case; it makes Price sort descending while
    // GoodsCode stays ascending.
    ds.addIndex({QStringLiteral("ByPriceDescCode"), {QStringLiteral("Price"), QStringLiteral("GoodsCode")}, {QStringLiteral("price")}, false});
    ds.addIndex({QStringLiteral("ByCodeCi"), {QStringLiteral("GoodsCode")}, {}, true});
    ds.setIndexName(QStringLiteral("ByPriceDescCode"));
    EXPECT_EQ(goodsNos(), (std::vector<int>{3, 1, 4, 2}));   // 12, 3.5 "A01" < "a04", 1.25
    ds.setIndexName(QStringLiteral("bycodeci"));
    EXPECT_EQ(ds.indexName(), QStringLiteral("ByCodeCi"));
    // Ignoring case gives A01, a04, b02, C03, that is numbers 1, 4, 2, 3. The index name is kept
    // as it was declared.
    EXPECT_EQ(goodsNos(), (std::vector<int>{1, 4, 2, 3}));
    ds.setIndexFieldNames(QStringLiteral("GoodsCode"));
    EXPECT_EQ(goodsNos(), (std::vector<int>{1, 3, 4, 2}));   // binary order: upper case first
    EXPECT_THROW(ds.setIndexName(QStringLiteral("missing")), DataSetError);

    ds.setIndexName(QStringLiteral("ByPriceDescCode"));
    editPrice(2, "100");                  // a posted record moves to its place in the index
    // Price 100 puts goods 2 first, and the cursor follows it to record 1.
    EXPECT_EQ(goodsNos(), (std::vector<int>{2, 3, 1, 4}));
    EXPECT_EQ(ds.recNo(), 1);
    ds.deleteIndex(QStringLiteral("ByPriceDescCode"));
    // Deleting the active index clears the index name and returns to insertion order.
    EXPECT_EQ(ds.indexName(), QString());
    EXPECT_EQ(goodsNos(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(GoodsTable, FindKeyOnTheCurrentIndex)
{
    // findKey needs an active index.
    EXPECT_THROW(ds.findKey({Value(1)}), DataSetError);
    ds.addIndex({QStringLiteral("ByPrice"), {QStringLiteral("Price"), QStringLiteral("GoodsNo")}, {}, false});
    ds.setIndexName(QStringLiteral("ByPrice"));
    // One value is a partial key over the first index field, given as text. Of the two 3.5 prices,
    // it lands on the lower GoodsNo.
    ASSERT_TRUE(ds.findKey({Value(QStringLiteral("3.5"))}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("GoodsNo")).asInteger(), 1);   // first of the equal keys
    ASSERT_TRUE(ds.findKey({Value(3.5), Value(4)}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("GoodsNo")).asInteger(), 4);
    // Price 3.6 matches no record.
    EXPECT_FALSE(ds.findKey({Value(3.6)}));
}

TEST_F(GoodsTable, LocateAndLookupOptions)
{
    // The cases show the first option flag ignores case and the second accepts a leading prefix.
    // expectedNo 0 means the search should fail.
    struct Case { const char *fields; std::vector<Value> values; LocateOptions options; int expectedNo; };
    const Case cases[] = {
        {"GoodsCode", {Value("a04")}, {}, 4},
        {"GoodsCode", {Value("A04")}, {}, 0},
        {"GoodsCode", {Value("A04")}, {true, false}, 4},
        {"GoodsName", {Value("Ap")}, {false, true}, 4},
        {"GoodsName", {Value("ap")}, {true, true}, 1},
        {"Price;GoodsName", {Value("3.5"), Value("Apricot")}, {}, 4},
        {"Price,Qty", {Value(3.5), Value(0)}, {}, 4},
        {"GoodsName", {Value("cher")}, {}, 0},
    };
    for (const Case &c : cases) {
        ds.first();
        const bool found = ds.locate(QString::fromUtf8(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.expectedNo != 0) << c.fields;
        if (found) {
            EXPECT_EQ(ds.fieldByName(QStringLiteral("GoodsNo")).asInteger(), c.expectedNo) << c.fields;
        }
    }
    // The same answers through the binary search of a matching index.
    ds.addIndex({QStringLiteral("ByCode"), {QStringLiteral("GoodsCode")}, {}, true});
    ds.setIndexName(QStringLiteral("ByCode"));
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsCode"), {Value("A04")}, {true, false}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("GoodsNo")).asInteger(), 4);
    ds.first();
    EXPECT_EQ(ds.lookup(QStringLiteral("GoodsCode"), {Value("C03")}, QStringLiteral("GoodsName")), Value(QStringLiteral("cherry")));
    // lookup returns the value of another field of the found record and leaves the cursor where it
    // was.
    EXPECT_EQ(ds.recNo(), 1);   // lookup does not move
    EXPECT_TRUE(ds.lookup(QStringLiteral("GoodsCode"), {Value("zzz")}, QStringLiteral("GoodsName")).isNull());
    // An unknown field throws, and so does a field list longer than the values given.
    EXPECT_THROW(ds.locate(QStringLiteral("Nope"), {Value(1)}), DataSetError);
    EXPECT_THROW(ds.locate(QStringLiteral("GoodsNo;Price"), {Value(1)}), DataSetError);
}

TEST_F(GoodsTable, BookmarksSurviveDeletesAndReordering)
{
    ds.setRecNo(3);
    const Bookmark cherry = ds.bookmark();
    ds.setRecNo(2);
    const Bookmark banana = ds.bookmark();
    ds.setRecNo(1);
    // Deleting apple shifts the rows, and the name order reorders them. The bookmark still finds
    // cherry after both.
    ds.remove();
    ds.setIndexFieldNames(QStringLiteral("GoodsName"));
    ASSERT_TRUE(ds.gotoBookmark(cherry));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("GoodsName")).asString(), QStringLiteral("cherry"));
    ASSERT_TRUE(ds.gotoBookmark(banana));
    ds.remove();
    // A bookmark becomes invalid once its record is deleted; 0 is never a valid bookmark.
    EXPECT_FALSE(ds.bookmarkValid(banana));
    EXPECT_FALSE(ds.gotoBookmark(banana));
    EXPECT_FALSE(ds.gotoBookmark(0));
    ds.close();
    ds.createDataSet();
    // Closing and recreating the data set invalidates the old bookmarks.
    EXPECT_FALSE(ds.bookmarkValid(cherry));
}

namespace {
struct Recorder final : DataSetObserver {
    std::vector<std::pair<DataSetEvent, int>> events;
    QString lastField;
    // Records each event with its row, and keeps the field name only for events that carry a
    // field.
    void dataSetEvent(DataSetEvent event, int row, const Field *field) override
    {
        events.emplace_back(event, row);
        if (field)
            lastField = field->name();
    }
    bool has(DataSetEvent e, int row) const { return std::find(events.begin(), events.end(), std::make_pair(e, row)) != events.end(); }
};
} // namespace

TEST_F(GoodsTable, ObserversFollowTheDataAndSilenceWhileDisabled)
{
    Recorder r;
    ds.addObserver(&r);
    ds.append();
    // Observer rows are 0-based, so the appended fifth record is row 4.
    EXPECT_TRUE(r.has(DataSetEvent::RowInserted, 4));
    EXPECT_TRUE(r.has(DataSetEvent::CurrentChanged, 4));
    ds.fieldByName(QStringLiteral("GoodsNo")).setValue(5);
    EXPECT_TRUE(r.has(DataSetEvent::FieldChanged, 4));
    EXPECT_EQ(r.lastField, QStringLiteral("GoodsNo"));
    ds.post();
    EXPECT_TRUE(r.has(DataSetEvent::RowChanged, 4));
    // State changes carry row -1.
    EXPECT_TRUE(r.has(DataSetEvent::StateChanged, -1));
    ds.setRecNo(2);
    r.events.clear();
    ds.remove();
    // Record 2 is row 1.
    EXPECT_TRUE(r.has(DataSetEvent::RowRemoved, 1));

    r.events.clear();
    ds.disableControls();
    // Only the first disableControls announces AboutToReset; the nested call adds nothing.
    ASSERT_EQ(r.events.size(), 1u);   // told that a reset will come
    EXPECT_EQ(r.events[0].first, DataSetEvent::AboutToReset);
    r.events.clear();
    ds.disableControls();
    ds.first();
    ds.setFilterText(QStringLiteral("Qty > 5"));
    ds.setFiltered(true);
    ds.enableControls();
    // Disabling nests: the inner enableControls stays silent.
    EXPECT_TRUE(r.events.empty());
    ds.enableControls();
    ASSERT_EQ(r.events.size(), 2u);
    // The outer enableControls sends a single DataReset followed by CurrentChanged, covering the
    // navigation and the filter.
    EXPECT_EQ(r.events[0].first, DataSetEvent::DataReset);
    EXPECT_EQ(r.events[1].first, DataSetEvent::CurrentChanged);
    ds.removeObserver(&r);
    r.events.clear();
    ds.last();
    EXPECT_TRUE(r.events.empty());
}

TEST_F(GoodsTable, ChangesAreAnnouncedBeforeTheyHappen)
{
    // Each "about to" event comes while the view still shows the old rows.
    struct CountRecorder final : DataSetObserver {
        DataSet *ds = nullptr;
        std::vector<std::tuple<DataSetEvent, int, int>> events;   // event, row, record count at the time
        std::vector<std::pair<int, int>> moves;                   // from, to announced before the move
        void dataSetEvent(DataSetEvent event, int row, const Field *) override
        {
            // The record count is taken at each event, so an about-to event must see the count
            // from before the change.
            if (event != DataSetEvent::CurrentChanged && event != DataSetEvent::StateChanged)
                events.emplace_back(event, row, ds->recordCount());
        }
        void dataSetRowMove(DataSetEvent event, int from, int to) override
        {
            // Only the announcement of a move is kept, with its from and to rows.
            if (event == DataSetEvent::RowAboutToMove)
                moves.emplace_back(from, to);
        }
    } r;
    r.ds = &ds;
    ds.addObserver(&r);
    using E = DataSetEvent;
    using T = std::tuple<DataSetEvent, int, int>;
    ds.append();
    ds.cancel();
    // Each announcement sees the old count: 4 before the insert and 5 before the removal.
    EXPECT_EQ(r.events, (std::vector<T>{{E::RowAboutToBeInserted, 4, 4}, {E::RowInserted, 4, 5},
                                        {E::RowAboutToBeRemoved, 4, 5}, {E::RowRemoved, 4, 4}}));
    r.events.clear();
    ds.setIndexFieldNames(QStringLiteral("GoodsNo"));
    // Changing the index is reported as a reset, with no row events.
    EXPECT_EQ(r.events, (std::vector<T>{{E::AboutToReset, -1, 4}, {E::DataReset, -1, 4}}));
    r.events.clear();
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("GoodsNo")).setValue(9);
    ds.post();
    // Under the GoodsNo index, renumbering goods 1 to 9 moves its row from 0 to 3.
    EXPECT_EQ(r.moves, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(goodsNos(), (std::vector<int>{2, 3, 4, 9}));
    ds.removeObserver(&r);

    // An observer that does not follow moves hears the move as a removal and an insertion.
    Recorder plain;
    ds.addObserver(&plain);
    ds.edit();
    ds.fieldByName(QStringLiteral("GoodsNo")).setValue(0);
    ds.post();
    // Recorder does not override dataSetRowMove. The same kind of move, back from row 3 to row 0
    // as GoodsNo 0, arrives as a removal at 3 and an insertion at 0.
    EXPECT_TRUE(plain.has(DataSetEvent::RowRemoved, 3));
    EXPECT_TRUE(plain.has(DataSetEvent::RowInserted, 0));
    ds.removeObserver(&plain);
}

TEST_F(GoodsTable, LoadedRowsTakeTheirPlaceInAnIndexedView)
{
    ds.setIndexFieldNames(QStringLiteral("GoodsCode"));
    // Binary code order puts upper case first, so record 3 is a04.
    ds.setRecNo(3);   // binary order A01 C03 a04 b02: a04
    const Bookmark current = ds.bookmark();
    Recorder r;
    ds.addObserver(&r);
    add(5, "B01", "blueberry", "2", 1);
    EXPECT_TRUE(r.has(DataSetEvent::RowAboutToBeInserted, 1));
    EXPECT_TRUE(r.has(DataSetEvent::RowInserted, 1));
    // B01 sorts after A01, so it goes in at row 1. The current record keeps its bookmark, and its
    // row moves from 2 to 3, which is record 4.
    EXPECT_TRUE(r.has(DataSetEvent::CurrentChanged, 3));
    EXPECT_EQ(ds.bookmark(), current);
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_EQ(goodsNos(), (std::vector<int>{1, 5, 3, 4, 2}));
    ds.removeObserver(&r);
}

TEST_F(GoodsTable, FilterHidesRowsAndPostedRowsLeaveIt)
{
    // The filter is parsed at once but hides nothing until setFiltered.
    EXPECT_EQ(ds.setFilterText(QStringLiteral("Price >= 3.5 and GoodsName like 'a%'")), QString());
    EXPECT_EQ(ds.recordCount(), 4);   // not yet switched on
    ds.setFiltered(true);
    // Price at least 3.5 keeps 1, 3 and 4, and the name pattern drops cherry. Apricot matching
    // 'a%' shows that like ignores case here.
    EXPECT_EQ(goodsNos(), (std::vector<int>{1, 4}));
    // A filter that cannot be parsed returns a message and leaves the filter text as it was.
    const QString error = ds.setFilterText(QStringLiteral("Price >"));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ds.filterText(), QStringLiteral("Price >= 3.5 and GoodsName like 'a%'"));   // the old filter stays
    editPrice(4, "1");
    // Goods 4 at price 1 no longer passes the filter, so its post removes it from the view.
    EXPECT_EQ(goodsNos(), (std::vector<int>{1}));
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 4);
}

TEST_F(GoodsTable, EmptyDataSetLogsEveryDelete)
{
    ds.emptyDataSet();
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 0);
    // Emptying logs one delete for each of the four rows, so cancelUpdates can bring them all
    // back.
    EXPECT_EQ(ds.delta()->recordCount(), 4);
    ds.cancelUpdates();
    EXPECT_EQ(goodsNos(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(GoodsTable, ValueAtShowsTheEditBufferOfTheCurrentRow)
{
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName(QStringLiteral("Qty")).setValue(99.0);
    // The edited row shows its edit buffer, 99, through valueAt. Other rows, and oldValue, show
    // stored values.
    EXPECT_EQ(ds.valueAt(1, 4), Value(99.0));
    EXPECT_EQ(ds.valueAt(0, 4), Value(10.0));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Qty")).oldValue(), Value(20.0));
    ds.cancel();
    EXPECT_EQ(ds.valueAt(1, 4), Value(20.0));
    EXPECT_FALSE(ds.hasChanges());
}

namespace {
// Moves the cursor off a row about to be removed as a grid's selection does: to the row above, else the one below.
struct CursorMover final : DataSetObserver {
    // Registers itself on construction and leaves on destruction, so a block scope limits when it
    // acts.
    DataSet &ds;
    explicit CursorMover(DataSet &dataSet) : ds(dataSet) { ds.addObserver(this); }
    ~CursorMover() override { ds.removeObserver(this); }
    void dataSetEvent(DataSetEvent event, int row, const Field *) override
    {
        // row is 0-based and the record number is 1-based. Removing row 4 moves to record 4, which
        // is row 3 above it; removing row 0 moves to record 2, the row below.
        const int recNo = row > 0 ? row : row + 2;
        // The bound stops a move past the last record.
        if (event == DataSetEvent::RowAboutToBeRemoved && recNo <= ds.recordCount())
            ds.setRecNo(recNo);
    }
};
} // namespace

TEST_F(GoodsTable, RowAnnouncedAsRemovedGoesEvenWhenAnObserverMovesTheCursor)
{
    using Change = std::pair<int, UpdateStatus>;
    // Leaves the new record open in Insert state; the next append or post sends it.
    const auto appendGoods = [this](int no) {
        ds.append();
        ds.fieldByName(QStringLiteral("GoodsNo")).setValue(no);
    };
    struct Case {
        const char *name;
        std::function<void()> act;
        std::vector<int> left;
        std::vector<Change> delta;
    };
    const std::vector<Case> cases{
        {"the last of two new rows", [&] { ds.last(); ds.remove(); }, {1, 2, 3, 4, 5}, {{5, UpdateStatus::Inserted}}},
        {"the first of two new rows", [&] { ds.setRecNo(5); ds.remove(); }, {1, 2, 3, 4, 6}, {{6, UpdateStatus::Inserted}}},
        {"a loaded row", [&] { ds.first(); ds.remove(); }, {2, 3, 4, 5, 6},
         {{5, UpdateStatus::Inserted}, {6, UpdateStatus::Inserted}, {1, UpdateStatus::Deleted}}},
        {"a row being inserted", [&] { appendGoods(7); ds.cancel(); }, {1, 2, 3, 4, 5, 6},
         {{5, UpdateStatus::Inserted}, {6, UpdateStatus::Inserted}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the four loaded rows. Appending 6 posts 5, and post sends 6, so
        // goods 5 and 6 are logged inserts before each case.
        ds.cancelUpdates();
        appendGoods(5);
        appendGoods(6);
        ds.post();
        {
            // The mover is scoped to the action, so the setup appends above run without it.
            CursorMover mover(ds);
            c.act();
        }
        EXPECT_EQ(goodsNos(), c.left);
        EXPECT_EQ(ds.changeCount(), int(c.delta.size()));
        // The delta packet is loaded into a fresh data set to read each row's number and status as
        // they would be sent.
        DataSet sent;
        ASSERT_EQ(sent.loadPacket(ds.deltaPacket()), QString());
        std::vector<Change> delta;
        for (int row = 0; row < sent.recordCount(); ++row)
            delta.emplace_back(int(sent.valueAt(row, 0).toInt64()), sent.statusAt(row));
        EXPECT_EQ(delta, c.delta);
    }
}
