#pragma once

// What a user does in the account list window to delete one account with
// its tasks: select its row, delete (confirming both questions), close.
#include <string>

#include "support/ui/ScriptedPrompter.h"

void DeleteAccountInList(WindowDriver& list, ScriptedPrompter& prompter, const std::string& account);
