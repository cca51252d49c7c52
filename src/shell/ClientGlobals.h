#pragma once
// Process-wide state of the shell: where its files live, which server and account set it works with, the
// account set's switches and the product texts. Set during start-up. The logged-in employee, the rights
// and the caches are in the shell's ClientEnvironment; module windows get them through FormEnvironment.
#include <QString>

namespace shell {

inline constexpr int ClientVersionNo = 605;
inline const QString ApplicationTitle = QStringLiteral("砚川工商业管理系统");
// The largest file a download accepts unless Config.ini [Download] MaxBytes says otherwise.
inline constexpr qint64 DefaultMaxDownloadBytes = qint64(256) * 1024 * 1024;
inline const QString LocalServerHost = QStringLiteral("127.0.0.1");

// 127.0.0.1, ::1 or localhost: the server on this machine.
inline bool IsLoopbackHost(const QString &host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("::1") || host.startsWith(QLatin1String("127."));
}

struct ClientGlobals {
    QString ApplicationPath;            // program folder, with trailing separator
    QString SoftwareDataPath;           // with trailing separator
    QString ConfigIniFileName;
    QString UserParametersIniFileName;
    QString ServerHost = LocalServerHost;
    quint16 ServerPort = 605;
    // TLS to the server (on by default for any host but this machine), verified against ServerCaFile (the
    // server's own certificate or its CA; empty: the system's authorities).
    bool ServerTls = false;
    QString ServerCaFile;
    bool IsInDevelopment = false;

    // The upgrade: where the server says the new version is, the largest download accepted, and the
    // public key (base64) that upgrade packages are checked against (empty: the one built in).
    QString ApplicationExeDownloadLink;
    qint64 MaxDownloadBytes = DefaultMaxDownloadBytes;
    QString UpgradePublicKey;

    QString UserDatabaseName;

    bool ShelfLifeEnabled = false;
    bool UniqueCodeEnabled = true;
    bool ManufacturingEnabled = false;

    QString CompanyName;
    QString TaxpayerID;
    QString ApplicationName = ApplicationTitle;
    QString DeveloperName = QStringLiteral("砚川信息科技");
    QString QQNo;
    QString WeChatNo;
    QString SupportQQCaption;
};

ClientGlobals &Globals();

// The data folder "SoftwareData" under the program's folder when that can be written, else under the
// user's data folder. Returns the folder with a trailing separator, created; empty when neither works.
QString ChooseSoftwareDataPath(const QString &programFolder, const QString &userDataFolder);

// Fills the path globals for a data folder (with trailing separator).
void SetSoftwareDataPath(const QString &softwareDataPath);

} // namespace shell
