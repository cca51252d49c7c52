/*
 * Builds and places the rows of the system information bar. SystemInfoEntries gives the caption
 * and value pairs in display order, SystemInfoPlacements gives each pair's left edges across the
 * bar, and SystemInfoCaption turns a caption into the text shown.
 */
#include "uSystemInfoBar.h"

#include <QStringList>

namespace shell {

// The loopback address is shown as it is; any other host is shown under one fixed name instead of
// its address.
QString ServerDisplayName(const QString &serverHost)
{
    return serverHost == QLatin1String("127.0.0.1") ? serverHost : QStringLiteral("Cloud Server");
}

QList<SystemInfoEntry> SystemInfoEntries(const SystemInfoValues &values)
{
    return {
        {QStringLiteral("服务器"), ServerDisplayName(values.serverHost), false},
        {QStringLiteral("账套"), values.userDatabaseName, true},
        {QStringLiteral("当前登陆员工"), values.loginEmployeeName, false},
        {QStringLiteral("版本号"), QString::number(values.clientVersionNo), false},
        {QStringLiteral("客服人员 QQ"), values.qqNo, true},
    };
}

int SystemInfoControlWidth(int barWidth, int entryCount)
{
    // Each entry gets two equal controls out of its share of the bar, less an 8-pixel gap: a
    // 1000-pixel bar with 5 entries gives 1000 / 10 - 8 = 92.
    return entryCount > 0 ? barWidth / (2 * entryCount) - 8 : 0;
}

QList<SystemInfoPlacement> SystemInfoPlacements(int barWidth, int entryCount)
{
    const int width = SystemInfoControlWidth(barWidth, entryCount);
    QList<SystemInfoPlacement> placements;
    int x = 0;
    // Each entry takes 8 + 2 × width: with width 92, captions start at 8, 200, 392 and values at
    // 100, 292, 484.
    for (int i = 0; i < entryCount; ++i) {
        x += 8;
        SystemInfoPlacement placement;
        placement.captionLeft = x;
        x += width;
        placement.valueLeft = x;
        x += width;
        placements << placement;
    }
    return placements;
}

QString SystemInfoCaption(const QString &caption, const std::function<QString(const QString &)> &translate)
{
    // "客服人员 QQ" is two words of the language table.
    QStringList words = caption.split(QLatin1Char(' '));
    // Without a translator the words pass unchanged; the full-width colon is appended either way.
    if (translate) {
        for (QString &word : words)
            word = translate(word);
    }
    return words.join(QLatin1Char(' ')) + QStringLiteral("：");
}

} // namespace shell
