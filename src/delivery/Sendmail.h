#pragma once

#include "store/OperationResult.h"

struct EmailMessage;
class ProgressReporter;

// Hands the message to the local mail tool: "sendmail" on PATH, else
// /usr/sbin/sendmail, started without a shell as
//   sendmail -f <sender> -oi -t
// with the message on its standard input. Cancelled: the tool is stopped
// before it sees the end of the message. Failed: with the message shown (the
// tool could not be started, stopped reading or reported failure).
OperationResult SendViaSendmail(ProgressReporter& process, const EmailMessage& message);
