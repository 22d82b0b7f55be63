#pragma once
// A private X server (Xvfb) for the end-to-end tests, and a client of it that finds the
// program's windows by title, sends real input through the XTEST extension and reads the
// screen back. Nothing here knows the program: it only sees what any X client would see.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

namespace yp::e2e {

// Xvfb on the first free display number; stopped (by its own pid) when this goes.
class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server; false with the reason in `why` when there is no Xvfb or it fails.
    bool start(const std::string& logFile, std::string& why);
    void stop();
    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Point {
    int x = 0, y = 0;
};

// A top-level window as the X server knows it.
struct WindowInfo {
    unsigned long id = 0;
    std::string title;       // _NET_WM_NAME, else WM_NAME
    std::string type;        // the first atom of _NET_WM_WINDOW_TYPE, e.g. "_NET_WM_WINDOW_TYPE_DIALOG"
    int x = 0, y = 0;        // on the screen
    int width = 0, height = 0;
    bool viewable = false;
    bool overrideRedirect = false;  // popup menus, combo lists, tooltips
};

// A piece of the screen, one 0xRRGGBB value per pixel.
struct Shot {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int sx, int sy) const { return pixels[std::size_t(sy) * std::size_t(width) + std::size_t(sx)]; }
};

class XClient {
public:
    XClient() = default;
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // Connects, retrying until `timeoutMs`; false with the reason in `why`.
    bool connect(const std::string& display, int timeoutMs, std::string& why);
    // Closes the connection; must come before the server goes.
    void disconnect();

    // Every window below the root, in stacking order (bottom first).
    std::vector<WindowInfo> windows();
    std::optional<WindowInfo> window(unsigned long id);
    // The topmost viewable window titled `title`, other than `except`.
    std::optional<WindowInfo> viewable(const std::string& title, unsigned long except = 0);
    // The topmost viewable popup (a menu or a combo box's list; tooltips do not count).
    std::optional<WindowInfo> popup();

    // Pointer and keyboard, as a user's devices would send them.
    void click(Point at, int button = 1);
    void doubleClick(Point at);
    void moveTo(Point at);
    // A key by its keysym name ("Return", "Escape", "Down", "a"), with modifiers held.
    void key(const std::string& keysym, bool control = false, bool alt = false);
    // Types printable ASCII text, holding Shift where the keyboard needs it.
    void type(const std::string& text);
    // Gives the keyboard focus to a window (there is no window manager to do it).
    void focus(unsigned long id);
    unsigned long focused();

    Shot grab(int x, int y, int width, int height);

private:
    void sync();
    void pressKeycode(unsigned keycode, bool shift, bool control, bool alt);

    _XDisplay* dpy_ = nullptr;
};

// Polls `done` every few milliseconds until it holds or `timeoutMs` have passed.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

} // namespace yp::e2e
