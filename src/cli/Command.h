#pragma once
// Sub-commands of yanchuan-tool register themselves here: one file per command group.
#include <QStringList>
#include <QTextStream>

namespace cli {

struct Command {
    const char *name;    // first word on the command line: "packet", "call", "metadata"
    const char *usage;   // one or more usage lines
    int (*run)(const QStringList &args);   // args after the name; returns the exit code
};

void registerCommand(const Command &command);

// Prints "yanchuan-tool: " + message on stderr as one line; returns the exit code 1 for `return fail(...)`.
int fail(const QString &message);
QTextStream &out();

struct CommandRegistration {
    explicit CommandRegistration(const Command &command) { registerCommand(command); }
};

} // namespace cli
