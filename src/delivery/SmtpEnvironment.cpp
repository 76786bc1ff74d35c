/*
 * Holds the one process-wide SmtpEnvironment, made with its defaults on first use. Tests replace
 * or reset it, and readers get it by reference.
 */
#include "delivery/SmtpEnvironment.h"

namespace {
SmtpEnvironment& Environment() {
    static SmtpEnvironment environment;
    return environment;
}
}  // namespace

const SmtpEnvironment& CurrentSmtpEnvironment() { return Environment(); }

void SetSmtpEnvironmentForTesting(const SmtpEnvironment& environment) { Environment() = environment; }

void ResetSmtpEnvironment() { Environment() = SmtpEnvironment{}; }
