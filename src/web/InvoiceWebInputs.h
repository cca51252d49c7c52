#pragma once
// Which inputs of a tax bureau's query page get which value of an invoice: the input ids or names the bureau's
// page uses are configured per bureau type and region (the beginning of each), and every value goes into the
// first matching input only, unless the bureau says to fill all of them. Pure: the page is a list of inputs.
#include "EmbeddedBrowser.h"

#include "core/Currency.h"

#include <QDateTime>
#include <QString>

namespace core {
class DataSet;
}

namespace web {

// One invoice handed to the check window, and the outcome it hands back.
struct InvoicePropertyRecordType {
    int InvoiceTypeNo = 0;
    QString InvoiceTypeName;
    QString InvoiceCode;
    QString InvoiceNo;
    core::Currency InvoiceAmount;
    QDateTime InvoiceDate;
    int InvoiceCheckResultTypeNo = 0;
    QString InvoiceCheckResultTypeName;
    QString InvoiceCheckResult;
    QString TaxpayerID;
    QString Payer;
};

// Which values have gone into the page (across all fill passes of one window).
struct InvoiceTagSettingRecordType {
    bool InvoiceCode = false;
    bool InvoiceNo = false;
    bool InvoiceAmount = false;
    bool InvoiceDate = false;
    bool TaxpayerID = false;
    bool Payer = false;
};

// A bureau's query page ("frmTaxRegionBureau").
struct TaxBureauPage {
    QString URL;
    QString InvoiceCodeHtmlID;
    QString InvoiceNoHtmlID;
    QString TaxpayerIDHtmlID;
    QString PayerHtmlID;
    QString InvoiceDateHtmlID;
    QString InvoiceAmountHtmlID;
    bool SetAllHtmlID = false;
};

// The bureau row of the current record of the "frmTaxRegionBureau" rows.
TaxBureauPage TaxBureauPageOfRow(const core::DataSet &rows);

// The value for an input of that id or name ("" for none); marks the kind as written.
QString WebInputValue(const QString &identifier, const TaxBureauPage &page, const InvoicePropertyRecordType &invoice,
                      InvoiceTagSettingRecordType &written);

// The values one fill pass writes: the page's text inputs, else its number inputs; when neither took a value,
// the frames in order (text, then number), stopping at the first frame that took one. Other input types
// (password, hidden...) are never touched.
QList<InputFill> PlanInvoiceFillPass(const QList<PageInput> &inputs, const TaxBureauPage &page,
                                     const InvoicePropertyRecordType &invoice, InvoiceTagSettingRecordType &written);

} // namespace web
