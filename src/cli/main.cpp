// stint: the command-line front end over the program's core. Commands are
// registered by the files of src/cli/ (one per group); this file parses the
// command line, finds the command and runs it.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <sys/stat.h>

#include "cli/CliCommand.h"
#include "cli/PageHelper.h"
#include "store/DataLocations.h"
#include "store/Startup.h"
#include "tracking/AccountChangeNote.h"
#include "system/Restore.h"

namespace {
// Built on first use, so a CliRegistration constructed while static objects are initialised finds
// the table ready, whatever order the files initialise in.
std::vector<CliCommand>& Table() {
    static std::vector<CliCommand> table;
    return table;
}

// Joins the command words with single spaces: {"entry","add"} gives "entry add".
std::string Words(const CliCommand& command) {
    std::string words;
    for (const std::string& word : command.words) words += (words.empty() ? "" : " ") + word;
    return words;
}

void PrintCommandHelp(const CliCommand& command, FILE* out) {
    std::fprintf(out, "usage: stint %s%s%s [--json]\n  %s\n", Words(command).c_str(), command.usage.empty() ? "" : " ",
                 command.usage.c_str(), command.summary.c_str());
}

void PrintOverview(FILE* out) {
    std::fprintf(out, "usage: stint COMMAND [ARGUMENTS] [--json] [--help]\n       stint --version\n\ncommands:\n");
    for (const CliCommand& command : Table())
        std::fprintf(out, "  %-18s %s\n", Words(command).c_str(), command.summary.c_str());
    std::fprintf(out, "\nexit status: 0 done, 1 refused (message on stderr), 2 wrong usage\n");
}

// The command whose words begin the arguments, the longest match winning.
const CliCommand* FindCommand(const std::vector<std::string>& arguments) {
    const CliCommand* best = nullptr;
    for (const CliCommand& command : Table()) {
        if (command.words.size() > arguments.size()) continue;
        if (!std::equal(command.words.begin(), command.words.end(), arguments.begin())) continue;
        // Strictly longer wins, so of two matches with the same number of words the first
        // registered is kept. With {"task"} and {"task","mark"} registered, "task mark 3" finds
        // the second.
        if (!best || command.words.size() > best->words.size()) best = &command;
    }
    return best;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Splits what follows the command words; false (with the problem) on an
// unknown option, a missing value or a wrong number of arguments.
bool ParseArguments(const CliCommand& command, const std::vector<std::string>& rest, CliArgs& args, bool& help,
                    std::string& problem) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& item = rest[i];
        // Items without a leading "--" are positional, and so are items shorter than three
        // characters such as "--" or "-x".
        if (item.size() < 3 || item.compare(0, 2, "--") != 0) {
            args.positional.push_back(item);
            continue;
        }
        std::string name = item.substr(2);
        std::string value;
        bool inlineValue = false;
        if (std::size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            inlineValue = true;
        }
        // --help and --json are accepted for every command, and an inline value after them is
        // ignored.
        if (name == "help") {
            help = true;
        } else if (name == "json") {
            args.json = true;
        } else if (Contains(command.flagOptions, name) && !inlineValue) {
            args.flags.push_back(name);
        } else if (Contains(command.valueOptions, name)) {
            if (!inlineValue) {
                if (i + 1 >= rest.size()) return (problem = "--" + name + " needs a value"), false;
                value = rest[++i];
            }
            // values keeps the last occurrence for Value; repeatedValues keeps every occurrence,
            // in order, for Values.
            args.values[name] = value;
            args.repeatedValues[name].push_back(value);
        } else {
            return (problem = "unknown option --" + name), false;
        }
    }
    // A help request skips the --yes/--no and argument-count checks, so "stint entry add --help"
    // works without the required arguments.
    if (help) return true;
    if (Contains(args.flags, "yes") && Contains(args.flags, "no"))
        return (problem = "give only one of --yes and --no"), false;
    if (args.positional.size() < command.minPositional) return (problem = "missing arguments"), false;
    if (args.positional.size() > command.maxPositional) return (problem = "too many arguments"), false;
    return true;
}
}  // namespace

bool CliArgs::Has(const std::string& option) const {
    return values.count(option) || std::find(flags.begin(), flags.end(), option) != flags.end();
}

std::string CliArgs::Value(const std::string& option, const std::string& fallback) const {
    auto found = values.find(option);
    return found == values.end() ? fallback : found->second;
}

// An option that was never given yields an empty list.
std::vector<std::string> CliArgs::Values(const std::string& option) const {
    auto found = repeatedValues.find(option);
    return found == repeatedValues.end() ? std::vector<std::string>{} : found->second;
}

CliRegistration::CliRegistration(std::vector<CliCommand> commands) {
    for (CliCommand& command : commands) Table().push_back(std::move(command));
}

const std::vector<CliCommand>& CliCommands() { return Table(); }

// Prints only the message, with no program prefix, on stderr and returns kCliRefused.
int Refuse(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kCliRefused;
}

int UsageError(const CliCommand& command, const std::string& problem) {
    std::fprintf(stderr, "stint %s: %s\n", Words(command).c_str(), problem.c_str());
    PrintCommandHelp(command, stderr);
    return kCliUsage;
}

int main(int argc, char** argv) {
    // The user's locale for the first-start money format.
    std::setlocale(LC_ALL, "");
    RememberCommandLine(argv);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Without arguments the overview goes to stderr with the usage code; "--help" or "help" sends
    // it to stdout with kCliDone.
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "help") {
        PrintOverview(arguments.empty() ? stderr : stdout);
        return arguments.empty() ? kCliUsage : kCliDone;
    }
    if (arguments[0] == "--version") {
        std::printf("stint (Stintwise Time Sheet) %s\n", kProgramVersion);
        return kCliDone;
    }
    const CliCommand* command = FindCommand(arguments);
    if (!command) {
        std::fprintf(stderr, "stint: unknown command \"%s\"\n", arguments[0].c_str());
        PrintOverview(stderr);
        return kCliUsage;
    }
    CliArgs args;
    bool help = false;
    std::string problem;
    // The command words are removed, so rest holds only the command's options and positional
    // arguments.
    std::vector<std::string> rest(arguments.begin() + static_cast<long>(command->words.size()), arguments.end());
    if (!ParseArguments(*command, rest, args, help, problem)) return UsageError(*command, problem);
    if (help) {
        PrintCommandHelp(*command, stdout);
        return kCliDone;
    }
    // These steps run only when a command is about to run, never for help, version or usage
    // errors, and always in this order before it.
    RecoverInterruptedRestore(ApplicationDataFolder());
    MakeOwnFoldersPrivate();
    CompleteInterruptedAccountChange(ApplicationDataFolder());
    return command->run(*command, args);
}
