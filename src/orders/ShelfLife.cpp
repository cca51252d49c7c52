/*
 * Derives the production and expiration dates from each other using a shelf life in days, then
 * counts the remaining days and whether the goods have expired. ApplyShelfLifeDates reads the
 * changed date from the current line and passes it to ComputeShelfLifeDates. It writes every
 * result back through the sql Silently setters and writes null where a value is absent.
 * CheckShelfLifeDateEntry supplies the refusal text for lines where dates may not be typed.
 */
#include "orders/ShelfLife.h"

#include "core/DataSet.h"
#include "forms/Translate.h"
#include "sql/FieldValues.h"

namespace orders {

int DaysUntil(const QDate &today, const QDateTime &expirationDate)
{
    // Counts calendar days between the two dates; the time of day on the expiration is ignored.
    return int(today.daysTo(expirationDate.date()));
}

ShelfLifeDates ComputeShelfLifeDates(ShelfLifeSource source, const std::optional<QDateTime> &sourceDate,
                                     int shelfLifeDays, const QDate &today)
{
    ShelfLifeDates dates;
    // A shelf life of 0, or a missing or invalid source date, leaves every optional empty and
    // expired false, so both date columns are written as null. A negative shelf life is not
    // cleared here.
    if (shelfLifeDays == 0 || !sourceDate || !sourceDate->isValid())
        return dates;   // everything cleared
    // Whole days of 24 hours: the time of day stays, month ends and leap days fall where the calendar puts them.
    if (source == ShelfLifeSource::ProductionDate) {
        dates.productionDate = sourceDate;
        dates.expirationDate = sourceDate->addDays(shelfLifeDays);
    } else {
        dates.expirationDate = sourceDate;
        dates.productionDate = sourceDate->addDays(-shelfLifeDays);
    }
    // If the expiration is 3 days after today, remaining is 3 and expired is false. If it is
    // today, remaining is 0, so remainingDays stays empty and expired is true.
    const int remaining = DaysUntil(today, *dates.expirationDate);
    if (remaining > 0)
        dates.remainingDays = remaining;
    dates.expired = remaining < 1;
    return dates;
}

QString CheckShelfLifeDateEntry(bool shelfLifeEnabled, int shelfLifeDays)
{
    // A zero or negative shelf life is checked before the enabled flag, so its message is the one
    // shown when both apply.
    if (shelfLifeDays <= 0)
        return QStringLiteral("【") + forms::Translate(QStringLiteral("保质期（天）")) + QStringLiteral("】 = 0.\n")
               + forms::Translate(QStringLiteral("不允许进行此操作。"));
    if (!shelfLifeEnabled)
        return QStringLiteral("【") + forms::Translate(QStringLiteral("启用保质期")) + QStringLiteral("】")
               + forms::Translate(QStringLiteral("未启用 "));
    return {};
}

namespace Internal {

void SetOptionalDate(core::Field &field, const std::optional<QDateTime> &value)
{
    if (value)
        sql::SetFieldDateTimeSilently(field, *value);
    else
        sql::SetFieldNullSilently(field);
}

} // namespace Internal

bool ApplyShelfLifeDates(core::DataSet &lines, ShelfLifeSource source, const QDate &today)
{
    core::Field *days = lines.findField(QStringLiteral("ShelfLifeDays"));
    core::Field *production = lines.findField(QStringLiteral("ProductionDate"));
    core::Field *expiration = lines.findField(QStringLiteral("ExpirationDate"));
    // If a required column is missing or there is no line, nothing is written.
    if (!days || !production || !expiration || lines.isEmpty())
        return false;
    core::Field &sourceField = source == ShelfLifeSource::ProductionDate ? *production : *expiration;
    std::optional<QDateTime> sourceDate;
    // A null source column gives no source date, which clears both dates.
    if (!sourceField.isNull())
        sourceDate = sourceField.asDateTime();
    // The shelf life comes from the current line's ShelfLifeDays column.
    const ShelfLifeDates dates = ComputeShelfLifeDates(source, sourceDate, days->asInteger(), today);
    Internal::SetOptionalDate(*production, dates.productionDate);
    Internal::SetOptionalDate(*expiration, dates.expirationDate);
    // The two optional columns are written only when the lines have them; remaining days are
    // stored as text.
    if (core::Field *remaining = lines.findField(QStringLiteral("ShelfLifeRemainingDays"))) {
        if (dates.remainingDays)
            sql::SetFieldTextSilently(*remaining, QString::number(*dates.remainingDays));
        else
            sql::SetFieldNullSilently(*remaining);
    }
    if (core::Field *flag = lines.findField(QStringLiteral("ExpirationFlag"))) {
        // The flag is null without an expiration date, otherwise the text "true" or "false".
        if (dates.expirationDate)
            sql::SetFieldTextSilently(*flag, dates.expired ? QStringLiteral("true") : QStringLiteral("false"));
        else
            sql::SetFieldNullSilently(*flag);
    }
    return true;
}

} // namespace orders
