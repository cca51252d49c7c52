/*
 * Runs filter expressions against a fixed four-row data set. The fixture adds six fields, creates
 * the data set and appends rows without logging them as changes. matching() applies a filter,
 * walks the visible records and maps each one back to the id given when it was appended. The
 * grammar test checks which ids each expression selects, and the error test checks the wording of
 * the messages for bad expressions.
 */
#include "core/DataSet.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

class FilterTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.addField(QStringLiteral("ModuleNo"), FieldKind::Integer);
        ds.addField(QStringLiteral("TableNo"), FieldKind::SmallInt);
        ds.addField(QStringLiteral("FieldName"), FieldKind::WideString);
        ds.addField(QStringLiteral("StopFlag"), FieldKind::Boolean);
        ds.addField(QStringLiteral("Amount"), FieldKind::Currency);
        ds.addField(QStringLiteral("CreateDate"), FieldKind::DateTime);
        ds.createDataSet();
        row(1, 3, 1, "GoodsCode", false, "10.5", "2024-01-01 08:00:00");
        row(2, 3, 2, "Goods'Name", true, "0", "2024-01-31 18:30:00");
        row(3, 4, 1, "单价", Value(), "-2.25", "2024-02-01 00:00:00");
        row(4, 10001, 1, "Qty_1", false, Value(), Value());
    }
    // ids and the fixture rows are kept in the same order, so a row's position also indexes its
    // id.
    void row(int id, int module, int table, const char *name, Value stop, Value amount, Value date)
    {
        ids.push_back(id);
        ds.appendRowUnlogged({Value(module), Value(table), Value(QString::fromUtf8(name)), stop, amount, date});
    }
    std::vector<int> matching(const QString &filter)
    {
        // An empty return means the expression parsed; the filter text is also the failure message
        // of the case.
        const QString error = ds.setFilterText(filter);
        EXPECT_EQ(error, QString()) << filter.toStdString();
        // Filtering is switched off again at the end so the next case starts from all rows.
        ds.setFiltered(true);
        std::vector<int> out;
        for (ds.first(); !ds.eof(); ds.next())
            out.push_back(ids[rowIndex()]);
        ds.setFiltered(false);
        return out;
    }
    // Which fixture row the current record is (module/table/name are unique together).
    size_t rowIndex()
    {
        const QString name = ds.fieldByName(QStringLiteral("FieldName")).asString();
        for (size_t i = 0; i < names.size(); ++i)
            if (QString::fromUtf8(names[i]) == name)
                return i;
        // Not reached for the fixture rows, since every FieldName appears in names.
        return 0;
    }
    DataSet ds;
    std::vector<int> ids;
    // Must list the FieldName values in the order the rows were appended.
    std::vector<const char *> names{"GoodsCode", "Goods'Name", "单价", "Qty_1"};
};

} // namespace

TEST_F(FilterTable, Grammar)
{
    struct Case { const char *filter; std::vector<int> rows; };
    // like is case-insensitive and '_' matches one character. "= null" selects null values while
    // "<> null" excludes them, and a bare boolean field is a condition. Quoted text is converted
    // to the field's kind, so '2024-02-01' stands for midnight and excludes row 3. A null date
    // never falls in a range.
    const Case cases[] = {
        {"ModuleNo=3 and TableNo=1", {1}},
        {"ModuleNo=3 AND (TableNo=2 or TableNo=1)", {1, 2}},
        {"not ModuleNo=3", {3, 4}},
        {"ModuleNo<>3", {3, 4}},
        {"ModuleNo >= 4", {3, 4}},
        {"ModuleNo in (4, 10001)", {3, 4}},
        {"ModuleNo not in (4, 10001)", {1, 2}},
        {"FieldName='Goods''Name'", {2}},
        {"FieldName like'%code'", {1}},
        {"FieldName like 'goods%'", {1, 2}},
        {"FieldName like 'Qty__'", {4}},
        {"FieldName not like 'G%'", {3, 4}},
        {"FieldName='单价'", {3}},
        {"StopFlag=0 or StopFlag=null", {1, 3, 4}},
        {"StopFlag = true", {2}},
        {"StopFlag", {2}},
        {"StopFlag is null", {3}},
        {"Amount is not null and Amount<>0", {1, 3}},
        {"Amount > '10.4999'", {1}},
        {"Amount < 0", {3}},
        {"Amount<>0 and Amount<>null", {1, 3}},
        {"CreateDate >='2024-01-01 00:00:00' and CreateDate <='2024-01-31 23:59:59'", {1, 2}},
        {"CreateDate < '2024-02-01'", {1, 2}},
        {"[ModuleNo] = 10001", {4}},
        {"1=2", {}},
        {"(((ModuleNo=3)))", {1, 2}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(matching(QString::fromUtf8(c.filter)), c.rows) << c.filter;
    }
}

TEST_F(FilterTable, Errors)
{
    struct Case { const char *filter; const char *mentions; };
    // Positions count from 1, so "ModuleNo=" (9 characters) reports position 10, just past its
    // end, where the missing operand was expected.
    const Case cases[] = {
        {"ModuleNo=", "position 10"},
        {"Nope=1", "unknown field \"Nope\""},
        {"FieldName='abc", "unterminated text"},
        {"ModuleNo=3 and", "position 15"},
        {"(ModuleNo=3", "expected \")\""},
        {"ModuleNo=3)", "expected \"and\", \"or\" or the end"},
        {"ModuleNo ~ 3", "unexpected character '~'"},
        {"ModuleNo is 3", "expected \"null\""},
        {"ModuleNo in 3", "\"(\""},
        {"[ModuleNo = 3", "unclosed '['"},
        {"'text'", "expected a comparison"},
    };
    for (const Case &c : cases) {
        const QString error = ds.setFilterText(QString::fromUtf8(c.filter));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << c.filter << " -> " << error.toStdString();
        // Every message starts with "Filter", whatever the error.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Filter"))) << error.toStdString();
    }
    // Deep nesting is refused, not a stack overflow.
    const QString deep = QString(100000, QLatin1Char('(')) + QStringLiteral("ModuleNo=3");
    EXPECT_TRUE(ds.setFilterText(deep).contains(QStringLiteral("nested too deeply")));
}
