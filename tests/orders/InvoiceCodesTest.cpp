// What is read out of an invoice code and which codes pass, as a table; the lines' check stops at the first
// bad code and leaves the lines where they were.
#include "orders/InvoiceCodes.h"

#include "core/DataSet.h"

#include <gtest/gtest.h>

namespace {

struct CodeCase {
    const char *code;
    const char *bureauType, *region, *year, *industryDigit, *industryCode;
    bool valid;
};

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
        SCOPED_TRACE(c.code);
        EXPECT_EQ(orders::InvoiceBureauTypeKey(code), QString::fromLatin1(c.bureauType));
        EXPECT_EQ(orders::InvoiceRegionKey(code), QString::fromLatin1(c.region));
        EXPECT_EQ(orders::InvoiceYearOfCode(code), QString::fromLatin1(c.year));
        EXPECT_EQ(orders::InvoiceIndustryDigit(code), QString::fromLatin1(c.industryDigit));
        EXPECT_EQ(orders::InvoiceIndustryCode(code), QString::fromLatin1(c.industryCode));
        EXPECT_EQ(orders::CheckInvoiceCode(code).isEmpty(), c.valid);
    }
    EXPECT_EQ(orders::CheckInvoiceCode(QStringLiteral("1234567")), QStringLiteral("【发票代码】不正确。"));
    EXPECT_EQ(orders::CheckInvoiceCode(QStringLiteral("1234567"), [](const QString &t) { return t == QStringLiteral("发票代码") ? QStringLiteral("Invoice code") : QStringLiteral(" is wrong."); }),
              QStringLiteral("【Invoice code】 is wrong."));
}

TEST(InvoiceCodes, TheLinesCheckNamesTheFirstBadCodeAndKeepsThePosition)
{
    core::DataSet lines;
    lines.addField(QStringLiteral("SerialNo"), core::FieldKind::Integer);
    lines.addField(QStringLiteral("InvoiceCode"), core::FieldKind::String, 20);
    lines.createDataSet();
    for (const char *code : {"1100118230", "110011", "044031900111"}) {
        lines.append();
        lines.fieldByName(QStringLiteral("InvoiceCode")).setValue(core::Value(QString::fromLatin1(code)));
        lines.post();
    }
    lines.setRecNo(3);
    EXPECT_EQ(orders::CheckInvoiceCodes(lines), QStringLiteral("【发票代码】不正确。"));
    EXPECT_EQ(lines.recNo(), 3);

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

} // namespace
