#pragma once
// Reading values out of a web page's HTML by the marker texts configured per site, and turning them into the
// texts a record's fields take. Pure functions: no browser, no server.
#include "core/FieldKind.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace core {
class DataSet;
}

namespace web {

// "&nbsp;" becomes a blank, then every clear word is removed, in their order.
QString CleanHtml(QString html, const QStringList &clearWords);

// The text shown after the first occurrence of the marker: the first non-empty (trimmed) piece between a ">" and
// the next "<" behind it; "" when the marker is missing or nothing follows.
QString TextAfterMarker(const QString &html, const QString &marker);

// An amount as a page shows it: currency names, "元", blanks and thousands separators removed, "万" and "亿"
// multiply. The plain decimal text ("1000000", "150000000", "1234.5"); nothing when no number is left.
std::optional<QString> ParseAmountText(const QString &text, const QStringList &currencyNames);

// A date written with 年, 月 and 日 in the form the date fields read ("2019年5月8日" -> "2019-5-8").
QString DateTextOfChineseDate(const QString &text);
// The date a page shows (with 年, 月 and 日, or "-", "/" or "."), as "yyyy-MM-dd"; nothing when it is none.
std::optional<QString> ParseDateText(const QString &text);

// One configured value: the marker before it in the page and the target field.
struct FieldMarker {
    QString htmlId;
    QString fieldName;
};

// What the extraction asks of the record's module and its references.
struct ExtractionLookups {
    // The kind of value a field takes by its module field's data type (the record's column may be a plain
    // text); unset: the column's own kind.
    std::function<std::optional<core::FieldKind>(const QString &fieldName)> fieldKind;
    // The module a field refers to ("" when it refers to none) and the local column holding its key.
    std::function<QString(const QString &fieldName)> referencedModuleCode;
    std::function<QString(const QString &fieldName)> referenceKeyField;
    QStringList currencyNames;   // primary names of the currencies, removed from amounts
    // The currency whose name occurs in the text ("" when none).
    std::function<QString(const QString &text)> currencyKeyInText;
    // The record of the module with that name, created when missing; "" with the reason in the error when not.
    std::function<QString(const QString &moduleCode, const QString &name, QString &error)> keyByNameOrCreate;
};

inline constexpr char CurrencyModuleCode[] = "frmCurrency";

// Fills the current record of `record` (put into edit mode) from the page: per marker, in order, the value after
// it converted to its field's type; a marker missing from the page leaves its field alone. The first value that
// a field does not take ends the extraction with its message (the fields set so far stay); "" when all went in.
QString ExtractFieldsIntoRecord(const QString &html, const QList<FieldMarker> &markers, core::DataSet &record,
                                const ExtractionLookups &lookups);

// How many markers of the list were found in the page (a page without any is not the page the site shows for
// an entity: a clear message instead of an unchanged record).
int FoundMarkerCount(const QString &html, const QList<FieldMarker> &markers);

} // namespace web
