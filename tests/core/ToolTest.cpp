// Runs the built yanchuan-tool: JSON -> packet -> JSON for every column kind, and corrupted input.
#include "core/PackageSignature.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Result of one tool run: the exit code and everything the process wrote to standard output and
// standard error, read after it ends.
struct ToolRun {
    int exitCode;
    QByteArray out, err;
};

// Starts the tool at the build-time path YC_TOOL_PATH and waits up to 60 seconds for it to finish.
ToolRun tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(YC_TOOL_PATH), args);
    p.waitForFinished(60000);
    // A run that ends abnormally reports -1, so a crash can never look like the success code 0.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

// One table with every column kind. Row 0 holds low extremes (minimum integers, the most negative
// currency, a leap day, a newline in a memo, an empty wide memo), row 1 high extremes and quoted
// text, and row 2 is all nulls. Large integers, currency and bcd are written as strings so JSON
// doubles cannot round them, and the blob is base64 text.
const char *EveryKind = R"({"fields":[
 {"name":"s","kind":"smallint","size":0},{"name":"t","kind":"shortint","size":0},{"name":"i","kind":"integer","size":0},
 {"name":"l","kind":"largeint","size":0},{"name":"b","kind":"boolean","size":0},{"name":"f","kind":"float","size":0},
 {"name":"g","kind":"single","size":0},{"name":"c","kind":"currency","size":0},{"name":"d","kind":"bcd","size":18},
 {"name":"day","kind":"date","size":0},{"name":"tm","kind":"time","size":0},{"name":"dt","kind":"datetime","size":0},
 {"name":"bl","kind":"blob","size":0},{"name":"fc","kind":"fixedchar","size":4},{"name":"st","kind":"string","size":20},
 {"name":"fw","kind":"fixedwidechar","size":2},{"name":"ws","kind":"widestring","size":20},{"name":"m","kind":"memo","size":0},
 {"name":"wm","kind":"widememo","size":0}],
"rows":[
 [-32768,-128,-2147483648,"-9223372036854775808",true,0.1,2.5,"-922337203685477.5808","123456789012345678.123456","2024-02-29","23:59:59","1999-12-31 23:59:59","3q2+7w==","ABCD","text","宽字","砚川","memo\nline",""],
 [32767,127,2147483647,"9223372036854775807",false,-1e-300,0,"0.0001","-0.5","0001-01-01","00:00:00","2099-01-01 00:00:00","","a","b","c","中文 'quote'","m","备注"],
 [null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]
]})";

} // namespace

TEST(Tool, EncodeDecodeRoundTripsEveryKindWrappedAndUnwrapped)
{
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("in.json"));
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(EveryKind);
    f.close();
    // The same JSON, parsed in-process, is the reference the decoded output must equal.
    const QJsonObject expected = QJsonDocument::fromJson(EveryKind).object();
    // Each pass encodes once without wrapping, to a file named like a cache file, and once with
    // --wrap; both must decode to the same table.
    for (const bool wrap : {false, true}) {
        const QString packet = dir.filePath(wrap ? QStringLiteral("w.packet") : QStringLiteral("r.CacheData"));
        QStringList args{QStringLiteral("packet"), QStringLiteral("encode"), json, packet};
        if (wrap)
            args << QStringLiteral("--wrap");
        const ToolRun enc = tool(args);
        // The tool's stderr is attached on failure, so the cause shows in the test log.
        ASSERT_EQ(enc.exitCode, 0) << enc.err.toStdString();
        const ToolRun dec = tool({QStringLiteral("packet"), QStringLiteral("decode"), packet});
        ASSERT_EQ(dec.exitCode, 0) << dec.err.toStdString();
        const QJsonObject got = QJsonDocument::fromJson(dec.out).object();
        // The field list, including each size, must come back unchanged.
        EXPECT_EQ(got.value(QStringLiteral("fields")), expected.value(QStringLiteral("fields"))) << wrap;
        const QJsonArray rows = got.value(QStringLiteral("rows")).toArray();
        const QJsonArray want = expected.value(QStringLiteral("rows")).toArray();
        ASSERT_EQ(rows.size(), want.size());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            for (qsizetype c = 0; c < want[r].toArray().size(); ++c) {
                QJsonValue w = want[r].toArray()[c];
                // The bcd column (index 8) is expected back as decimal text, exactly as written in
                // the input.
                if (r == 1 && c == 8)
                    w = QStringLiteral("-0.5");
                if (r == 0 && c == 8)
                    w = QStringLiteral("123456789012345678.123456");
                // Cells are compared one at a time, so a failure names the row, the column and
                // whether the packet was wrapped.
                EXPECT_EQ(rows[r].toArray()[c], w) << "row " << r << " column " << c << (wrap ? " wrapped" : "");
            }
        }
    }
}

TEST(Tool, CorruptedFilesExitNonZeroWithOneLine)
{
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("in.json"));
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(EveryKind);
    f.close();
    const QString packet = dir.filePath(QStringLiteral("p"));
    // A valid wrapped packet is written first, so the first bad input can be its first half.
    ASSERT_EQ(tool({QStringLiteral("packet"), QStringLiteral("encode"), json, packet, QStringLiteral("--wrap")}).exitCode, 0);
    QFile p(packet);
    ASSERT_TRUE(p.open(QIODevice::ReadWrite));
    QByteArray bytes = p.readAll();
    // Three bad inputs are written over the same file in turn: a truncated valid packet, a
    // seven-byte fragment and plain text.
    for (const QByteArray &bad : {bytes.left(bytes.size() / 2), QByteArray("YCDP\x01\x00\x05"), QByteArray("random garbage here")}) {
        // Truncating before each write stops bytes of the previous, longer input from staying at
        // the end of the file.
        ASSERT_TRUE(p.resize(0));
        p.seek(0);
        p.write(bad);
        p.flush();
        const ToolRun r = tool({QStringLiteral("packet"), QStringLiteral("decode"), packet});
        // Every failure must exit non-zero, print nothing on stdout and give exactly one stderr
        // line that starts with the tool name.
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("yanchuan-tool: ")) << r.err.toStdString();
    }
    // A missing input file must fail as well.
    const ToolRun missing = tool({QStringLiteral("packet"), QStringLiteral("decode"), dir.filePath(QStringLiteral("none"))});
    EXPECT_NE(missing.exitCode, 0);
    // Passing the binary packet where JSON input is expected must fail with a single error line.
    const ToolRun badJson = tool({QStringLiteral("packet"), QStringLiteral("encode"), packet, dir.filePath(QStringLiteral("o"))});
    EXPECT_NE(badJson.exitCode, 0);
    EXPECT_EQ(badJson.err.count('\n'), 1);
}

// The release's key pair and a package's signature, checked as the client checks it.
TEST(Tool, SignMakesKeysAndSignaturesTheClientAccepts)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("release.key"));
    // --new-key writes the private key to the given path and the public half beside it, with a
    // .pub suffix.
    const ToolRun made = tool({QStringLiteral("sign"), QStringLiteral("--new-key"), key});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // The private key file must not be readable by group or others.
    EXPECT_EQ(QFile::permissions(key) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_EQ(tool({QStringLiteral("sign"), QStringLiteral("--new-key"), key}).exitCode, 1);   // never overwritten
    QFile publicFile(key + QStringLiteral(".pub"));
    ASSERT_TRUE(publicFile.open(QIODevice::ReadOnly));
    // The public file is text that DecodePublicKey turns into key bytes; an empty result means it
    // could not be decoded.
    const QByteArray publicKey = core::DecodePublicKey(QString::fromLatin1(publicFile.readAll()));
    ASSERT_FALSE(publicKey.isEmpty());

    const QString package = dir.filePath(QStringLiteral("UpgradeSystem.zip"));
    QFile out(package);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("the package");
    out.close();
    // Signing writes the signature next to the package with a .sig suffix, and VerifyFileSignature
    // returns an empty string when it matches.
    const ToolRun signedRun = tool({QStringLiteral("sign"), QStringLiteral("--key"), key, package});
    ASSERT_EQ(signedRun.exitCode, 0) << signedRun.err.toStdString();
    const QString signature = package + QStringLiteral(".sig");
    EXPECT_EQ(core::VerifyFileSignature(package, signature, publicKey), QString());

    // Changing the package after signing must make verification return an error text.
    ASSERT_TRUE(out.open(QIODevice::Append));
    out.write(" changed");
    out.close();
    EXPECT_NE(core::VerifyFileSignature(package, signature, publicKey), QString());
    // The public half does not sign.
    EXPECT_EQ(tool({QStringLiteral("sign"), QStringLiteral("--key"), key + QStringLiteral(".pub"), package}).exitCode, 1);
}
