/*
 * Keeps the shell's process-wide globals in one function-local static and chooses and records the
 * data folder. ChooseSoftwareDataPath tries the program folder first and then the user's data
 * folder, and SetSoftwareDataPath derives both ini file names from the folder it is given.
 */
#include "shell/ClientGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shell {

ClientGlobals &Globals()
{
    // Built on first call, so it is ready even when called during another object's static
    // initialisation.
    static ClientGlobals globals;
    return globals;
}

namespace {

bool IsWritableFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    // A probe file is the only reliable test: permission bits do not tell about read-only mounts.
    QFile probe(QDir(folder).filePath(QStringLiteral(".write-test")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

QString WithSeparator(const QString &folder)
{
    QString f = QDir::cleanPath(folder);
    // cleanPath drops a trailing slash, so "C:/App/SoftwareData/" and "C:/App/SoftwareData" both
    // end up as "C:/App/SoftwareData/".
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

} // namespace

QString ChooseSoftwareDataPath(const QString &programFolder, const QString &userDataFolder)
{
    for (const QString &base : {programFolder, userDataFolder}) {
        if (base.isEmpty())
            continue;
        const QString folder = QDir(base).filePath(QStringLiteral("SoftwareData"));
        if (IsWritableFolder(folder))
            return WithSeparator(folder);
    }
    return {};
}

void SetSoftwareDataPath(const QString &softwareDataPath)
{
    ClientGlobals &g = Globals();
    g.SoftwareDataPath = WithSeparator(softwareDataPath);
    g.ConfigIniFileName = g.SoftwareDataPath + QStringLiteral("Config.ini");
    g.UserParametersIniFileName = g.SoftwareDataPath + QStringLiteral("UserParameters.ini");
}

} // namespace shell
