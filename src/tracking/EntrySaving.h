#pragma once

#include "tracking/EntryValidation.h"
#include "store/TimeSheetFile.h"

// Storing a hand entry (the entry dialog and `stint entry add|edit`). The
// checks first run without locks, so that the overnight question is asked
// while no other process waits; then they run again under the exclusive
// locks of the day files the change writes and of the days around it, and the
// write follows at once: two entries for the same period stored at the same
// moment cannot both pass.
//
// `original` is the stored entry an edit replaces (null for a new entry). An
// edit is one rewrite of its day file; an edit that changes the date is a
// MoveEntry between the two day files. An accepted entry equal to the
// original writes nothing. When the write fails the verdict is the message
// "Entry Not Recorded" (EntryWriteFailedText) and nothing was changed.
EntryVerdict StoreEntryForm(const EntryForm& form, const TimeSheetEntry& opened, const TimeSheetEntry* original,
                            const TimeSheetFolders& folders, EntryCheckSource& data, Questioner& questioner);

// The text of a failed hand-entry write, in the words of a failed stop.
std::string EntryWriteFailedText(const TimeSheetEntry& entry);

// Keeps the duration and start of a hand entry just added: "New Entry" and
// `stint entry add` propose the next one after it.
void RememberLastEntry(const TimeSheetEntry& entry);
