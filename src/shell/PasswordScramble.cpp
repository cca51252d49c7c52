/*
 * Turns each character into a four-hex-digit group and back again; the random multiplier makes the
 * same text scramble differently each time, and unscrambling divides it out.
 */
#include "shell/PasswordScramble.h"

#include <QRandomGenerator>

namespace shell {

namespace {
constexpr int MaxStoredCharacter = 273;   // 273 * 15 = 0xFFF
}

QString ScramblePassword(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() > MaxStoredCharacter)
            return {};
        const int r = int(QRandomGenerator::global()->bounded(15));
        out += QString::number(r, 16).toUpper();
        // E.g. 'A' (65) with r = 2 gives the digit 2, then 65 * 3 = 195 = 0C3, so the group is
        // 20C3.
        out += QStringLiteral("%1").arg(c.unicode() * (r + 1), 3, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString UnscramblePassword(const QString &stored)
{
    QString out;
    for (int i = 0; i + 4 <= stored.size(); i += 4) {
        bool okR = false, okV = false;
        const int r = stored.mid(i, 1).toInt(&okR, 16);
        const int v = stored.mid(i + 1, 3).toInt(&okV, 16);
        if (!okR || !okV)
            break;
        out += QChar(v / (r + 1));
    }
    return out;
}

} // namespace shell
