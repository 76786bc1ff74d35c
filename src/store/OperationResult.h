#pragma once

// How a long operation ended (totals, exports, sending, folder copies).
// Failed means the message was already shown through the operation's
// ProgressReporter. A result cannot be dropped unread.
enum class [[nodiscard]] OperationResult{Done, Cancelled, Failed};
