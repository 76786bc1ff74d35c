/*
 * Hands a finished invoice file to the invoicing program. It starts the program with posix_spawnp,
 * which searches PATH, passing the flags and the path as separate argv entries. When the spawn
 * fails, the file is unlinked and NotHandedOver builds the user's message: a missing program for
 * ENOENT, the strerror text otherwise. A detached thread reaps the child once it ends.
 */
#include "reports/InvoiceHandOver.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace {
std::string NotHandedOver(int error) {
    std::string program = kInvoicingProgram;
    if (error == ENOENT)
        return "The invoicing program \"" + program +
               "\" is not installed (it was not found on the PATH). The invoice file was not handed over.";
    return "The invoicing program \"" + program + "\" could not be started (" + std::strerror(error) +
           "). The invoice file was not handed over.";
}
}  // namespace

InvoiceHandOverResult HandInvoiceToInvoicingProgram(const std::string& invoicePath) {
    std::string program = kInvoicingProgram;
    std::string deleteFile = "--deleteimportfile";
    std::string createInvoice = "--createinvoice";
    // Copies give argv writable buffers that live until posix_spawnp returns.
    std::string path = invoicePath;
    // The trailing nullptr ends the argument list, as the spawn call requires.
    char* arguments[] = {program.data(), deleteFile.data(), createInvoice.data(), path.data(), nullptr};
    pid_t pid = -1;
    int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, arguments, environ);
    if (error != 0) {
        unlink(invoicePath.c_str());
        return {false, NotHandedOver(error)};
    }
    // Not waited for here; a short-lived thread collects its exit status so
    // no finished process is left behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return {true, {}};
}
