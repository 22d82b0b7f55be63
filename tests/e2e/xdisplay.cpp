/*
 * Runs a private Xvfb server for the end-to-end tests and drives it as an ordinary X client would.
 * XServer::start forks Xvfb, reads back the display number it writes into a pipe, and keeps the
 * child's pid so that stop can end it. XClient::connect opens that display, retrying through
 * waitUntil, and requires XTEST. Every window query builds a fresh list through collect;
 * XQueryTree lists children bottom first, so lookups scan from the back to find the topmost
 * window. Input is faked through XTEST and followed by XSync, so the server has handled it before
 * the test goes on; grab reads root pixels back.
 */
#include "tests/e2e/xdisplay.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace yp::e2e {

namespace {

using Clock = std::chrono::steady_clock;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Windows come and go while the tree is walked; a request about one that has just gone is
// no reason to end the test program, which Xlib's default handler would do.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Ends a child by its pid: politely, then for good.
void endChild(pid_t pid) {
    // A pid of 0 or -1 would make kill signal the whole process group or every process, so only a
    // real child pid goes on.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // Up to 100 polls 20 ms apart give SIGTERM about two seconds to work before SIGKILL; the
    // WNOHANG wait also reaps the child, so none is left as a zombie.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        sleepMs(20);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Returns an empty string for None or an atom the server cannot name, and copies Xlib's string so
// that it can be freed here.
std::string atomName(Display* dpy, Atom atom) {
    if (atom == None) return {};
    char* name = XGetAtomName(dpy, atom);
    if (!name) return {};
    std::string out = name;
    XFree(name);
    return out;
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME; an empty _NET_WM_NAME also falls
// through to the fallback.
std::string windowTitle(Display* dpy, Window w) {
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        // For an 8-bit property, count is the number of bytes, so the title takes exactly that
        // many bytes instead of relying on a terminator.
        std::string title(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        std::string title = name;
        XFree(name);
        return title;
    }
    return {};
}

// Yields the name of the first atom only, or an empty string when the property is absent or not
// 32-bit.
std::string windowType(Display* dpy, Window w) {
    const Atom prop = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(dpy, w, prop, 0, 16, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands 32-bit items back as longs, which matches Atom, so the buffer can be read as
        // an Atom array.
        if (count > 0 && format == 32) out = atomName(dpy, reinterpret_cast<Atom*>(data)[0]);
        XFree(data);
    }
    return out;
}

void collect(Display* dpy, Window root, Window w, std::vector<WindowInfo>& out) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    // A window that vanished since its parent was listed fails here and adds nothing; ignoreXError
    // keeps that failure from ending the process.
    if (!XQueryTree(dpy, w, &rootReturn, &parent, &children, &n)) return;
    for (unsigned int i = 0; i < n; ++i) {
        const Window c = children[i];
        XWindowAttributes attrs;
        // A child that is gone between the tree query and this call is skipped.
        if (!XGetWindowAttributes(dpy, c, &attrs)) continue;
        WindowInfo info;
        info.id = c;
        info.title = windowTitle(dpy, c);
        info.type = windowType(dpy, c);
        int ax = 0, ay = 0;
        Window child = 0;
        // attrs.x and attrs.y are relative to the parent, which may be a frame, so the origin is
        // translated to root coordinates.
        XTranslateCoordinates(dpy, c, root, 0, 0, &ax, &ay, &child);
        info.x = ax;
        info.y = ay;
        info.width = attrs.width;
        info.height = attrs.height;
        info.viewable = attrs.map_state == IsViewable;
        info.overrideRedirect = attrs.override_redirect;
        out.push_back(info);
        // Without a window manager the program's windows are the root's own children;
        // looking one level further finds them under a frame should there be one.
        if (w == root) collect(dpy, root, c, out);
    }
    if (children) XFree(children);
}

} // namespace

// done is checked before the deadline, so a condition that already holds returns true even with a
// timeout of 0; otherwise it is rechecked every 15 ms.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        sleepMs(15);
    }
}

// --- XServer --------------------------------------------------------------------------------

XServer::~XServer() { stop(); }

bool XServer::start(const std::string& logFile, std::string& why) {
    // The child writes the display number, ended by a newline, into fds[1]; the parent reads it
    // from fds[0].
    int fds[2];
    if (::pipe(fds) != 0) {
        why = "pipe failed";
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        why = "fork failed";
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The server goes with the test, however the test ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        // The log is truncated on each start; if it cannot be opened, the server writes to the
        // inherited stdout and stderr.
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        // The pipe is not close-on-exec, so Xvfb inherits fds[1] under this number; if execlp
        // fails, the child exits with 127, which the parent recognises below.
        const std::string fd = std::to_string(fds[1]);
        // -displayfd: the server takes the first free display number and writes it there.
        ::execlp("Xvfb", "Xvfb", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset", "-displayfd",
                 fd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The pid is stored before the wait, so that stop can end a server that never names a display.
    pid_ = pid;
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    bool complete = false, closed = false;
    // Reads one byte at a time until the newline, end of file or 15 seconds; the 100 ms poll
    // timeout lets the deadline be rechecked while nothing arrives.
    while (!complete && !closed && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        const ssize_t got = ::read(fds[0], &c, 1);
        if (got <= 0) closed = true;  // the server ended without naming a display
        else if (c == '\n') complete = true;
        else number += c;
    }
    ::close(fds[0]);
    // Timeout, end of file, or a bare newline with no digits all count as failure.
    if (!complete || number.empty()) {
        int status = 0;
        // A server that closed its end is ending: wait for it, so that the reason is its own.
        const bool ended = ::waitpid(pid_, &status, closed ? 0 : WNOHANG) == pid_;
        std::ostringstream log;
        log << std::ifstream(logFile).rdbuf();
        // An exit code of 127 can only come from the child's _exit after execlp failed; any other
        // failure quotes the server's log.
        why = ended && WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed (no Xvfb on PATH)"
                                                                        : "Xvfb did not start: " + log.str();
        // A reaped child's pid is cleared, so that stop does not signal a pid that may have been
        // reused.
        if (ended) pid_ = -1;
        stop();
        return false;
    }
    // For example, "1" read from the pipe gives ":1".
    display_ = ":" + number;
    return true;
}

// Calling stop again does nothing, because pid_ is then -1.
void XServer::stop() {
    endChild(pid_);
    pid_ = -1;
}

// --- XClient --------------------------------------------------------------------------------

XClient::~XClient() { disconnect(); }

void XClient::disconnect() {
    if (dpy_) XCloseDisplay(dpy_);
    dpy_ = nullptr;
}

bool XClient::connect(const std::string& display, int timeoutMs, std::string& why) {
    // The handler is process-wide and is set before the first request, so that errors about
    // vanished windows are ignored.
    XSetErrorHandler(ignoreXError);
    // XOpenDisplay is retried every 15 ms while the server may still be coming up; the result is
    // judged by dpy_, not by waitUntil's return.
    waitUntil([&] { return (dpy_ = XOpenDisplay(display.c_str())) != nullptr; }, timeoutMs);
    if (!dpy_) {
        why = "cannot connect to X display " + display;
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTEST no input can be faked; the connection stays open until disconnect or the
    // destructor.
    if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor)) {
        why = "the X server has no XTEST extension";
        return false;
    }
    return true;
}

// XSync flushes the queue and waits until the server has handled every request; False keeps
// pending events.
void XClient::sync() { XSync(dpy_, False); }

// Each call is a new snapshot, so ids taken from an earlier call may no longer exist.
std::vector<WindowInfo> XClient::windows() {
    std::vector<WindowInfo> out;
    const Window root = DefaultRootWindow(dpy_);
    collect(dpy_, root, root, out);
    return out;
}

// Returns nullopt once the window has gone.
std::optional<WindowInfo> XClient::window(unsigned long id) {
    for (const WindowInfo& w : windows())
        if (w.id == id) return w;
    return std::nullopt;
}

// Scanning from the back gives the topmost match first; the default except of 0 equals no real
// window id.
std::optional<WindowInfo> XClient::viewable(const std::string& title, unsigned long except) {
    const std::vector<WindowInfo> all = windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->viewable && it->id != except && it->title == title) return *it;
    return std::nullopt;
}

// Override-redirect windows bypass any window manager; windows typed as tooltips and those of 4
// pixels or less on a side are passed over.
std::optional<WindowInfo> XClient::popup() {
    const std::vector<WindowInfo> all = windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->viewable && it->overrideRedirect && it->type != "_NET_WM_WINDOW_TYPE_TOOLTIP" && it->width > 4 &&
            it->height > 4)
            return *it;
    return std::nullopt;
}

void XClient::moveTo(Point at) {
    // A screen of -1 means the current screen; the coordinates are absolute on it.
    XTestFakeMotionEvent(dpy_, -1, at.x, at.y, CurrentTime);
    sync();
}

void XClient::click(Point at, int button) {
    // The 30 ms pauses separate the move from the press and the press from the release, so each
    // reaches the program as its own event.
    moveTo(at);
    sleepMs(30);
    XTestFakeButtonEvent(dpy_, unsigned(button), True, CurrentTime);
    sync();
    sleepMs(30);
    XTestFakeButtonEvent(dpy_, unsigned(button), False, CurrentTime);
    sync();
}

// Always button 1: two press-release pairs 20 ms apart after a single move.
void XClient::doubleClick(Point at) {
    moveTo(at);
    sleepMs(30);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        sync();
        sleepMs(20);
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        sync();
        sleepMs(20);
    }
}

void XClient::pressKeycode(unsigned keycode, bool shift, bool control, bool alt) {
    // The keycode of each modifier is looked up by keysym name on every use.
    const auto modifier = [this](const char* name, bool down) {
        const KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(name));
        XTestFakeKeyEvent(dpy_, code, down, CurrentTime);
    };
    // Modifiers go down in the order Control, Alt, Shift and come up in reverse, so they nest
    // around the key; only one sync follows the whole sequence.
    if (control) modifier("Control_L", true);
    if (alt) modifier("Alt_L", true);
    if (shift) modifier("Shift_L", true);
    XTestFakeKeyEvent(dpy_, keycode, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, keycode, False, CurrentTime);
    if (shift) modifier("Shift_L", false);
    if (alt) modifier("Alt_L", false);
    if (control) modifier("Control_L", false);
    sync();
    sleepMs(8);
}

void XClient::key(const std::string& keysym, bool control, bool alt) {
    const KeySym sym = XStringToKeysym(keysym.c_str());
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    // Shift is held only when the keysym is not on the key's first level but is on its second: "A"
    // finds the a key, whose level 0 is 'a' and level 1 is 'A', so Shift is pressed; "a" is not.
    const bool shift = XkbKeycodeToKeysym(dpy_, code, 0, 0) != sym && XkbKeycodeToKeysym(dpy_, code, 0, 1) == sym;
    pressKeycode(code, shift, control, alt);
}

void XClient::type(const std::string& text) {
    for (const char c : text) {
        // Printable ASCII keysyms are the characters' own codes.
        const KeySym sym = KeySym(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(dpy_, sym);
        // Any character that is not on level 0 of its key gets Shift, for example '!' on a key
        // whose level 0 is '1'.
        const bool shift = XkbKeycodeToKeysym(dpy_, code, 0, 0) != sym;
        pressKeycode(code, shift, false, false);
    }
}

void XClient::focus(unsigned long id) {
    // With no window manager, raising also puts the window on top for grab and for the topmost
    // lookups.
    XRaiseWindow(dpy_, id);
    XSetInputFocus(dpy_, id, RevertToParent, CurrentTime);
    sync();
}

unsigned long XClient::focused() {
    Window w = 0;
    int revert = 0;
    // The result may also be None or PointerRoot instead of a real window.
    XGetInputFocus(dpy_, &w, &revert);
    return w;
}

Shot XClient::grab(int x, int y, int width, int height) {
    Shot shot;
    shot.x = x;
    shot.y = y;
    shot.width = width;
    shot.height = height;
    // The pixels are zero-filled first, so a failed XGetImage, such as one for an area off the
    // screen, returns a black shot of the requested size.
    shot.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return shot;
    for (int sy = 0; sy < height; ++sy)
        for (int sx = 0; sx < width; ++sx)
            shot.pixels[std::size_t(sy) * std::size_t(width) + std::size_t(sx)] =
                std::uint32_t(XGetPixel(image, sx, sy) & 0xFFFFFF);
    XDestroyImage(image);
    return shot;
}

} // namespace yp::e2e
