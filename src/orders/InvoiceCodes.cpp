/*
 * Splits an invoice code into its positional parts and uses them in two ways: to check every
 * line's code and to write the names those parts designate into a line. The parts are fixed
 * 1-based character ranges, cut short by QString::mid when the code is short. Name lookups scan
 * cached base-data rows without moving their cursor and compare keys through SameKey, so a number
 * written with leading zeros still matches.
 */
#include "InvoiceCodes.h"

#include "core/DataSet.h"

namespace orders {

namespace {

// Characters from..from+count-1 (1-based), as far as the code reaches.
QString part(const QString &code, int from, int count)
{
    // mid takes a 0-based start and stops at the end: for a 3-character code the region (from 2, 4
    // long) is its last two characters and the industry digit is empty.
    return code.mid(from - 1, count);
}

// Switches the lines' controls off and puts the position back when it goes, however the walk ends.
class KeptPosition final {
public:
    explicit KeptPosition(core::DataSet &lines) : m_lines(lines), m_bookmark(lines.bookmark()) { m_lines.disableControls(); }
    // The destructor also runs when the walk is left by an exception, so controls are switched
    // back on in every case; a zero bookmark, or one no longer valid, is not gone to.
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

// The name column of the row whose key columns hold the keys; "" when no row does. The rows' position is kept.
QString NameOfRow(core::DataSet *rows, const QStringList &keyColumns, const QStringList &keys, const QString &nameColumn)
{
    // Any empty key, such as an industry digit missing from a short code, or any missing column
    // gives "" before a row is read.
    if (!rows || !rows->isActive() || !rows->findField(nameColumn) || keys.contains(QString()))
        return {};
    for (const QString &column : keyColumns)
        if (!rows->findField(column))
            return {};
    const int name = rows->findField(nameColumn)->index();
    // A linear scan that reads values by row index, so the data set's current record never moves;
    // the first matching row wins.
    for (int row = 0; row < rows->recordCount(); ++row) {
        bool match = true;
        for (int i = 0; match && i < keyColumns.size(); ++i)
            match = SameKey(rows->valueAt(row, rows->findField(keyColumns[i])->index()).toString(), keys[i]);
        if (match)
            return rows->valueAt(row, name).toString();
    }
    return {};
}

} // namespace

bool SameKey(const QString &a, const QString &b)
{
    bool aNumber = false;
    bool bNumber = false;
    // Both trimmed texts must parse as integers for the numeric comparison: "0440" and "440" both
    // give 440, while "44A" against "44a" falls back to the case-insensitive text comparison.
    const qlonglong x = a.trimmed().toLongLong(&aNumber);
    const qlonglong y = b.trimmed().toLongLong(&bNumber);
    return aNumber && bNumber ? x == y : a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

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
    // Stops at the first invalid line; KeptPosition then puts the cursor back on the line that was
    // current.
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString message = CheckInvoiceCode(lines.fieldByName(QStringLiteral("InvoiceCode")).value().toString(), translate);
        if (!message.isEmpty())
            return message;
    }
    return {};
}

void FillInvoiceFields(core::DataSet &line, const InvoiceRowsOf &rowsOf)
{
    const core::Field *codeField = line.findField(QStringLiteral("InvoiceCode"));
    if (!codeField || line.recNo() == 0)
        return;
    const QString code = codeField->value().toString().trimmed();
    const QString bureauType = InvoiceBureauTypeKey(code);
    // All four values are computed before the line is edited; a module with no cached rows gives
    // an empty name.
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("InvoiceYear"), InvoiceYearOfCode(code)},
        {QStringLiteral("TaxBureauTypeName"),
         NameOfRow(rowsOf(QStringLiteral("frmTaxBureauType")), {QStringLiteral("TaxBureauTypeNo")}, {bureauType},
                   QStringLiteral("TaxBureauTypeName"))},
        {QStringLiteral("TaxRegionName"),
         NameOfRow(rowsOf(QStringLiteral("frmTaxRegion")), {QStringLiteral("TaxRegionNo")}, {InvoiceRegionKey(code)},
                   QStringLiteral("TaxRegionName"))},
        {QStringLiteral("TaxIndustryName"),
         NameOfRow(rowsOf(QStringLiteral("frmTaxIndustry")), {QStringLiteral("TaxBureauTypeNo"), QStringLiteral("IndustryDigit")},
                   {bureauType, InvoiceIndustryDigit(code)}, QStringLiteral("TaxIndustryName"))},
    };
    for (const auto &[name, value] : values) {
        core::Field *field = line.findField(name);
        if (!field)
            continue;
        // edit() is called only once a target field exists, so a line with none of the four fields
        // is never put into edit state.
        line.edit();
        if (name == QLatin1String("InvoiceYear")) {
            bool ok = false;
            const int year = value.toInt(&ok);
            // A code shorter than 7 characters gives a year of 2 or 3 characters, and non-digit
            // characters fail toInt; either way the year is written as null rather than as a
            // partial number.
            field->setValue(ok && value.size() == 4 ? core::Value(qint64(year)) : core::Value());
        } else {
            field->setValue(core::Value(value));
        }
    }
}

} // namespace orders
