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
    // Paints text (fonts, pictures): the tool then runs as a Qt GUI application
    // on the offscreen platform, with no display needed.
    bool paints = false;
};

void RegisterCliCommand(CliCommand command);
const QList<CliCommand> &CliCommands();

struct CliCommandRegistrar {
    explicit CliCommandRegistrar(CliCommand command) { RegisterCliCommand(std::move(command)); }
};

// The account password for a command that talks to the supplier's server. It
// never goes on the command line, where every user could see it: a file
// (PASSWORD=... or the bare password on its first line), standard input, or the
// environment variable ORBELIN_PASSWORD. False, with the reason in *error, when
// the file cannot be read.
bool ReadCliPassword(const QString &passwordFile, bool fromStdin, QString *password, QString *error);

// A server or session error text with its line breaks (the server's "\n\r" and
// "\r") made plain "\n" for a terminal.
QString CliErrorText(QString text);

// In a cmd_*.cpp: ORBELIN_CLI_COMMAND(initDb, {"init-db", "init-db PATH", "...", &runInitDb});
#define ORBELIN_CLI_COMMAND(id, ...) static const CliCommandRegistrar cliCommand_##id(CliCommand __VA_ARGS__)
