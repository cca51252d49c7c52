#include "Command.h"

#include <QCoreApplication>
#include <memory>
#ifdef YC_WITH_OUTPUT
#include <QGuiApplication>   // barcodes are drawn with fonts
#endif
#include <cstdio>
#include <vector>

namespace cli {

static std::vector<Command> &commands()
{
    static std::vector<Command> all;
    return all;
}

void registerCommand(const Command &command) { commands().push_back(command); }

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

int fail(const QString &message)
{
    QTextStream err(stderr);
    err << "yanchuan-tool: " << QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
    return 1;
}

static int usage()
{
    QTextStream err(stderr);
    err << "usage:\n";
    for (const Command &c : commands())
        err << c.usage << "\n";
    return 2;
}

} // namespace cli

int main(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> app;
#ifdef YC_WITH_OUTPUT
    // Drawing barcodes needs Qt's fonts: only the commands that draw get a GUI application (on the offscreen
    // platform, a command-line tool never opens a window); the others stay quiet core applications.
    const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (command == "code39" || command == "template") {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
#endif
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty())
        return cli::usage();
    const QString name = args.takeFirst();
    for (const cli::Command &c : cli::commands()) {
        if (name == QLatin1String(c.name)) {
            const int code = c.run(args);
            cli::out().flush();
            return code;
        }
    }
    return cli::usage();
}
