/*
 * Builds a shell command for the stint executable, sends stdin, stdout and stderr through files in
 * the temporary home, and returns the status RunCommand reports together with both captured texts.
 */
#include "StintRun.h"

#include "support/TempHome.h"

namespace {
std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    // Each embedded single quote ends the quoted run, adds an escaped quote and starts a new run,
    // so every argument reaches stint unchanged.
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
}  // namespace

StintResult RunStint(const TempHome& home, const std::vector<std::string>& arguments, const std::string& input) {
    std::string command = std::string("LC_ALL=C.UTF-8 ") + SW_BINARY_DIR + "/stint";
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    const std::string in = home.Path() + "/in", out = home.Path() + "/out", err = home.Path() + "/err";
    WriteFileBytes(in, input);
    int status = RunCommand(command + " <" + Quoted(in) + " >" + Quoted(out) + " 2>" + Quoted(err));
    return {status, ReadFileBytes(out), ReadFileBytes(err)};
}
