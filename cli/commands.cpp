#include "cli/commands.h"

namespace {
QList<CliCommand> &registry()
{
    static QList<CliCommand> commands;
    return commands;
}
} // namespace

void RegisterCliCommand(CliCommand command) { registry().append(std::move(command)); }
const QList<CliCommand> &CliCommands() { return registry(); }
