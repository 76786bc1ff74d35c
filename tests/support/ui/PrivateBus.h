#pragma once

// A private D-Bus bus of the test's own (a dbus-daemon with the session
// configuration) standing in for both the system and the session bus, with
// python3-dbusmock serving desktop services on it:
//
//     PrivateBus bus;
//     ASSERT_TRUE(bus.Start()) << bus.Error();
//     ASSERT_TRUE(bus.StartMock("logind"));
//     bus.EmitSignal("org.freedesktop.login1", "/org/freedesktop/login1",
//                    "org.freedesktop.login1.Manager", "PrepareForSleep", {true});
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the bus daemon; false (and Error()) when it cannot run here.
    bool Start();
    const QString& Error() const { return error_; }
    QDBusConnection Connection() const { return connection_; }
    const QString& Address() const { return address_; }

    // Starts `python3 -m dbusmock --template <name>` on the bus and waits until
    // its service name is owned. Parameters are the template's JSON parameters.
    bool StartMock(const QString& templateName, const QString& serviceName, const QString& parameters = {});
    // Starts a bare dbusmock object (`python3 -m dbusmock NAME PATH INTERFACE`)
    // and gives it methods: (name, in signature, out signature, Python code).
    struct MockMethod {
        QString name, inSignature, outSignature, code;
    };
    bool StartBareMock(const QString& serviceName, const QString& path, const QString& interface,
                       const std::vector<MockMethod>& methods);
    // Starts any program with the bus as both its system and session bus.
    QProcess* StartProcess(const QString& program, const QStringList& arguments);

    // Makes a dbusmock object emit a signal.
    bool EmitSignal(const QString& service, const QString& path, const QString& interface, const QString& name,
                    const QString& signature, const QVariantList& arguments);
    // The calls a dbusmock object received: (method name, arguments) in order.
    std::vector<std::pair<QString, QVariantList>> MockCalls(const QString& service, const QString& path);
    // Waits (running events) until the name is owned on the bus.
    bool WaitForService(const QString& serviceName, int timeoutMilliseconds = 10000);

private:
    QProcess daemon_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    QString address_;
    QString error_;
    QDBusConnection connection_{QString()};
};
