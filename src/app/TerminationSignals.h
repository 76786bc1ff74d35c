#pragma once

// SIGINT and SIGTERM end the program through the normal shut-down: before
// the event loop runs they end the process at once with status 0; once it
// runs, the handler writes to a pipe that a socket notifier reads on the
// interface thread, which ends the event loops (also those of modal dialogs). SIGPIPE is ignored
// (writes to a closed connection fail with an error instead).

// Call first thing in main, before anything else can be interrupted.
void InstallTerminationHandlers();

// Call once the QCoreApplication exists: from its event loop on, a signal quits it.
void QuitEventLoopOnTermination();
