/*
 * Decides which inputs of a tax bureau page receive which invoice values. TaxBureauPageOfRow reads
 * the id prefixes from a settings row. WebInputValue matches an input's id or name against those
 * prefixes and records each filled kind in a caller-owned InvoiceTagSettingRecordType.
 * PlanInvoiceFillPass picks one document per call (the page, else the lowest-numbered frame with
 * matches) and fills its TEXT inputs, or its NUMBER inputs when no TEXT input matched. Because the
 * flags persist in written, a later call skips kinds already filled unless SetAllHtmlID is set.
 */
#include "InvoiceWebInputs.h"

#include "core/DataSet.h"
#include "orders/OrderLines.h"

#include <set>

namespace web {

namespace {

QString text(const core::DataSet &rows, const char *column) { return orders::ColumnText(rows, QLatin1String(column)); }

// The fills of one document for inputs of that type.
QList<InputFill> fillDocument(const QList<PageInput> &inputs, int document, const QString &type,
                              const TaxBureauPage &page, const InvoicePropertyRecordType &invoice,
                              InvoiceTagSettingRecordType &written)
{
    QList<InputFill> fills;
    for (const PageInput &input : inputs) {
        if (input.document != document || input.type != type)
            continue;
        // The id is tried first and the name only when the id gives nothing. Either lookup can set
        // a written flag.
        QString value = WebInputValue(input.id, page, invoice, written);
        if (value.isEmpty())
            value = WebInputValue(input.name, page, invoice, written);
        // A matched kind whose invoice value is empty still sets its flag but adds no fill.
        if (!value.isEmpty())
            fills.append({input.document, input.index, value});
    }
    return fills;
}

QList<InputFill> fillDocumentTextThenNumber(const QList<PageInput> &inputs, int document, const TaxBureauPage &page,
                                            const InvoicePropertyRecordType &invoice,
                                            InvoiceTagSettingRecordType &written)
{
    QList<InputFill> fills = fillDocument(inputs, document, QStringLiteral("TEXT"), page, invoice, written);
    // NUMBER inputs are used only when no TEXT input of this document produced a fill.
    if (fills.isEmpty())
        fills = fillDocument(inputs, document, QStringLiteral("NUMBER"), page, invoice, written);
    return fills;
}

} // namespace

TaxBureauPage TaxBureauPageOfRow(const core::DataSet &rows)
{
    // A row without a SetAllHtmlID field counts as false.
    const core::Field *setAll = rows.findField(QStringLiteral("SetAllHtmlID"));
    return {text(rows, "URL"),
            text(rows, "InvoiceCodeHtmlID"),
            text(rows, "InvoiceNoHtmlID"),
            text(rows, "TaxpayerIDHtmlID"),
            text(rows, "PayerHtmlID"),
            text(rows, "InvoiceDateHtmlID"),
            text(rows, "InvoiceAmountHtmlID"),
            setAll && setAll->asBoolean()};
}

QString WebInputValue(const QString &identifier, const TaxBureauPage &page, const InvoicePropertyRecordType &invoice,
                      InvoiceTagSettingRecordType &written)
{
    // Holds references to the page prefix and the written flag, so setting flag below writes into
    // the caller's record.
    struct Kind {
        const QString &beginning;
        bool &flag;
        QString value;
    };
    const Kind kinds[] = {
        {page.InvoiceCodeHtmlID, written.InvoiceCode, invoice.InvoiceCode},
        {page.InvoiceNoHtmlID, written.InvoiceNo, invoice.InvoiceNo},
        {page.TaxpayerIDHtmlID, written.TaxpayerID, invoice.TaxpayerID},
        {page.PayerHtmlID, written.Payer, invoice.Payer},
        {page.InvoiceDateHtmlID, written.InvoiceDate, invoice.InvoiceDate.toString(QStringLiteral("yyyy-MM-dd"))},
        {page.InvoiceAmountHtmlID, written.InvoiceAmount, invoice.InvoiceAmount.toString()},
    };
    for (const Kind &kind : kinds) {
        // Prefix match in list order, first kind wins: with InvoiceNoHtmlID "no", an input "no_2"
        // gets the invoice number. An empty prefix is skipped, since it would match every
        // identifier.
        if ((page.SetAllHtmlID || !kind.flag) && !kind.beginning.isEmpty() && identifier.startsWith(kind.beginning)) {
            kind.flag = true;
            return kind.value;
        }
    }
    return {};
}

QList<InputFill> PlanInvoiceFillPass(const QList<PageInput> &inputs, const TaxBureauPage &page,
                                     const InvoicePropertyRecordType &invoice, InvoiceTagSettingRecordType &written)
{
    QList<InputFill> fills = fillDocumentTextThenNumber(inputs, 0, page, invoice, written);
    if (!fills.isEmpty())
        return fills;
    // std::set sorts and deduplicates, so frames are tried in ascending document order, each once.
    std::set<int> frames;
    for (const PageInput &input : inputs)
        if (input.document > 0)
            frames.insert(input.document);
    for (const int frame : frames) {
        fills = fillDocumentTextThenNumber(inputs, frame, page, invoice, written);
        if (!fills.isEmpty())
            break;
    }
    return fills;
}

} // namespace web
