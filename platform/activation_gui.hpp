#pragma once
// The endpoint through which another program brings this one to the front: a local socket
// server, for the current user only, named after the marker window's class. Every connection
// is one activation; nothing is read from it.

#include <QObject>
#include <QString>

class QLocalServer;

namespace yp {

inline constexpr const char* kActivationName = "TZentrova_Yowlpad";

class ActivationEndpoint : public QObject {
    Q_OBJECT
public:
    explicit ActivationEndpoint(const QString& name, QObject* parent = nullptr);
    ~ActivationEndpoint() override;

    // True when the endpoint listens. It does not when another running instance owns the name.
    bool isListening() const;
    QString fullName() const;

    // Connects to the endpoint `name` and waits (bounded) until it took the connection.
    static bool activate(const QString& name, int timeoutMs = 1000);

signals:
    void activated();

private:
    void onNewConnection();
    QLocalServer* server_;
};

} // namespace yp
