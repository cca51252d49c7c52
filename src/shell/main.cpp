// yanchuan: the desktop client.
#include "core/IniFile.h"
#include "forms/ClientState.h"
#include "metadata/Language.h"
#include "server/ClientDataConnection.h"
#include "shell/ClientGlobals.h"
#include "shell/InterfaceLanguage.h"
#include "shell/MainWindow.h"
#include "shell/StartUp.h"
#include "shell/uHttpTool.h"
#include "web/EmbeddedBrowser.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// The maker's server, used unless the developer settings or the command line name another.
const QString CloudServerHost = QStringLiteral("cloud.yanchuan.local");

void ReadSettings(const QCommandLineParser &args)
{
    shell::ClientGlobals &g = shell::Globals();
    g.ApplicationPath = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    QString dataPath = args.value(QStringLiteral("data"));
    if (dataPath.isEmpty())
        dataPath = shell::ChooseSoftwareDataPath(g.ApplicationPath,
                                                 QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    else
        QDir().mkpath(dataPath);
    shell::SetSoftwareDataPath(dataPath);
    // Developer settings live beside the other settings instead of at a fixed path of one machine.
    const QString developerIni = g.SoftwareDataPath + QStringLiteral("DeveloperConfig.ini");
    const bool local = core::IniReadString(developerIni, QStringLiteral("ServerSetting"),
                                           QStringLiteral("ConnectToLocalIP")) == QStringLiteral("1");
    g.ServerHost = local ? shell::LocalServerHost : CloudServerHost;
    g.IsInDevelopment = core::IniReadString(developerIni, QStringLiteral("Debug"), QStringLiteral("IsInDevelopment")) ==
                        QStringLiteral("1");
    if (args.isSet(QStringLiteral("host")))
        g.ServerHost = args.value(QStringLiteral("host"));
    if (args.isSet(QStringLiteral("port")))
        g.ServerPort = quint16(args.value(QStringLiteral("port")).toUInt());
    // Plain TCP only to this machine, unless the developer settings say otherwise.
    const QString useTls = core::IniReadString(developerIni, QStringLiteral("ServerSetting"), QStringLiteral("UseTls"));
    g.ServerTls = useTls.isEmpty() ? !shell::IsLoopbackHost(g.ServerHost) : useTls == QStringLiteral("1");
    g.ServerCaFile = core::IniReadString(developerIni, QStringLiteral("ServerSetting"), QStringLiteral("TlsCaFile"));
    if (args.isSet(QStringLiteral("tls-ca"))) {
        g.ServerTls = true;
        g.ServerCaFile = args.value(QStringLiteral("tls-ca"));
    }
    // Downloads: the largest file accepted; the upgrade key is overridable for test builds and test sites.
    bool sizeOk = false;
    const qint64 maxBytes =
        core::IniReadString(g.ConfigIniFileName, QStringLiteral("Download"), QStringLiteral("MaxBytes")).toLongLong(&sizeOk);
    if (sizeOk && maxBytes > 0)
        g.MaxDownloadBytes = maxBytes;
    g.UpgradePublicKey = core::IniReadString(developerIni, QStringLiteral("Upgrade"), QStringLiteral("PublicKey"));
    forms::SetIsInDevelopment(g.IsInDevelopment);
}

int DownloadIntoDataFolder(const QString &address)
{
    // The address's last segment, never a path: "..%2F.." must not leave the folder.
    QString name = QFileInfo(QUrl(address).fileName()).fileName();
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        name = QStringLiteral("download");
    const QString target = QDir(shell::Globals().SoftwareDataPath).filePath(QStringLiteral("Downloads/") + name);
    // The window speaks the user's language, from the system data kept on disk (no server is asked).
    shell::UseCachedInterfaceLanguage(shell::Globals().SoftwareDataPath, shell::Globals().ConfigIniFileName);
    return shell::DownloadFile(address, target) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    web::PrepareBrowserProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yanchuan"));
    QApplication::setApplicationDisplayName(shell::ApplicationTitle);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({QStringLiteral("host"), QStringLiteral("Application server host."), QStringLiteral("host")});
    args.addOption({QStringLiteral("port"), QStringLiteral("Application server port (605)."), QStringLiteral("port")});
    args.addOption({QStringLiteral("data"), QStringLiteral("SoftwareData folder."), QStringLiteral("folder")});
    args.addOption({QStringLiteral("tls-ca"), QStringLiteral("Speak TLS and trust the server's certificate (or CA) in this file."), QStringLiteral("file")});
    // A developer's check of the download window: fetch one address into the data folder and end.
    args.addOption({QStringLiteral("download"), QStringLiteral("Download the address into the SoftwareData folder and exit."),
                    QStringLiteral("address")});
    args.process(app);
    ReadSettings(args);
    if (shell::Globals().SoftwareDataPath.isEmpty())
        return 2;
    if (args.isSet(QStringLiteral("download")))
        return DownloadIntoDataFolder(args.value(QStringLiteral("download")));

    shell::ConnectClientSeams();
    shell::RegisterFormClasses();
    shell::TfrmMain main;
    // The main window appears, maximised, once the start-up has finished: shown before, it stood empty
    // and small behind the account-set and login forms. Closing those forms must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    int exitCode = 0;
    QTimer::singleShot(64, &main, [&] {
        if (!shell::RunAfterShowStartUp(main)) {
            exitCode = 1;
            main.close();
            QCoreApplication::exit(1);
            return;
        }
        QApplication::setQuitOnLastWindowClosed(true);
    });
    const int loopCode = QApplication::exec();
    server::DestroyBaseClientDataConnection();
    return exitCode ? exitCode : loopCode;
}
