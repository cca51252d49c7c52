/*
 * Checks the Code 39 encoder: the nine-element pattern for each character, the width of a drawn
 * code, the drawn picture, and an outside decoder's reading of it. The helpers runs and
 * expectedRuns turn a pixel row and a text into lists of (black, width) runs, so the two can be
 * compared directly. The numbers used throughout follow from 8-pixel margins, 2-pixel narrow and
 * 4-pixel wide elements, and a 2-pixel gap before each character. Six narrow and three wide
 * elements plus the gap make 26 pixels per character.
 */
#include "OutputTestKit.h"
#include "output/Code39.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs of equal colour along a row of the picture, from x = 0: the margins and every bar and space.
QList<QPair<bool, int>> runs(const QImage &image, int y)
{
    QList<QPair<bool, int>> result;
    for (int x = 0; x < image.width(); ++x) {
        // Grey below 128 counts as black. Each pixel either lengthens the last run or starts a new
        // one.
        const bool black = qGray(image.pixel(x, y)) < 128;
        if (!result.isEmpty() && result.last().first == black)
            ++result.last().second;
        else
            result.append({black, 1});
    }
    return result;
}

// The runs that the element patterns of "*" + text + "*" give: margin, gap, nine elements, ..., margin.
QList<QPair<bool, int>> expectedRuns(const QString &text)
{
    QList<QPair<bool, int>> result{{false, 8}};
    for (QChar c : QLatin1Char('*') + text + QLatin1Char('*')) {
        const QString pattern = output::Code39Pattern(c);
        // Characters without a pattern are skipped, as the width and drawing tests expect.
        if (pattern.isEmpty())
            continue;
        result.last().second += 2;   // the gap before the character joins the preceding white
        for (int i = 0; i < 9; ++i) {
            // A '1' in the pattern is a wide element of 4 pixels, a '0' a narrow one of 2.
            const int width = pattern[i] == QLatin1Char('1') ? 4 : 2;
            // Even positions are bars and odd ones are spaces, so each character starts and ends
            // with a bar.
            if (i % 2 == 0)
                result.append({true, width});
            else
                result.append({false, width});
        }
        // An empty white run after each character receives the next character's gap or, for the
        // last character, the closing margin.
        result.append({false, 0});
    }
    result.last().second += 8;
    return result;
}

TEST(Code39, PatternsOfTheSetHaveThreeWideElementsAndOthersNone)
{
    const QString set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-$%*");
    for (QChar c : set) {
        const QString p = output::Code39Pattern(c);
        ASSERT_EQ(p.size(), 9) << QString(c).toStdString();
        EXPECT_EQ(p.count(QLatin1Char('1')), 3) << QString(c).toStdString();
    }
    EXPECT_EQ(output::Code39Pattern(QLatin1Char('a')), output::Code39Pattern(QLatin1Char('A')));
    for (QChar c : QStringLiteral(" ./+#中"))
        EXPECT_TRUE(output::Code39Pattern(c).isEmpty()) << QString(c).toStdString();
    EXPECT_EQ(output::Code39Pattern(QLatin1Char('*')), QStringLiteral("010010100"));
    EXPECT_EQ(output::Code39Pattern(QLatin1Char('0')), QStringLiteral("000110100"));
}

TEST(Code39, WidthCountsOnlyCharactersWithAPattern)
{
    EXPECT_EQ(output::Code39Width(QStringLiteral("123")), 146);   // 16 + 26 x 5
    // Start and stop are drawn even for an empty text, so it is 16 + 2 x 26 = 68 pixels wide.
    EXPECT_EQ(output::Code39Width(QString()), 16 + 2 * 26);
    // The "." is dropped and letters fold to upper case, so both texts encode the same two
    // characters.
    EXPECT_EQ(output::Code39Width(QStringLiteral("a.b")), output::Code39Width(QStringLiteral("AB")));
    EXPECT_EQ(output::Code39Width(QStringLiteral("+++")), 16 + 2 * 26);
}

TEST(Code39, BarsFollowThePatternsAndStartStopBarsAreTaller)
{
    outputtest::guiApp();
    const QImage image = output::DrawCode39(QStringLiteral("123"));
    // 146 is the Code39Width of "123"; the height is 100.
    ASSERT_EQ(image.size(), QSize(146, 100));
    // Above the readable text every bar reaches down; compare runs bar by bar.
    const auto bars = runs(image, 10);
    QList<QPair<bool, int>> expected;
    // Zero-width runs are dropped and neighbours of one colour are joined, so the expected list
    // has the same shape that runs gives for a pixel row.
    for (const auto &run : expectedRuns(QStringLiteral("123")))
        if (run.second > 0) {
            if (!expected.isEmpty() && expected.last().first == run.first)
                expected.last().second += run.second;
            else
                expected.append(run);
        }
    EXPECT_EQ(bars, expected);
    // Ordinary bars stop 20 pixels above the bottom, start/stop bars one pixel above it.
    const int startBar = 8 + 2;             // the first bar of "*"
    const int firstDigitBar = 8 + 26 + 2;   // the first bar of "1"
    // x = 10 lies in the start character's first bar. It is dark on row 98 and light on row 99,
    // the bottom row of the 100-pixel picture.
    EXPECT_LT(qGray(image.pixel(startBar, 98)), 128);
    EXPECT_GT(qGray(image.pixel(startBar, 99)), 128);
    // x = 36 is the first bar of "1". Row 79 is still dark, and row 80 one pixel to the right is
    // light, leaving the lower 20 rows for the readable text.
    EXPECT_LT(qGray(image.pixel(firstDigitBar, 79)), 128);
    EXPECT_GT(qGray(image.pixel(firstDigitBar + 1, 80)), 128);
}

TEST(Code39, LowerCaseDrawsTheSamePictureAsUpperCase)
{
    outputtest::guiApp();
    // QImage equality compares pixels, so lower case must give the identical picture.
    EXPECT_EQ(output::DrawCode39(QStringLiteral("abc")), output::DrawCode39(QStringLiteral("ABC")));
    const QImage onlyUnknown = output::DrawCode39(QStringLiteral("..."));
    // A text of only unknown characters still gets start and stop, 68 pixels wide.
    EXPECT_EQ(onlyUnknown.width(), 16 + 2 * 26);
}

TEST(Code39, AnIndependentDecoderReadsTheBarcodes)
{
    if (!outputtest::hasProgram(QStringLiteral("zbarimg")))
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    outputtest::guiApp();
    QTemporaryDir dir;
    const QStringList values = {QStringLiteral("0"), QStringLiteral("123"), QStringLiteral("SKU-2024-0001"),
                                QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QStringLiteral("9$%-8"),
                                QStringLiteral("lower42")};
    for (const QString &value : values) {
        // One file name is reused and overwritten for each value.
        const QString path = dir.filePath(QStringLiteral("code.png"));
        ASSERT_TRUE(output::DrawCode39(value).save(path));
        int exitCode = 0;
        const QString decoded = outputtest::runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), path}, &exitCode);
        // zbarimg -q prints the symbology and the text. Drawing folds case, so "lower42" reads
        // back in upper case.
        EXPECT_EQ(decoded.trimmed(), QStringLiteral("CODE-39:") + value.toUpper()) << value.toStdString();
    }
}

} // namespace
