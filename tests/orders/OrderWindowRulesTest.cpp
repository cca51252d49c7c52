// The order window's rules that need no server: which buttons a state allows, the free order number, the
// head's sums of its lines and the required fields.
#include "core/DataSet.h"
#include "orders/OrderButtonStates.h"
#include "orders/OrderDataRules.h"

#include <gtest/gtest.h>

#include <set>

using namespace orders;

namespace {

// Builds rights for the button cases below, so that what changes from case to case is only the
// edit state, the loaded flag and the audited flag.
OrderRights AllRights()
{
    // Eight rights, all set to true.
    return OrderRights{true, true, true, true, true, true, true, true};
}

// Each case row gives the expected value of every checked button for one state. For example,
// "browse, audited" turns off edit, remove and audit and turns on unaudit. "Browse, nothing shown"
// keeps only add, navigate and print.
TEST(OrderButtonStates, FollowStateRightsAndAuditFlag)
{
    struct Case {
        const char *name;
        OrderEditState state;
        bool loaded;
        bool audited;
        bool add, edit, remove, save, audit, unaudit, navigate, lineEditing, print;
    };
    // In the Insert and Edit rows only save and line editing are on. Add, navigation and print
    // stay off until the document is saved or cancelled.
    const Case cases[] = {
        {"browse, unaudited", OrderEditState::Browse, true, false, true, true, true, false, true, false, true, false, true},
        {"browse, audited", OrderEditState::Browse, true, true, true, false, false, false, false, true, true, false, true},
        {"browse, nothing shown", OrderEditState::Browse, false, false, true, false, false, false, false, false, true, false, true},
        {"new", OrderEditState::Insert, false, false, false, false, false, true, false, false, false, true, false},
        {"edit", OrderEditState::Edit, true, false, false, false, false, true, false, false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OrderButtonStates s = ButtonStatesFor(c.state, AllRights(), c.loaded, c.audited);
        EXPECT_EQ(s.add, c.add);
        EXPECT_EQ(s.edit, c.edit);
        EXPECT_EQ(s.remove, c.remove);
        EXPECT_EQ(s.save, c.save);
        // Cancel is checked against the save column, because the two must be on and off together.
        EXPECT_EQ(s.cancel, c.save);
        EXPECT_EQ(s.audit, c.audit);
        EXPECT_EQ(s.unaudit, c.unaudit);
        EXPECT_EQ(s.navigate, c.navigate);
        EXPECT_EQ(s.lineEditing, c.lineEditing);
        EXPECT_EQ(s.print, c.print);
        // Copy is expected on in every row, whatever the state or flags.
        EXPECT_TRUE(s.copy);
    }
}

TEST(OrderButtonStates, MissingRightsDisableTheirButtonsOnly)
{
    // With default-constructed rights, the buttons that need a right are off. Navigation needs
    // none and stays on.
    const OrderButtonStates none = ButtonStatesFor(OrderEditState::Browse, OrderRights{}, true, false);
    EXPECT_FALSE(none.add || none.edit || none.remove || none.audit || none.print || none.exportData);
    EXPECT_TRUE(none.navigate);
    // In Edit, save still works without rights, but import does not.
    const OrderButtonStates editing = ButtonStatesFor(OrderEditState::Edit, OrderRights{}, true, false);
    EXPECT_TRUE(editing.save);
    EXPECT_FALSE(editing.import);
}

TEST(OrderNumbers, TakenNumbersAreSkipped)
{
    const std::set<qint64> taken{41, 42, 44};
    // Forty is not taken, so it is returned as is. From 41 the search passes 41 and 42 and stops
    // at 43. Forty-four is never reached.
    EXPECT_EQ(FirstFreeOrderNo(40, [&](qint64 n) { return taken.count(n) > 0; }), 40);
    EXPECT_EQ(FirstFreeOrderNo(41, [&](qint64 n) { return taken.count(n) > 0; }), 43);
    // The first argument picks the log prefix: true for a new document, false for a changed one.
    // Number and module name are formatted the same way in both.
    EXPECT_EQ(SaveLogText(true, QStringLiteral("采购进货单"), QStringLiteral("7")), QStringLiteral("新增【采购进货单: 7】"));
    EXPECT_EQ(SaveLogText(false, QStringLiteral("采购进货单"), QStringLiteral("7")), QStringLiteral("修改【采购进货单: 7】"));
}

// Three lines are created with OrderNo empty, 9 and 0. After stamping, all read 9, so zero counts
// as having no number. Column 0 is OrderNo because it was added first.
TEST(OrderLines, LinesWithoutNumberGetTheOrdersNumber)
{
    core::DataSet lines;
    lines.addField(QStringLiteral("OrderNo"), core::FieldKind::LargeInt);
    lines.addField(QStringLiteral("SerialNo"), core::FieldKind::Integer);
    lines.createDataSet();
    for (const core::Value &number : {core::Value(), core::Value(qint64(9)), core::Value(qint64(0))}) {
        lines.append();
        lines.fieldByName(QStringLiteral("OrderNo")).setValue(number);
        lines.post();
    }
    StampLinesWithOrderNo(lines, QStringLiteral("OrderNo"), 9);
    for (int row = 0; row < lines.recordCount(); ++row)
        EXPECT_EQ(lines.valueAt(row, 0).toInt64(), 9) << row;
}

} // namespace
