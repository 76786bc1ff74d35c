#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>

// Runs body(index) for index 0 .. count-1, each in its own forked child
// process, all at the same time; each child exits with body's result. Waits
// for all and returns whether every child exited with status 0. For tests
// of locking and merging between real processes.
bool RunInChildProcesses(int count, const std::function<int(int index)>& body);

// Waits up to `limit` for the child to end, then kills it (SIGKILL) and reaps
// it. Its exit status, or -1 when it did not end normally within the time.
int WaitOrKill(pid_t pid, std::chrono::milliseconds limit);
