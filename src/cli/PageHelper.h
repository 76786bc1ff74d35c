#pragma once

// The PDF drawing of --pdf, --email and --fax needs Qt's painter and fonts:
// it lives in the helper program stint-pages (the same commands, built with
// the user interface library), so that stint itself starts with the core only.

// Keeps the command line, for the helper to run the same command.
void RememberCommandLine(char** argv);

// Replaces this process with the helper running the remembered command line.
// Returns only when there is no helper: beside the running stint, then in the
// installed helper folder.
void RunInPageHelper();
