#pragma once
// The self-upgrade: when the server runs another version, the client fetches the separate upgrade program
// from the download site named by the server, checks its signature, starts it and ends. The upgrade window
// meanwhile tells the user how to upgrade by hand.
#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QTimer;

namespace shell {

// The release signing key's public half (base64); packages signed with its private half are accepted.
extern const char BuiltInUpgradePublicKey[];
// The key packages are checked against: the one of the settings when set, else the built-in one.
QByteArray UpgradePublicKey();

// "yanchuan.exe" -> "yanchuan.zip": the name up to its first "." and ".zip".
QString CompressedFileName(const QString &programFileName);
// Config.ini [Application]: what the upgrade program fetches and which program file it replaces.
void WriteUpgradeHandOver(const QString &configIniFileName, const QString &downloadLink, const QString &programFile);

QString UpgradeProgramFile(const QString &softwareDataPath);

// Starts the upgrade program of the data folder; when it is missing, first downloads its package and the
// package's signature, checks the signature (a bad one deletes both) and extracts the package. "" when the
// program was started, else the message for the user.
QString FetchAndStartUpgradeProgram(const QString &downloadLink, const QString &softwareDataPath,
                                    const QByteArray &publicKey);

class TfrmUpgradeSystem final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUpgradeSystem(QWidget *parent = nullptr);

    bool UpgradeStarted = false;
    QString ErrorText;   // why the upgrade program was not started

    QWidget *pnlMain = nullptr;
    QLabel *lblNotStopUpgradeSystem = nullptr;
    QLabel *lblDownloading = nullptr;
    QLabel *lblUrlCaption = nullptr;
    QLabel *lblUrl = nullptr;
    QLabel *lblManualDownloading = nullptr;
    QLabel *lblUrlCaption2 = nullptr;
    QLabel *lblUrl2 = nullptr;
    QLabel *lblUnZipCaption = nullptr;
    QLabel *lblExePath = nullptr;
    QTimer *timerForExecAfterFormShow = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildContents();
    void StartUpgrade();
};

// Shows the upgrade window modally; true when the upgrade program was started.
bool UpgradeSystem(QWidget *parent = nullptr);

}   // namespace shell
