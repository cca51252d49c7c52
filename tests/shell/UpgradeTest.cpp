// The self-upgrade: signed packages fetched from a local HTTP server, checked, extracted and started
// (a harmless script stands in for the upgrade program), and the hand-over from the start-up when the
// server runs another version.
#include "QtTestApp.h"
#include "ShellServer.h"
#include "TestHttpServer.h"

#include "core/IniFile.h"
#include "core/PackageSignature.h"
#include "forms/MessageDialog.h"
#include "shell/ClientGlobals.h"
#include "shell/MainWindow.h"
#include "shell/StartUp.h"
#include "shell/ZipExtract.h"
#include "shell/uHttpTool.h"
#include "shell/uUpgradeSystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// The script writes this relative name in its working folder; the tests look for it in the data
// folder, which is where the program must run.
const QString Marker = QStringLiteral("upgrade-started.txt");
// The stand-in for the upgrade program: it only leaves a marker in its working folder.
const QByteArray HarmlessProgram = "#!/bin/sh\necho started > " + Marker.toLatin1() + "\n";

// mode holds Unix permission bits; the default 0644 leaves the entry non-executable.
struct ZipEntry {
    QString name;
    QByteArray content;
    unsigned mode = 0644;
};

// Builds the archive as a file in a temporary folder and returns its bytes. The result is empty if
// the archive cannot be opened, and the folder is removed on return.
QByteArray MakeZip(const QList<ZipEntry> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.zip"));
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const ZipEntry &e : entries) {
        // With 0 as the last argument the source does not free the buffer, so each entry's content
        // must stay alive until zip_close; the referenced entries list ensures that.
        zip_source_t *source = zip_source_buffer(archive, e.content.constData(), zip_uint64_t(e.content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // The high 16 bits carry the Unix mode together with the regular-file type 0100000. For
        // example, 0755 stores (0100755) << 16, which is how the executable bit reaches the
        // extracted file.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(0100000 | e.mode) << 16);
    }
    // The archive is written to disk only here, so the file is read after this call.
    zip_close(archive);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// SignFile works on a path, so the package bytes are written to a temporary file first; the error
// text is not used.
QByteArray Signature(const QByteArray &package, const QByteArray &secretKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p"));
    WriteFile(path, package);
    QString error;
    return core::SignFile(path, secretKey, &error);
}

// The detached program starts in its own time.
bool WaitForFile(const QString &path)
{
    // Waits at most ten seconds and handles events in 50 ms slices, so the test's sockets and
    // timers keep running meanwhile.
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(path) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return QFileInfo::exists(path);
}

struct MessageLog {
    QStringList texts;
    // Every message dialog is answered at once and its title and detail recorded, so tests run
    // without a user and can check that no message appeared.
    forms::ScopedMessageResponder responder{[this](const forms::MessageRequest &r) {
        texts << r.title + QLatin1Char('\n') + r.detail;
        return forms::MessageAnswer{true, {}, false};
    }};
};

class Upgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        // Each test gets a fresh key pair; the public key goes into the globals as base64, and
        // TearDown clears it again.
        keys = core::NewSigningKeyPair();
        shell::Globals().UpgradePublicKey = QString::fromLatin1(keys.publicKey.toBase64());
        shell::SetSoftwareDataPath(dataDir.path());
        package = MakeZip(
            {{QStringLiteral("UpgradeSystem"), HarmlessProgram, 0755}, {QStringLiteral("docs/readme.txt"), "read me"}});
        ASSERT_FALSE(package.isEmpty());
    }
    void TearDown() override { shell::Globals().UpgradePublicKey.clear(); }

    void servePackage(const QByteArray &signature)
    {
        // The designated initializer leaves the other Resource fields at their defaults: the body
        // is sent at once, ranges are on and the size is announced.
        http.serve(QStringLiteral("/site/UpgradeSystem.zip"), {.body = package});
        http.serve(QStringLiteral("/site/UpgradeSystem.zip.sig"), {.body = signature});
    }
    QString link() const { return http.url(QStringLiteral("/site")); }
    QString data(const QString &name) const { return QDir(dataDir.path()).filePath(name); }
    QString fetchAndStart()
    {
        // Returns an empty text when the program was started, or the refusal text otherwise.
        return shell::FetchAndStartUpgradeProgram(link(), dataDir.path(), shell::UpgradePublicKey());
    }

    // Members are built in declaration order, so the application exists before http's QTcpServer,
    // and http, declared last, is destroyed first.
    QApplication &app = testApp();   // before the server's sockets
    QTemporaryDir dataDir;
    core::SigningKeyPair keys;
    QByteArray package;
    TestHttpServer http;
};

TEST_F(Upgrade, SignedPackageIsExtractedAndStarted)
{
    servePackage(Signature(package, keys.secretKey));
    EXPECT_EQ(fetchAndStart(), QString());
    EXPECT_TRUE(WaitForFile(data(Marker)));
    EXPECT_TRUE(QFileInfo(data(QStringLiteral("UpgradeSystem"))).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(data(QStringLiteral("readme.txt"))));   // the zip's folders are not kept
    EXPECT_FALSE(QFileInfo::exists(data(QStringLiteral("UpgradeSystem.zip"))));
    EXPECT_FALSE(QFileInfo::exists(data(QStringLiteral("UpgradeSystem.zip.sig"))));
}

// Signed with another key, or changed after signing: deleted, nothing started.
TEST_F(Upgrade, BadSignatureIsRefusedAndThePackageDeleted)
{
    QByteArray tampered = Signature(package, keys.secretKey);
    // Flipping the lowest bit of one byte makes a signature that was valid no longer match.
    tampered[3] = char(tampered[3] ^ 1);
    const struct {
        const char *name;
        QByteArray signature;
    } cases[] = {{"other key", Signature(package, core::NewSigningKeyPair().secretKey)},
                 {"changed", tampered},
                 {"not a signature", "hello"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Serving the same paths again replaces the previous case's resources.
        servePackage(c.signature);
        const QString refusal = fetchAndStart();
        EXPECT_TRUE(refusal.contains(QStringLiteral("签名"))) << refusal.toStdString();
        // After each refusal no file is left in the data folder, neither the package nor its
        // signature.
        EXPECT_EQ(QDir(dataDir.path()).entryList(QDir::Files), QStringList());
    }
    // Gives any program that was wrongly started time to leave its marker.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_FALSE(QFileInfo::exists(data(Marker)));
}

TEST_F(Upgrade, NoDownloadLinkIsSaidPlainly)
{
    // Both an empty link and a link with a non-HTTP scheme are refused with the same message,
    // before anything is written.
    for (const QString &link : {QString(), QStringLiteral("file:///srv/site")}) {
        const QString refusal = shell::FetchAndStartUpgradeProgram(link, dataDir.path(), shell::UpgradePublicKey());
        EXPECT_TRUE(refusal.contains(QStringLiteral("升级下载地址"))) << refusal.toStdString();
    }
    EXPECT_EQ(QDir(dataDir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(Upgrade, PresentUpgradeProgramIsStartedWithoutDownload)
{
    // The program is placed ready in the data folder with its execute bits, so no request should
    // reach the server.
    ASSERT_TRUE(WriteFile(data(QStringLiteral("UpgradeSystem")), HarmlessProgram));
    QFile::setPermissions(data(QStringLiteral("UpgradeSystem")),
                          QFile::permissions(data(QStringLiteral("UpgradeSystem"))) | QFile::ExeOwner | QFile::ExeUser);
    EXPECT_EQ(fetchAndStart(), QString());
    EXPECT_TRUE(WaitForFile(data(Marker)));
    // The requests list is empty, which shows the present program was used without any download.
    EXPECT_TRUE(http.requests().isEmpty());
}

TEST_F(Upgrade, MissingPackageLeavesTheWindowWithTheManualInstructions)
{
    MessageLog messages;
    // Nothing is served under this link's UpgradeSystem.zip path, so the download gets a 404.
    shell::Globals().ApplicationExeDownloadLink = link();
    shell::TfrmUpgradeSystem form;
    QTimer closer;
    // The user closes the failed download window, then the upgrade window.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *download = qobject_cast<shell::TfrmHttpTool *>(QApplication::activeModalWidget());
            download && !download->ErrorText.isEmpty())
            download->close();
        else if (!form.ErrorText.isEmpty())
            form.close();
    });
    // The timer fires every 50 ms while exec() runs its modal loop.
    closer.start(50);
    form.exec();
    EXPECT_FALSE(form.UpgradeStarted);
    EXPECT_TRUE(form.ErrorText.startsWith(QStringLiteral("无法下载文件。"))) << form.ErrorText.toStdString();
    // The error text names the full package address, built from the link and "/UpgradeSystem.zip".
    EXPECT_TRUE(form.ErrorText.contains(link() + QStringLiteral("/UpgradeSystem.zip")));
    EXPECT_EQ(form.lblUrl->toolTip(), link());
    EXPECT_TRUE(form.lblUrl->text().contains(QStringLiteral("href=")));
    // The manual instructions show this executable's path with native separators.
    EXPECT_EQ(form.lblExePath->text(), QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(QDir(dataDir.path()).entryList(QDir::Files), QStringList());
}

TEST(UpgradePackage, EntriesLeavingTheFolderRefuseThePackage)
{
    // The names cover a parent step, a nested escape, an absolute Unix path, a drive letter and a
    // backslash parent step.
    for (const QString &name : {QStringLiteral("../evil"), QStringLiteral("a/../../evil"), QStringLiteral("/tmp/evil"),
                                QStringLiteral("C:/evil"), QStringLiteral("..\\evil")}) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        const QString zip = QDir(dir.path()).filePath(QStringLiteral("in/p.zip"));
        QDir().mkpath(QFileInfo(zip).path());
        ASSERT_TRUE(WriteFile(zip, MakeZip({{QStringLiteral("UpgradeSystem"), "x"}, {name, "evil"}})));
        const QString target = QDir(dir.path()).filePath(QStringLiteral("in/UpgradeSystem"));
        EXPECT_FALSE(shell::ExtractZip(zip, target).isEmpty());
        // A refused package leaves only the zip beside it and nothing in the folder above.
        EXPECT_EQ(QDir(QFileInfo(zip).path()).entryList(QDir::Files), QStringList{QStringLiteral("p.zip")});
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
}

TEST(UpgradeHandOver, ConfigIniNamesLinkProgramAndPackage)
{
    QTemporaryDir dir;
    const QString ini = QDir(dir.path()).filePath(QStringLiteral("Config.ini"));
    // The hand-over stores the link, the program's file name without its folder, and the package
    // name.
    shell::WriteUpgradeHandOver(ini, QStringLiteral("https://dl.example/yc"),
                                QStringLiteral("/opt/yc/yanchuan.client.exe"));
    const auto key = [&](const char *name) {
        return core::IniReadString(ini, QStringLiteral("Application"), QLatin1String(name));
    };
    EXPECT_EQ(key("ApplicationExeDownloadLink"), QStringLiteral("https://dl.example/yc"));
    EXPECT_EQ(key("MainSoftwareFileName"), QStringLiteral("yanchuan.client.exe"));
    EXPECT_EQ(key("CompressedFile"), QStringLiteral("yanchuan.zip"));
    // The package name is the base name with ".zip" appended.
    EXPECT_EQ(shell::CompressedFileName(QStringLiteral("yanchuan")), QStringLiteral("yanchuan.zip"));
}

// A server of another version: the start-up writes the hand-over, shows the upgrade window, which fetches,
// checks and starts the upgrade program, and the client ends.
TEST_F(Upgrade, ServerOfAnotherVersionHandsOverToTheUpgradeProgram)
{
    servePackage(Signature(package, keys.secretKey));
    ShellServer server({}, [this](appserver::ServerSettings &settings) {
        // The server reports a version one above the client's and names the test server's site as
        // the download link.
        settings.versionNo = shell::ClientVersionNo + 1;
        settings.applicationExeDownloadLink = link();
    });
    shell::ClientGlobals &g = shell::Globals();
    g.ServerHost = QStringLiteral("127.0.0.1");
    g.ServerPort = server.port();
    g.ServerTls = false;
    MessageLog messages;
    QString windowCaption;
    QString shownLink;
    QTimer watcher;
    // The upgrade window runs modally inside RunAfterShowStartUp, so its caption and link are
    // captured while it is visible.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<shell::TfrmUpgradeSystem *>(w); form && form->isVisible() && form->lblUrl) {
                windowCaption = form->windowTitle();
                shownLink = form->lblUrl->toolTip();
            }
    });
    watcher.start(10);
    shell::TfrmMain main;
    // The start-up returns false: the client ends instead of going on to the login.
    EXPECT_FALSE(shell::RunAfterShowStartUp(main));
    EXPECT_EQ(windowCaption, QStringLiteral("升级系统"));
    EXPECT_EQ(shownLink, link());
    EXPECT_EQ(g.ApplicationExeDownloadLink, link());
    // The link is also written to the Application section of Config.ini for the upgrade program.
    EXPECT_EQ(core::IniReadString(g.ConfigIniFileName, QStringLiteral("Application"),
                                  QStringLiteral("ApplicationExeDownloadLink")),
              link());
    EXPECT_TRUE(WaitForFile(data(Marker)));
    // The whole hand-over raised no message dialog.
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
}

}   // namespace
