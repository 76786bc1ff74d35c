/*
 * Turns the argument list of a tracking or entry command into option values, flags and positional
 * words, and provides the helpers those commands share. These are a questioner that answers from
 * --yes or --no or asks on the terminal, CR LF to LF conversion for messages, printers for
 * refusals and usage errors that return the exit code, and JSON string quoting. ParseCommandLine
 * runs first, and its error must be checked before its flags are handed to LCommandQuestioner.
 */
#include "cli/TrackingCli.h"

#include <cstdio>
#include <iostream>
#include <strings.h>
#include <unistd.h>

LCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                              const std::set<std::string>& flagOptions) {
    static const std::set<std::string> kCommonFlags = {"help", "json", "yes", "no"};
    LCommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything not starting with "--" is a positional word, including "-x" and a bare "--"; a
        // bare "--" does not end option parsing.
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            line.words.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        const std::size_t equals = name.find('=');
        if (equals != std::string::npos) {
            std::string value = name.substr(equals + 1);
            name.resize(equals);
            // The "=" form is allowed only for value options, so "--json=1" is an unknown option.
            if (!valueOptions.count(name)) {
                line.error = "unknown option --" + name;
                return line;
            }
            line.values[name] = value;
        } else if (valueOptions.count(name)) {
            if (i + 1 >= args.size()) {
                line.error = "--" + name + " needs a value";
                return line;
            }
            // The next argument is taken as the value even when it starts with "--"; a repeated
            // option keeps its last value.
            line.values[name] = args[++i];
        } else if (kCommonFlags.count(name) || flagOptions.count(name)) {
            line.flags.insert(name);
        } else {
            line.error = "unknown option --" + name;
            return line;
        }
    }
    // Checked after the whole scan, so the line is otherwise complete when this error is set.
    if (line.flags.count("yes") && line.flags.count("no")) line.error = "--yes and --no exclude each other";
    return line;
}

LCommandQuestioner::LCommandQuestioner(const LCommandLine& commandLine) {
    if (commandLine.flags.count("yes")) preset_ = 0;
    // If both flags were given, "no" is checked last and wins.
    if (commandLine.flags.count("no")) preset_ = 1;
}

std::size_t LCommandQuestioner::Ask(const std::string& title, const std::string& text,
                                    const std::vector<std::string>& buttons) {
    // The refusing answer is the last button, or index 0 when there are none; with {"Yes","No"} it
    // is 1.
    const std::size_t refuse = buttons.empty() ? 0 : buttons.size() - 1;
    if (preset_ == 0) return 0;
    if (preset_ == 1) return refuse;
    // Without a terminal on stdin, the question is printed once with a hint and then refused.
    if (!isatty(STDIN_FILENO)) {
        unanswered_ = true;
        std::cerr << title << ": " << TerminalText(text) << "\n(answer with --yes or --no)\n";
        return refuse;
    }
    for (;;) {
        std::cerr << title << ": " << TerminalText(text) << " [";
        for (std::size_t i = 0; i < buttons.size(); ++i) std::cerr << (i ? "/" : "") << buttons[i];
        std::cerr << "] " << std::flush;
        std::string answer;
        if (!std::getline(std::cin, answer)) {
            unanswered_ = true;
            return refuse;
        }
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            // An answer matches a button when it is a case-insensitive prefix of that button, and
            // the first such button wins. With {"Yes","No"}, "n" gives 1 and "YE" gives 0. An
            // empty or unmatched answer asks again.
            if (answer.size() && strncasecmp(answer.c_str(), buttons[i].c_str(), answer.size()) == 0) return i;
        }
    }
}

std::string TerminalText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped, so "a\r\nb" becomes "a\nb" and a lone CR
        // stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

int Refuse(const std::string& title, const std::string& text) {
    std::cerr << (title.empty() ? "" : title + ": ") << TerminalText(text) << "\n";
    return kExitRefused;
}

int UsageError(const std::string& message, const char* help) {
    std::cerr << "stint: " << message << "\n" << help;
    return kExitUsage;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}
