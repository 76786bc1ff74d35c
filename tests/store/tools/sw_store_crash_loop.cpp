// Saves records and writes settings in an endless loop, for the crash-safety
// test that kills it with SIGKILL at random moments. Each round i:
//   1. the record "Counter" of the list "Crash" gets Count = i and payload fields P0..P7 of round i;
//   2. the setting Crash/Count = i, then Crash/S0..S3 with the payloads of round i;
//   3. a new record in the list "CrashNew" with Seq = i and the payload of round i.
// After each round it writes one byte to its standard output.
// On start it resumes with the round recorded in "Counter" (redoing it, since
// the kill may have cut it short).
#include <string>
#include <unistd.h>

#include "store/DataLocations.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "CrashLoopPayload.h"

int main() {
    RecordList counterList(ApplicationDataFolder(), "Crash");
    RecordList newList(ApplicationDataFolder(), "CrashNew");
    Record counter;
    counter.OpenOrCreate(counterList, "Counter");
    int round = std::max(1, counter.GetInt("Count", 0));
    for (;; ++round) {
        counter.OpenOrCreate(counterList, "Counter");
        counter.SetInt("Count", round);
        for (int j = 0; j < 8; ++j) counter.SetText("P" + std::to_string(j), CrashLoopPayload(round, j));
        if (!counter.Commit()) return 2;

        SetIntSetting("Crash", "Count", round);
        for (int j = 0; j < 4; ++j) SetSetting("Crash", "S" + std::to_string(j), CrashLoopPayload(round, j));

        Record fresh;
        fresh.CreateNew(newList);
        fresh.SetInt("Seq", round);
        fresh.SetText("Payload", CrashLoopPayload(round, 0));
        if (!fresh.Commit()) return 3;
        (void)!write(1, "r", 1);
    }
}
