// What is read out of an invoice code and which codes pass, as a table; the lines' check stops at the first
// bad code and leaves the lines where they were.
#include "orders/InvoiceCodes.h"

#include "core/DataSet.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One code, the parts each extractor must read from it, and whether CheckInvoiceCode accepts it;
// an empty part means the code ends before that part.
struct CodeCase {
    const char *code;
    const char *bureauType, *region, *year, *industryDigit, *industryCode;
    bool valid;
};

// Read off the rows: bureau type is character 0, region characters 1 to 4, year "20" plus
// characters 5 and 6, industry digit character 7, and industry code the bureau type followed by
// the industry digit. For example, "1100118230" gives 1, 1001, 2018, 2 and 12. Every code of eight
// or more characters passes, and every shorter one fails.
const CodeCase Cases[] = {
    // the usual 10 and 12 digit codes
    {"1100118230", "1", "1001", "2018", "2", "12", true},
    {"044031900111", "0", "4403", "2019", "0", "00", true},
    // 8 characters are enough, whatever they are
    {"31000091", "3", "1000", "2009", "1", "31", true},
    {"ABCDEFGH", "A", "BCDE", "20FG", "H", "AH", true},
    // short codes: the parts beyond the end are empty
    {"1100118", "1", "1001", "2018", "", "", false},
    {"11001", "1", "1001", "20", "", "", false},
    {"1", "1", "", "20", "", "", false},
    {"", "", "", "20", "", "", false},
};

TEST(InvoiceCodes, PartsAndValidityOfEachCode)
{
    for (const CodeCase &c : Cases) {
        const QString code = QString::fromLatin1(c.code);
        // Tags each failure with the code under test, since every case runs inside this one test.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(orders::InvoiceBureauTypeKey(code), QString::fromLatin1(c.bureauType));
        EXPECT_EQ(orders::InvoiceRegionKey(code), QString::fromLatin1(c.region));
        // The year always starts with "20", so even the empty code yields "20".
        EXPECT_EQ(orders::InvoiceYearOfCode(code), QString::fromLatin1(c.year));
        EXPECT_EQ(orders::InvoiceIndustryDigit(code), QString::fromLatin1(c.industryDigit));
        EXPECT_EQ(orders::InvoiceIndustryCode(code), QString::fromLatin1(c.industryCode));
        EXPECT_EQ(orders::CheckInvoiceCode(code).isEmpty(), c.valid);
    }
    // The default message puts the field title in 【】 brackets ahead of the complaint.
    EXPECT_EQ(orders::CheckInvoiceCode(QStringLiteral("1234567")), QStringLiteral("【发票代码】不正确。"));
    // With a translator, the title and the complaint each pass through it and are joined the same
    // way, so the lambda's two answers rebuild the whole message.
    EXPECT_EQ(orders::CheckInvoiceCode(QStringLiteral("1234567"), [](const QString &t) { return t == QStringLiteral("发票代码") ? QStringLiteral("Invoice code") : QStringLiteral(" is wrong."); }),
              QStringLiteral("【Invoice code】 is wrong."));
}

TEST(InvoiceCodes, TheLinesCheckNamesTheFirstBadCodeAndKeepsThePosition)
{
    core::DataSet lines;
    lines.addField(QStringLiteral("SerialNo"), core::FieldKind::Integer);
    lines.addField(QStringLiteral("InvoiceCode"), core::FieldKind::String, 20);
    lines.createDataSet();
    // Only the second code, six characters long, is short enough to fail.
    for (const char *code : {"1100118230", "110011", "044031900111"}) {
        lines.append();
        lines.fieldByName(QStringLiteral("InvoiceCode")).setValue(core::Value(QString::fromLatin1(code)));
        lines.post();
    }
    // The cursor stands on the last line, away from the bad one, to show that the check returns it
    // to where it began.
    lines.setRecNo(3);
    EXPECT_EQ(orders::CheckInvoiceCodes(lines), QStringLiteral("【发票代码】不正确。"));
    EXPECT_EQ(lines.recNo(), 3);

    // Eight characters are enough, so after this edit all three lines pass and the cursor again
    // stays where it was.
    lines.setRecNo(2);
    lines.edit();
    lines.fieldByName(QStringLiteral("InvoiceCode")).setValue(core::Value(QStringLiteral("11001182")));
    lines.post();
    EXPECT_EQ(orders::CheckInvoiceCodes(lines), QString());
    EXPECT_EQ(lines.recNo(), 2);

    // lines without invoice codes have nothing to check
    core::DataSet other;
    other.addField(QStringLiteral("SerialNo"), core::FieldKind::Integer);
    other.createDataSet();
    EXPECT_EQ(orders::CheckInvoiceCodes(other), QString());
}

// Rows of a small lookup module: each row's values in the order of its columns.
std::unique_ptr<core::DataSet> Rows(const QStringList &columns, const QList<QStringList> &rows)
{
    // Every column is a 40-character string; each row must hold at least as many values as there
    // are columns, matched by position.
    auto set = std::make_unique<core::DataSet>();
    for (const QString &column : columns)
        set->addField(column, core::FieldKind::String, 40);
    set->createDataSet();
    for (const QStringList &row : rows) {
        set->append();
        for (int i = 0; i < columns.size(); ++i)
            set->fieldByName(columns[i]).setValue(core::Value(row[i]));
        set->post();
    }
    return set;
}

TEST(InvoiceCodes, TheLineTakesWhatItsCodeDesignatesAndEmptyNamesForWhatTheRowsLack)
{
    const auto types = Rows({QStringLiteral("TaxBureauTypeNo"), QStringLiteral("TaxBureauTypeName")},
                            {{QStringLiteral("0"), QStringLiteral("国家税务局")}, {QStringLiteral("1"), QStringLiteral("地方税务局")}});
    const auto regions = Rows({QStringLiteral("TaxRegionNo"), QStringLiteral("TaxRegionName")},
                              {{QStringLiteral("4403"), QStringLiteral("深圳市")}});
    const auto industries = Rows({QStringLiteral("TaxBureauTypeNo"), QStringLiteral("IndustryDigit"), QStringLiteral("TaxIndustryName")},
                                 {{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("工业")},
                                  {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("商业")}});
    // Lookup callback from a module name to its rows; any other name gets nullptr.
    const orders::InvoiceRowsOf rowsOf = [&](const QString &module) -> core::DataSet * {
        if (module == QLatin1String("frmTaxBureauType"))
            return types.get();
        if (module == QLatin1String("frmTaxRegion"))
            return regions.get();
        return module == QLatin1String("frmTaxIndustry") ? industries.get() : nullptr;
    };
    core::DataSet line;
    line.addField(QStringLiteral("InvoiceCode"), core::FieldKind::String, 20);
    line.addField(QStringLiteral("InvoiceYear"), core::FieldKind::Integer);
    for (const char *name : {"TaxBureauTypeName", "TaxRegionName", "TaxIndustryName"})
        line.addField(QString::fromLatin1(name), core::FieldKind::String, 40);
    line.createDataSet();
    line.append();
    auto text = [&](const char *name) { return line.fieldByName(QString::fromLatin1(name)).value().toString(); };

    // Bureau type 0, region 4403 and industry digit 0 all have rows, so each name is filled and
    // the year comes out as 2019.
    line.fieldByName(QStringLiteral("InvoiceCode")).setValue(core::Value(QStringLiteral("044031900111")));
    orders::FillInvoiceFields(line, rowsOf);
    EXPECT_EQ(text("InvoiceYear"), QStringLiteral("2019"));
    EXPECT_EQ(text("TaxBureauTypeName"), QStringLiteral("国家税务局"));
    EXPECT_EQ(text("TaxRegionName"), QStringLiteral("深圳市"));
    EXPECT_EQ(text("TaxIndustryName"), QStringLiteral("工业"));

    // a region and an industry the rows do not have, then a code too short for a year: names emptied, not kept
    line.fieldByName(QStringLiteral("InvoiceCode")).setValue(core::Value(QStringLiteral("1100118235")));
    // Bureau type 1 is found, but region 1001 and industry digit 2 have no rows, so those names
    // are cleared rather than kept from the last fill.
    orders::FillInvoiceFields(line, rowsOf);
    EXPECT_EQ(text("InvoiceYear"), QStringLiteral("2018"));
    EXPECT_EQ(text("TaxBureauTypeName"), QStringLiteral("地方税务局"));
    EXPECT_EQ(text("TaxRegionName"), QString());
    EXPECT_EQ(text("TaxIndustryName"), QString());
    line.fieldByName(QStringLiteral("InvoiceCode")).setValue(core::Value(QStringLiteral("9")));
    // A callback that returns nullptr for every module, so the fill must cope with no rows at all.
    orders::FillInvoiceFields(line, [](const QString &) { return nullptr; });
    // The extractor alone would give "20" for this code, as the table shows for "1"; the fill
    // leaves the year null instead.
    EXPECT_TRUE(line.fieldByName(QStringLiteral("InvoiceYear")).value().isNull());
    EXPECT_EQ(text("TaxBureauTypeName"), QString());
}

} // namespace
