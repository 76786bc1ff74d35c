#pragma once

#include <string>
#include <vector>

// The tracking and entry commands of `stint`. Each takes the arguments after
// its command words and returns the exit code (0 done, 1 refused, 2 usage).
int CommandStart(const std::vector<std::string>& args);        // stint start [ID]
int CommandStop(const std::vector<std::string>& args);         // stint stop
int CommandStatus(const std::vector<std::string>& args);       // stint status
int CommandTaskMark(const std::vector<std::string>& args);      // stint task mark ID (complete|closed) (on|off)
int CommandTaskDelete(const std::vector<std::string>& args);    // stint task delete ID
int CommandEntryAdd(const std::vector<std::string>& args);     // stint entry add
int CommandEntryDelete(const std::vector<std::string>& args);  // stint entry delete
int CommandEntryEdit(const std::vector<std::string>& args);    // stint entry edit
