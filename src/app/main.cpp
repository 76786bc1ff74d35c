// The program's entry point: process set-up, the installer step, the main
// window and the event loop, and the normal shut-down.
#include <QApplication>

#include "app/ShellWindow.h"
#include "app/TerminationSignals.h"
#include "store/Startup.h"

int main(int argc, char** argv) {
    InstallTerminationHandlers();
    std::vector<std::string> arguments = SetUpProcess(argc, argv);
    MigrateSharedFolder();

    const std::string executable = ExecutablePath();
    if (IsInstallerRun(arguments)) {
        RunInstallerStep(InstalledSupportFolder(executable));
        return 0;
    }
    if (NeedsInstallerStep(executable)) RunInstallerStep(InstalledSupportFolder(executable));

    QApplication application(argc, argv);
    QuitEventLoopOnTermination();

    // The data side of the main window: the data folder and the first-run
    // defaults of the "Options" record.
    InitializeOptionsRecord(nullptr);
    ShellWindow window;
    window.show();
    application.exec();
    return 0;
}
