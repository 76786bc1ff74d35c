// SMTP replies as a server sends them, read from a real socket.
#include <sys/socket.h>
#include <unistd.h>

#include "FuzzInput.h"
#include "delivery/SmtpClient.h"
#include "delivery/SmtpConnection.h"
#include "store/AtomicFile.h"
#include "store/ProgressReporter.h"

namespace {
// The reply in one socket of a pair whose other end is closed.
bool Serve(std::string_view reply, SmtpConnection& connection) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    WriteAll(pair[1], reply);
    close(pair[1]);
    connection.socket = pair[0];
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view reply = AsText(data, size < 65536 ? size : 65536);
    SilentProgress process;
    int code = 0;
    {
        SmtpConnection connection;
        std::string text;
        // Only the parse is under test; any result is fine as long as the text stays bounded.
        if (Serve(reply, connection)) static_cast<void>(ReadSmtpReply(process, connection, &code, &text));
        Require(text.size() <= 259);
    }
    {
        SmtpConnection connection;
        bool startTls = false;
        if (Serve(reply, connection)) static_cast<void>(ReadEhloReply(process, connection, &startTls, &code));
    }
    return 0;
}
