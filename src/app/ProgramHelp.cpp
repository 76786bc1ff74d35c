/*
 * Builds and shows the program's help. InstallProgramHelp must run once at startup: it registers
 * the help resource, the viewer used by windows, the shared Help menu with its handler, and an
 * application-wide F1 filter. ShowHelpPage keeps one browser window and refills it each time from
 * the bundled HTML page. At marker comments in that page it puts a shortcut table read from the
 * menu bars open at that moment and a list of the data folders. The About box text lists the same
 * folders.
 */
#include "app/ProgramHelp.h"

#include "store/DataLocations.h"
#include "store/Startup.h"
#include "toolkit/LMainWindow.h"
#include "toolkit/LQtText.h"
#include "toolkit/LWindow.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTextBrowser>
#include <map>

namespace {

const char* const kProgramName = "Stintwise Time Sheet";

// Escapes the HTML special characters through Qt so menu labels and folder paths show literally.
std::string Escaped(const std::string& text) { return FromQt(ToQt(text).toHtmlEscaped()); }

// Menu title, item label (mnemonics removed) and key of every menu item with
// a key, from the menu bars of the program's main windows, without repeats.
std::map<std::string, std::string> MenuShortcuts() {
    // The map keeps rows sorted by "Menu: Item"; an item seen in two windows keeps the key found
    // last. Only a menu's own actions are read, not those of nested submenus.
    std::map<std::string, std::string> shortcuts;  // "Menu: Item" -> key
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QMainWindow*>(widget);
        // menuWidget is tested rather than menuBar, because QMainWindow::menuBar creates a bar
        // when there is none.
        if (!window || !window->menuWidget()) continue;
        for (QAction* menuAction : window->menuBar()->actions()) {
            if (!menuAction->menu()) continue;
            const QString menuTitle = menuAction->text().remove(QLatin1Char('&'));
            for (QAction* item : menuAction->menu()->actions()) {
                if (item->shortcut().isEmpty()) continue;
                const QString label = item->text().remove(QLatin1Char('&'));
                shortcuts[FromQt(menuTitle + QStringLiteral(": ") + label)] =
                    FromQt(item->shortcut().toString(QKeySequence::NativeText));
            }
        }
    }
    return shortcuts;
}

std::string ShortcutTable() {
    std::string html = "<table cellpadding=\"3\">";
    auto row = [&html](const std::string& key, const std::string& what) {
        html += "<tr><td><b>" + Escaped(key) + "</b></td><td>" + Escaped(what) + "</td></tr>";
    };
    // Menu shortcuts come first, then fixed rows for keys that no menu shows.
    for (const auto& [item, key] : MenuShortcuts()) row(key, item);
    row("F2", "Rename the selected task");
    row("Enter", "Edit the selected entry");
    row("Escape", "Cancel a dialog");
    return html + "</table>";
}

std::string FolderList() {
    auto item = [](const std::string& what, const std::string& folder) {
        return "<li>" + Escaped(what) + ": <code>" + Escaped(folder) + "</code></li>";
    };
    return "<ul>" + item("Accounts, tasks, options and time sheets", ApplicationDataFolder()) +
           item("Settings (window places, email settings, report choices)", SettingsFolder()) +
           item("Temporary files", CacheFolder()) + "</ul>";
}

// Replaces only the first occurrence; when the mark is missing the page stays as it is.
void Fill(std::string& page, const std::string& mark, const std::string& content) {
    const size_t at = page.find(mark);
    if (at != std::string::npos) page.replace(at, mark.size(), content);
}

// F1 in any window, message boxes and file choosers included: the help page
// at the window's topic (LWindow::SetHelpTopic), else at its top.
class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only plain F1 is taken and consumed; any other key, or F1 with a modifier, goes on to
        // normal handling.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
            static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // The topic is a property of the top-level window; a watched object that is not a widget
        // gives an empty topic, which ShowHelpPage turns into "main".
        ShowHelpPage(widget ? FromQt(widget->window()->property(LWindow::kHelpTopicProperty).toString()) : "");
        return true;
    }
};

void RunHelpMenu(LWindow& window, int command) {
    switch (command) {
        case kCmdHelpContents: ShowHelpPage(window.HelpTopic()); break;
        case kCmdHelpShortcuts: ShowHelpPage("shortcuts"); break;
        case kCmdHelpAbout: ShowAboutBox(window); break;
        default: break;
    }
}

}  // namespace

void InstallProgramHelp() {
    Q_INIT_RESOURCE(help);
    LWindow::SetHelpViewer(ShowHelpPage);
    LMainWindow::SetHelpMenu({{
                                  LMenuBegin("&Help"),
                                  {kCmdHelpContents, "Stintwise Time Sheet &Help", "F1"},
                                  {kCmdHelpShortcuts, "&Keyboard Shortcuts", ""},
                                  LMenuSeparator(),
                                  {kCmdHelpAbout, "&About Stintwise Time Sheet", ""},
                                  LMenuEnd(),
                              },
                              RunHelpMenu});
    // The static pointer makes a second call install no second filter; the filter is parented to
    // the application.
    static HelpKeyFilter* helpKey = nullptr;
    if (!helpKey) qApp->installEventFilter(helpKey = new HelpKeyFilter(qApp));
}

std::string HelpPageHtml() {
    QFile file(QStringLiteral(":/help/stintwise-help.html"));
    // A missing resource gives an empty page, so the browser shows nothing.
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::string page = file.readAll().toStdString();
    Fill(page, "<!--shortcuts-->", ShortcutTable());
    Fill(page, "<!--folders-->", FolderList());
    return page;
}

void ShowHelpPage(const std::string& topic) {
    // The QPointer turns null when the browser deletes itself on close, so the next call builds a
    // new one at the default size.
    static QPointer<QTextBrowser> browser;
    if (!browser) {
        browser = new QTextBrowser;
        browser->setAttribute(Qt::WA_DeleteOnClose);
        browser->setObjectName(QStringLiteral("HelpPage"));
        browser->setWindowTitle(QStringLiteral("Stintwise Time Sheet Help"));
        browser->setOpenExternalLinks(true);
        browser->resize(720, 640);
    }
    // Rebuilt each time: the shortcuts and folders are those of this moment.
    browser->setHtml(ToQt(HelpPageHtml()));
    // An empty topic scrolls to the "main" anchor.
    browser->scrollToAnchor(ToQt(topic.empty() ? "main" : topic));
    browser->show();
    browser->raise();
    browser->activateWindow();
}

std::string AboutText() {
    return std::string(kProgramName) + "\nVersion " + kProgramVersion +
           "\n\nCopyright 2026 Orvane Software. Proprietary licence: all rights reserved.\n\n"
           "Your data (back it up with File, Backup Data):\n" +
           ApplicationDataFolder() + "\n\nSettings:\n" + SettingsFolder() + "\n\nTemporary files:\n" + CacheFolder();
}

void ShowAboutBox(LWindow& owner) { owner.MessageBox(std::string("About ") + kProgramName, AboutText()); }
