#pragma once
// Shared pieces of the output tests: a GUI application for fonts, temporary folders, fixture paths.
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace outputtest {

inline QGuiApplication &guiApp()
{
    static int argc = 1;
    static char name[] = "yc_output_tests";
    static char *argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    return *app;
}

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(YC_SOURCE_DIR_FALLBACK "/tests/output/fixtures/") + name;
}

// The text of one part of an .xlsx package (unzip is not needed: the test reads it through Qt's process).
inline QString runTool(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(120000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline bool hasProgram(const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

} // namespace outputtest
