/*
 * Finds a folder for this user's local sockets that only they may enter, and checks who is on the
 * other end of a connected socket. socketPath builds on privateFolder. privateFolder tries
 * $XDG_RUNTIME_DIR first, then a per-uid folder in the temporary folder, which it makes or closes
 * up as needed. A test-set uid changes only the peer check; the folder checks always use getuid().
 */
#include "platform/localsocket.hpp"

#include "platform/files.hpp"

#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yp::localsocket {

namespace {

// A function-local static, so setThisUserForTests and thisUser share one value; empty means the
// real uid.
std::optional<uid_t>& pretended() {
    static std::optional<uid_t> uid;
    return uid;
}

uid_t thisUser() { return pretended() ? *pretended() : ::getuid(); }

// A folder (not a link to one) of this user's that no one else may enter.
bool isPrivateFolder(const std::string& path) {
    struct stat st;
    // lstat does not follow a link, so a link fails S_ISDIR. 0700 passes; 0755 fails on the group
    // and other bits.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::string temporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    // TMPDIR counts only when it is absolute and names an existing folder.
    if (dir && *dir == '/' && files::isDirectory(dir)) return dir;
    return "/tmp";
}

} // namespace

std::optional<std::string> privateFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && isPrivateFolder(runtime))
        return std::string(runtime);
    const std::string folder = files::join(temporaryFolder(), "yowlpad-" + std::to_string(::getuid()));
    // EEXIST is accepted because an earlier run may have made the folder; its owner and kind are
    // checked next.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return std::nullopt;
    // Ours, but opened up (by hand, or by a umask at its making): closed again before use.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return std::nullopt;
    return isPrivateFolder(folder) ? std::optional<std::string>(folder) : std::nullopt;
}

std::optional<std::string> socketPath(const std::string& name) {
    const auto folder = privateFolder();
    if (!folder) return std::nullopt;
    return files::join(*folder, name);
}

bool peerIsThisUser(int fd) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    // A reply of another size is taken as no answer, which counts as not this user.
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
    return peer.uid == thisUser();
}

void setThisUserForTests(std::optional<uid_t> uid) { pretended() = uid; }

} // namespace yp::localsocket
