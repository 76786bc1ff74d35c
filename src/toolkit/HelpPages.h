#pragma once

#include <string>

// The maker's web pages that the delivery dialogs link to, opened in the
// user's browser.
extern const char* const kFaxGatewaysPage;

// Opens the help page of a dialog's help topic ("emailprompt", "faxnumber" ...).
void OpenHelpTopic(const std::string& topic);
// Opens a knowledge-base article by its number.
void OpenKnowledgeBaseArticle(int article);
