// Base-data save, the in-use check of order lines and composed reports, over the real system data seed on
// every backend. Rows are written through the store interface, records through the protocol.
#include "BaseDataFixture.h"

using rpc::WireValue;

// Inserts twice with an empty key, then updates the first record by its key. Every successful save
// here answers hint 0. The returned key is the row's GoodsNo and goes straight into the SQL checks
// below.
TEST_P(BaseData, SaveInsertsAndUpdatesOneRecordWithItsStamps)
{
    const Saved created = save(goods, {}, set({{"GoodsCode", "G-100"}, {"GoodsName", "衬衫"}}));
    ASSERT_EQ(created.hint, 0);
    ASSERT_FALSE(created.key.isEmpty());
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT "GoodsName" FROM "Goods" WHERE "GoodsNo" = %1)").arg(created.key)), QStringLiteral("衬衫"));
    // The save fills EditDate by itself, because the record sent carries only the code and the
    // name.
    EXPECT_NE(cell(QStringLiteral(R"(SELECT "EditDate" FROM "Goods" WHERE "GoodsNo" = %1)").arg(created.key)), QString());

    const Saved second = save(goods, {}, set({{"GoodsCode", "G-101"}, {"GoodsName", "裤子"}}));
    ASSERT_EQ(second.hint, 0);
    // Each insert gets its own generated key, so two inserts in a row cannot share one.
    EXPECT_NE(second.key, created.key);

    // The update sends only the new name. The code stays G-100, and the count at the end relies on
    // that.
    const Saved updated = save(goods, created.key, set({{"GoodsName", "长袖衬衫"}}));
    EXPECT_EQ(updated.hint, 0);
    EXPECT_EQ(updated.key, created.key);
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT "GoodsName" FROM "Goods" WHERE "GoodsNo" = %1)").arg(created.key)), QStringLiteral("长袖衬衫"));
    // LIKE 'G-1%' matches only G-100 and G-101. A count of 2 shows the update changed the existing
    // row and did not add a third.
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT count(*) FROM "Goods" WHERE "GoodsCode" LIKE 'G-1%')")), QStringLiteral("2"));
}

TEST_P(BaseData, SaveRefusesAStaleRecordADuplicateCodeAndLeavesTheTableAsItWas)
{
    const QString first = save(goods, {}, set({{"GoodsCode", "G-1"}, {"GoodsName", "一"}})).key;
    const QString second = save(goods, {}, set({{"GoodsCode", "G-2"}, {"GoodsName", "二"}})).key;

    // Giving the second record the first record's code is refused. otherKey names the record that
    // already holds that code.
    const Saved duplicate = save(goods, second, set({{"GoodsCode", "G-1"}}));
    EXPECT_EQ(duplicate.hint, hintNo("SaveHint_DuplicateValue"));
    EXPECT_EQ(duplicate.otherKey, first);
    // The same clash on a new record, with an empty key, names the record that holds G-2.
    const Saved duplicateNew = save(goods, {}, set({{"GoodsCode", "G-2"}, {"GoodsName", "三"}}));
    EXPECT_EQ(duplicateNew.hint, hintNo("SaveHint_DuplicateValue"));
    EXPECT_EQ(duplicateNew.otherKey, second);

    // Someone else saves the record after this client loaded it.
    const Saved stale = save(goods, first, [&](core::DataSet &d) {
        // The callback runs where set(...) runs in the other saves. It first writes a new name and
        // a new EditDate straight into the store, then makes the client's own change. The record
        // being saved therefore still carries the stamp it was read with.
        accountSet->execute(QStringLiteral(R"(UPDATE "Goods" SET "GoodsName" = 'other', "EditDate" = '2030-01-01 00:00:00' WHERE "GoodsNo" = %1)").arg(first));
        d.fieldByName(QStringLiteral("GoodsName")).setValue(QStringLiteral("mine"));
    });
    // Because the stored EditDate is newer, the save is refused as edited by others, and the
    // refusal names that record.
    EXPECT_EQ(stale.hint, hintNo("SaveHint_EditByOthers"));
    EXPECT_EQ(stale.otherKey, first);
    // The other writer's name survives. The refused duplicate left G-2 in place, and the table
    // still holds only the two G- rows.
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT "GoodsName" FROM "Goods" WHERE "GoodsNo" = %1)").arg(first)), QStringLiteral("other"));
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT "GoodsCode" FROM "Goods" WHERE "GoodsNo" = %1)").arg(second)), QStringLiteral("G-2"));
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT count(*) FROM "Goods" WHERE "GoodsCode" LIKE 'G-%')")), QStringLiteral("2"));
}

TEST_P(BaseData, ATypeCannotMoveBelowItselfOrItsDescendants)
{
    // Builds three levels: top, then middle under top, then low under middle. Each parent is
    // passed as the number of the key that save returned.
    const QString top = save(goodsType, {}, set({{"GoodsTypeCode", "T1"}, {"GoodsTypeName", "上"}})).key;
    const QString middle = save(goodsType, {}, set({{"GoodsTypeCode", "T1001"}, {"GoodsTypeName", "中"}, {"ParentGoodsTypeNo", top.toLongLong()}})).key;
    const QString low = save(goodsType, {}, set({{"GoodsTypeCode", "T1001001"}, {"GoodsTypeName", "下"}, {"ParentGoodsTypeNo", middle.toLongLong()}})).key;
    ASSERT_FALSE(low.isEmpty());
    const int refused = hintNo("SaveHint_ParentTypeCanNotBeSubTypeOfItself");
    // Each case tries to hang top under itself or under one of its descendants. otherKey is the
    // record the refusal is expected to name.
    const struct {
        QString parent;
        QString otherKey;   // the record that would become its own ancestor's parent
    } cases[] = {{top, top}, {middle, middle}, {low, middle}};
    for (const auto &c : cases) {
        // Every case moves the same record, top, through an update by its key, and only the parent
        // changes between cases.
        const Saved r = save(goodsType, top, set({{"ParentGoodsTypeNo", c.parent.toLongLong()}}));
        EXPECT_EQ(r.hint, refused) << c.parent.toStdString();
        // For top and middle the named record is the chosen parent itself. For low it is middle,
        // low's own parent.
        EXPECT_EQ(r.otherKey, c.otherKey) << c.parent.toStdString();
    }
    // coalesce turns a missing parent into 0. "0" therefore shows that top still sits at the root
    // after all three refusals.
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT coalesce("ParentGoodsTypeNo", 0) FROM "GoodsType" WHERE "GoodsTypeNo" = %1)").arg(top)), QStringLiteral("0"));
    // Moving the lowest type to the top is fine.
    EXPECT_EQ(save(goodsType, low, set({{"ParentGoodsTypeNo", core::Value()}})).hint, 0);
}

TEST_P(BaseData, AnEmployeePasswordIsStoredAsAHashAndOnlyThroughTheSave)
{
    // Employee packets never carry the password column; the employee form adds it to set one.
    auto employeeRecord = [](const QString &password) {
        // Built by hand so that it can hold the Password field. Text columns are WideMemo and the
        // login flag is LargeInt.
        auto record = std::make_unique<core::DataSet>();
        for (const char *name : {"EmployeeCode", "EmployeeName", "Password"})
            record->addField(QString::fromLatin1(name), core::FieldKind::WideMemo);
        record->addField(QStringLiteral("CanLoginSystem"), core::FieldKind::LargeInt);
        record->createDataSet();
        // An empty password becomes a null Value rather than an empty string. That is the shape of
        // the second save below.
        record->appendRowUnlogged({QStringLiteral("E-9"), QStringLiteral("店员"), password.isEmpty() ? core::Value() : core::Value(password), qint64(1)});
        return record;
    };
    // saveRecord sends this whole record as the new row, not a record changed through set().
    const Saved created = saveRecord(employee, {}, *employeeRecord(QStringLiteral("clerk-pw")));
    ASSERT_EQ(created.hint, 0);
    const QString stored = cell(QStringLiteral(R"(SELECT "Password" FROM "Employee" WHERE "EmployeeNo" = %1)").arg(created.key));
    // The stored value differs from the plain text and is not empty. The login below shows that it
    // still checks against the plain text.
    EXPECT_NE(stored, QStringLiteral("clerk-pw"));
    EXPECT_FALSE(stored.isEmpty());
    rpc::Client clerk = server->client();
    // A second connection must open the shop account set first. Its code has to equal the
    // fixture's code before the login can succeed.
    ASSERT_EQ(TestServer::checkAccountSet(clerk, QStringLiteral("shop"), QStringLiteral("pw")), code);
    // login answers an empty string when the password is accepted.
    EXPECT_EQ(login(clerk, created.key.toInt(), QStringLiteral("clerk-pw")), QString());

    // A save without a password (the client never holds one) keeps it.
    EXPECT_EQ(saveRecord(employee, created.key, *employeeRecord({})).hint, 0);
    // A save through set() changes only the name and leaves Password out of the record entirely.
    EXPECT_EQ(save(employee, created.key, set({{"EmployeeName", "店长"}})).hint, 0);
    // After both saves, the column holds exactly the value stored at creation.
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT "Password" FROM "Employee" WHERE "EmployeeNo" = %1)").arg(created.key)), stored);

    // A delta carrying a password changes the other columns, never the password.
    core::DataSet rows;
    rows.addField(QStringLiteral("EmployeeNo"), core::FieldKind::LargeInt);
    rows.addField(QStringLiteral("EmployeeName"), core::FieldKind::WideMemo);
    rows.addField(QStringLiteral("Password"), core::FieldKind::WideMemo);
    rows.addField(QStringLiteral("SystemFlag"), core::FieldKind::LargeInt);
    rows.createDataSet();
    // The row goes in unlogged, as the loaded state. Only the changes made after edit() below end
    // up in the delta packet.
    rows.appendRowUnlogged({qint64(created.key.toLongLong()), QStringLiteral("店长"), core::Value(), core::Value()});
    rows.first();
    rows.edit();
    rows.fieldByName(QStringLiteral("EmployeeName")).setValue(QStringLiteral("经理"));
    // The delta changes three things at once: the name, a plain password and SystemFlag.
    rows.fieldByName(QStringLiteral("Password")).setValue(QStringLiteral("plain"));
    rows.fieldByName(QStringLiteral("SystemFlag")).setValue(qint64(1));
    rows.post();
    // ServerApplyUpdates takes the account-set code, the module, a 1 and the wrapped delta. It
    // answers with a hint in its result.
    const rpc::CallResult applied = client->call(QStringLiteral("ServerApplyUpdates"),
                                                 {WireValue::int64(code), WireValue::int32(employee), WireValue::int32(1),
                                                  WireValue::packet(core::wrapPacket(rows.deltaPacket()))});
    EXPECT_EQ(applied.result.toInt32(), 0);
    // The call answers 0 and the name is applied. The password keeps its stored value, and
    // SystemFlag reads 0, with null counted as 0. So the delta's other two changes are dropped
    // without the whole call being refused.
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT "EmployeeName" FROM "Employee" WHERE "EmployeeNo" = %1)").arg(created.key)), QStringLiteral("经理"));
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT "Password" FROM "Employee" WHERE "EmployeeNo" = %1)").arg(created.key)), stored);
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT coalesce("SystemFlag", 0) FROM "Employee" WHERE "EmployeeNo" = %1)").arg(created.key)), QStringLiteral("0"));
}

TEST_P(BaseData, AnEmployeeWithoutRightsWritesNothing)
{
    // The clerk is saved with a password and the login flag, but no module or operation rights are
    // written for it.
    core::DataSet clerkRecord;
    for (const char *name : {"EmployeeCode", "EmployeeName", "Password"})
        clerkRecord.addField(QString::fromLatin1(name), core::FieldKind::WideMemo);
    clerkRecord.addField(QStringLiteral("CanLoginSystem"), core::FieldKind::LargeInt);
    clerkRecord.createDataSet();
    clerkRecord.appendRowUnlogged({QStringLiteral("E-5"), QStringLiteral("临时工"), QStringLiteral("temp-pw"), qint64(1)});
    const Saved clerkSaved = saveRecord(employee, {}, clerkRecord);
    ASSERT_EQ(clerkSaved.hint, 0);
    // G-5 is saved through the fixture's own client. This gives the clerk an existing row to try
    // to update and delete.
    const QString goodsNo = save(goods, {}, set({{"GoodsCode", "G-5"}, {"GoodsName", "五"}})).key;
    rpc::Client clerk = server->client();
    ASSERT_EQ(TestServer::checkAccountSet(clerk, QStringLiteral("shop"), QStringLiteral("pw")), code);
    ASSERT_EQ(login(clerk, clerkSaved.key.toInt(), QStringLiteral("temp-pw")), QString());

    core::DataSet record;
    record.addField(QStringLiteral("GoodsCode"), core::FieldKind::WideMemo);
    record.addField(QStringLiteral("GoodsName"), core::FieldKind::WideMemo);
    record.createDataSet();
    record.appendRowUnlogged({QStringLiteral("G-6"), QStringLiteral("六")});
    // One packet serves both the insert and the update. They differ only in the key passed as the
    // fourth argument.
    const WireValue packet = WireValue::packet(core::wrapPacket(record.toPacket()));
    const struct {
        const char *method;
        std::vector<WireValue> params;
    } writes[] = {
        {"SaveBaseData", {WireValue::int64(code), WireValue::int32(goods), packet, WireValue::string({}), WireValue::string({}), WireValue::int32(1)}},
        {"SaveBaseData", {WireValue::int64(code), WireValue::int32(goods), packet, WireValue::string(goodsNo), WireValue::string({}), WireValue::int32(1)}},
        {"DeleteBaseData", {WireValue::int64(code), WireValue::int32(goods), WireValue::string(goodsNo), WireValue::int32(1)}},
    };
    // Each write must throw. A call that returns normally is itself recorded as a failure.
    for (const auto &w : writes) {
        try {
            clerk.call(QString::fromLatin1(w.method), w.params);
            ADD_FAILURE() << w.method << " was not refused";
        } catch (const rpc::RemoteError &e) {
            // The refusal arrives as a remote EAccessDenied exception, not as a hint in the
            // result.
            EXPECT_EQ(e.errorClass(), QStringLiteral("EAccessDenied")) << w.method;
        }
    }
    // Only G-5 matches G-%, so the insert of G-6 never happened. The unchanged name shows that
    // neither the update nor the delete touched G-5.
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT count(*) FROM "Goods" WHERE "GoodsCode" LIKE 'G-%')")), QStringLiteral("1"));
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT "GoodsName" FROM "Goods" WHERE "GoodsNo" = %1)").arg(goodsNo)), QStringLiteral("五"));
}

TEST_P(BaseData, TheSystemEmployeeIsNeverDeleted)
{
    // The seed's employee 1 carries SystemFlag 1, and the rest of the test rests on that.
    ASSERT_EQ(cell(QStringLiteral(R"(SELECT "SystemFlag" FROM "Employee" WHERE "EmployeeNo" = 1)")), QStringLiteral("1"));
    const rpc::CallResult removed = client->call(QStringLiteral("DeleteBaseData"), {WireValue::int64(code), WireValue::int32(employee),
                                                                                    WireValue::string(QStringLiteral("1")), WireValue::int32(1)});
    // Deleting it answers a hint in the result rather than an exception, and the row is still
    // there.
    EXPECT_EQ(removed.result.toInt32(), hintNo("SaveHint_SystemDataCanNotBeEdited"));
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT count(*) FROM "Employee" WHERE "EmployeeNo" = 1)")), QStringLiteral("1"));
    // The system employee may still edit its own record.
    EXPECT_EQ(save(employee, QStringLiteral("1"), set({{"EmployeeName", "管理员"}})).hint, 0);
}

TEST_P(BaseData, AWindowLoadsItsOperationRightsWithItsOwnCondition)
{
    const int rights = seedModuleNo(QStringLiteral("frmEmployeeModuleOperationRight"));
    // The condition uses the alias a and passes the goods module's number as ModuleNo. Only the
    // absence of an exception is checked, not the rows.
    EXPECT_NO_THROW(fetch(rights, QStringLiteral("a.EmployeeNo=1 and a.ModuleNo=%1").arg(goods)));
}

TEST_P(BaseData, AnOrderWindowsConditionShapesRun)
{
    const int purchaseOrder = seedModuleNo(QStringLiteral("frmPurchaseOrder"));
    const QString goodsNo = save(goods, {}, set({{"GoodsCode", "G-1"}, {"GoodsName", "衬衫"}})).key;
    // Two lines per order: a line is keyed by its order and its position.
    for (int order : {7001, 7002}) {
        // Heads and lines are written straight into the store, without going through the save.
        accountSet->execute(QStringLiteral(R"(INSERT INTO "PurchaseOrder" ("OrderNo", "OrderDate") VALUES (%1, '2026-03-01 00:00:00'))").arg(order));
        for (int line : {1, 2})
            accountSet->execute(QStringLiteral(R"(INSERT INTO "PurchaseOrderDetail" ("OrderNo", "SerialNo", "GoodsNo", "ColorNo", "SizeNo", "Quantity") VALUES (%1, %2, %3, 0, 0, %4))")
                                    .arg(order).arg(line).arg(goodsNo).arg(order - 6999 + 10 * (line - 1)));
    }
    // Table 1 is read with alias a, one row per order. Table 2 is read with alias b, one row per
    // line. The conditions mix quoted and unquoted numbers and a leading space. For 7002 only the
    // quantity 13 exceeds 3, so that case yields 1.
    const struct {
        int tableNo;
        const char *condition;
        int rows;
    } cases[] = {
        {1, "a.OrderNo='7001'", 1},
        {1, "1=2", 0},
        {2, "b.OrderNo=7002", 2},
        {2, "b.OrderNo=7002 and b.Quantity>3", 1},
        {2, "b.OrderNo='7001' and b.SerialNo=2", 1},
        {2, " 1=2", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fetch(purchaseOrder, QString::fromLatin1(c.condition), {}, c.tableNo)->recordCount(), c.rows) << c.condition;
    // The lines say which goods they hold.
    auto lines = fetch(purchaseOrder, QStringLiteral("b.OrderNo=7001"), {}, 2);
    // The inserted lines hold only GoodsNo, yet the fetched lines carry the goods code and name.
    for (lines->first(); !lines->eof(); lines->next()) {
        EXPECT_EQ(lines->fieldByName(QStringLiteral("GoodsCode")).value().toString(), QStringLiteral("G-1"));
        EXPECT_EQ(lines->fieldByName(QStringLiteral("GoodsName")).value().toString(), QStringLiteral("衬衫"));
    }
}

TEST_P(BaseData, ARecordUsedByAnOrderNamesTheOrder)
{
    const int purchaseOrder = seedModuleNo(QStringLiteral("frmPurchaseOrder"));
    // The new warehouse is then referenced only by order 5001's head.
    const QString warehouseNo = save(warehouse, {}, set({{"WarehouseCode", "W-9"}, {"WarehouseName", "新仓"}})).key;
    accountSet->execute(QStringLiteral(R"(INSERT INTO "PurchaseOrder" ("OrderNo", "OrderDate", "WarehouseNo") VALUES (5001, '2026-03-01 00:00:00', %1))").arg(warehouseNo));
    // CheckDataUsage passes back, in out-parameters 3 and 4, the module and the key of the record
    // that holds the reference. The lambda returns these together with the hint.
    auto usage = [&](int moduleNo, const QString &key) {
        const rpc::CallResult r = client->call(QStringLiteral("CheckDataUsage"), {WireValue::int64(code), WireValue::int32(moduleNo), WireValue::string(key),
                                                                                  WireValue::int32(0), WireValue::string({})});
        return std::tuple{r.result.toInt32(), r.params[3].toInt32(), r.params[4].toString()};
    };
    const int inUse = hintNo("SaveHint_UseByAnotherRecord");
    // The module expected is the purchase-order window's, whose number the seed supplies.
    EXPECT_EQ(usage(warehouse, warehouseNo), std::tuple(inUse, purchaseOrder, QStringLiteral("5001")));   // the order, not the warehouse number

    // A line names its order too.
    const QString goodsNo = save(goods, {}, set({{"GoodsCode", "G-7"}, {"GoodsName", "七"}})).key;
    accountSet->execute(QStringLiteral(R"(INSERT INTO "PurchaseOrderDetail" ("OrderNo", "SerialNo", "GoodsNo", "Quantity") VALUES (5001, 1, %1, 3))").arg(goodsNo));
    EXPECT_EQ(usage(goods, goodsNo), std::tuple(inUse, purchaseOrder, QStringLiteral("5001")));
    const rpc::CallResult removed = client->call(QStringLiteral("DeleteBaseData"), {WireValue::int64(code), WireValue::int32(goods),
                                                                                    WireValue::string(goodsNo), WireValue::int32(1)});
    // DeleteBaseData answers the same in-use hint, and the goods row stays.
    EXPECT_EQ(removed.result.toInt32(), inUse);
    EXPECT_EQ(cell(QStringLiteral(R"(SELECT count(*) FROM "Goods" WHERE "GoodsNo" = %1)").arg(goodsNo)), QStringLiteral("1"));
}

namespace {

double total(core::DataSet &data, const QString &field)
{
    double sum = 0;
    for (data.first(); !data.eof(); data.next())
        sum += data.fieldByName(field).value().toDouble();
    return sum;
}

} // namespace

TEST_P(BaseData, ComposedReportsGiveTheSameTotalsWithAndWithoutGrouping)
{
    const int report = seedModuleNo(QStringLiteral("frmReportInventory"));
    // Quantities total 5 + 0 + 7.25 - 2 = 10.25 and amounts 50.5 + 0 + 70 - 20.25 = 100.25. The
    // rows span two warehouses, so grouping by warehouse gives two rows.
    const struct {
        qint64 warehouse, goods;
        double quantity, amount;
    } stock[] = {{1, 1, 5, 50.5}, {1, 2, 0, 0}, {2, 1, 7.25, 70}, {2, 3, -2, -20.25}};
    for (const auto &s : stock)
        accountSet->execute(QStringLiteral(R"(INSERT INTO "Inventory" ("WarehouseNo", "GoodsNo", "ColorNo", "SizeNo", "Quantity", "Amount") VALUES (%1, %2, 0, 0, %3, %4))")
                                .arg(s.warehouse).arg(s.goods).arg(s.quantity).arg(s.amount));
    // With no condition and no grouping, the report gives one row per Inventory row.
    auto plain = fetch(report, {});
    ASSERT_EQ(plain->recordCount(), 4);
    // Grouping by WarehouseNo folds the four rows into warehouses 1 and 2, and the totals must not
    // change.
    auto byWarehouse = fetch(report, {}, QStringLiteral("WarehouseNo"));
    EXPECT_EQ(byWarehouse->recordCount(), 2);
    EXPECT_DOUBLE_EQ(total(*plain, QStringLiteral("Quantity")), 10.25);
    EXPECT_DOUBLE_EQ(total(*byWarehouse, QStringLiteral("Quantity")), 10.25);
    EXPECT_DOUBLE_EQ(total(*plain, QStringLiteral("Amount")), 100.25);
    EXPECT_DOUBLE_EQ(total(*byWarehouse, QStringLiteral("Amount")), 100.25);
    // Search-panel shapes: ranges, like with '%', a picked key, on the report's aliases.
    EXPECT_EQ(fetch(report, QStringLiteral("a.Quantity >='0' and a.Quantity <='6' and a.WarehouseNo ='1'"))->recordCount(), 2);
    // Goods 1 is stored in both warehouses, and grouping by GoodsNo folds it into one row.
    EXPECT_EQ(fetch(report, QStringLiteral("a.GoodsNo ='1'"), QStringLiteral("GoodsNo"))->recordCount(), 1);
    // The zero-quantity filter of the composed statement.
    EXPECT_EQ(fetch(report, QStringLiteral("q.CheckedFlag='0'"))->recordCount(), 1);
    EXPECT_EQ(fetch(report, QStringLiteral("q.CheckedFlag='1'"), QStringLiteral("WarehouseNo"))->recordCount(), 2);
}

// Lines of audited documents feed the document report with their goods: the same totals with and without a
// group-by, and the same figures on every backend. (The delivery belongs to another report.)
TEST_P(BaseData, PostedOrderLinesGiveTheSameTotalsWithAndWithoutGrouping)
{
    const QString shirt = save(goods, {}, set({{"GoodsCode", "G-21"}, {"GoodsName", "衬衫"}})).key;
    const QString coat = save(goods, {}, set({{"GoodsCode", "G-22"}, {"GoodsName", "外套"}})).key;
    const struct {
        const char *table;
        int order, line;
        const QString &goodsNo;
        double quantity, amount;
    } lines[] = {
        {"PurchaseOrder", 8001, 1, shirt, 5, 50.5},
        {"PurchaseOrder", 8001, 2, coat, 2, 20},
        {"PurchaseOrder", 8002, 1, shirt, 1.25, 12.5},
        {"SaleOrder", 8101, 1, shirt, 3, 45},
    };
    for (const auto &l : lines) {
        const QString head = QString::fromLatin1(l.table);
        // Order 8001 has two lines, so its head is inserted only while no row with that OrderNo
        // exists. Each head is audited and in warehouse 1. order % 10 gives the day digit, 1 for
        // 8001 and 8101 and 2 for 8002.
        if (cell(QStringLiteral(R"(SELECT count(*) FROM "%1" WHERE "OrderNo" = %2)").arg(head).arg(l.order)) == QLatin1String("0"))
            accountSet->execute(QStringLiteral(R"(INSERT INTO "%1" ("OrderNo", "OrderDate", "WarehouseNo", "AuditFlag") VALUES (%2, '2026-03-0%3 00:00:00', 1, 1))")
                                    .arg(head).arg(l.order).arg(l.order % 10));
        // The line table's name is the head's name followed by Detail.
        accountSet->execute(QStringLiteral(R"(INSERT INTO "%1Detail" ("OrderNo", "SerialNo", "GoodsNo", "ColorNo", "SizeNo", "Quantity", "Amount") VALUES (%2, %3, %4, 0, 0, %5, %6))")
                                .arg(head).arg(l.order).arg(l.line).arg(l.goodsNo).arg(l.quantity).arg(l.amount));
    }

    const int receipts = seedModuleNo(QStringLiteral("frmReportPurchaseOrder"));
    auto plain = fetch(receipts, {});
    auto byGoods = fetch(receipts, {}, QStringLiteral("GoodsNo"));
    // Sale order 8101 stays out of this report, leaving three purchase lines. By goods they fold
    // into shirt and coat. Quantities total 5 + 2 + 1.25 = 8.25 and amounts 50.5 + 20 + 12.5 = 83.
    EXPECT_EQ(plain->recordCount(), 3);
    EXPECT_EQ(byGoods->recordCount(), 2);
    for (core::DataSet *data : {plain.get(), byGoods.get()}) {
        EXPECT_DOUBLE_EQ(total(*data, QStringLiteral("Quantity")), 8.25);
        EXPECT_DOUBLE_EQ(total(*data, QStringLiteral("Amount")), 83);
    }
    // The condition names GoodsCode without an alias, and the shirt's two purchase lines match it.
    EXPECT_EQ(fetch(receipts, QStringLiteral("GoodsCode = 'G-21'"))->recordCount(), 2);

}

TEST_P(BaseData, EveryComposedReportHasAStatement)
{
    // Each runs, or fails in the database (where the account set lacks a column the movements read), never
    // for want of a statement.
    for (const char *report : {"frmReportHistoricalInventory", "frmReportWarehouseProfit", "frmReportWarehouse", "frmReportAllOrder"}) {
        // The lambda runs at once. r gets either the result or an empty CallResult once the error
        // class has been checked.
        const rpc::CallResult r = [&] {
            try {
                return client->call(QStringLiteral("InterfaceGetModuleSqlData"),
                                    {WireValue::int64(code), WireValue::int32(seedModuleNo(QString::fromLatin1(report))), WireValue::int32(1),
                                     WireValue::string({}), WireValue::string({})});
            } catch (const rpc::RemoteError &e) {
                // Only EServerError is accepted. Any other remote class fails the case, and any
                // other exception type ends the test.
                EXPECT_EQ(e.errorClass(), QStringLiteral("EServerError")) << report << ": " << e.message().toStdString();
                return rpc::CallResult{};
            }
        }();
        (void)r;
    }
}

// Makes each BaseData test run once per backend.
YC_INSTANTIATE_BACKENDS(BaseData);
