#pragma once
// The stored form of a remembered secret in Config.ini: each character c becomes one hex digit r
// (random 0..14) and c * (r + 1) as three hex digits. It only keeps the text from being read at a glance.
#include <QString>

namespace shell {

// Characters above code 273 do not fit the stored form: the result is then empty (nothing is remembered).
QString ScramblePassword(const QString &text);
// Stops at the first group that is not hexadecimal and keeps what was decoded so far.
QString UnscramblePassword(const QString &stored);

} // namespace shell
