// The program's entry point: process set-up, the installer step, the main
// window and the event loop, and the normal shut-down.
#include <QApplication>
#include <cstdio>

#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "app/MainIcons.h"
#include "app/ProgramHelp.h"
#include "app/TerminationSignals.h"
#include "format/RegionalSettings.h"
#include "store/DataLocations.h"
#include "store/RegionalOptions.h"
#include "store/Startup.h"
#include "tracking/AccountChangeNote.h"
#include "system/Restore.h"
#include "system/ui/DBusNotifier.h"
#include "system/ui/SessionDesktopInput.h"
#include "system/ui/SessionMonitor.h"
#include "system/ui/SingleInstance.h"

namespace {
// --version and --help answer without touching the data or a display.
bool AnswerInformationOption(int argc, char** argv) {
    if (argc != 2) return false;
    const std::string option = argv[1];
    if (option == "--version") {
        std::printf("Stintwise Time Sheet %s\n", kProgramVersion);
        return true;
    }
    if (option == "--help") {
        std::printf(
            "usage: stintwise [--version | --help | -installer]\n"
            "  Starts Stintwise Time Sheet; -installer only updates the installed support files.\n"
            "  The command line front end is stint (stint --help).\n");
        return true;
    }
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    if (AnswerInformationOption(argc, argv)) return 0;
    InstallTerminationHandlers();
    std::vector<std::string> arguments = SetUpProcess(argc, argv);
    // A killed restore is settled first: the migration writes into the data folder.
    RecoverInterruptedRestore(ApplicationDataFolder());
    CompleteInterruptedAccountChange(ApplicationDataFolder());
    MigrateSharedFolder();
    RemoveAbandonedSaves();
    MakeOwnFoldersPrivate();

    const std::string executable = ExecutablePath();
    if (IsInstallerRun(arguments)) {
        RunInstallerStep(InstalledSupportFolder(executable));
        return 0;
    }
    if (NeedsInstallerStep(executable)) RunInstallerStep(InstalledSupportFolder(executable));

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stintwise Time Sheet"));
    QApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
    // The menu entry's name: Wayland desktops find the icon and group the windows by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orvanesoft.stintwise"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.orvanesoft.stintwise"), TrayIconImage(false)));
    InstallProgramHelp();
    // The status item keeps the program running when the window is closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QuitEventLoopOnTermination();

    // One copy per data folder: a second start shows the first copy's window.
    MainWindow* runningWindow = nullptr;
    SingleInstance instance(ApplicationDataFolder());
    if (!instance.BecomeTheInstance([&runningWindow] {
            if (runningWindow) runningWindow->OnCommand(kCmdOpenMainWindow);
        }))
        return 0;

    // The data side of the main window: the data folder, the first-run
    // defaults of the "Options" record (regional values from the locale).
    const bool firstRun = InitializeOptionsRecord(SeedRegionalDefaults);
    {
        // Idle stop and the hot key from what the session offers.
        SessionDesktopInput desktopInput;
        MainWindow window(OpenProgramDataStore(), firstRun, desktopInput);
        runningWindow = &window;
        SessionMonitor session(window.SessionEvents());
        DBusNotifier notifier;
        window.SetNotifier(&notifier);
        window.ShowAtStartup();
        application.exec();
        // Shut-down: a running period is recorded, the window's settings saved.
        window.ShutDown();
        runningWindow = nullptr;
    }
    return 0;
}
