// The Help menu, the help page (F1 everywhere) and the About box.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBrowser>

#include "MainWindowFixture.h"
#include "app/ProgramHelp.h"
#include "store/DataLocations.h"
#include "support/ui/EventLoop.h"
#include "support/ui/Screenshot.h"
#include "toolkit/LMainWindow.h"
#include "toolkit/LPrompter.h"

namespace {

// Returns the first visible top-level widget named "HelpPage", cast to a QTextBrowser. It is null
// when no such page is shown or when the widget is not a QTextBrowser. The tests read its vertical
// scroll position to tell which topic the page was opened at.
QTextBrowser* HelpWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("HelpPage") && widget->isVisible())
            return qobject_cast<QTextBrowser*>(widget);
    return nullptr;
}

// The key goes to the focused widget, or to the window when nothing has focus, which is where a
// real key press would land. sendEvent delivers it at once, so its effect can be checked on the
// next line.
void PressF1(QWidget& window) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(window.focusWidget() ? window.focusWidget() : &window, &press);
}

class HelpTest : public MainWindowTest {
protected:
    // The help is installed in the constructor, before any test calls Open, so the window is built
    // with the program's Help menu and help viewer.
    HelpTest() { InstallProgramHelp(); }
    // This runs before the base destructor shuts the window down. It closes any open page and
    // clears the toolkit-wide help menu and viewer.
    ~HelpTest() override {
        if (QTextBrowser* help = HelpWindow()) help->close();
        // Other tests of this program see the toolkit without the program's help.
        LMainWindow::SetHelpMenu({});
        LWindow::SetHelpViewer({});
    }
    // Collects the texts of the menu bar's top-level actions in bar order. It assumes the window's
    // widget is a QMainWindow.
    QStringList MenuTitles() const {
        QStringList titles;
        for (QAction* menu : static_cast<QMainWindow*>(window->Widget())->menuBar()->actions()) titles << menu->text();
        return titles;
    }
};

TEST_F(HelpTest, TheHelpMenuEndsTheMenuBarAndOpensThePageTheShortcutsAndTheAboutBox) {
    AddAcmeWithDesign();
    Open();
    EXPECT_EQ(MenuTitles().last(), "&Help");
    EXPECT_EQ(MenuTitles().at(MenuTitles().size() - 2), "&Window");

    window->TriggerCommand(kCmdHelpAbout);
    const PromptRecord about = prompter.LastMessage();
    EXPECT_EQ(about.title, "About Stintwise Time Sheet");
    // Each part must appear somewhere in the About text. The folders come from the data locations
    // of the test's temporary home.
    for (const std::string& part : {std::string("Version 1.53"), std::string("Proprietary licence"),
                                    ApplicationDataFolder(), SettingsFolder(), CacheFolder()})
        EXPECT_NE(about.text.find(part), std::string::npos) << part << " in\n" << about.text;

    window->TriggerCommand(kCmdHelpShortcuts);
    QTextBrowser* help = HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "Stintwise Time Sheet Help");
    EXPECT_GT(help->verticalScrollBar()->value(), 0) << "at the shortcuts, not the top";
}

TEST_F(HelpTest, ThePageListsTheMenusKeysAndTheUsersFolders) {
    AddAcmeWithDesign();
    Open();
    const std::string page = HelpPageHtml();
    for (const std::string& part : {std::string("<b>Ctrl+T</b></td><td>Task: New Base Task...</td>"),
                                    std::string("<b>Ctrl+M</b></td><td>Window: Minimize</td>"),
                                    std::string("<b>Ctrl+Q</b></td><td>File: Exit</td>"), ApplicationDataFolder()})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    EXPECT_EQ(page.find("<!--"), std::string::npos) << "every part filled in";
}

TEST_F(HelpTest, F1OpensTheSamePageAtTheWindowsTopic) {
    AddAcmeWithDesign();
    Open();
    // These record two reference positions: the page's top and the place of the accounts topic.
    // The assert makes sure they differ, so the later checks can tell them apart.
    ShowHelpPage("");
    const int top = HelpWindow()->verticalScrollBar()->value();
    ShowHelpPage("timesheetaccounts");
    const int topicPlace = HelpWindow()->verticalScrollBar()->value();
    ASSERT_GT(topicPlace, top);
    HelpWindow()->close();

    PressF1(*window->Widget());
    QTextBrowser* help = HelpWindow();
    ASSERT_NE(help, nullptr) << "the main window has no topic: the page's top";
    EXPECT_EQ(help->verticalScrollBar()->value(), top);

    // A second window with an empty menu bar and a topic of its own. F1 there must move the help
    // page that is already open.
    LMainWindow topicWindow("Accounts", "");
    topicWindow.SetMenuBar({});
    topicWindow.SetHelpTopic("timesheetaccounts");
    topicWindow.Show();
    PressF1(*topicWindow.Widget());
    EXPECT_EQ(help->verticalScrollBar()->value(), topicPlace) << "F1 opens the window's topic";
    // Scrolling back to 0 makes the menu command move the page itself, so a match cannot be left
    // over from the F1 step.
    help->verticalScrollBar()->setValue(0);
    topicWindow.TriggerCommand(kCmdHelpContents);
    EXPECT_EQ(help->verticalScrollBar()->value(), topicPlace) << "the menu item opens the same place as F1";

    QMessageBox box;
    box.show();
    PressF1(box);
    EXPECT_EQ(help->verticalScrollBar()->value(), top) << "a message box has no topic";
}

TEST_F(HelpTest, ScreenshotsOfTheHelpPageAndTheAboutBox) {
    AddSampleData();
    Open();
    ShowHelpPage("");
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(SaveWidgetScreenshot(*HelpWindow(), ScreenshotFile("help-page.png")));
    ShowHelpPage("shortcuts");
    EXPECT_TRUE(SaveWidgetScreenshot(*HelpWindow(), ScreenshotFile("help-shortcuts.png")));

    // The callback captures the modal box and then clicks its first button. Without that click,
    // the real LMessageBox would block the test.
    bool saved = false;
    WhenModalShows([&](QWidget& box) {
        saved = SaveWidgetScreenshot(box, ScreenshotFile("about-box.png"));
        qobject_cast<QMessageBox*>(&box)->buttons().at(0)->click();
    });
    // The scripted prompter is put back right after the box closes, so the rest of the test and
    // the teardown use it again.
    LPrompter::Install(nullptr);  // the real message box, as the program shows it
    LMessageBox(window.get(), "About Stintwise Time Sheet", AboutText(), {"OK"});
    LPrompter::Install(&prompter);
    EXPECT_TRUE(saved);
}

}  // namespace
