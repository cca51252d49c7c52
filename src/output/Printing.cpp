// Printing through LibreOffice (workbook to PDF, run headless) and the system print service (lp).
#include "output/Printing.h"

#include "metadata/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <unistd.h>

namespace output {
namespace Internal {

constexpr int ConversionTimeoutMs = 180'000;
constexpr int PollMs = 200;

// Tries soffice, then libreoffice, on the search path; returns empty when neither is found.
QString officeProgram()
{
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// One LibreOffice profile per user, reused so that later conversions start quickly; a lock keeps two
// conversions from sharing it at once.
QString officeProfileFolder() { return QDir::temp().filePath(QStringLiteral("yanchuan-office-%1").arg(getuid())); }

// Runs a program to its end; false with an error text on failure, cancel or timeout.
bool runProgram(const QString &program, const QStringList &arguments, Progress *progress, QString &error, int timeoutMs)
{
    // stderr is merged into stdout so a failing program's messages become the error text.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        error = process.errorString();
        return false;
    }
    int waited = 0;
    // Waits in 200 ms slices and reports the count of slices so far to progress. A cancel or the
    // timeout kills the process and waits for it to end before returning false.
    while (!process.waitForFinished(PollMs)) {
        waited += PollMs;
        if ((progress && !progress->step(waited / PollMs)) || waited >= timeoutMs) {
            process.kill();
            process.waitForFinished();
            error = waited >= timeoutMs ? QStringLiteral("timed out") : CancelledText();
            return false;
        }
    }
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // A program that exits nonzero without output reports its exit code instead.
        error = output.isEmpty() ? QStringLiteral("exit code %1").arg(process.exitCode()) : output;
        return false;
    }
    return true;
}

} // namespace Internal

QString ConvertToPdf(const QString &workbookPath, const QString &pdfPath, Progress *progress)
{
    const QString office = Internal::officeProgram();
    if (office.isEmpty())
        return metadata::Translate(QStringLiteral("未找到LibreOffice，无法转换为PDF。请安装 libreoffice-calc-nogui。"));
    QTemporaryDir outFolder;
    if (!outFolder.isValid())
        return metadata::Translate(QStringLiteral("无法写入文件：")) + QDir::tempPath();
    const QString profile = Internal::officeProfileFolder();
    // One lock per profile folder. A lock older than the conversion timeout counts as stale, and
    // the wait for it is bounded by the same 180 s.
    QLockFile lock(profile + QStringLiteral(".lock"));
    lock.setStaleLockTime(Internal::ConversionTimeoutMs);
    if (!lock.tryLock(Internal::ConversionTimeoutMs))
        return metadata::Translate(QStringLiteral("另一个打印任务正在进行，请稍后重试。"));
    if (progress)
        progress->begin(metadata::Translate(QStringLiteral("转换为PDF")), 0);
    // LibreOffice takes the profile as a file URL; the input path is made absolute.
    const QStringList arguments = {
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
        QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
        QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), outFolder.path(),
        QFileInfo(workbookPath).absoluteFilePath()};
    QString error;
    const bool ran = Internal::runProgram(office, arguments, progress, error, Internal::ConversionTimeoutMs);
    if (progress)
        progress->end();
    // A cancel returns CancelledText unchanged so callers can compare against it; other failures
    // are wrapped in the conversion message.
    if (!ran)
        return error == CancelledText() ? error
                                        : metadata::Translate(QStringLiteral("LibreOffice无法转换该文件：")) + error;
    // LibreOffice names its output after the input's base name inside outFolder. The copy to
    // pdfPath has to happen before outFolder is deleted at the end of this function. An existing
    // pdfPath is removed first because QFile::copy does not overwrite.
    const QString produced = QDir(outFolder.path()).filePath(QFileInfo(workbookPath).completeBaseName() + QStringLiteral(".pdf"));
    QFile::remove(pdfPath);
    if (!QFileInfo::exists(produced) || !QFile::copy(produced, pdfPath))
        return metadata::Translate(QStringLiteral("LibreOffice无法转换该文件：")) + workbookPath;
    return {};
}

QStringList AvailablePrinters()
{
    const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    if (lpstat.isEmpty())
        return {};
    QString error;
    QProcess process;
    // lpstat -d prints the default destination on a line with a colon; -e lists one destination
    // name per line, without spaces. Output is read after waiting at most 10 s.
    process.start(lpstat, {QStringLiteral("-d"), QStringLiteral("-e")});
    process.waitForFinished(10'000);
    QStringList printers;
    QString defaultPrinter;
    for (const QString &line : QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon >= 0 && line.contains(QLatin1String("default")))
            defaultPrinter = line.mid(colon + 1).trimmed();
        else if (!line.trimmed().isEmpty() && !line.contains(QLatin1Char(' ')))
            printers.append(line.trimmed());
    }
    // The default moves to the front only if it was also listed.
    if (printers.removeAll(defaultPrinter) > 0)
        printers.prepend(defaultPrinter);
    return printers;
}

QString SendPdfToPrinter(const QString &pdfPath, const QString &printer)
{
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty())
        return metadata::Translate(QStringLiteral("未找到系统打印服务（lp），请安装 cups-client。"));
    QStringList arguments;
    if (!printer.isEmpty())
        arguments << QStringLiteral("-d") << printer;
    // The "--" keeps a PDF path that starts with "-" from being read as an option.
    arguments << QStringLiteral("--") << pdfPath;
    QString error;
    // Sending has no progress and a fixed 60 s limit.
    if (!Internal::runProgram(lp, arguments, nullptr, error, 60'000))
        return metadata::Translate(QStringLiteral("打印机不可用：")) + error;
    return {};
}

PrintResult PrintWorkbook(const QString &workbookPath, const QString &printer, Progress *progress)
{
    const QFileInfo info(workbookPath);
    // The PDF is written beside the workbook with the same base name, replacing any file of that
    // name. keptFile is the workbook when conversion fails and the PDF when sending fails.
    const QString pdfPath = info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    QString error = ConvertToPdf(workbookPath, pdfPath, progress);
    if (!error.isEmpty())
        return {error, workbookPath};
    error = SendPdfToPrinter(pdfPath, printer);
    if (!error.isEmpty())
        return {error, pdfPath};
    return {};
}

} // namespace output
