/*
 * Helpers for writing module tables: looking up column names without case, typing key parameters,
 * reading flags, null-aware equality, the rule for system records, and edit timestamps.
 * editTimeText normalises a stored EditDate from any engine to seconds text, or milliseconds text
 * when the fraction is nonzero. nextEditTime builds on it to produce a stamp strictly later than
 * the stored one, and always in milliseconds form.
 */
#include "ModuleTables.h"

#include <QRegularExpression>

namespace appserver {

QString columnIn(const QStringList &columns, const QString &name)
{
    for (const QString &c : columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

core::Value keyParameter(const QString &text)
{
    bool ok = false;
    // For example, " 42 " becomes the integer 42, while "A-1" stays text.
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? core::Value(number) : core::Value(text);
}

bool isFlagSet(const core::Value &value)
{
    const QString text = value.toString().trimmed();
    // Null, empty, "0" and "false" in any case count as unset; "1", "2" or "yes" count as set.
    return !value.isNull() && !text.isEmpty() && text != QLatin1String("0") && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

namespace {

const QString SecondsFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString MillisecondsFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QString timeText(const QDateTime &time)
{
    // Milliseconds are written only when nonzero: 12:00:00.000 becomes "12:00:00", while
    // 12:00:00.250 keeps ".250".
    return time.toString(time.time().msec() ? MillisecondsFormat : SecondsFormat);
}

} // namespace

QString editTimeText(const core::Value &value)
{
    if (value.isNull())
        return {};
    if (const auto *time = std::get_if<QDateTime>(&value.storage()))
        return timeText(*time);
    // Text as the stores give it: SQLite keeps what was written, PostgreSQL drops trailing zeros (".12").
    static const QRegularExpression stamp(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})[ T](\d{2}:\d{2}:\d{2})(?:\.(\d+))?)"));
    const QString text = value.toString().trimmed();
    const QRegularExpressionMatch m = stamp.match(text);
    // Text that does not look like a timestamp is converted through toDateTime and formatted.
    if (!m.hasMatch())
        return timeText(value.toDateTime());
    // The fraction is padded or cut to three digits: ".12" becomes "120" and ".123456" becomes
    // "123". A result of "000" is then dropped.
    const QString fraction = m.captured(3).leftJustified(3, QLatin1Char('0'), true);
    const QString seconds = m.captured(1) + QLatin1Char(' ') + m.captured(2);
    return fraction == QLatin1String("000") ? seconds : seconds + QLatin1Char('.') + fraction;
}

QString nextEditTime(const core::Value &stored)
{
    QDateTime now = QDateTime::currentDateTime();
    const QString storedText = editTimeText(stored);
    if (storedText.isEmpty())
        return now.toString(MillisecondsFormat);
    // The stored text is tried in milliseconds form first, then in seconds form.
    QDateTime last = QDateTime::fromString(storedText, MillisecondsFormat);
    if (!last.isValid())
        last = QDateTime::fromString(storedText, SecondsFormat);
    // For example, a stored 10:00:05.999 and a clock reading of 10:00:05.500 give 10:00:06.000.
    if (last.isValid() && now <= last)
        now = last.addMSecs(1);   // a clock that stepped back, or a second write within the millisecond
    return now.toString(MillisecondsFormat);
}

QString sameValueCondition(tsql::Dialect dialect, const QString &quotedColumn, const QString &placeholder)
{
    // Unlike =, both IS and IS NOT DISTINCT FROM are true when both sides are null, so a null
    // stored value still matches a null parameter.
    return QStringLiteral("%1 %2 %3")
        .arg(quotedColumn, dialect == tsql::Dialect::PostgreSQL ? QStringLiteral("IS NOT DISTINCT FROM") : QStringLiteral("IS"), placeholder);
}

bool systemRecordChangeAllowed(SystemRecordChange change, bool editorIsSystem)
{
    // A delete is never allowed; any other change is allowed only when the editor is a system
    // employee.
    return change != SystemRecordChange::Delete && editorIsSystem;
}

} // namespace appserver
