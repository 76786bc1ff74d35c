#pragma once

#include "cli/CliCommand.h"
#include "cli/CliQuestioner.h"
#include "tracking/StoredTracking.h"

// The program's data, the running-task tracker over it and the way this
// command answers the tracker's questions (--yes/--no or the terminal).
struct TrackerSession {
    explicit TrackerSession(const CliArgs& args)
        : store(OpenProgramDataStore()), data(store), questioner(args), tracker(data, questioner, store.user) {}
    DataStore store;
    StoredTracking data;
    TerminalQuestioner questioner;
    RunningTask tracker;
};
