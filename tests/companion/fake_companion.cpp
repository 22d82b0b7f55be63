// A stand-in for the companion patch editor, for tests only. It listens where the real one
// would, keeps what it is handed, and answers as told. Set up through the environment,
// because Yowlpad starts it with nothing but "-nosplash":
//
//   YP_FAKE_ENDPOINT     socket name to listen on (default "Zentrova - Patchwright")
//   YP_FAKE_RECEIVED     file that receives each complete frame as it came (dwData, cbData, block)
//   YP_FAKE_LAUNCH       file that receives, one per line: pid, working folder, each argument
//   YP_FAKE_RESULT       the u32 answer to a frame (default 1); "none" never answers
//   YP_FAKE_DELAY_MS     wait this long before listening (default 0)
//   YP_FAKE_LIFETIME_MS  end after this long (default 20000); SIGTERM or SIGINT end it at once
#include "platform/copydata.hpp"
#include "ui/platform/companion.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

QString env(const char* name, const QString& fallback = {}) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

void save(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return;
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
        f.commit();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    const QString endpoint = env("YP_FAKE_ENDPOINT", QStringLiteral("Zentrova - Patchwright"));
    const QString receivedPath = env("YP_FAKE_RECEIVED");
    const QString result = env("YP_FAKE_RESULT", QStringLiteral("1"));

    QByteArray launch = QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QDir::currentPath().toUtf8() + '\n';
    for (const QString& a : app.arguments().mid(1)) launch += a.toUtf8() + '\n';
    save(env("YP_FAKE_LAUNCH"), launch);

    QTimer stopPoll;
    QObject::connect(&stopPoll, &QTimer::timeout, &app, [] { if (stopRequested) QCoreApplication::quit(); });
    stopPoll.start(20);
    QTimer::singleShot(env("YP_FAKE_LIFETIME_MS", QStringLiteral("20000")).toInt(), &app, &QCoreApplication::quit);

    QLocalServer server;
    QObject::connect(&server, &QLocalServer::newConnection, &app, [&] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            auto reader = std::make_shared<yp::copydata::FrameReader>();
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, reader, receivedPath, result] {
                const QByteArray bytes = socket->readAll();
                if (reader->state() != yp::copydata::FrameReader::State::NeedMore) return;
                if (reader->feed({bytes.constData(), std::size_t(bytes.size())}) != yp::copydata::FrameReader::State::Complete)
                    return;
                const std::string frame = yp::copydata::encodeFrame(reader->dwData(), reader->data());
                save(receivedPath, QByteArray(frame.data(), qsizetype(frame.size())));
                if (result == QLatin1String("none")) return;
                const std::string reply = yp::copydata::encodeReply(result.toUInt());
                socket->write(reply.data(), qint64(reply.size()));
                socket->flush();
            });
        }
    });
    QTimer::singleShot(env("YP_FAKE_DELAY_MS", QStringLiteral("0")).toInt(), &app, [&] {
        if (!yp::listenForCurrentUser(server, endpoint)) QCoreApplication::exit(2);
    });
    return app.exec();
}
