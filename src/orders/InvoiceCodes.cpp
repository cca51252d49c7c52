#include "InvoiceCodes.h"

#include "core/DataSet.h"

namespace orders {

namespace {

// Characters from..from+count-1 (1-based), as far as the code reaches.
QString part(const QString &code, int from, int count)
{
    return code.mid(from - 1, count);
}

// Switches the lines' controls off and puts the position back when it goes, however the walk ends.
class KeptPosition final {
public:
    explicit KeptPosition(core::DataSet &lines) : m_lines(lines), m_bookmark(lines.bookmark()) { m_lines.disableControls(); }
    ~KeptPosition()
    {
        if (m_bookmark != core::Bookmark(0) && m_lines.bookmarkValid(m_bookmark))
            m_lines.gotoBookmark(m_bookmark);
        m_lines.enableControls();
    }
    KeptPosition(const KeptPosition &) = delete;
    KeptPosition &operator=(const KeptPosition &) = delete;

private:
    core::DataSet &m_lines;
    core::Bookmark m_bookmark;
};

} // namespace

QString InvoiceBureauTypeKey(const QString &code) { return part(code, 1, 1); }
QString InvoiceRegionKey(const QString &code) { return part(code, 2, 4); }
QString InvoiceYearOfCode(const QString &code) { return QStringLiteral("20") + part(code, 6, 2); }
QString InvoiceIndustryDigit(const QString &code) { return part(code, 8, 1); }

QString InvoiceIndustryCode(const QString &code)
{
    const QString digit = InvoiceIndustryDigit(code);
    return digit.isEmpty() ? QString() : InvoiceBureauTypeKey(code) + digit;
}

QString CheckInvoiceCode(const QString &code, const InvoiceTextTranslator &translate)
{
    // the year has its "20" always; a complete year needs characters 6 and 7
    const bool complete = !InvoiceBureauTypeKey(code).isEmpty() && !InvoiceRegionKey(code).isEmpty()
                          && InvoiceYearOfCode(code).size() == 4 && !InvoiceIndustryDigit(code).isEmpty();
    if (complete)
        return {};
    auto tr = [&](const QString &text) { return translate ? translate(text) : text; };
    return QStringLiteral("【") + tr(QStringLiteral("发票代码")) + QStringLiteral("】") + tr(QStringLiteral("不正确。"));
}

QString CheckInvoiceCodes(core::DataSet &lines, const InvoiceTextTranslator &translate)
{
    if (!lines.findField(QStringLiteral("InvoiceCode")))
        return {};
    KeptPosition kept(lines);
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString message = CheckInvoiceCode(lines.fieldByName(QStringLiteral("InvoiceCode")).value().toString(), translate);
        if (!message.isEmpty())
            return message;
    }
    return {};
}

} // namespace orders
