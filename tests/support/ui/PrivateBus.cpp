/*
 * Runs a private dbus-daemon, takes the address it prints as its first output line, and opens a
 * connection named after that address. Mocks and other programs run as child QProcesses owned by
 * processes_, with the system and session bus variables both set to that address. Start must
 * succeed before the other methods are used; the mock methods talk to python dbusmock objects
 * through the interface named below. The destructor kills the children first, then closes the
 * connection and kills the daemon.
 */
#include "support/ui/PrivateBus.h"

#include "support/ui/EventLoop.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {
// Debian's python3 with its dbusmock module, whatever is first on PATH.
const QString kPython = QStringLiteral("/usr/bin/python3");
// dbusmock's control interface, used here for AddMethod, EmitSignal and GetCalls.
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
}  // namespace

PrivateBus::~PrivateBus() {
    for (auto& process : processes_) {
        process->kill();
        process->waitForFinished(2000);
    }
    if (!address_.isEmpty()) QDBusConnection::disconnectFromBus(address_);
    daemon_.kill();
    daemon_.waitForFinished(2000);
}

bool PrivateBus::Start() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        error_ = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // --print-address=1 writes the address as one line on stdout; events run while waiting, so the
    // wait is bounded at 5 seconds.
    if (!daemon_.waitForStarted(5000) || !ProcessEventsUntil([this] { return daemon_.canReadLine(); }, 5000)) {
        error_ = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    // The address doubles as the connection name, which the destructor uses to disconnect.
    connection_ = QDBusConnection::connectToBus(address_, address_);
    if (!connection_.isConnected()) {
        error_ = QStringLiteral("cannot connect to the private bus: ") + connection_.lastError().message();
        return false;
    }
    return true;
}

QProcess* PrivateBus::StartProcess(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both buses are this one daemon, so a program finds system and session mocks alike.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    // The pointer is returned even when start failed; StartMock notices failure only because the
    // service never appears.
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

bool PrivateBus::StartMock(const QString& templateName, const QString& serviceName, const QString& parameters) {
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"), templateName};
    if (!parameters.isEmpty()) arguments << QStringLiteral("--parameters") << parameters;
    StartProcess(kPython, arguments);
    return WaitForService(serviceName);
}

bool PrivateBus::StartBareMock(const QString& serviceName, const QString& path, const QString& interface,
                               const std::vector<MockMethod>& methods) {
    StartProcess(kPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"), serviceName, path, interface});
    if (!WaitForService(serviceName)) return false;
    for (const MockMethod& method : methods) {
        QDBusMessage add =
            QDBusMessage::createMethodCall(serviceName, path, kMockInterface, QStringLiteral("AddMethod"));
        // Any reply other than a normal one returns false at once, leaving the methods already
        // added in place.
        add << interface << method.name << method.inSignature << method.outSignature << method.code;
        if (connection_.call(add).type() != QDBusMessage::ReplyMessage) return false;
    }
    return true;
}

bool PrivateBus::WaitForService(const QString& serviceName, int timeoutMilliseconds) {
    // Each check makes a blocking call to the bus; the by-reference captures stay valid because
    // ProcessEventsUntil returns before this frame ends.
    return ProcessEventsUntil([&] { return connection_.interface()->isServiceRegistered(serviceName).value(); },
                              timeoutMilliseconds);
}

bool PrivateBus::EmitSignal(const QString& service, const QString& path, const QString& interface, const QString& name,
                            const QString& signature, const QVariantList& arguments) {
    QVariantList wrapped;
    // Each argument is wrapped in a QDBusVariant for the av parameter; for example, {true} becomes
    // one variant holding a boolean.
    for (const QVariant& argument : arguments) wrapped << QVariant::fromValue(QDBusVariant(argument));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, kMockInterface, QStringLiteral("EmitSignal"));
    call << interface << name << signature << QVariant::fromValue(wrapped);
    return connection_.call(call).type() == QDBusMessage::ReplyMessage;
}

std::vector<std::pair<QString, QVariantList>> PrivateBus::MockCalls(const QString& service, const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, kMockInterface, QStringLiteral("GetCalls"));
    QDBusMessage reply = connection_.call(call);
    std::vector<std::pair<QString, QVariantList>> calls;
    // An error reply or a reply without arguments gives an empty list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return calls;
    // a(tsav): time, method name, arguments
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        qulonglong time = 0;
        QString method;
        QVariantList arguments;
        list.beginStructure();
        // The time is read only to step past it; each call keeps its method name and its unwrapped
        // arguments.
        list >> time >> method;
        list.beginArray();
        while (!list.atEnd()) {
            QDBusVariant value;
            list >> value;
            arguments << value.variant();
        }
        list.endArray();
        list.endStructure();
        calls.emplace_back(method, arguments);
    }
    list.endArray();
    return calls;
}
