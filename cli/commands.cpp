/*
 * Keeps the list of subcommands that each cmd_*.cpp registers through a static
 * CliCommandRegistrar, and holds helpers those commands share: reading the account password,
 * making server error text fit a terminal, writing timestamped log lines with optional 24-bit
 * colour, and telling whether a stream is a terminal. The list is a function-local static, so it
 * exists before the first registrar's constructor calls RegisterCliCommand, whatever order the
 * files' static objects are built in.
 */
#include "cli/commands.h"

#include "core/settings.h"

#include <QDateTime>
#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace
{
QList<CliCommand> &registry()
{
    static QList<CliCommand> commands;
    return commands;
}
} // namespace

void RegisterCliCommand(CliCommand command)
{
    registry().append(std::move(command));
}
const QList<CliCommand> &CliCommands()
{
    return registry();
}

namespace
{
QString firstLine(QFile &file)
{
    return QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}
} // namespace

// Only an unreadable file gives false. ReadPasswordFile is tried first, and when it yields nothing
// the file's first line is taken as the bare password. If stdin cannot be opened, *password is
// left as it was and the call still returns true.
bool ReadCliPassword(const QString &passwordFile, bool fromStdin, QString *password, QString *error)
{
    if (!passwordFile.isEmpty()) {
        QFile f(passwordFile);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            *error = QStringLiteral("cannot read %1: %2").arg(passwordFile, f.errorString());
            return false;
        }
        *password = ReadPasswordFile(passwordFile);
        if (password->isEmpty())
            *password = firstLine(f);
    } else if (fromStdin) {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly | QIODevice::Text))
            *password = firstLine(in);
    } else {
        *password = qEnvironmentVariable("ORBELIN_PASSWORD");
    }
    return true;
}

QString CliErrorText(QString text)
{
    // The pair "\n\r" is turned into "\n" before any lone "\r" is, so "a\n\rb\rc" becomes
    // "a\nb\nc"; the other order would give "a\n\nb\nc".
    return text.replace(QLatin1String("\n\r"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void WriteCliLogLine(QTextStream &out, const QString &text, LogColor color, bool bold, bool colour)
{
    const QString line = LogLineText(QDateTime::currentDateTime(), text);
    if (colour) {
        const quint32 rgb = LogColorRgb(color);
        // This is a 24-bit foreground colour: rgb 0xFF8000 with bold gives
        // "\x1b[1;38;2;255;128;0m". The reset follows the text and comes before the newline.
        out << QStringLiteral("\x1b[%1;38;2;%2;%3;%4m")
                   .arg(bold ? 1 : 0)
                   .arg(rgb >> 16)
                   .arg((rgb >> 8) & 0xFF)
                   .arg(rgb & 0xFF)
            << line << "\x1b[0m\n";
    } else {
        out << line << '\n';
    }
    // Each line is flushed at once, so log lines appear immediately and in order with what other
    // streams write.
    out.flush();
}

bool CliIsTerminal(FILE *file)
{
    return isatty(fileno(file)) == 1;
}
