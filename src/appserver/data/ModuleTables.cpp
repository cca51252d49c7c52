#include "ModuleTables.h"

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
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? core::Value(number) : core::Value(text);
}

bool isFlagSet(const core::Value &value)
{
    const QString text = value.toString().trimmed();
    return !value.isNull() && !text.isEmpty() && text != QLatin1String("0") && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

QString editTimeText(const core::Value &value)
{
    if (value.isNull())
        return {};
    const QDateTime time = value.toDateTime();
    if (time.isValid())
        return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.toString().replace(QLatin1Char('T'), QLatin1Char(' ')).left(19);
}

} // namespace appserver
