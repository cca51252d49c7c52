// Code 39 patterns (ISO/IEC 16388) restricted to the system's set, and the barcode picture.
#include "output/Code39.h"

#include <QFont>
#include <QPainter>

namespace output {
namespace Internal {

// One table row: a character and its nine element widths as text. Code39Pattern finds it by
// scanning the table from the start.
struct PatternEntry {
    char character;
    const char *elements;
};

// Bar, space, bar, ... ; "1" wide. Space, ".", "/" and "+" of the standard are not offered.
constexpr PatternEntry Patterns[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'$', "010101000"}, {'%', "000101010"}, {'*', "010010100"},
};

// Wide is twice Narrow, the same ratio Code39Width uses, so the width it computes from Margin and
// Narrow is exactly the span DrawCode39 paints.
constexpr int Margin = 8;
constexpr int Narrow = 2;
constexpr int Wide = 4;
constexpr int TextLift = 19;     // the readable text's top, from the bottom
constexpr int ShortBarLift = 20; // ordinary bars stop this far above the bottom

// Only ASCII a-z are raised to upper case; any other character passes through unchanged and then
// finds no pattern.
QChar upcased(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? c.toUpper() : c; }

// Adds the start/stop character at both ends; a "*" already inside the text is encoded as an
// ordinary pattern too.
QString framed(const QString &text) { return QLatin1Char('*') + text + QLatin1Char('*'); }

} // namespace Internal

QString Code39Pattern(QChar c)
{
    const QChar u = Internal::upcased(c);
    for (const auto &entry : Internal::Patterns)
        if (u == QLatin1Char(entry.character))
            return QString::fromLatin1(entry.elements);
    return {};
}

// Characters without a pattern add nothing, just as DrawCode39 skips them. Example: for "A" the
// framed text "*A*" has three characters with three wide elements each. Each adds 2 + 6*2 + 3*4 =
// 26, so the width is 8 + 78 + 8 = 94.
int Code39Width(const QString &text, int margin, int narrow)
{
    int width = margin;
    for (QChar c : Internal::framed(text)) {
        const QString pattern = Code39Pattern(c);
        if (pattern.isEmpty())
            continue;
        width += narrow;
        for (QChar element : pattern)
            width += element == QLatin1Char('1') ? 2 * narrow : narrow;
    }
    return width + margin;
}

QImage DrawCode39(const QString &text, int height)
{
    // The picture is sized before anything is drawn, so empty text still gives a white image as
    // wide as the two framing characters plus the margins (8 + 26 + 26 + 8 = 68).
    QImage image(Code39Width(text, Internal::Margin, Internal::Narrow), height, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (text.isEmpty())
        return image;
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPointSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int x = Internal::Margin;
    for (QChar raw : Internal::framed(text)) {
        const QChar c = Internal::upcased(raw);
        const QString pattern = Code39Pattern(c);
        if (pattern.isEmpty())
            continue;
        const bool startStop = c == QLatin1Char('*');
        // Start/stop bars run to the last pixel row; ordinary bars stop ShortBarLift above the
        // bottom, leaving a strip for the readable character.
        const int bottom = startStop ? height - 1 : height - Internal::ShortBarLift;
        const int start = x;
        x += Internal::Narrow;
        for (int i = 0; i < pattern.size(); ++i) {
            const int w = pattern.at(i) == QLatin1Char('1') ? Internal::Wide : Internal::Narrow;
            if (i % 2 == 0)   // the 1st, 3rd, ... element is a bar
                painter.fillRect(x, 0, w, bottom, Qt::black);
            x += w;
        }
        if (!startStop) {
            // The character is drawn starting from the middle of its own bars, over a white box
            // sized by the font metrics so no bar shows behind the glyph.
            const int left = (start + x) / 2;
            const int top = height - Internal::TextLift;
            painter.fillRect(QRect(left, top, painter.fontMetrics().horizontalAdvance(c), painter.fontMetrics().height()),
                             Qt::white);
            painter.drawText(QPoint(left, top + painter.fontMetrics().ascent()), QString(c));
        }
    }
    return image;
}

} // namespace output
