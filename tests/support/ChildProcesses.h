#pragma once

#include <functional>

// Runs body(index) for index 0 .. count-1, each in its own forked child
// process, all at the same time; each child exits with body's result. Waits
// for all and returns whether every child exited with status 0. For tests
// of locking and merging between real processes.
bool RunInChildProcesses(int count, const std::function<int(int index)>& body);
