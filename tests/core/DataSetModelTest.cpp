/*
 * Tests that DataSetModel presents a DataSet to Qt item views. Columns come from the visible
 * fields, and the display, edit, check and alignment roles follow each field's settings. Appends,
 * inserts, cancels, deletes, posts under an index, filters, loads and merges on the data set must
 * arrive as matching insert, remove, move or reset signals. Every test starts from the same four
 * goods rows, wraps them in a model, and keeps a QAbstractItemModelTester attached so any broken
 * signal sequence fails at once. Edits made through setData go through the data set's edit and
 * post cycle, and a refused edit returns false and emits editRefused with a reason.
 */
#include "core/DataSetModel.h"

#include "QtPrinters.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace core;

namespace {

// Goods with a required number, a code, a name, a formatted price, a flag and a column the grid does not show.
class GoodsModel : public ::testing::Test {
protected:
    // Fields must all be added before createDataSet. Rows go in unlogged so the change log starts
    // empty. The cursor is put on the first record before the model exists, so row 0 is the
    // current row from the start.
    void SetUp() override
    {
        // The fourth argument marks GoodsNo as required, which later tests rely on to make a new
        // row impossible to post.
        ds.addField(FieldDef{QStringLiteral("GoodsNo"), FieldKind::Integer, 0, true});
        ds.addField(QStringLiteral("GoodsCode"), FieldKind::String, 20);
        ds.addField(QStringLiteral("GoodsName"), FieldKind::WideString, 40).setDisplayLabel(QStringLiteral("名称"));
        ds.addField(QStringLiteral("Price"), FieldKind::Currency).setDisplayFormat(QStringLiteral("#,##0.00"));
        ds.addField(QStringLiteral("Active"), FieldKind::Boolean);
        // Note is hidden, so the model starts with five columns, not six.
        ds.addField(QStringLiteral("Note"), FieldKind::Memo).setVisible(false);
        ds.createDataSet();
        add(1, "A01", "apple", "1234.5", true);
        add(2, "B02", "banana", "1.25", false);
        add(3, "C03", "cherry", "12", true);
        add(4, "D04", "date", "3.5", false);
        ds.first();
        // The model is built only after the rows and the cursor are in place.
        model = std::make_unique<DataSetModel>(&ds);
        // Fatal mode makes the tester stop the test on the first model rule it sees broken,
        // including rules broken inside the data set's own callbacks.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void add(int no, const char *code, const char *name, const char *price, bool active)
    {
        // Five values are given in field order, none for Note, and the price arrives as text for
        // the Currency field to coerce.
        ds.appendRowUnlogged({Value(no), Value(code), Value(name), Value(QString::fromUtf8(price)), Value(active)});
    }
    QString cell(int row, const char *field, int role = Qt::DisplayRole) const
    {
        // The column is looked up by field name on every call, so the helper still works after
        // setColumnFields reorders the columns.
        return model->index(row, model->columnOfField(QString::fromUtf8(field))).data(role).toString();
    }
    // The goods numbers in model order, read through the model.
    std::vector<int> numbers() const
    {
        std::vector<int> out;
        for (int r = 0; r < model->rowCount(); ++r)
            out.push_back(int(model->index(r, 0).data(DataSetModel::ValueRole).value<Value>().toInt64()));
        return out;
    }
    QModelIndex index(int row, const char *field) const
    {
        return model->index(row, model->columnOfField(QString::fromUtf8(field)));
    }
    // Puts the data set in name order (ascending).
    void orderByName() { ds.setIndexFieldNames(QStringLiteral("GoodsName")); }

    // Members are destroyed in reverse order, so the tester and then the model go before the data
    // set they watch.
    DataSet ds;
    std::unique_ptr<DataSetModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(GoodsModel, ShowsVisibleFieldsWithLabelsFormatsAndChecks)
{
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnFields(),
              QStringList({"GoodsNo", "GoodsCode", "GoodsName", "Price", "Active"}));
    // Note is hidden, so it has no column.
    EXPECT_EQ(model->columnOfField(QStringLiteral("note")), -1);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, DataSetModel::FieldNameRole).toString(), QStringLiteral("GoodsName"));
    // With the format "#,##0.00", 1234.5 is shown as "1,234.50", while the edit role keeps the
    // plain text "1234.5" for editors.
    EXPECT_EQ(cell(0, "Price"), QStringLiteral("1,234.50"));
    EXPECT_EQ(cell(0, "Price", Qt::EditRole), QStringLiteral("1234.5"));
    EXPECT_TRUE(index(0, "Price").data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(index(0, "GoodsName").data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    EXPECT_EQ(index(0, "Active").data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(index(1, "Active").data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_TRUE(index(0, "Active").flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(index(0, "GoodsName").flags() & Qt::ItemIsEditable);
    EXPECT_EQ(index(1, "GoodsNo").data(DataSetModel::UpdateStatusRole).toInt(), int(UpdateStatus::Unmodified));
    EXPECT_TRUE(index(0, "GoodsNo").data(DataSetModel::CurrentRowRole).toBool());
    EXPECT_FALSE(index(1, "GoodsNo").data(DataSetModel::CurrentRowRole).toBool());

    // Listed names are kept in their given order, a hidden field can be shown when named
    // explicitly, and an unknown name is dropped.
    model->setColumnFields({QStringLiteral("Note"), QStringLiteral("GoodsNo"), QStringLiteral("Missing")});
    EXPECT_EQ(model->columnFields(), QStringList({"Note", "GoodsNo"}));
}

TEST_F(GoodsModel, HiddenFinanceValuesShowStarsAndCannotBeEditedOrRead)
{
    // With the hidden-number format, the value must not leave the model by any role, and editing
    // is refused before the data set leaves Browse.
    ds.fieldByName(QStringLiteral("Price")).setDisplayFormat(Field::HiddenNumberFormat);
    const QModelIndex price = index(0, "Price");
    EXPECT_EQ(price.data().toString(), QStringLiteral("******"));
    EXPECT_FALSE(price.data(Qt::EditRole).isValid());
    EXPECT_FALSE(price.data(DataSetModel::ValueRole).isValid());
    EXPECT_FALSE(price.flags() & Qt::ItemIsEditable);
    QSignalSpy refused(model.get(), &DataSetModel::editRefused);
    EXPECT_FALSE(model->setData(price, QStringLiteral("1")));
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

TEST_F(GoodsModel, AppendAndInsertAnnounceTheRowBeforeItExists)
{
    QSignalSpy about(model.get(), &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy current(model.get(), &DataSetModel::currentRowChanged);
    std::vector<int> countsWhenAnnounced;
    QObject::connect(model.get(), &QAbstractItemModel::rowsAboutToBeInserted, model.get(),
            [&] { countsWhenAnnounced.push_back(model->rowCount()); });

    ds.append();
    ASSERT_EQ(about.count(), 1);
    // The second argument of rowsAboutToBeInserted is the first new row; an append at the end of
    // four rows announces row 4.
    EXPECT_EQ(about[0][1].toInt(), 4);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model->rowCount(), 5);
    ASSERT_EQ(current.count(), 1);   // straight to the new row
    EXPECT_EQ(current[0][0].toInt(), 4);
    // GoodsNo is required, so it must be set before the post can succeed.
    ds.fieldByName(QStringLiteral("GoodsNo")).setValue(5);
    ds.post();

    // Record numbers are 1-based, so record 2 is model row 1, and insert places the new row there.
    ds.setRecNo(2);
    ds.insert();
    EXPECT_EQ(about.last()[1].toInt(), 1);
    EXPECT_EQ(model->currentRow(), 1);
    // The counts 4 and 5 show that each announcement came while the model still reported the row
    // count from before the insert.
    EXPECT_EQ(countsWhenAnnounced, (std::vector<int>{4, 5}));
}

TEST_F(GoodsModel, CancelAndDeleteRemoveTheRowAfterAnnouncingIt)
{
    QSignalSpy about(model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    // The insert puts a new row at model row 1; cancelling it removes that same row and leaves the
    // original four.
    ds.setRecNo(2);
    ds.insert();
    ds.cancel();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));

    // Record 3 is goods number 3 at row 2. After it goes, the current row stays at 2, which now
    // holds number 4. About-to-be-removed counts both the cancel and this delete.
    ds.setRecNo(3);
    ds.remove();
    EXPECT_EQ(about.count(), 2);
    EXPECT_EQ(removed.last()[1].toInt(), 2);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(model->currentRow(), 2);
}

TEST_F(GoodsModel, SelectionMovingOffARemovedRowLeavesTheDataSetWhole)
{
    // Wired as a grid is: the selection's current row moves the record, the record moves the selection. Qt moves
    // the current row off a row about to be removed, while the data set is still removing it.
    QItemSelectionModel selection(model.get());
    // The two connections form a loop: a selection change moves the record, and a record change
    // moves the selection without changing what is selected.
    QObject::connect(&selection, &QItemSelectionModel::currentRowChanged, model.get(),
                     [this](const QModelIndex &current) { model->setCurrentRow(current.row()); });
    QObject::connect(model.get(), &DataSetModel::currentRowChanged, &selection,
                     [&](int row) { selection.setCurrentIndex(model->index(row, 0), QItemSelectionModel::NoUpdate); });
    QSignalSpy refused(model.get(), &DataSetModel::editRefused);
    for (int no : {5, 6}) {
        // Each append posts the row left open before it, so the append for 6 posts 5 and the empty
        // append below posts 6.
        ds.append();
        ds.fieldByName(QStringLiteral("GoodsNo")).setValue(no);
    }
    ds.append();   // left without its required number
    ds.cancel();
    // Removing row 6, which was inserted and then deleted, leaves nothing for it in the change
    // log.
    ds.remove();   // the last row
    // On failure, the message shows the first refusal reason, if there was one.
    EXPECT_EQ(refused.count(), 0) << (refused.isEmpty() ? QString() : refused[0][0].toString()).toStdString();
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(model->currentRow(), 4);
    EXPECT_EQ(selection.currentIndex().row(), 4);
    const auto delta = ds.delta();
    // Only number 5 remains in the delta: 6 was inserted and then deleted, and the unnumbered row
    // was cancelled.
    ASSERT_EQ(delta->recordCount(), 1);
    EXPECT_EQ(delta->valueAt(0, 0), Value(5));
}

TEST_F(GoodsModel, PostUnderAnIndexMovesTheRowAndTheViewFollowsIt)
{
    // In name order the rows are apple, banana, cherry and date, that is numbers 1, 2, 3 and 4.
    orderByName();
    QSignalSpy aboutToMove(model.get(), &QAbstractItemModel::rowsAboutToBeMoved);
    QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    const QPersistentModelIndex apple = index(0, "GoodsName");
    const QPersistentModelIndex cherry = index(2, "GoodsName");

    ds.first();   // apple goes to the end
    ds.edit();
    ds.fieldByName(QStringLiteral("GoodsName")).setText(QStringLiteral("zucchini"));
    ds.post();
    ASSERT_EQ(moved.count(), 1);
    // The rowsAboutToBeMoved arguments are the source parent, start row, end row, destination
    // parent and destination row. The destination is the row the item goes before, counted before
    // the move, so 4 means the end.
    EXPECT_EQ(aboutToMove[0][1].toInt(), 0);
    EXPECT_EQ(aboutToMove[0][4].toInt(), 4);   // before the end, counted before the move
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 4, 1}));
    // The persistent indexes follow their records: apple moves from row 0 to row 3, and cherry
    // moves up from row 2 to row 1.
    EXPECT_EQ(apple.row(), 3);
    EXPECT_EQ(apple.data().toString(), QStringLiteral("zucchini"));
    EXPECT_EQ(cherry.row(), 1);
    EXPECT_EQ(model->currentRow(), 3);

    ds.edit();   // and back up to the top
    ds.fieldByName(QStringLiteral("GoodsName")).setText(QStringLiteral("aubergine"));
    ds.post();
    // "aubergine" sorts before banana, so the record goes back before row 0.
    EXPECT_EQ(aboutToMove.last()[4].toInt(), 0);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(apple.row(), 0);
}

TEST_F(GoodsModel, FilterHidesRowsAndAPostedRowLeavesIt)
{
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    // An empty return from setFilterText means the expression was accepted; it takes effect only
    // once setFiltered turns it on.
    ASSERT_TRUE(ds.setFilterText(QStringLiteral("Active = true")).isEmpty());
    ds.setFiltered(true);
    // Switching the filter on reshapes the rows with one model reset rather than a series of
    // removals.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 3}));

    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    // Row 1 under the filter is cherry (number 3). Unchecking Active starts an edit, and the post
    // makes the row fail the filter, so it is removed.
    ASSERT_TRUE(model->setData(index(1, "Active"), Qt::Unchecked, Qt::CheckStateRole));
    ds.post();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(numbers(), (std::vector<int>{1}));

    ds.setFiltered(false);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(GoodsModel, EditsGoThroughTheDataSetAndPostWhenTheRowChanges)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // setData moves the current row to the edited row and puts the data set in Edit. The value is
    // shown at once but is not logged until it is posted.
    ASSERT_TRUE(model->setData(index(1, "GoodsName"), QStringLiteral("blueberry")));
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(model->currentRow(), 1);
    EXPECT_EQ(cell(1, "GoodsName"), QStringLiteral("blueberry"));
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_FALSE(ds.hasChanges());

    // Moving the edit to another row posts row 1 first, giving one logged change. The new price
    // 7.5 is then shown as "7.50".
    ASSERT_TRUE(model->setData(index(3, "Price"), QStringLiteral("7.5")));   // leaving row 1 posts it
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(cell(3, "Price"), QStringLiteral("7.50"));
    EXPECT_EQ(index(1, "GoodsNo").data(DataSetModel::UpdateStatusRole).toInt(), int(UpdateStatus::Modified));

    // A double from an editor is accepted as well as text, and it is stored as the currency 8.25.
    ASSERT_TRUE(model->setData(index(3, "Price"), QVariant(8.25)));   // a typed value from an editor
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Price")).asCurrency().toString(), QStringLiteral("8.25"));
}

TEST_F(GoodsModel, RefusedEditsSayWhyAndChangeNothing)
{
    QSignalSpy refused(model.get(), &DataSetModel::editRefused);
    // "twelve" cannot become a currency. The refusal reason quotes the text, and the cell keeps
    // its old value.
    EXPECT_FALSE(model->setData(index(0, "Price"), QStringLiteral("twelve")));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_TRUE(refused[0][0].toString().contains(QStringLiteral("twelve")));
    EXPECT_EQ(cell(0, "Price"), QStringLiteral("1,234.50"));

    ds.fieldByName(QStringLiteral("GoodsCode")).setReadOnly(true);
    EXPECT_FALSE(index(0, "GoodsCode").flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(index(0, "GoodsCode"), QStringLiteral("X")));

    // A read-only model refuses every edit, whatever the field's settings. This is the third
    // refusal, after the bad price and the read-only field.
    model->setReadOnly(true);
    EXPECT_FALSE(index(0, "GoodsName").flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(index(0, "GoodsName"), QStringLiteral("X")));
    EXPECT_EQ(refused.count(), 3);

    // A new record without its required number cannot be left: the grid stays on it.
    model->setReadOnly(false);
    ds.append();
    // Leaving the new row needs a post, which fails without GoodsNo. This gives the fourth
    // refusal, and the current row stays on the new row in Insert state.
    model->setCurrentRow(0);
    EXPECT_EQ(refused.count(), 4);
    EXPECT_EQ(model->currentRow(), 4);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
}

TEST_F(GoodsModel, AnEditReachesTheRowClickedEvenWhenThePostMovesRows)
{
    // By name, row 0 is apple and row 2 is cherry.
    orderByName();
    ASSERT_TRUE(model->setData(index(0, "GoodsName"), QStringLiteral("zucchini")));   // apple, posted later
    // Row 2 is cherry; posting apple moves it to the end and cherry up to row 1.
    ASSERT_TRUE(model->setData(index(2, "GoodsCode"), QStringLiteral("C99")));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("GoodsNo")).asInteger(), 3);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("GoodsCode")).asString(), QStringLiteral("C99"));
    EXPECT_EQ(model->currentRow(), 1);
}

TEST_F(GoodsModel, CancelOfAnEditShowsTheStoredValuesAgain)
{
    ASSERT_TRUE(model->setData(index(2, "GoodsName"), QStringLiteral("plum")));
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Cancelling the edit emits one dataChanged so views show the stored name again.
    ds.cancel();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(cell(2, "GoodsName"), QStringLiteral("cherry"));
    // Nothing was posted, so cancelUpdates has nothing to undo and the row count stays at four.
    ds.cancelUpdates();
    EXPECT_EQ(model->rowCount(), 4);
}

TEST_F(GoodsModel, MergesOfAServerAnswerAsTheBaseDataCacheDoesThem)
{
    // The cache keeps its rows by code, loads a packet, then applies changed and deleted rows and merges.
    DataSet answer;
    answer.addField(FieldDef{QStringLiteral("GoodsNo"), FieldKind::Integer, 0, true});
    answer.addField(QStringLiteral("GoodsCode"), FieldKind::String, 20);
    answer.addField(QStringLiteral("GoodsName"), FieldKind::WideString, 40);
    answer.createDataSet();
    answer.appendRowUnlogged({Value(7), Value("A00"), Value("avocado")});
    answer.appendRowUnlogged({Value(8), Value("K00"), Value("kiwi")});
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    // Loading a packet replaces both the fields and the rows. This gives a single reset, and the
    // columns become the packet's three fields.
    ASSERT_TRUE(ds.loadPacket(answer.toPacket()).isEmpty());
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model->columnFields(), QStringList({"GoodsNo", "GoodsCode", "GoodsName"}));
    ds.addIndex(IndexDef{QStringLiteral("ByCode"), {QStringLiteral("GoodsCode")}, {}, false});
    ds.setIndexName(QStringLiteral("ByCode"));
    // Under the ByCode index, the unlogged row B00 lands between A00 (7) and K00 (8).
    ds.appendRowUnlogged({Value(9), Value("B00"), Value("blackberry")});   // a loaded row takes its place
    EXPECT_EQ(numbers(), (std::vector<int>{7, 9, 8}));

    // Changes: kiwi renamed to "Z00" (moves to the end), a new "C00", avocado deleted.
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsCode"), {Value("K00")}));
    ds.edit();
    // Renaming K00 to Z00 keeps that record last. The new C00 then posts between B00 and Z00,
    // giving 7, 9, 10, 8 before A00 is deleted.
    ds.fieldByName(QStringLiteral("GoodsCode")).setValue(Value("Z00"));
    ds.post();
    ds.append();
    ds.fieldByName(QStringLiteral("GoodsNo")).setValue(10);
    ds.fieldByName(QStringLiteral("GoodsCode")).setValue(Value("C00"));
    ds.post();
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsCode"), {Value("A00")}));
    ds.remove();
    EXPECT_EQ(numbers(), (std::vector<int>{9, 10, 8}));
    ds.mergeChangeLog();
    // Merging clears the change log without moving any row.
    EXPECT_EQ(numbers(), (std::vector<int>{9, 10, 8}));
    EXPECT_FALSE(ds.hasChanges());
}

TEST_F(GoodsModel, SortingSetsAnIndexOverTheColumn)
{
    // Prices 1234.5, 1.25, 12 and 3.5 in descending order give numbers 1, 3, 4, 2.
    model->sort(model->columnOfField(QStringLiteral("Price")), Qt::DescendingOrder);
    EXPECT_EQ(ds.indexName(), DataSetModel::SortIndexName);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 4, 2}));
    model->sort(model->columnOfField(QStringLiteral("GoodsCode")), Qt::AscendingOrder);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
    // A negative column drops the sort index, and the data set falls back to no index.
    model->sort(-1);
    EXPECT_TRUE(ds.indexName().isEmpty());
}

TEST_F(GoodsModel, DisabledControlsMakeOneResetAndClosingEmptiesTheModel)
{
    QSignalSpy aboutToReset(model.get(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    // disableControls announces the coming reset at once, and the changes that follow produce no
    // further signals until enableControls sends the one reset.
    ds.disableControls();
    ds.last();
    ds.remove();
    ds.append();
    ds.fieldByName(QStringLiteral("GoodsNo")).setValue(9);
    ds.post();
    EXPECT_EQ(aboutToReset.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    ds.enableControls();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 9}));

    // With no fields left, the model has no rows and no columns. Detaching the data set also
    // leaves it with no rows.
    ds.clearFields();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
    model->setDataSet(nullptr);
    EXPECT_EQ(model->rowCount(), 0);
}
