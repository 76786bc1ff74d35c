// Entry point of `stint`: dispatches the command words to the commands.
#include <cstdio>
#include <iostream>
#include <sys/stat.h>

#include "cli/TrackingCli.h"
#include "cli/TrackingCommands.h"

namespace {
// A group with a null name is a one-word command; otherwise the second argument must equal the
// name.
struct Command {
    const char* group;
    const char* name;
    int (*run)(const std::vector<std::string>&);
};
const Command kCommands[] = {
    {"start", nullptr, CommandStart},        {"stop", nullptr, CommandStop},
    {"status", nullptr, CommandStatus},      {"task", "mark", CommandTaskMark},
    {"task", "delete", CommandTaskDelete},   {"entry", "add", CommandEntryAdd},
    {"entry", "delete", CommandEntryDelete}, {"entry", "edit", CommandEntryEdit},
};
const char* const kHelp =
    "usage: stint <command> [options]   (stint <command> --help for its options)\n"
    "  start [ID]   stop   status   task mark   task delete   entry add   entry delete   entry edit\n";
}  // namespace

int main(int argc, char** argv) {
    umask(0);
    std::vector<std::string> args(argv + 1, argv + argc);
    // With no arguments the help is printed and the usage code returned; "--help" prints it and
    // returns kExitDone.
    if (args.empty() || args[0] == "--help") return std::cout << kHelp, args.empty() ? kExitUsage : kExitDone;
    for (const Command& command : kCommands) {
        if (args[0] != command.group) continue;
        // Commands are tried in table order. Each receives the arguments after its one or two
        // command words, so "stint task mark 3 complete on" passes {"3","complete","on"}.
        if (!command.name) return command.run({args.begin() + 1, args.end()});
        if (args.size() > 1 && args[1] == command.name) return command.run({args.begin() + 2, args.end()});
    }
    return UsageError("unknown command " + args[0], kHelp);
}
