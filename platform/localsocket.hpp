#pragma once
// Where the program's own local socket lives, and who may be on its other end.
//
// A socket under a fixed name in a folder every user may write to (the temporary folder) can be
// taken by anyone who makes it first: a second start would then hand the paths it was given to
// another user's program, and show no window. So the socket lives in a folder of the user's
// own that no one else may enter, and a start that finds a listener there still asks the system
// who runs it (SO_PEERCRED) before it hands anything over.
#include <optional>
#include <string>
#include <sys/types.h>

namespace yp::localsocket {

// The folder for this user's sockets: $XDG_RUNTIME_DIR when it is a folder of the user's own
// that only they may enter (as the session manager makes it), else "yowlpad-<uid>" in the
// temporary folder ($TMPDIR, else /tmp), made with mode 0700 when missing. That folder must be
// a real folder (not a link), the user's own, and is closed to others if it was not. Nothing
// when no such folder can be had (another user owns the name): the program then has no socket.
std::optional<std::string> privateFolder();

// The socket named `name` in privateFolder(); nothing when there is no such folder.
std::optional<std::string> socketPath(const std::string& name);

// Whether the program at the other end of the connected local socket `fd` runs as this user:
// the system's word (SO_PEERCRED), which the other program cannot choose. False when the system
// does not say.
bool peerIsThisUser(int fd);

// The user id the peer check takes for this program's own; nothing restores the real one
// (getuid()). Lets a test see a listener of its own as another user's.
void setThisUserForTests(std::optional<uid_t> uid);

} // namespace yp::localsocket
