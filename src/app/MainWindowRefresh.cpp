// Picking up what `stint` or another copy of the program changed: the
// one-second tick compares the stamps of the data folders and re-reads only
// what changed.
#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "store/TimeSheetFile.h"

void MainWindow::WatchData() {
    recordsWatch_.Watch({store_.accounts.Folder(), store_.tasks.Folder()});
    const std::string dayFile = DayFilePath(store_.timeSheets, store_.user, displayedDay_);
    const std::string userFolder = dayFile.substr(0, dayFile.rfind('/') + 1);
    dayWatch_.Watch({userFolder, dayFile});
    watchedDay_ = displayedDay_;
}

void MainWindow::PollDataChange() {
    // Not while the user answers a question, edits a task's name or has a menu open.
    if (!filled_ || IsBlockedByAnotherWindow() || GetTreeView(kTaskTree)->IsEditingLabel()) return;
    if (watchedDay_ != displayedDay_) WatchData();  // another day is shown: its own file counts
    const bool records = recordsWatch_.Changed();
    const bool day = dayWatch_.Changed();
    if (records) {
        FillAccountDropDowns(ChosenAccount(), GetItemText(kDayAccountDropDown));
        ShowTrackerState();
        RefreshTaskTree();
    }
    // The selected entry stays selected whichever folder changed.
    if (records || day) RefreshDayListKeepingSelection();
}
