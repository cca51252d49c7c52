#pragma once
// What an invoice code tells: the tax bureau type (character 1), the region (characters 2 to 5), the year
// ("20" + characters 6 and 7) and the industry digit (character 8, with character 1 the industry). Parts
// beyond the end of a short code are empty; a code is valid when it has all four, i.e. 8 characters or more.
#include <QString>

#include <functional>

namespace core {
class DataSet;
}

namespace orders {

QString InvoiceBureauTypeKey(const QString &code);
QString InvoiceRegionKey(const QString &code);
QString InvoiceYearOfCode(const QString &code);   // "20" alone for a code shorter than 6 characters
QString InvoiceIndustryDigit(const QString &code);
// The industry's code: character 1 and character 8 ("" when the code has no industry digit).
QString InvoiceIndustryCode(const QString &code);

// The same key of a base-data row whether written "0440" or 440; texts compared without case.
bool SameKey(const QString &a, const QString &b);

using InvoiceTextTranslator = std::function<QString(const QString &)>;

// "" for a valid code, else "【发票代码】不正确。" with both words translated (unchanged without a translator).
QString CheckInvoiceCode(const QString &code, const InvoiceTextTranslator &translate = {});

// The message of the first line whose InvoiceCode is invalid, or "" (also without an InvoiceCode field).
// The lines' position comes back and their controls are switched off meanwhile, also when a line throws.
QString CheckInvoiceCodes(core::DataSet &lines, const InvoiceTextTranslator &translate = {});

// The cached rows of a base-data module by its code ("frmTaxBureauType", "frmTaxRegion", "frmTaxIndustry"), or
// nullptr when there are none.
using InvoiceRowsOf = std::function<core::DataSet *(const QString &moduleCode)>;

// What the current line's InvoiceCode designates, written into the line's InvoiceYear, TaxBureauTypeName,
// TaxRegionName and TaxIndustryName (each only where the line has the field): a name the rows do not have is empty.
void FillInvoiceFields(core::DataSet &line, const InvoiceRowsOf &rowsOf);

} // namespace orders
