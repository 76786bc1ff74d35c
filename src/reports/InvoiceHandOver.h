#pragma once

#include <string>

// The invoicing program that turns an invoice file into an invoice: an
// executable of this name on PATH.
inline constexpr const char* kInvoicingProgram = "quillbill";

struct InvoiceHandOverResult {
    bool started = false;
    std::string message;  // what to tell the user when not started
};

// Starts the invoicing program with "--deleteimportfile", "--createinvoice"
// and the file's path as separate arguments (no shell), without waiting for
// it to end; it deletes the file itself. When it cannot be started the file
// is removed and the message says which program is missing and that the
// invoice file was not handed over.
InvoiceHandOverResult HandInvoiceToInvoicingProgram(const std::string& invoicePath);
