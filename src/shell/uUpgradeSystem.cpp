/*
 * Fetches, verifies and starts the separate upgrade program, and shows the window that offers
 * manual upgrade meanwhile. TfrmUpgradeSystem builds its rows on first show, then a short
 * single-shot timer calls StartUpgrade. StartUpgrade runs FetchAndStartUpgradeProgram with the
 * settings' download link, the data folder and the configured or built-in public key. On success
 * the window closes itself and UpgradeSystem reports true; on failure it stays open with the
 * manual instructions.
 */
#include "shell/uUpgradeSystem.h"

#include "core/IniFile.h"
#include "core/PackageSignature.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "shell/ClientGlobals.h"
#include "shell/ZipExtract.h"
#include "shell/uHttpTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace shell {

// The private half is kept by the release manager, outside the repository (docs/operations.md).
const char BuiltInUpgradePublicKey[] = "4LZI6xzA60m4hum9goDblfXEbr+SEnxr45IAwIfUSqc=";

namespace {

using forms::Translate;

// The base name of the program file, its package in the data folder and its address under the
// download link.
const QString UpgradeProgramName = QStringLiteral("UpgradeSystem");

#ifdef Q_OS_WIN
// Windows appends ".exe" to the program file; elsewhere the name has no suffix.
const QString ProgramSuffix = QStringLiteral(".exe");
#else
const QString ProgramSuffix;
#endif

QString CannotDownload(const QString &address)
{
    return Translate(QStringLiteral("无法下载文件。")) + QStringLiteral("\r\n") + address;
}

QLabel *RowLabel(QWidget *parent, const QString &name, const QString &text, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setForegroundRole(QPalette::WindowText);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// A label showing the address; an http(s) address is a link that opens the browser.
QLabel *UrlLabel(QWidget *parent, const QString &name, const QString &address, int pointSize)
{
    // The address goes through RefuseDownloadAddress, so only an http or https address with a host
    // becomes a link.
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setToolTip(address);
    if (RefuseDownloadAddress(address).isEmpty()) {
        label->setTextFormat(Qt::RichText);
        // The href is fully URL-encoded and then HTML-escaped, and the visible text is escaped as
        // well, so quotes or angle brackets in the address cannot break the markup.
        label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(QUrl(address).toString(QUrl::FullyEncoded).toHtmlEscaped(), address.toHtmlEscaped()));
        label->setOpenExternalLinks(true);
    } else {
        // Any other address is set as plain text, so nothing in it is read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(address);
    }
    return label;
}

}   // namespace

QByteArray UpgradePublicKey()
{
    const QString configured = Globals().UpgradePublicKey;
    // A non-empty key in the settings takes precedence; only an empty setting falls back to the
    // built-in key.
    return core::DecodePublicKey(configured.isEmpty() ? QString::fromLatin1(BuiltInUpgradePublicKey) : configured);
}

QString CompressedFileName(const QString &programFileName)
{
    // The name is cut at its first dot: "a.b.exe" gives "a.zip", and a name without a dot,
    // "client", gives "client.zip".
    return programFileName.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".zip");
}

void WriteUpgradeHandOver(const QString &configIniFileName, const QString &downloadLink, const QString &programFile)
{
    const QString section = QStringLiteral("Application");
    // Only the file name is written, never its folder, and the compressed name is derived from
    // that same name.
    const QString programName = QFileInfo(programFile).fileName();
    core::IniWriteString(configIniFileName, section, QStringLiteral("ApplicationExeDownloadLink"), downloadLink);
    core::IniWriteString(configIniFileName, section, QStringLiteral("MainSoftwareFileName"), programName);
    core::IniWriteString(configIniFileName, section, QStringLiteral("CompressedFile"), CompressedFileName(programName));
}

QString UpgradeProgramFile(const QString &softwareDataPath)
{
    return QDir(softwareDataPath).filePath(UpgradeProgramName + ProgramSuffix);
}

QString FetchAndStartUpgradeProgram(const QString &downloadLink, const QString &softwareDataPath,
                                    const QByteArray &publicKey)
{
    const QString program = UpgradeProgramFile(softwareDataPath);
    // When the program is already in the data folder, all download, verification and extraction
    // steps are skipped and it is started directly.
    if (!QFileInfo::exists(program)) {
        // No link (the server has none set, or the version call failed): nothing to fetch from.
        if (!RefuseDownloadAddress(downloadLink).isEmpty())
            return Translate(QStringLiteral("服务器没有提供有效的升级下载地址。")) + QStringLiteral("\r\n") + downloadLink;
        // The package and its signature lie in the data folder, the signature under the package
        // name plus ".sig".
        const QString package = QDir(softwareDataPath).filePath(UpgradeProgramName + QStringLiteral(".zip"));
        const QString signature = package + QStringLiteral(".sig");
        // The address is the link, a slash and "UpgradeSystem.zip"; the signature is fetched from
        // that address plus ".sig".
        const QString address = downloadLink + QLatin1Char('/') + UpgradeProgramName + QStringLiteral(".zip");
        // Every failure after the package arrived removes both files, so a later attempt starts
        // again with a fresh download.
        const auto discard = [&] {
            QFile::remove(package);
            QFile::remove(signature);
        };
        if (!DownloadFile(address, package))
            return CannotDownload(address);
        if (!DownloadFile(address + QStringLiteral(".sig"), signature)) {
            discard();
            return CannotDownload(address + QStringLiteral(".sig"));
        }
        // The signature is checked before extraction, so nothing from a package that fails the
        // check is unpacked or run.
        if (const QString refusal = core::VerifyFileSignature(package, signature, publicKey); !refusal.isEmpty()) {
            discard();
            return Translate(QStringLiteral("升级包的签名无效，已删除，没有运行其中的程序。")) +
                QStringLiteral("\r\n") + refusal;
        }
        const QString extractError = ExtractZip(package, program);
        // Both files are removed once extraction has been tried, whether it succeeded or not; only
        // the extracted program stays.
        discard();
        if (!extractError.isEmpty())
            return Translate(QStringLiteral("无法解压升级包。")) + QStringLiteral("\r\n") + extractError;
        // The archive may extract without error and still not contain the program file, so its
        // presence is checked again.
        if (!QFileInfo::exists(program))
            return Translate(QStringLiteral("升级包中没有升级程序。")) + QStringLiteral("\r\n") + program;
    }
    // The program is started detached, without arguments and with the data folder as its working
    // directory, so it keeps running after this client ends.
    if (!QProcess::startDetached(program, {}, softwareDataPath))
        return Translate(QStringLiteral("无法启动升级程序。")) + QStringLiteral("\r\n") + program;
    return {};
}

TfrmUpgradeSystem::TfrmUpgradeSystem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpgradeSystem"));
    setWindowTitle(Translate(QStringLiteral("升级系统")));
    resize(720, 240);
    // A single-shot timer of 64 ms lets the window appear before StartUpgrade opens the download
    // windows.
    timerForExecAfterFormShow = new QTimer(this);
    timerForExecAfterFormShow->setSingleShot(true);
    timerForExecAfterFormShow->setInterval(64);
    connect(timerForExecAfterFormShow, &QTimer::timeout, this, &TfrmUpgradeSystem::StartUpgrade);
}

void TfrmUpgradeSystem::showEvent(QShowEvent *event)
{
    // Rows are built only on the first show; each show restarts the timer and so runs StartUpgrade
    // again.
    if (!pnlMain)
        BuildContents();
    QDialog::showEvent(event);
    timerForExecAfterFormShow->start();
}

void TfrmUpgradeSystem::BuildContents()
{
    const QString link = Globals().ApplicationExeDownloadLink;
    const QString programFile = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *rows = new QGridLayout(pnlMain);
    rows->setContentsMargins(0, 0, 0, 0);
    // rowCount() gives the next free row, so each call appends below the rows already added;
    // wholeRow spans both columns.
    const auto wholeRow = [&](QLabel *label) { rows->addWidget(label, rows->rowCount(), 0, 1, 2); };
    const auto pairRow = [&](QLabel *caption, QLabel *value) {
        const int row = rows->rowCount();
        rows->addWidget(caption, row, 0);
        rows->addWidget(value, row, 1);
    };
    wholeRow(lblNotStopUpgradeSystem = RowLabel(pnlMain, QStringLiteral("lblNotStopUpgradeSystem"),
                                                Translate(QStringLiteral("系统需要升级才能正常工作。"))));
    wholeRow(lblDownloading = RowLabel(pnlMain, QStringLiteral("lblDownloading"),
                                       Translate(QStringLiteral("系统正在从官方网站上下载新版本。"))));
    pairRow(lblUrlCaption = RowLabel(pnlMain, QStringLiteral("lblUrlCaption"),
                                     Translate(QStringLiteral("官方网站下载地址：")), true),
            lblUrl = UrlLabel(pnlMain, QStringLiteral("lblUrl"), link, 12));
    wholeRow(lblManualDownloading = RowLabel(pnlMain, QStringLiteral("lblManualDownloading"),
                                             Translate(QStringLiteral("您也可以手动升级。手动升级方式："))));
    // The package of the client itself, as the hand-over names it.
    const QString packageAddress = link + QLatin1Char('/') + CompressedFileName(QFileInfo(programFile).fileName());
    pairRow(lblUrlCaption2 =
                RowLabel(pnlMain, QStringLiteral("lblUrlCaption2"), Translate(QStringLiteral("下载压缩包：")), true),
            lblUrl2 = UrlLabel(pnlMain, QStringLiteral("lblUrl2"), packageAddress, 10));
    pairRow(lblUnZipCaption =
                RowLabel(pnlMain, QStringLiteral("lblUnZipCaption"), Translate(QStringLiteral("解压并覆盖到：")), true),
            lblExePath = RowLabel(pnlMain, QStringLiteral("lblExePath"), programFile));
    QFont pathFont = lblExePath->font();
    pathFont.setPointSize(10);
    lblExePath->setFont(pathFont);
    lblExePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The value column takes all spare width, so long addresses and paths get the room.
    rows->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 8, 32, 8);
    layout->addWidget(pnlMain);
    layout->addStretch();
    // The width is kept; only the height is fitted to the rows.
    resize(width(), pnlMain->sizeHint().height() + 8 + 88);
}

void TfrmUpgradeSystem::StartUpgrade()
{
    ErrorText = FetchAndStartUpgradeProgram(Globals().ApplicationExeDownloadLink, Globals().SoftwareDataPath,
                                            UpgradePublicKey());
    if (ErrorText.isEmpty()) {
        // The flag is set before the window closes, so UpgradeSystem reads true after exec
        // returns.
        UpgradeStarted = true;
        // Queued, so the dialog is accepted after this timer slot has returned rather than from
        // inside it.
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
        return;
    }
    // The window stays with the manual instructions; closing it ends the program.
    forms::ShowErrorMessage(ErrorText);
}

bool UpgradeSystem(QWidget *parent)
{
    // exec blocks until the window closes, either by its own accept after a successful start or by
    // the user.
    TfrmUpgradeSystem form(parent);
    form.exec();
    return form.UpgradeStarted;
}

}   // namespace shell
