// The download window against a local HTTP server: progress, cancel, cut answers, resume, limits, schemes.
#include "QtTestApp.h"
#include "TestHttpServer.h"

#include "core/DataSet.h"
#include "core/IniFile.h"
#include "forms/MessageDialog.h"
#include "metadata/Language.h"
#include "shell/InterfaceLanguage.h"
#include "shell/uHttpTool.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Deterministic filler: letters step by 7 and shift by one every 251 bytes, so the content depends
// on the offset instead of repeating every 26 bytes.
QByteArray Body(int size)
{
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i)
        body[i] = char('a' + (i * 7 + i / 251) % 26);
    return body;
}

// An empty array for a missing or unreadable file, so a comparison with the expected body simply
// fails.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records the error messages; `onError` runs after each, once the message is "closed".
struct ErrorLog {
    QStringList titles;
    std::function<void()> onError;
    // Each message is recorded as title and detail on two lines; onError is queued with a
    // zero-delay timer so it runs from the event loop after the responder has returned, not inside
    // it.
    forms::ScopedMessageResponder responder{[this](const forms::MessageRequest &r) {
        titles << r.title + QLatin1Char('\n') + r.detail;
        if (onError)
            QTimer::singleShot(0, onError);
        return forms::MessageAnswer{true, {}, false};
    }};
};

class DownloadWindow : public ::testing::Test {
protected:
    // Every test writes into this folder, so without it no file check would mean anything.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString target() const { return dir.filePath(QStringLiteral("file.bin")); }
    // Nothing of the download is left in the folder.
    void expectNothingLeft() const { EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()); }

    // Declaration order also makes http be destroyed first, while the application still exists.
    QApplication &app = testApp();   // before the server's sockets
    QTemporaryDir dir;
    TestHttpServer http;
};

TEST_F(DownloadWindow, ShowsProgressAndMovesTheCompleteFileIntoPlace)
{
    const QByteArray body = Body(300 * 1024);
    // 300 KiB in 32 KiB chunks is ten writes 10 ms apart, enough for the three or more progress
    // calls checked below.
    http.serve(QStringLiteral("/f"), {.body = body, .chunkBytes = 32 * 1024, .chunkDelayMs = 10});
    shell::TfrmHttpTool form;
    form.ServerPathName = http.url(QStringLiteral("/f"));
    form.LocalPathName = target();
    QList<qint64> received;
    QList<qint64> totals;
    bool partialWhileRunning = false;
    QObject::connect(&form, &shell::TfrmHttpTool::progressed, [&](qint64 bytes, qint64 total) {
        received << bytes;
        totals << total;
        // True if at some moment the data sat only in the partial file, i.e. the target appears
        // only once the file is complete.
        partialWhileRunning |= QFile::exists(form.PartialFileName()) && !QFile::exists(target());
    });
    form.exec();
    EXPECT_TRUE(form.IsOK) << form.ErrorText.toStdString();
    EXPECT_EQ(ReadFile(target()), body);
    EXPECT_FALSE(QFile::exists(form.PartialFileName()));
    EXPECT_TRUE(partialWhileRunning);
    ASSERT_GE(received.size(), 3);
    EXPECT_TRUE(std::is_sorted(received.cbegin(), received.cend()));
    // A first report below the full size proves progress is shown during the transfer, not only at
    // its end.
    EXPECT_LT(received.first(), body.size());
    EXPECT_EQ(received.last(), body.size());
    EXPECT_EQ(totals.last(), body.size());
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());
}

TEST_F(DownloadWindow, CancelLeavesNoFile)
{
    // 1 MiB in 8 KiB chunks 20 ms apart takes about 2.5 s, so the cancel lands long before the
    // end.
    http.serve(QStringLiteral("/slow"), {.body = Body(1024 * 1024), .chunkBytes = 8 * 1024, .chunkDelayMs = 20});
    shell::TfrmHttpTool form;
    form.ServerPathName = http.url(QStringLiteral("/slow"));
    form.LocalPathName = target();
    QObject::connect(
        &form, &shell::TfrmHttpTool::progressed, &form, [&form] { form.btnCancel->click(); }, Qt::QueuedConnection);
    form.exec();
    EXPECT_FALSE(form.IsOK);
    expectNothingLeft();
}

TEST_F(DownloadWindow, CutAnswerIsRefusedAndTheOldFileKept)
{
    // A file already at the target, which a failed download must leave as it is.
    const QByteArray old("the file before");
    {
        QFile file(target());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    const QByteArray body = Body(200 * 1024);
    http.serve(QStringLiteral("/cut"), {.body = body, .cutFirstAnswerAt = 50 * 1024});
    ErrorLog errors;
    // Once the error is answered, closes the modal window still open, so DownloadFile returns.
    errors.onError = [] { QApplication::activeModalWidget()->close(); };
    EXPECT_FALSE(shell::DownloadFile(http.url(QStringLiteral("/cut")), target()));
    ASSERT_EQ(errors.titles.size(), 1);
    EXPECT_TRUE(errors.titles.first().contains(http.url(QStringLiteral("/cut"))))
        << errors.titles.first().toStdString();
    EXPECT_TRUE(errors.titles.first().contains(target()));
    EXPECT_EQ(ReadFile(target()), old);
    // Only the old file remains: no partial file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("file.bin")});
}

// "重新下载" after a cut answer: continued with a byte range where the server allows it, else from the start.
TEST_F(DownloadWindow, RetryResumesWhereTheServerAllows)
{
    for (const bool ranges : {true, false}) {
        SCOPED_TRACE(ranges ? "ranges" : "no ranges");
        const QString path = ranges ? QStringLiteral("/resumable") : QStringLiteral("/whole");
        const QByteArray body = Body(256 * 1024);
        http.serve(path, {.body = body, .ranges = ranges, .cutFirstAnswerAt = 100 * 1024});
        shell::TfrmHttpTool form;
        form.ServerPathName = http.url(path);
        form.LocalPathName = target();
        ErrorLog errors;
        // Answers the error by pressing the retry button, which makes the second request.
        errors.onError = [&form] { form.btnReDo->click(); };
        form.exec();
        EXPECT_TRUE(form.IsOK) << form.ErrorText.toStdString();
        EXPECT_EQ(errors.titles.size(), 1);
        EXPECT_EQ(ReadFile(target()), body);
        EXPECT_FALSE(QFile::exists(form.PartialFileName()));
        QList<TestHttpServer::Request> requests;
        for (const TestHttpServer::Request &r : http.requests())
            if (r.path == path)
                requests << r;
        ASSERT_EQ(requests.size(), 2);
        EXPECT_TRUE(requests[0].range.isEmpty());
        EXPECT_TRUE(requests[1].range.startsWith("bytes="));
        // The range looks like "bytes=N-": mid(6) drops the prefix and chopped(1) the dash, e.g.
        // "bytes=102400-" gives 102400, which is above 0 because part of the body was kept.
        EXPECT_GT(requests[1].range.mid(6).chopped(1).toLongLong(), 0);
        // 206 only where the server honours ranges; with 200 the client has to start over, and the
        // body check above shows it did.
        EXPECT_EQ(requests[1].status, ranges ? 206 : 200);
        // Removed so the next pass starts without the file this pass left.
        QFile::remove(target());
    }
}

// Too big, announced or found out while receiving: refused at once, no retry, nothing kept.
TEST_F(DownloadWindow, FileOverTheLimitIsRefused)
{
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "not announced");
        const QString path = announced ? QStringLiteral("/big") : QStringLiteral("/big-unannounced");
        // 64 KiB against a 10 KiB limit; when the size is not announced, it is only found out
        // while receiving, 4 KiB at a time.
        http.serve(path, {.body = Body(64 * 1024), .announceSize = announced, .chunkBytes = 4096, .chunkDelayMs = 1});
        shell::TfrmHttpTool form;
        form.ServerPathName = http.url(path);
        form.LocalPathName = target();
        form.MaxBytes = 10 * 1024;
        ErrorLog errors;
        // Starts true so the check below fails if no error ever arrives.
        bool retryOffered = true;
        // Reads the retry button's state at the moment of the error, then closes the window.
        errors.onError = [&] {
            retryOffered = form.btnReDo->isEnabled();
            form.close();
        };
        form.exec();
        EXPECT_FALSE(form.IsOK);
        EXPECT_FALSE(retryOffered);
        ASSERT_EQ(errors.titles.size(), 1);
        EXPECT_TRUE(errors.titles.first().contains(QStringLiteral("上限"))) << errors.titles.first().toStdString();
        expectNothingLeft();
    }
}

TEST_F(DownloadWindow, OnlyHttpAddressesAreFetched)
{
    http.serve(QStringLiteral("/f"), {.body = Body(100)});
    // The last ':' section of the server's root address is its port, used to aim a non-HTTP scheme
    // at the same live server.
    const QString port = http.url(QString()).section(QLatin1Char(':'), -1);
    for (const QString &address :
         {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1:%1/f").arg(port),
          QStringLiteral("javascript:alert(1)"), QStringLiteral("127.0.0.1/f")}) {
        SCOPED_TRACE(address.toStdString());
        ErrorLog errors;
        errors.onError = [] { QApplication::activeModalWidget()->close(); };
        EXPECT_FALSE(shell::DownloadFile(address, target()));
        EXPECT_EQ(errors.titles.size(), 1);
        expectNothingLeft();
    }
    // The server recorded no request for any of the addresses.
    EXPECT_TRUE(http.requests().isEmpty());
}

// The window speaks the language the user chose, from the system data kept on disk: it opens before (or
// without) any exchange with the server.
TEST_F(DownloadWindow, SpeaksTheChosenLanguageFromTheCachedSystemData)
{
    const QString data = dir.filePath(QStringLiteral("SoftwareData"));
    const QString configIni = data + QStringLiteral("/Config.ini");
    // No copy on disk yet: nothing changes and nothing fails.
    EXPECT_EQ(shell::UseCachedInterfaceLanguage(data, configIni), QString());

    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/SystemData")));
    core::DataSet languages;
    languages.addField(QStringLiteral("Chinese"), core::FieldKind::WideString, 200);
    languages.addField(QStringLiteral("English"), core::FieldKind::WideString, 200);
    languages.createDataSet();
    languages.appendRowUnlogged({QStringLiteral("下载文件"), QStringLiteral("Download file")});
    languages.appendRowUnlogged({QStringLiteral("重新下载"), QStringLiteral("Download again")});
    languages.appendRowUnlogged({QStringLiteral("取消"), QStringLiteral("Cancel")});
    ASSERT_EQ(languages.saveToFile(data + QStringLiteral("/SystemData/SystemLanguage.CacheData")), QString());
    // Flag 1 selects the second column, English, as the texts checked below expect.
    core::IniWriteString(configIni, QStringLiteral("Language"), QStringLiteral("LanguageFlag"), QStringLiteral("1"));

    EXPECT_EQ(shell::UseCachedInterfaceLanguage(data, configIni), QString());
    {
        shell::TfrmHttpTool form;
        EXPECT_EQ(form.btnReDo->text(), QStringLiteral("Download again"));
        // The translated word with the key hint appended.
        EXPECT_EQ(form.btnCancel->text(), QStringLiteral("Cancel (Esc)"));
        form.show();   // closed before the download starts: no request is made
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Download file"));
    }
    // The language index is global; set back to 0 so later tests see the first column.
    metadata::SetLanguageIndex(0);
    EXPECT_TRUE(http.requests().isEmpty());
}

}   // namespace
