#include "platform/activation_gui.hpp"

#include <QLocalServer>
#include <QLocalSocket>

namespace yp {

ActivationEndpoint::ActivationEndpoint(const QString& name, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &ActivationEndpoint::onNewConnection);
    // A name in use belongs either to a running instance, which keeps it, or to one that
    // crashed, whose leftover nobody answers on. Listening would take the name over in both
    // cases (with access options the socket is made aside and renamed into place), so ask first.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200)) {
        probe.disconnectFromServer();
        return;
    }
    QLocalServer::removeServer(name);
    server_->listen(name);
}

ActivationEndpoint::~ActivationEndpoint() { server_->close(); }

bool ActivationEndpoint::isListening() const { return server_->isListening(); }

QString ActivationEndpoint::fullName() const { return server_->fullServerName(); }

void ActivationEndpoint::onNewConnection() {
    bool any = false;
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        any = true;
        socket->disconnectFromServer();
        socket->deleteLater();
    }
    if (any) emit activated();
}

bool ActivationEndpoint::activate(const QString& name, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    return socket.waitForConnected(timeoutMs);
}

} // namespace yp
