#pragma once

#include <functional>

// Advisory whole-file locks shared with other processes (a second copy of the
// program, another user of the machine): readers shared, writers exclusive.
// A lock is waited for on a fixed schedule and is never a reason to fail: when
// the budget runs out the caller goes on without it.
enum class LockKind { Shared, Exclusive };

// Tries the lock; while it would have to wait, sleeps W ms (W starts at
// budget / 32 + 1 and doubles after every sleep) and tries again; the try
// after a sleep of W with budget <= 2 W is the last (for 10,000 ms: tries at
// 0, 313, 939, 2,191, 4,695 and 9,703 ms). Returns whether the lock is held.
// Any failure other than "would wait" ends the attempt at once.
bool LockWithBudget(int fd, LockKind kind, int budgetMs);
// The same with the sleeping done by `sleep` (tests count the waits).
bool LockWithBudget(int fd, LockKind kind, int budgetMs, const std::function<void(long ms)>& sleep);

// Releases a lock taken with LockWithBudget (closing the descriptor does too).
void Unlock(int fd);
