#pragma once
// Code 39 barcodes: the character set, the element patterns and the picture.
#include <QImage>
#include <QString>

namespace output {

// Nine elements, bar first, "0" narrow and "1" wide; empty for a character outside the set ("0"-"9", "A"-"Z",
// "-", "$", "%", "*"; lower-case letters as upper-case).
QString Code39Pattern(QChar c);
// Picture width for the text framed by "*": margin, then per character a narrow gap and its nine elements.
int Code39Width(const QString &text, int margin = 8, int narrow = 2);
// The barcode picture (white background, bars, readable text under the ordinary characters).
QImage DrawCode39(const QString &text, int height = 100);

} // namespace output
