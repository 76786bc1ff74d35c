// The program's entry point: process set-up, the installer step, the main
// window and the event loop, and the normal shut-down.
#include <QApplication>

#include "app/MainDialog.h"
#include "app/MainIcons.h"
#include "app/TerminationSignals.h"
#include "prefs/RegionalSettings.h"
#include "store/DataLocations.h"
#include "store/Startup.h"
#include "system/Restore.h"
#include "system/ui/X11DesktopInput.h"

int main(int argc, char** argv) {
    InstallTerminationHandlers();
    std::vector<std::string> arguments = SetUpProcess(argc, argv);
    MigrateSharedFolder();
    RecoverInterruptedRestore(ApplicationDataFolder());
    RemoveAbandonedSaves();

    const std::string executable = ExecutablePath();
    if (IsInstallerRun(arguments)) {
        RunInstallerStep(InstalledSupportFolder(executable));
        return 0;
    }
    if (NeedsInstallerStep(executable)) RunInstallerStep(InstalledSupportFolder(executable));

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stintwise Time Sheet"));
    QApplication::setWindowIcon(TrayIconImage(false));
    // The status item keeps the program running when the window is closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QuitEventLoopOnTermination();

    // The data side of the main window: the data folder, the first-run
    // defaults of the "Options" record (regional values from the locale).
    const bool firstRun = InitializeOptionsRecord(SeedRegionalDefaults);
    {
        // Idle stop and the hot key; without an X server they stay off.
        LX11DesktopInput desktopInput;
        MainDialog window(OpenProgramDataStore(), firstRun, desktopInput);
        window.ShowAtStartup();
        application.exec();
        // Shut-down: a running period is recorded, the window's settings saved.
        window.ShutDown();
    }
    return 0;
}
