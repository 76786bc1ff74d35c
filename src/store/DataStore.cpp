#include "store/DataStore.h"

#include "store/RegionalOptions.h"
#include "store/DataLocations.h"
#include "store/TimeSheetFile.h"

DataStore MakeDataStore(const std::string& dataFolder, const std::string& cacheFolder, const std::string& user) {
    DataStore store;
    store.dataFolder = dataFolder;
    store.accounts = RecordList(dataFolder, "Accounts");
    store.tasks = RecordList(dataFolder, "Tasks");
    store.options = RecordList(dataFolder, "Options");
    store.timeSheets = {JoinPath(dataFolder, "TimeSheets"), cacheFolder};
    store.user = user;
    store.regional.optionsLocation = dataFolder;
    return store;
}

DataStore OpenProgramDataStore() {
    DataStore store = MakeDataStore(ApplicationDataFolder(), CacheFolder(), LoginName());
    store.regional.dateOrder = DateOrderFromLocale();
    LoadRegionalSettings(store.regional);
    // An entry moved to another day by a process killed half-way is in one
    // of its two day files again before anything reads them.
    FinishInterruptedMoves(store.timeSheets, store.user);
    return store;
}
