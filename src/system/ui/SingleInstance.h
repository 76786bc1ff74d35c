#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>

// One copy of the program per data folder: the first copy listens on a local
// socket in $XDG_RUNTIME_DIR (named by the data folder, so two copies never
// share the running task); a later copy finds it there, asks it to show its
// window and ends. A socket left by a killed copy is replaced. A lock file
// beside the socket makes "look, else listen" one step for copies started at
// the same moment.
class SingleInstance {
public:
    explicit SingleInstance(const std::string& dataFolder);

    // False when another copy runs (it was asked to show its window): end with
    // status 0. Otherwise this copy now listens and calls onShow whenever a
    // later copy starts. True also when the socket cannot be made (the program
    // then simply runs without the guard).
    bool BecomeTheInstance(const std::function<void()>& onShow);

    const QString& SocketPath() const { return socketPath_; }

private:
    bool AskRunningCopyToShow();

    QString socketPath_;
    QLocalServer server_;
};
