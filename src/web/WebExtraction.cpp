/*
 * Pulls configured values out of a page's HTML and turns them into the texts that record fields
 * accept. CleanHtml and TextAfterMarker find the raw text, and ParseAmountText and ParseDateText
 * normalise amounts and dates. ExtractFieldsIntoRecord walks the markers in order and routes each
 * value by whether its field refers to another module, holds a date or holds a number. It writes
 * each value through setFieldText and stops at the first refusal. Module and cache lookups arrive
 * as callbacks in ExtractionLookups.
 */
#include "WebExtraction.h"

#include "core/Currency.h"
#include "core/DataSet.h"
#include "core/FieldText.h"
#include "forms/Translate.h"

#include <cstdlib>
#include <limits>

namespace web {

namespace {

// Thousands separators as pages write them (ASCII, full-width, ideographic).
const QString GroupSeparators = QStringLiteral(",，､");

bool isAmountKind(core::FieldKind kind) { return core::isNumericKind(kind); }

// Every refusal has this shape: the field's label in 【】, then the value it refused and the reason.
QString fieldRefusal(const core::Field &field, const QString &value, const QString &reason)
{
    return QStringLiteral("【%1】%2: %3").arg(field.displayLabel(), value, reason);
}

// Writes the text into the field; the refusal as text ("" when it went in).
QString setFieldText(core::Field &field, const QString &text)
{
    // A conversion failure arrives as a DataSetError exception and becomes a message, so the
    // caller can stop and report it instead of unwinding.
    try {
        field.setText(text);
    } catch (const core::DataSetError &error) {
        return fieldRefusal(field, text, error.message());
    }
    return {};
}

} // namespace

QString CleanHtml(QString html, const QStringList &clearWords)
{
    // Only &nbsp; is decoded here; other entities stay as written.
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    for (const QString &word : clearWords)
        if (!word.isEmpty())
            html.remove(word);
    return html;
}

QString TextAfterMarker(const QString &html, const QString &marker)
{
    if (marker.isEmpty())
        return {};
    const qsizetype at = html.indexOf(marker);
    if (at < 0)
        return {};
    qsizetype from = at + marker.size();
    // Walks the text run by run, where each '>' after the marker starts a run that ends at the
    // next '<'. For example, marker id="amt" in <td id="amt"><b> 12 </b> first finds an empty run
    // between "amt"> and <b, then finds " 12 ", which comes back as "12".
    for (;;) {
        const qsizetype open = html.indexOf(QLatin1Char('>'), from);
        if (open < 0)
            return {};
        const qsizetype close = html.indexOf(QLatin1Char('<'), open + 1);
        // A run with no closing '<' reaches to the end of the text.
        const QString piece = html.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
        if (!piece.isEmpty())
            return piece;
        if (close < 0)
            return {};
        from = close + 1;
    }
}

std::optional<QString> ParseAmountText(const QString &text, const QStringList &currencyNames)
{
    QString number = text;
    for (const QString &name : currencyNames)
        if (!name.isEmpty())
            number.remove(name);
    number.remove(QStringLiteral("元"));
    // When both 万 and 亿 appear, they multiply together: "1.5亿" gives 150000000, and "3万亿" gives 3
    // followed by twelve zeros.
    qint64 multiplier = 1;
    if (number.contains(QStringLiteral("万"))) {
        multiplier *= 10000;
        number.remove(QStringLiteral("万"));
    }
    if (number.contains(QStringLiteral("亿"))) {
        multiplier *= 100000000;
        number.remove(QStringLiteral("亿"));
    }
    // Separators go only after the units are removed, so "1,234.5万" becomes "1234.5" times 10000.
    for (const QChar separator : GroupSeparators)
        number.remove(separator);
    number.remove(QLatin1Char(' '));
    const std::optional<core::Currency> amount = core::Currency::parse(number.trimmed());
    // Overflow guard: if the scaled amount times the multiplier would not fit in qint64, no amount
    // is reported at all.
    if (!amount || std::abs(amount->scaled()) > std::numeric_limits<qint64>::max() / multiplier)
        return std::nullopt;
    return core::Currency::fromScaled(amount->scaled() * multiplier).toString();
}

QString DateTextOfChineseDate(const QString &text)
{
    QString date = text;
    // Only the Chinese markers are rewritten; text already using '-', '/' or '.' passes through
    // unchanged for dateFromText to read.
    date.replace(QStringLiteral("年"), QStringLiteral("-"));
    date.replace(QStringLiteral("月"), QStringLiteral("-"));
    date.remove(QStringLiteral("日"));
    return date.trimmed();
}

std::optional<QString> ParseDateText(const QString &text)
{
    const QDate date = core::dateFromText(DateTextOfChineseDate(text));
    if (!date.isValid())
        return std::nullopt;
    // Output is zero-padded whatever the input: "2019年5月8日" becomes "2019-05-08".
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

int FoundMarkerCount(const QString &html, const QList<FieldMarker> &markers)
{
    int found = 0;
    // Empty marker texts are never counted, because every page would contain them.
    for (const FieldMarker &marker : markers)
        if (!marker.htmlId.isEmpty() && html.contains(marker.htmlId))
            ++found;
    return found;
}

QString ExtractFieldsIntoRecord(const QString &html, const QList<FieldMarker> &markers, core::DataSet &record,
                                const ExtractionLookups &lookups)
{
    // Gives the record a row to write into: a new row when the record is empty, otherwise its
    // current row in edit mode.
    if (record.isEmpty())
        record.append();
    else
        record.edit();
    // The module's declared type wins over the column's own kind, so a plain text column declared
    // as a date or amount still gets converted.
    auto kindOf = [&lookups](const core::Field &field) {
        const std::optional<core::FieldKind> kind = lookups.fieldKind ? lookups.fieldKind(field.name()) : std::nullopt;
        return kind ? *kind : field.kind();
    };
    for (const FieldMarker &marker : markers) {
        QString value = TextAfterMarker(html, marker.htmlId);
        if (value.isEmpty())
            continue;
        core::Field *field = record.findField(marker.fieldName);
        if (!field)
            return QStringLiteral("【%1】%2").arg(marker.fieldName, forms::Translate(QStringLiteral("字段不存在。")));
        const QString refModule = lookups.referencedModuleCode ? lookups.referencedModuleCode(field->name()) : QString();
        // A referring field first gets the shown name written into it. Then the key found for that
        // name goes into the local key column.
        if (!refModule.isEmpty()) {
            QString key;
            // Currencies are only looked up by a name contained in the text and are never created;
            // other referenced modules get a record created for an unknown name.
            if (refModule.compare(QLatin1String(CurrencyModuleCode), Qt::CaseInsensitive) == 0) {
                key = lookups.currencyKeyInText ? lookups.currencyKeyInText(value) : QString();
                if (key.isEmpty())
                    continue;   // no currency named: the field stays as it was
            } else {
                QString error;
                key = lookups.keyByNameOrCreate ? lookups.keyByNameOrCreate(refModule, value, error) : QString();
                if (key.isEmpty())
                    return fieldRefusal(*field, value, error);
            }
            if (QString refused = setFieldText(*field, value); !refused.isEmpty())
                return refused;
            // From here field points at the key column, so the common write below stores the key,
            // not the name.
            field = record.findField(lookups.referenceKeyField(field->name()));
            if (!field)
                continue;   // the record does not carry the key column
            value = key;
        } else if (const core::FieldKind kind = kindOf(*field); core::isDateTimeKind(kind)) {
            const std::optional<QString> date = ParseDateText(value);
            if (!date)
                return fieldRefusal(*field, value, forms::Translate(QStringLiteral("不是日期。")));
            value = *date;
        } else if (isAmountKind(kind)) {
            const std::optional<QString> amount = ParseAmountText(value, lookups.currencyNames);
            if (!amount)
                continue;   // "-", "暂无": the page shows no number, the field keeps its value
            value = *amount;
        }
        // Fields that are not referring, date or amount fields receive the trimmed page text
        // unconverted.
        if (QString refused = setFieldText(*field, value); !refused.isEmpty())
            return refused;
    }
    return {};
}

} // namespace web
