#pragma once
// Starting the maker's companion programs and handing them blocks over local sockets.
//
// A companion that takes hand-offs listens on a local socket named after its window class
// (the patch editor on "Zentrova - Patchwright"); "ready for input" means that socket accepts
// a connection. Every wait here is bounded, so a companion that hangs can delay Yowlpad but
// never freeze it for good.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

class QLocalServer;

namespace yp {

inline constexpr int kCompanionReadyWaitMs = 30000;  // longest wait for a started companion
inline constexpr int kHandoffWaitMs = 30000;         // longest wait for a hand-off's answer

// Listens on `name` for the current user only: the socket file grants nothing to group or
// others. A socket file left behind by a program that died is taken over; a live server of
// the same name is never displaced (then this returns false).
bool listenForCurrentUser(QLocalServer& server, const QString& name);

// Who may receive a block: any program listening on the name (a companion of the maker's own
// naming), or only one running as this user (the system's word, SO_PEERCRED).
enum class Listener { Any, SameUser };

// Sends `block` with `dwData` to the server `endpoint` and waits for its answer. True when
// the server took it (answered non-zero); false when nothing listens there, the listener is not
// one `listener` allows (then nothing is sent), the connection breaks, or no answer comes
// within `waitMs`.
bool sendCopyData(const QString& endpoint, std::uint32_t dwData, const std::string& block, int waitMs = kHandoffWaitMs,
                  Listener listener = Listener::Any);

enum class LaunchResult {
    Ready,        // its endpoint accepts connections
    StartFailed,  // the executable could not be started
    Exited,       // it ended before it became ready
    TimedOut,     // still not ready when the wait ran out
};

// Starts `exePath` with `args` in `workingDir`, detached (it outlives Yowlpad), and waits
// until `endpointName` accepts a connection, at most `waitMs`. While waiting, the windows go
// on painting but take no input. Only a full path is started: a relative one is never looked
// up along PATH.
LaunchResult LaunchAndWait(const QString& exePath, const QStringList& args, const QString& workingDir,
                           const QString& endpointName, int waitMs = kCompanionReadyWaitMs);

// Starts `exePath` with `args` in `workingDir`, detached, without waiting. No shell is
// involved: each argument reaches the program as it is.
bool launchDetached(const QString& exePath, const QStringList& args, const QString& workingDir);

// The folder of an executable, where companions are started.
QString executableFolder(const QString& exePath);

// The patch editor: started with "-nosplash" in its own folder and waited for.
LaunchResult launchPatchEditor(const QString& exePath);
// The patch installer: started in its own folder with the patch file as its parameter.
bool launchPatchInstaller(const QString& exePath, const QString& patchFile);
// The texture tool: started in its own folder without parameters.
bool launchTextureTool(const QString& exePath);

} // namespace yp
