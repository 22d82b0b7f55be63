#include "ui/platform/activation.hpp"

#include "platform/copydata.hpp"
#include "platform/files.hpp"
#include "platform/localsocket.hpp"
#include "ui/platform/companion.hpp"
#include "ui/platform/text.hpp"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

namespace yp {

ActivationEndpoint::ActivationEndpoint(const QString& name, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &ActivationEndpoint::onNewConnection);
    // Without a folder of the user's own there is no safe place for the name: this copy runs
    // on without an endpoint.
    const QString path = serverPath(name);
    if (path.isEmpty()) return;
    // A name in use belongs either to a running instance, which keeps it, or to one that
    // crashed, whose leftover nobody answers on. Listening would take the name over in both
    // cases (with access options the socket is made aside and renamed into place), so ask first.
    // A listener of another user is no instance of this user's: its name is taken over.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(200)) {
        const bool ours = localsocket::peerIsThisUser(int(probe.socketDescriptor()));
        probe.abort();
        if (ours) return;
    }
    QLocalServer::removeServer(path);
    server_->listen(path);
}

QString ActivationEndpoint::serverPath(const QString& name) {
    if (name.startsWith(QLatin1Char('/'))) return name;
    const auto path = localsocket::socketPath(toPath(name));
    return path ? fromPath(*path) : QString();
}

ActivationEndpoint::~ActivationEndpoint() { server_->close(); }

bool ActivationEndpoint::isListening() const { return server_->isListening(); }

QString ActivationEndpoint::fullName() const { return server_->fullServerName(); }

void ActivationEndpoint::onNewConnection() {
    bool any = false;
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        any = true;
        receive(socket);
    }
    if (any) emit activated();
}

void ActivationEndpoint::receive(QLocalSocket* socket) {
    auto reader = std::make_shared<copydata::FrameReader>(kMaxHandedPathBytes);
    // The sender waits for the answer only; whatever it asked for is done after it has it.
    const auto answer = [socket](bool taken) {
        const std::string reply = copydata::encodeReply(taken ? 1 : 0);
        socket->write(reply.data(), qint64(reply.size()));
        socket->flush();
        socket->disconnectFromServer();
        socket->deleteLater();
    };
    // A caller that neither sends nor goes does not keep its connection.
    QTimer::singleShot(kActivationReceiveMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto onBytes = [this, socket, reader, answer] {
        if (reader->state() != copydata::FrameReader::State::NeedMore) return;
        const QByteArray bytes = socket->readAll();
        switch (reader->feed(std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        case copydata::FrameReader::State::NeedMore:
            return;
        case copydata::FrameReader::State::TooLarge:
            answer(false);
            return;
        case copydata::FrameReader::State::Complete: {
            const std::optional<QString> path = handedPath(reader->dwData(), reader->data());
            answer(path.has_value());
            if (path) emit fileHandedOver(*path);
            return;
        }
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, onBytes);
    if (socket->bytesAvailable() > 0) onBytes();
}

std::optional<QString> ActivationEndpoint::handedPath(std::uint32_t tag, const std::string& block) {
    if (tag != kOpenFileTag || block.empty() || block.size() > kMaxHandedPathBytes) return std::nullopt;
    if (block.find('\0') != std::string::npos) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8.decode(QByteArrayView(block.data(), qsizetype(block.size())));
    if (utf8.hasError() || !path.startsWith(QLatin1Char('/'))) return std::nullopt;
    if (!files::isRegularFile(block)) return std::nullopt;
    return path;
}

bool ActivationEndpoint::activate(const QString& name, int timeoutMs) {
    const QString path = serverPath(name);
    if (path.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    return socket.waitForConnected(timeoutMs) && localsocket::peerIsThisUser(int(socket.socketDescriptor()));
}

bool ActivationEndpoint::handOver(const QString& name, const QString& absolutePath, int timeoutMs) {
    const QString path = serverPath(name);
    if (path.isEmpty()) return false;
    return sendCopyData(path, kOpenFileTag, absolutePath.toUtf8().toStdString(), timeoutMs, Listener::SameUser);
}

} // namespace yp
