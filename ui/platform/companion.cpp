#include "ui/platform/companion.hpp"

#include "patch/companions.hpp"
#include "platform/copydata.hpp"
#include "platform/localsocket.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>

namespace yp {

namespace {

// A connection attempt to a local endpoint; local sockets connect at once or not at all.
bool endpointAccepts(const QString& name) {
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool ok = probe.waitForConnected(1000);
    probe.abort();
    return ok;
}

// Whether a started program still runs. It is not our child (detached), so its end shows
// as the process being gone, or as a zombie waiting for its new parent to reap it.
bool processAlive(qint64 pid) {
    if (pid <= 0) return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        if (close >= 0 && close + 2 < text.size() && text.at(close + 2) == 'Z') return false;
    }
    return true;
}

// Lets the windows paint for a moment without taking any input.
void pause(int ms) {
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        QThread::msleep(ulong(ms));
    }
}

// A companion's path comes from a registry value. A bare or relative name would be looked up
// along PATH or in whatever folder is current, so only a full path is ever started.
bool startable(const QString& exePath) { return !exePath.isEmpty() && QFileInfo(exePath).isAbsolute(); }

} // namespace

bool listenForCurrentUser(QLocalServer& server, const QString& name) {
    // The private socket is made in a side folder and renamed into place, which would silently
    // replace a live server's socket file; so look first whether someone answers there.
    const QString path = name.startsWith(QLatin1Char('/')) ? name : QDir(QDir::tempPath()).filePath(name);
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (endpointAccepts(name)) return false;
        QLocalServer::removeServer(name);  // left behind by a program that died
    }
    server.setSocketOptions(QLocalServer::UserAccessOption);
    return server.listen(name);
}

bool sendCopyData(const QString& endpoint, std::uint32_t dwData, const std::string& block, int waitMs,
                  Listener listener) {
    QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    socket.connectToServer(endpoint);
    if (!socket.waitForConnected(int(std::max<qint64>(0, deadline.remainingTime())))) return false;
    if (listener == Listener::SameUser && !localsocket::peerIsThisUser(int(socket.socketDescriptor()))) return false;

    const std::string frame = copydata::encodeFrame(dwData, block);
    if (socket.write(frame.data(), qint64(frame.size())) != qint64(frame.size())) return false;
    while (socket.bytesToWrite() > 0)
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;

    std::string reply;
    for (;;) {
        const QByteArray got = socket.readAll();
        reply.append(got.constData(), std::size_t(got.size()));
        switch (copydata::parseReply(reply)) {
        case copydata::Reply::Taken: return true;
        case copydata::Reply::NotTaken: return false;
        case copydata::Reply::Incomplete: break;
        }
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
    }
}

LaunchResult LaunchAndWait(const QString& exePath, const QStringList& args, const QString& workingDir,
                           const QString& endpointName, int waitMs) {
    if (!startable(exePath)) return LaunchResult::StartFailed;
    QProcess process;
    process.setProgram(exePath);
    process.setArguments(args);
    process.setWorkingDirectory(workingDir);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) return LaunchResult::StartFailed;

    QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (endpointAccepts(endpointName)) return LaunchResult::Ready;
        if (!processAlive(pid)) return LaunchResult::Exited;
        if (deadline.hasExpired()) return LaunchResult::TimedOut;
        pause(int(std::min<qint64>(50, std::max<qint64>(1, deadline.remainingTime()))));
    }
}

bool launchDetached(const QString& exePath, const QStringList& args, const QString& workingDir) {
    if (!startable(exePath)) return false;
    QProcess process;
    process.setProgram(exePath);
    process.setArguments(args);
    process.setWorkingDirectory(workingDir);
    return process.startDetached();
}

QString executableFolder(const QString& exePath) { return QFileInfo(exePath).absolutePath(); }

LaunchResult launchPatchEditor(const QString& exePath) {
    return LaunchAndWait(exePath, {QString::fromLatin1(kCompanionArgument)}, executableFolder(exePath),
                         QString::fromLatin1(kPatchwright.endpoint));
}

bool launchPatchInstaller(const QString& exePath, const QString& patchFile) {
    return launchDetached(exePath, {patchFile}, executableFolder(exePath));
}

bool launchTextureTool(const QString& exePath) { return launchDetached(exePath, {}, executableFolder(exePath)); }

} // namespace yp
