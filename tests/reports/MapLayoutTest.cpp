/*
 * Checks the functions behind the map form that need no window. LayOutMapItems turns detail rows
 * and a catalog into positioned items, using offset and size helpers; other functions read rows
 * and lookups from core::DataSet tables, count badges, place the fixed buttons, centre the map,
 * count down to a refresh and classify clicks. Positions are worked from a centre at (512, 256): a
 * root row moves one step from the centre in its own direction, and each child moves one step from
 * its parent. Item names end with the item's position in the list.
 */
#include "MapFixture.h"

#include "core/DataSet.h"
#include "reports/MapLayout.h"

#include <gtest/gtest.h>

using namespace reports;
using namespace maptest;

namespace {

// Returns the item with this object name, or nullptr, so a test can assert that it exists before
// reading it.
const MapItemRecordType *findItem(const MapLayout &layout, const QString &name)
{
    for (const MapItemRecordType &item : layout.items) {
        if (item.Name == name)
            return &item;
    }
    return nullptr;
}

TEST(MapLayout, RootRightOfCentreAndChildBelowIt)
{
    // Right moves the root from the centre at 512 to 624; the Down child then sits 112 below it,
    // at 368.
    const MapLayout layout = LayOutMapItems({row(1, 0, Label, Right, Goods), row(2, 1, Label, Down, Supplier)}, catalog());
    ASSERT_TRUE(layout.error.isEmpty());
    const MapItemRecordType *root = findItem(layout, "dynamic_Label_frmGoods_0");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Left, 624);
    EXPECT_EQ(root->Top, 256);
    EXPECT_EQ(root->SerialNo, 1);
    EXPECT_EQ(root->Caption, "商品");
    const MapItemRecordType *child = findItem(layout, "dynamic_Label_frmSupplier_1");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Left, 624);
    EXPECT_EQ(child->Top, 368);
}

TEST(MapLayout, OffsetsOfEveryDirection)
{
    struct Case {
        QString code;
        MapOffset element, arrow;
    };
    // Straight directions move an element 112 pixels and diagonal ones 80 on both axes; the arrow
    // sits between them, e.g. Right puts it 80 across and 24 down from the parent. An unknown code
    // moves nothing.
    const Case cases[] = {
        {"Left", {-112, 0}, {-32, 24}},    {"LeftUp", {-80, -80}, {-16, -16}}, {"LeftDown", {-80, 80}, {-16, 64}},
        {"Up", {0, -112}, {24, -32}},      {"Right", {112, 0}, {80, 24}},      {"RightUp", {80, -80}, {64, -16}},
        {"RightDown", {80, 80}, {64, 64}}, {"Down", {0, 112}, {24, 80}},       {"Nowhere", {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ElementOffset(c.code).dx, c.element.dx) << c.code.toStdString();
        EXPECT_EQ(ElementOffset(c.code).dy, c.element.dy) << c.code.toStdString();
        EXPECT_EQ(ArrowOffset(c.code).dx, c.arrow.dx) << c.code.toStdString();
        EXPECT_EQ(ArrowOffset(c.code).dy, c.arrow.dy) << c.code.toStdString();
    }
}

TEST(MapLayout, CellSizesAndOffsets)
{
    // NoArrow rows stay on the centre, so only the cell counts and the row's own offsets change
    // these items.
    MapDetailRow wide = row(1, 0, Shape, NoArrow, Goods, 2, 1);
    MapDetailRow big = row(2, 0, Shape, NoArrow, Goods, 3, 3);
    big.LeftOffset = 10;
    big.TopOffset = -6;
    const MapLayout layout = LayOutMapItems({wide, big}, catalog());
    ASSERT_EQ(layout.items.size(), 2u);
    // Two cells wide give 192 and a third cell adds 112, reaching 304; one cell high is 80 and
    // three are 80 + 2 × 112 = 304.
    EXPECT_EQ(layout.items[0].Width, 192);
    EXPECT_EQ(layout.items[0].Height, 80);
    EXPECT_EQ(layout.items[1].Width, 304);
    EXPECT_EQ(layout.items[1].Height, 304);
    // The offsets are added to the computed position: 512 + 10 = 522 and 256 - 6 = 250.
    EXPECT_EQ(layout.items[1].Left, 522);
    EXPECT_EQ(layout.items[1].Top, 250);
    EXPECT_EQ(ElementWidth(0), 88);
    EXPECT_EQ(ElementHeight(1), 80);
}

TEST(MapLayout, ArrowsTakeTheirPictureFromRowOrArrowType)
{
    // Four chained rows cover each source of the arrow picture: the arrow type's picture, its
    // opposite picture, the row's own ArrowImageIndex, and an opposite picture that is not a
    // number.
    MapDetailRow plain = row(1, 0, Label, Right, Goods);
    plain.ArrowVisible = true;
    MapDetailRow opposite = row(2, 1, Label, Down, Goods);
    opposite.ArrowVisible = true;
    opposite.ArrowIsOpposite = true;
    MapDetailRow own = row(3, 2, Label, Down, Goods);
    own.ArrowVisible = true;
    own.ArrowImageIndex = "44";
    MapDetailRow unreadable = row(4, 3, Label, Left, Goods);
    unreadable.ArrowVisible = true;
    unreadable.ArrowIsOpposite = true;   // the type's opposite picture is "x"

    const MapLayout layout = LayOutMapItems({plain, opposite, own, unreadable}, catalog());
    ASSERT_TRUE(layout.error.isEmpty());
    // Each arrow comes just before its element in the list, so with one arrow per row the arrows
    // take positions 0, 2, 4 and 6.
    const MapItemRecordType *first = findItem(layout, "dynamicImage_0");
    ASSERT_NE(first, nullptr);
    // Right's picture "36", read as a number.
    EXPECT_EQ(first->ImageIndex, 36);
    // The root's arrow is placed from the centre, not from the element: 512 + 80 across and 256 +
    // 24 down, between the centre and the element at 624.
    EXPECT_EQ(first->Left, 512 + 80);
    EXPECT_EQ(first->Top, 256 + 24);
    EXPECT_EQ(first->Width, 32);
    // Arrows carry no module code.
    EXPECT_TRUE(first->ModuleCode.isEmpty());
    const MapItemRecordType *second = findItem(layout, "dynamicImage_2");
    ASSERT_NE(second, nullptr);
    // ArrowIsOpposite takes Down's opposite picture, 200, instead of 204.
    EXPECT_EQ(second->ImageIndex, 200);
    EXPECT_EQ(second->Left, 624 + 24);   // from the parent at (624, 256)
    EXPECT_EQ(second->Top, 256 + 80);
    // A row's own ArrowImageIndex is used in place of the arrow type's picture.
    EXPECT_EQ(findItem(layout, "dynamicImage_4")->ImageIndex, 44);
    // Left's opposite picture "x" cannot be read as a number and gives -1.
    EXPECT_EQ(findItem(layout, "dynamicImage_6")->ImageIndex, -1);
}

TEST(MapLayout, IconAndBadgeElementsFollowTheirElement)
{
    // A document module with a picture: element, icon, badge shape and badge label.
    const MapLayout layout = LayOutMapItems({row(1, 0, Label, Right, PurchaseOrder), row(2, 1, Label, Down, Goods)}, catalog());
    // The order yields four items (element, icon, badge shape and badge label) and goods only its
    // element, 5 in all; no arrows appear.
    ASSERT_EQ(layout.items.size(), 5u);
    const MapItemRecordType &element = layout.items[0];
    EXPECT_EQ(element.Name, "dynamic_Label_frmPurchaseOrder_0");
    // The element carries the module's picture from the catalog, 84.
    EXPECT_EQ(element.ImageIndex, 84);
    const MapItemRecordType &icon = layout.items[1];
    EXPECT_EQ(icon.Name, "dynamicImagefrmPurchaseOrder_1");
    // The icon sits 24 pixels right of the element at the same top.
    EXPECT_EQ(icon.Left, element.Left + 24);
    EXPECT_EQ(icon.Top, element.Top);
    EXPECT_EQ(icon.ModuleCode, "frmPurchaseOrder");
    const MapItemRecordType &shape = layout.items[2];
    EXPECT_EQ(shape.Name, "dynamicShape_frmPurchaseOrder_MessageCount_2");
    EXPECT_EQ(shape.ControlTypeCode, "Shape");
    // The badge shape starts 60 pixels right of the element and is 24 wide.
    EXPECT_EQ(shape.Left, element.Left + 60);
    EXPECT_EQ(shape.Width, 24);
    EXPECT_TRUE(shape.IsMessageCountControl);
    const MapItemRecordType &badge = layout.items[3];
    EXPECT_EQ(badge.Name, "dynamicLabel_frmPurchaseOrder_MessageCount_3");
    EXPECT_EQ(badge.Color, "16777215");
    EXPECT_TRUE(badge.IsMessageCountControl);
    // Each item's Tag equals its position in the list.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(layout.items[i].Tag, i);
    // Goods: picture 0, no audit: neither icon nor badge.
    EXPECT_EQ(layout.items[4].Name, "dynamic_Label_frmGoods_4");
}

TEST(MapLayout, MissingParentStopsWithTheErrorAndKeepsEarlierElements)
{
    const MapLayout layout =
        LayOutMapItems({row(1, 0, Label, Right, Goods), row(2, 7, Label, Down, Supplier), row(3, 1, Label, Down, Goods)},
                       catalog());
    // The error names both serial numbers, and layout stops at that row, so the valid third row is
    // dropped and only the first item remains.
    EXPECT_EQ(layout.error, "TfrmBaseMap.InitMapItem: Parent SerialNo [7] of SerialNo [2] is not found.");
    ASSERT_EQ(layout.items.size(), 1u);
    EXPECT_EQ(layout.items[0].SerialNo, 1);
}

TEST(MapLayout, RowsOfOneMapAndTheMapOfASubModule)
{
    MapDetailRow other = row(1, 0, Label, Right, Supplier);
    other.ModuleNo = 3000;
    // Rows of module 3000 stand at both ends, with two rows of the purchase map between them.
    const std::vector<MapDetailRow> all = {other, row(1, 0, Label, Right, Goods), row(2, 1, Label, Down, PurchaseOrder), other};
    // Only rows of the given module are kept, in their order; a module with no rows gives none.
    const auto rows = MapDetailRowsOf(all, PurchaseMap);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].SubModuleNo, PurchaseOrder);
    EXPECT_TRUE(MapDetailRowsOf(all, 99).empty());
    // Returns the module of a row whose SubModuleNo matches, or 0 when no row matches.
    EXPECT_EQ(MapOfSubModule(all, PurchaseOrder), PurchaseMap);
    EXPECT_EQ(MapOfSubModule(all, Supplier), 3000);
    EXPECT_EQ(MapOfSubModule(all, 42), 0);
}

TEST(MapLayout, RowsAndLookupsFromDataSets)
{
    core::DataSet detail;
    for (const char *name : {"ModuleNo", "SerialNo", "ParentSerialNo", "ControlTypeNo", "ArrowTypeNo", "SubModuleNo",
                             "LeftOffset", "TopOffset", "Width", "Height"})
        detail.addField(name, core::FieldKind::Integer);
    detail.addField("ArrowVisible", core::FieldKind::Boolean);
    detail.addField("ArrowIsOpposite", core::FieldKind::Boolean);
    detail.addField("ArrowImageIndex", core::FieldKind::String, 10);
    detail.addField("HotKey", core::FieldKind::String, 1);
    detail.createDataSet();
    // Values follow the field order above: width 2, arrow shown, an empty picture string and hot
    // key G.
    detail.appendRowUnlogged({PurchaseMap, 1, 0, Label, Right, Goods, 0, 0, 2, 1, true, false, "", "G"});
    // Null ArrowImageIndex and HotKey are accepted; LeftOffset 4 and TopOffset 5 are read.
    detail.appendRowUnlogged({PurchaseMap, 2, 1, Label, Down, Supplier, 4, 5, 1, 1, false, false, core::Value(), core::Value()});

    core::DataSet controlTypes;
    controlTypes.addField("ControlTypeNo", core::FieldKind::Integer);
    controlTypes.addField("ControlTypeCode", core::FieldKind::String, 20);
    controlTypes.createDataSet();
    controlTypes.appendRowUnlogged({Label, "Label"});
    core::DataSet arrowTypes;
    arrowTypes.addField("ArrowTypeNo", core::FieldKind::Integer);
    arrowTypes.addField("ArrowTypeCode", core::FieldKind::String, 20);
    arrowTypes.addField("ImageIndex", core::FieldKind::String, 10);
    arrowTypes.addField("OppositeImageIndex", core::FieldKind::String, 10);
    arrowTypes.createDataSet();
    arrowTypes.appendRowUnlogged({Right, "Right", "36", "32"});
    arrowTypes.appendRowUnlogged({Down, "Down", "204", "200"});

    QString error;
    const auto rows = MapDetailRowsFromDataSet(detail, &error);
    ASSERT_TRUE(error.isEmpty());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].HotKey, "G");
    EXPECT_TRUE(rows[0].ArrowVisible);
    EXPECT_EQ(rows[1].LeftOffset, 4);

    MapCatalog fromData;
    fromData.modules = catalog().modules;
    // Only the control-type and arrow-type lookups come from the data sets; the modules are copied
    // from the fixture catalog.
    FillMapCatalogLookups(controlTypes, arrowTypes, fromData);
    const MapLayout layout = LayOutMapItems(rows, fromData);
    ASSERT_TRUE(layout.error.isEmpty());
    const MapItemRecordType *child = findItem(layout, "dynamic_Label_frmSupplier_2");
    ASSERT_NE(child, nullptr);
    // One step below the root, at (624, 368), plus the row's offsets (4, 5).
    EXPECT_EQ(child->Left, 624 + 4);
    EXPECT_EQ(child->Top, 368 + 5);

    core::DataSet missingColumns;
    missingColumns.addField("ModuleNo", core::FieldKind::Integer);
    missingColumns.createDataSet();
    // With the required columns missing, the reader returns no rows and fills error.
    EXPECT_TRUE(MapDetailRowsFromDataSet(missingColumns, &error).empty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(MapBadges, KindsAndText)
{
    // The customer, contact and two inventory report codes get their kind from the code alone; the
    // flag gives the purchase order its unaudited kind; an empty code gives None even with the
    // flag set.
    EXPECT_EQ(BadgeKindOf("frmCustomer", false), BadgeCountKind::Birthdays);
    EXPECT_EQ(BadgeKindOf("frmCustomerContact", false), BadgeCountKind::OverdueContacts);
    EXPECT_EQ(BadgeKindOf("frmReportInventory", false), BadgeCountKind::StockOutOfLimits);
    EXPECT_EQ(BadgeKindOf("frmReportInventoryProductionDate", false), BadgeCountKind::NearExpiry);
    EXPECT_EQ(BadgeKindOf("frmPurchaseOrder", true), BadgeCountKind::UnauditedOrders);
    EXPECT_EQ(BadgeKindOf("frmGoods", false), BadgeCountKind::None);
    EXPECT_EQ(BadgeKindOf("", true), BadgeCountKind::None);
    // Counts of 99 and above show as 99+; lower counts show as they are.
    EXPECT_EQ(BadgeText(1), "1");
    EXPECT_EQ(BadgeText(98), "98");
    EXPECT_EQ(BadgeText(99), "99+");
    EXPECT_EQ(BadgeText(150), "99+");
}

TEST(MapBadges, BirthdaysIncludingTheLeapDay)
{
    EXPECT_TRUE(IsBirthdayToday(QDate(1990, 3, 5), QDate(2026, 3, 5)));
    EXPECT_FALSE(IsBirthdayToday(QDate(1990, 3, 5), QDate(2026, 3, 6)));
    // A birthday on 29 February falls on 28 February in a year without that day, and only on the
    // 29th in a leap year.
    EXPECT_TRUE(IsBirthdayToday(QDate(1992, 2, 29), QDate(2026, 2, 28)));
    EXPECT_FALSE(IsBirthdayToday(QDate(1992, 2, 29), QDate(2028, 2, 28)));
    EXPECT_TRUE(IsBirthdayToday(QDate(1992, 2, 29), QDate(2028, 2, 29)));
    // A null birth date does not match.
    EXPECT_FALSE(IsBirthdayToday(QDate(), QDate(2026, 3, 5)));

    core::DataSet customers;
    customers.addField("CustomerNo", core::FieldKind::Integer);
    customers.addField("BirthDate", core::FieldKind::Date);
    customers.addField("IsBirthDate", core::FieldKind::Boolean);
    customers.createDataSet();
    customers.appendRowUnlogged({1, QDate(1990, 3, 5), false});
    customers.appendRowUnlogged({2, QDate(1985, 7, 1), true});
    customers.appendRowUnlogged({3, core::Value(), false});
    customers.appendRowUnlogged({4, QDate(2001, 3, 5), false});
    // The cursor is put on row 3 to check that counting restores it.
    customers.setRecNo(3);
    // Rows 1 and 4 share 5 March, so 2.
    EXPECT_EQ(CountBirthdays(customers, QDate(2026, 3, 5)), 2);
    // IsBirthDate is rewritten for each row: set on the matches and cleared on row 2, which had it
    // set, yet the data set records no change.
    EXPECT_TRUE(customers.valueAt(0, 2).toBool());
    EXPECT_FALSE(customers.valueAt(1, 2).toBool());
    EXPECT_TRUE(customers.valueAt(3, 2).toBool());
    EXPECT_FALSE(customers.hasChanges());
    EXPECT_EQ(customers.recNo(), 3);
}

TEST(MapBadges, OverdueContacts)
{
    core::DataSet contacts;
    contacts.addField("NextContactDatetime", core::FieldKind::DateTime);
    contacts.addField("NextContactFinishFlag", core::FieldKind::Boolean);
    contacts.createDataSet();
    const QDateTime now(QDate(2026, 5, 1), QTime(10, 0));
    contacts.appendRowUnlogged({now.addSecs(-60), false});   // overdue
    contacts.appendRowUnlogged({now.addSecs(-60), true});    // done
    contacts.appendRowUnlogged({now.addSecs(60), false});    // not yet
    contacts.appendRowUnlogged({core::Value(), false});      // none planned
    contacts.appendRowUnlogged({now.addDays(-3), core::Value()});
    // Only the first and last rows count: their time is past and they are not finished, a null
    // finish flag counting as unfinished; a future or missing time does not count.
    EXPECT_EQ(CountOverdueContacts(contacts, now), 2);
}

TEST(MapBadges, ProviderAsksEachSource)
{
    core::DataSet customers;
    customers.addField("BirthDate", core::FieldKind::Date);
    customers.createDataSet();
    customers.appendRowUnlogged({QDate(1990, 6, 1)});
    QList<int> askedModules;
    BadgeCountSources sources;
    // Only the customer, unaudited-order and near-expiry sources and the clock are set; kinds
    // without a source count 0.
    sources.customers = [&customers] { return &customers; };
    sources.unauditedOrders = [&askedModules](int moduleNo) {
        askedModules << moduleNo;
        return 150;
    };
    sources.nearExpiry = [] { return 4; };
    sources.now = [] { return QDateTime(QDate(2026, 6, 1), QTime(9, 0)); };
    const BadgeCountProvider provider = MakeBadgeCountProvider(sources);
    // The one customer, born on 1 June, matches the clock's date.
    EXPECT_EQ(provider(BadgeCountKind::Birthdays, "frmCustomer", Customer), 1);
    EXPECT_EQ(provider(BadgeCountKind::UnauditedOrders, "frmPurchaseOrder", PurchaseOrder), 150);
    EXPECT_EQ(provider(BadgeCountKind::NearExpiry, "frmReportInventoryProductionDate", 0), 4);
    EXPECT_EQ(provider(BadgeCountKind::OverdueContacts, "frmCustomerContact", 0), 0);   // no contacts source
    EXPECT_EQ(provider(BadgeCountKind::StockOutOfLimits, "frmReportInventory", 0), 0);
    // Each source is asked only for its own kind; the order source receives the module number.
    EXPECT_EQ(askedModules, QList<int>({PurchaseOrder}));
}

TEST(MapForm, FixedButtonsFromTheRightEdge)
{
    const auto same = [](const QString &text) { return text; };
    // The system navigation map gets only exit and refresh; other maps add the about and
    // suggestion buttons, whose pictures come from the catalog.
    const auto system = MapFixedButtons("frmMapSystemNavigation", 1000, catalog(), same);
    ASSERT_EQ(system.size(), 2u);
    EXPECT_EQ(system[0].caption, "退出 (Esc)");
    // Buttons are laid right to left: exit at 1000 - 8 - 96 = 896, each next one 8 + 96 further
    // left: 792, 688, 584.
    EXPECT_EQ(system[0].left, 896);
    EXPECT_EQ(system[0].imageIndex, 48);
    EXPECT_EQ(system[1].caption, "刷新");
    EXPECT_TRUE(system[1].bold);
    EXPECT_EQ(system[1].left, 792);
    const auto other = MapFixedButtons("frmMapPurchase", 1000, catalog(), same);
    ASSERT_EQ(other.size(), 4u);
    EXPECT_EQ(other[2].caption, "关于我们 (Ctrl+H)");
    EXPECT_EQ(other[2].moduleCode, "frmAboutUs");
    EXPECT_EQ(other[2].left, 688);
    EXPECT_EQ(other[3].caption, "意见建议 (Ctrl+S)");
    EXPECT_EQ(other[3].imageIndex, 248);
    EXPECT_EQ(other[3].left, 584);
    EXPECT_EQ(other[3].width, 96);
    EXPECT_EQ(other[3].height, 40);

    // Captions that need more room widen their button; the row still ends 8 pixels from the right edge.
    const auto wide = MapFixedButtons("frmMapPurchase", 1000, catalog(), same,
                                      [](const QString &caption) { return caption.contains("Ctrl") ? 130 : 60; });
    EXPECT_EQ(wide[0].left, 896);
    EXPECT_EQ(wide[0].width, 96);
    // A measured width below 96 keeps 96; a wider one widens its button and shifts every later
    // button left by the extra width.
    EXPECT_EQ(wide[2].width, 130);
    EXPECT_EQ(wide[2].left, 792 - 8 - 130);
    EXPECT_EQ(wide[3].left, wide[2].left - 8 - 130);
}

TEST(MapForm, CentringAndCountdown)
{
    // The shift is extent/2 minus the midpoint, minus 32: 500 - 500 - 32 = -32; in the second case
    // the midpoint is 568.
    EXPECT_EQ(CenterMapShift(400, 600, 1000), -32);
    EXPECT_EQ(CenterMapShift(512, 624, 1000), -(568 - 500) - 32);
    // A map taller than its window starts below the fixed buttons; one that fits is centred as before.
    struct Case { int smallest, largest, extent, expectedStart; };
    // 400..600 fits and starts at 400 - 32 = 368; a span as large as the extent or larger starts
    // at MapTopMargin.
    for (const Case c : {Case{400, 600, 1000, 368}, Case{-200, 900, 720, MapTopMargin}, Case{0, 1000, 1000, MapTopMargin},
                         Case{300, 350, 720, 300 + CenterMapShift(300, 350, 720)}}) {
        EXPECT_EQ(c.smallest + ClampedCenterMapShift(c.smallest, c.largest, c.extent, MapTopMargin), c.expectedStart)
            << c.smallest << ".." << c.largest << " in " << c.extent;
    }
    // The seconds are appended, replacing any earlier count in the caption.
    EXPECT_EQ(RefreshCaption("刷新", 599), "刷新 (599 s)");
    EXPECT_EQ(RefreshCaption("刷新 (599 s)", 598), "刷新 (598 s)");

    MapRefreshCountdown countdown;
    int due = 0;
    // 1200 one-second ticks reach zero twice, after 600 and after 1200, and the counter then reads
    // 600 again.
    for (int second = 0; second < 1200; ++second)
        due += countdown.tick(false) ? 1 : 0;
    EXPECT_EQ(due, 2);
    EXPECT_EQ(countdown.secondsLeft(), 600);
    MapRefreshCountdown development;
    due = 0;
    for (int second = 0; second < 1200; ++second)
        due += development.tick(true) ? 1 : 0;
    EXPECT_EQ(due, 0);
}

TEST(MapForm, ClickActions)
{
    // An empty code does nothing, the login code logs in again, a map code opens a map and another
    // module code opens a tab.
    EXPECT_EQ(MapClickActionOf(""), MapClickAction::None);
    EXPECT_EQ(MapClickActionOf("frmEmployeeLogin"), MapClickAction::Relogin);
    EXPECT_EQ(MapClickActionOf("frmMapPurchase"), MapClickAction::OpenMap);
    EXPECT_EQ(MapClickActionOf("frmGoods"), MapClickAction::OpenTab);
}

} // namespace
