#pragma once

#include <map>
#include <string>
#include <vector>

// The command table of `stint`. Each command group lives in its own file and
// registers its commands with a static CliRegistration, so adding a group
// (start/stop, report, mail, backup) is adding a file.

// Exit statuses: done, refused by the program's rules (its message on
// stderr), wrong usage.
enum CliExit { kCliDone = 0, kCliRefused = 1, kCliUsage = 2 };

struct CliArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;  // --name VALUE (or --name=VALUE); the last one given
    std::map<std::string, std::vector<std::string>> repeatedValues;  // every value of an option, in order
    std::vector<std::string> flags;                                  // --name given without a value
    bool json = false;

    bool Has(const std::string& option) const;
    std::string Value(const std::string& option, const std::string& fallback = "") const;
    // Every value given for an option that may be repeated (--attach A --attach B).
    std::vector<std::string> Values(const std::string& option) const;
};

struct CliCommand {
    std::vector<std::string> words;  // {"account", "add"}
    std::string usage;               // "NAME [--rate AMOUNT]"
    std::string summary;             // one line for --help
    std::size_t minPositional = 0;
    std::size_t maxPositional = 0;
    std::vector<std::string> valueOptions;  // options that take a value ("rate")
    std::vector<std::string> flagOptions;   // options without one ("move-tasks")
    int (*run)(const CliCommand& command, const CliArgs& args) = nullptr;
};

struct CliRegistration {
    explicit CliRegistration(std::vector<CliCommand> commands);
};

const std::vector<CliCommand>& CliCommands();

// Prints the program's message on stderr and returns kCliRefused.
int Refuse(const std::string& message);
// Prints a usage error and the command's usage on stderr; returns kCliUsage.
int UsageError(const CliCommand& command, const std::string& problem);
