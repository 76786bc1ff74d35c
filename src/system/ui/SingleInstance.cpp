/*
 * Keeps one copy per data folder through a local socket: a later copy connects and writes a show
 * request, while the first copy listens and runs onShow for each request it reads. A file lock
 * beside the socket serializes the check and the listen.
 */
#include "system/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kAnswerMilliseconds = 2000;
const QByteArray kShowRequest = "show\n";

// Falls back to the temporary folder when XDG_RUNTIME_DIR is unset, empty or not an existing
// folder.
QString RuntimeFolder() {
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
    return QDir::tempPath();
}

// Holds an exclusive lock on a file for its lifetime.
class FileLock {
public:
    // flock blocks until any other holder lets go; if the file cannot be opened no lock is taken
    // and the caller goes on unguarded. Closing the descriptor releases the lock.
    explicit FileLock(const QString& path)
        : fd_(open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) close(fd_);
    }

private:
    int fd_;
};

}  // namespace

SingleInstance::SingleInstance(const std::string& dataFolder) {
    // The first 16 hex digits of the SHA-1 of the data folder path, together with the user id,
    // name the socket, so different folders or users get different sockets.
    const QByteArray key =
        QCryptographicHash::hash(QByteArray::fromStdString(dataFolder), QCryptographicHash::Sha1).toHex().left(16);
    socketPath_ = RuntimeFolder() +
                  QStringLiteral("/com.orvanesoft.stintwise-%1-%2.socket").arg(getuid()).arg(QString::fromLatin1(key));
    server_.setSocketOptions(QLocalServer::UserAccessOption);
}

bool SingleInstance::BecomeTheInstance(const std::function<void()>& onShow) {
    FileLock lock(socketPath_ + QStringLiteral(".lock"));
    // Asking first keeps a live copy's socket; only when nobody answers is the path treated as
    // stale.
    if (AskRunningCopyToShow()) return false;
    QLocalServer::removeServer(socketPath_);  // left by a copy that was killed
    if (!server_.listen(socketPath_)) return true;
    // Drains every pending connection; each socket deletes itself on disconnect and runs onShow
    // whenever one read contains the request.
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this, onShow] {
        while (QLocalSocket* copy = server_.nextPendingConnection()) {
            QObject::connect(copy, &QLocalSocket::disconnected, copy, &QObject::deleteLater);
            QObject::connect(copy, &QLocalSocket::readyRead, copy, [copy, onShow] {
                if (copy->readAll().contains(kShowRequest)) onShow();
            });
        }
    });
    return true;
}

bool SingleInstance::AskRunningCopyToShow() {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // Up to two seconds each for connecting and for writing; a copy that accepts but does not take
    // the bytes counts as not running.
    if (!socket.waitForConnected(kAnswerMilliseconds)) return false;
    socket.write(kShowRequest);
    return socket.waitForBytesWritten(kAnswerMilliseconds);
}
