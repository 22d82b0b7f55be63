#pragma once
// The endpoint through which another program brings this one to the front: a local socket
// server, for the current user only, named after the marker window's class, in a folder of the
// user's own (platform/localsocket.hpp). A start finds a running copy there only when the system
// says that copy runs as the same user; a listener of anyone else is passed over. Every connection
// is one activation. A connection may also carry one frame (platform/copydata.hpp) tagged
// kOpenFileTag whose block is the UTF-8 absolute path of a fast file: the running program then
// opens that file too, and answers 1 when it took the path, 0 when it ignored it. A connection
// that sends nothing (an older caller, or activate()) only activates.

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace yp {

inline constexpr const char* kActivationName = "TZentrova_Yowlpad";
// "OPEN" as the frame's first four bytes.
inline constexpr std::uint32_t kOpenFileTag = 0x4E45504Fu;
// No path on this system is longer; a frame announcing more is refused unread.
inline constexpr std::uint32_t kMaxHandedPathBytes = 4096;
// How long a connection may stay silent or half-sent before it is dropped.
inline constexpr int kActivationReceiveMs = 5000;

class ActivationEndpoint : public QObject {
    Q_OBJECT
public:
    explicit ActivationEndpoint(const QString& name, QObject* parent = nullptr);
    ~ActivationEndpoint() override;

    // True when the endpoint listens. It does not when another running instance owns the name.
    bool isListening() const;
    QString fullName() const;

    // Where the endpoint `name` listens: a full path as it is, else the name in the user's own
    // socket folder; empty when there is no such folder.
    static QString serverPath(const QString& name);

    // Connects to the endpoint `name` and waits (bounded) until it took the connection. False
    // too when the program listening there runs as another user.
    static bool activate(const QString& name, int timeoutMs = 1000);

    // Hands `absolutePath` to the program listening on `name`. True once that program answered
    // that it took the file; false when nobody listens, the listener runs as another user (it is
    // told nothing), the answer is no, or none comes in time.
    static bool handOver(const QString& name, const QString& absolutePath, int timeoutMs);

    // The path a received frame hands over, when it is one to act on: the right tag, valid
    // UTF-8 without NUL, absolute, and naming an existing regular file.
    static std::optional<QString> handedPath(std::uint32_t tag, const std::string& block);

signals:
    void activated();
    // Emitted after the sender was told the file was taken.
    void fileHandedOver(const QString& path);

private:
    void onNewConnection();
    void receive(QLocalSocket* socket);
    QLocalServer* server_;
};

} // namespace yp
