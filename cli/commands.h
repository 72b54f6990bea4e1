#pragma once
// The subcommands of the command-line tool register themselves here.

#include <QStringList>
#include <QTextStream>
#include <functional>

struct CliCommand {
    const char *name;
    const char *usage;   // "init-db PATH"
    const char *summary; // one line for the help text
    // Arguments after the command's name; returns the exit code.
    std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)> run;
};

void RegisterCliCommand(CliCommand command);
const QList<CliCommand> &CliCommands();

struct CliCommandRegistrar {
    explicit CliCommandRegistrar(CliCommand command) { RegisterCliCommand(std::move(command)); }
};

// In a cmd_*.cpp: ORBELIN_CLI_COMMAND(initDb, {"init-db", "init-db PATH", "...", &runInitDb});
#define ORBELIN_CLI_COMMAND(id, ...) static const CliCommandRegistrar cliCommand_##id(CliCommand __VA_ARGS__)
