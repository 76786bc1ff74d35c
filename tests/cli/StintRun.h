#pragma once

#include <string>
#include <vector>

class TempHome;

struct StintResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the real stint executable in the temporary home (its environment is
// this process's), with `input` on its standard input.
StintResult RunStint(const TempHome& home, const std::vector<std::string>& arguments, const std::string& input = "");
