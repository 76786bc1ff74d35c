/*
 * Opens the maker's help pages and knowledge-base articles in the user's default browser, by
 * appending a help topic or an article number to a fixed base address.
 */
#include "toolkit/HelpPages.h"

#include "toolkit/LQtText.h"

#include <QDesktopServices>
#include <QUrl>

const char* const kFaxGatewaysPage = "https://www.orvanesoft.com/stintwise/fax-gateways";

namespace {
void OpenPage(const std::string& address) { QDesktopServices::openUrl(QUrl(ToQt(address))); }
}  // namespace

// The topic is appended as it stands, so it should be a plain path segment such as "faxnumber".
void OpenHelpTopic(const std::string& topic) { OpenPage("https://www.orvanesoft.com/help/stintwise/" + topic); }

void OpenKnowledgeBaseArticle(int article) {
    OpenPage("https://www.orvanesoft.com/kb/article/" + std::to_string(article));
}
