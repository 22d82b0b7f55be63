/*
 * Carries out the Session fixture's steps as real clicks and keys on a private X server, each wait
 * going through waitUntil and each wait that runs out through require and fail, which throw with
 * what was awaited. SetUp makes the installation and the server; startProgram must run before the
 * main-window helpers, as it records mainId_, which mainWindow, onMain and waitWindow rely on. The
 * menu, combo box and dialog helpers close a stray popup first, act, then wait for the popup or
 * window to come and go. The pixel helpers judge by grabbed shots: waitSettled for a drawn and
 * still area, linesListed against a shot of the empty list, backgroundShowing against a skin's
 * picture.
 */
#include "tests/e2e/session.hpp"

#include "tests/support/prerequisite.hpp"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace yp::e2e {

// Throwing ends the test from inside any helper, whatever the helper returns.
void fail(const std::string& what) { throw std::runtime_error(what); }

void require(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

namespace {

// The main window's outline: the ellipse inscribed in (2, 4)-(640, 327).
bool insideOutline(double x, double y) {
    // Centre (321, 165.5), semi-axes 319 and 161.5; the 0.9 bound keeps points a margin inside the
    // edge. Example: (321, 20) gives 0.81, inside; (321, 10) gives about 0.93, outside.
    const double cx = (2 + 640) / 2.0, cy = (4 + 327) / 2.0, a = (640 - 2) / 2.0, b = (327 - 4) / 2.0;
    const double dx = (x - cx) / a, dy = (y - cy) / b;
    return dx * dx + dy * dy <= 0.9;
}

// Where a failing test left the screen, for whoever reads the failure.
void keepScreenshot(XClient& x, const std::string& name) {
    const char* folder = std::getenv("YOWLPAD_E2E_SHOTS");
    // Screenshots are kept only when YOWLPAD_E2E_SHOTS names a folder; the whole 1280x1024 area
    // from the screen's origin is grabbed.
    if (!folder || !*folder) return;
    const Shot s = x.grab(0, 0, 1280, 1024);
    QImage image(s.width, s.height, QImage::Format_RGB32);
    // Each Shot pixel is copied as is into an RGB32 image; whether the save succeeds is not
    // checked.
    for (int y = 0; y < s.height; ++y)
        for (int px = 0; px < s.width; ++px) image.setPixel(px, y, s.at(px, y));
    image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

} // namespace

void Session::SetUp() {
    // The installation comes first because the server's log goes under its root.
    inst_ = std::make_unique<Installation>();
    std::string why;
    if (!server_.start(inst_->root + "/xvfb.log", why))
        YOWLPAD_PREREQUISITE_MISSING("No X server for the end-to-end tests: " + why);
    ASSERT_TRUE(x_.connect(server_.display(), 10000, why)) << why;
}

void Session::TearDown() {
    // Skipped tests and tests whose server never started keep no screenshot; the program is
    // stopped before the client and server go.
    if (HasFailure() && !IsSkipped() && !server_.display().empty()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        keepScreenshot(x_, std::string(info->test_suite_name()) + "." + info->name());
        const std::string log = readFile(inst_->logFile);
        if (!log.empty()) std::cerr << "--- yowlpad's output ---\n" << log << "---\n";
    }
    program_.stop();
    x_.disconnect();
    server_.stop();
}

void Session::startProgram(const std::vector<std::string>& moreArgs) {
    std::string why;
    std::vector<std::string> args = {"-NOSPLASH"};
    args.insert(args.end(), moreArgs.begin(), moreArgs.end());
    require(program_.start(*inst_, server_.display(), args, why), "starting yowlpad: " + why);
    const auto isMain = [](const WindowInfo& w) {
        return w.viewable && w.title == "Yowlpad" && w.width == mainlayout::kWidth && w.height == mainlayout::kHeight;
    };
    std::optional<WindowInfo> main;
    require(waitUntil([&] {
                // An ended program ends the wait early with `main` still empty, so the require
                // below fails with yowlpad's log in its message.
                if (!program_.running()) return true;
                for (const WindowInfo& w : x_.windows())
                    if (isMain(w)) main = w;
                return main.has_value();
            }, 20000) && main,
            program_.running() ? "the main window to be shown" : "the main window, but yowlpad ended: " + readFile(inst_->logFile));
    mainId_ = main->id;
    // Drawn: the background covers the window's middle.
    require(waitUntil([&] {
                // A 100x100 area starting 20 pixels right of and 100 below the window's corner
                // counts as drawn when over half of its 10000 pixels are not zero.
                const Shot s = x_.grab(main->x + 20, main->y + 100, 100, 100);
                int lit = 0;
                for (std::uint32_t p : s.pixels) lit += p != 0;
                return lit > 5000;
            }),
            "the main window to be drawn");
    // And done drawing: two looks a moment apart see the same picture.
    Shot last;
    require(waitUntil([&] {
                Shot now = x_.grab(main->x, main->y, main->width, main->height);
                // `last` starts empty, so the first look never matches; two equal grabs 100 ms
                // apart end the wait.
                const bool same = now.pixels == last.pixels;
                last = std::move(now);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return same;
            }),
            "the main window to be drawn completely");
}

void Session::exitThroughExitButton() {
    x_.click(onMain(mainlayout::kExit));
    const std::optional<int> code = program_.waitExit(10000);
    require(code.has_value(), "yowlpad to end after a click on Exit");
    // A signal-ended program gives -1 here.
    require(*code == 0, "yowlpad to end with exit code 0 after Exit, not " + std::to_string(*code));
}

WindowInfo Session::mainWindow() {
    const auto w = x_.window(mainId_);
    require(w.has_value(), "the main window to exist");
    return *w;
}

bool Session::mainWindowViewable() {
    const auto w = x_.window(mainId_);
    return w && w->viewable;
}

Point Session::onMain(int x, int y) {
    const WindowInfo w = mainWindow();
    return {w.x + x, w.y + y};
}

Point Session::onMain(const Area& area) {
    // The middle of the area, or the point nearest it on the way to the outline's middle
    // when the outline cuts the middle off (the menu titles sit close to its top).
    const double cx = area.x + area.width / 2.0, cy = area.y + area.height / 2.0;
    // The target is the window's middle (321, 165) clamped into the area shrunk by 3 and 4 pixels;
    // 21 steps walk from the area's middle towards it, and the first inside the outline wins. For
    // kActionMenu {221, 0, 44, 26}: middle (243, 13) is outside, the target is (261, 22), and step
    // 8 gives (250, 17).
    const double tx = std::clamp(321.0, area.x + 3.0, area.x + area.width - 4.0);
    const double ty = std::clamp(165.0, area.y + 3.0, area.y + area.height - 4.0);
    for (int step = 0; step <= 20; ++step) {
        const double x = cx + (tx - cx) * step / 20.0, y = cy + (ty - cy) * step / 20.0;
        if (insideOutline(x, y)) return onMain(int(std::lround(x)), int(std::lround(y)));
    }
    // No point of the walk, the target included, lies inside the outline.
    fail("a point of the area at " + std::to_string(area.x) + "," + std::to_string(area.y) + " inside the outline");
}

Point Session::soundLine(int row) {
    // Row r's vertical middle, 40 pixels into the list: row 2 is (165, 144) in the window.
    return onMain(mainlayout::kSoundList.x + 40,
                  mainlayout::kSoundList.y + row * mainlayout::kSoundLineHeight + mainlayout::kSoundLineHeight / 2);
}

void Session::dismissStrayPopup() {
    if (!x_.popup()) return;
    // Inside the 1280x1024 area the screenshots assume; a click there lands on no window of the
    // program.
    x_.click({1275, 1019});  // the screen's corner: no window there
    require(waitUntil([&] { return !x_.popup().has_value(); }), "a popup left open to close");
}

void Session::chooseFromMenu(const Area& title, const std::string& letter, const std::string& menuName) {
    dismissStrayPopup();
    x_.click(onMain(title));
    std::optional<WindowInfo> menu;
    // An open popup shows the title's click was taken; its closing after the letter shows an item
    // was chosen.
    require(waitUntil([&] { return (menu = x_.popup()).has_value(); }), "the " + menuName + " menu to open");
    x_.key(letter);
    require(waitUntil([&] { return !x_.popup().has_value(); }), "the " + menuName + " menu to close after '" + letter + "'");
}

void Session::chooseFromMenuBar(const WindowInfo& window, const std::string& menuLetter, const std::string& letter,
                                const std::string& menuName) {
    dismissStrayPopup();
    x_.focus(window.id);
    // Alt with the menu's letter opens it through the window's menu bar, which needs the focus set
    // just before.
    x_.key(menuLetter, false, true);
    require(waitUntil([&] { return x_.popup().has_value(); }), "the " + menuName + " menu of \"" + window.title + "\" to open");
    x_.key(letter);
    require(waitUntil([&] { return !x_.popup().has_value(); }), "the " + menuName + " menu to close after '" + letter + "'");
}

void Session::chooseFromComboBox(Point box, int line, const std::string& what) {
    dismissStrayPopup();
    x_.click(box);
    require(waitUntil([&] { return x_.popup().has_value(); }), "the list of " + what + " to open");
    x_.key("Home");
    for (int i = 0; i < line; ++i) x_.key("Down");
    x_.key("Return");
    require(waitUntil([&] { return !x_.popup().has_value(); }), "the list of " + what + " to close");
}

void Session::chooseFastFile(int line) {
    chooseFromComboBox(onMain(mainlayout::kFastFileBox), line, "the fast-file box");
}

WindowInfo Session::waitWindow(const std::string& title) {
    std::optional<WindowInfo> w;
    // The main window never matches, even when its title is the one asked for.
    require(waitUntil([&] { return (w = x_.viewable(title, mainId_)).has_value(); }),
            "a window titled \"" + title + "\" to be shown");
    // A window may still be placed after it is first mapped: its place counts once it has
    // stayed put for a moment.
    auto since = std::chrono::steady_clock::now();
    require(waitUntil([&] {
                const auto now = x_.viewable(title, mainId_);
                const auto t = std::chrono::steady_clock::now();
                if (!now) return false;
                // Any move or resize restarts the 200 ms the window must stay put.
                if (now->x != w->x || now->y != w->y || now->width != w->width || now->height != w->height) {
                    w = now;
                    since = t;
                    return false;
                }
                return t - since >= std::chrono::milliseconds(200);
            }),
            "the window \"" + title + "\" to keep its place");
    return *w;
}

void Session::waitGone(const WindowInfo& w) {
    require(waitUntil([&] {
                const auto now = x_.window(w.id);
                // A window the server no longer knows counts as gone, as does one that is
                // unmapped.
                return !now || !now->viewable;
            }),
            "the window \"" + w.title + "\" to close");
}

void Session::answerFileDialog(const std::string& title, const std::string& path, const std::vector<std::string>& altKeys) {
    const WindowInfo dialog = waitWindow(title);
    x_.focus(dialog.id);
    // Boxes of the program's own under the dialog's controls, ticked by their letters; Alt+N
    // ("File name") then puts the focus back in the name box.
    for (const std::string& letter : altKeys) x_.key(letter, false, true);
    // Alt+N is sent only after Alt letters, to take the focus back from the ticked boxes.
    if (!altKeys.empty()) x_.key("n", false, true);
    // The name box has the focus; whatever name it offers is replaced.
    x_.key("a", true);
    x_.type(path);
    // The name box lists the names that complete what was typed once the dialog has read
    // their folder: give it the moment to, so the list does not show up later, over whatever
    // comes next. An Enter may then only close that list; another one accepts. Each is sent
    // only while the dialog is still there.
    waitUntil([&] { return x_.popup().has_value(); }, 500);
    // At most three Enters, each given 1.5 s for the dialog to close; on success a completion list
    // still open is closed.
    for (int attempt = 0; attempt < 3; ++attempt) {
        x_.key("Return");
        if (waitUntil([&] {
                const auto now = x_.window(dialog.id);
                return !now || !now->viewable;
            }, 1500)) {
            dismissStrayPopup();
            return;
        }
    }
    fail("the file dialog \"" + title + "\" to take " + path);
}

void Session::answerMessage(const std::string& title) {
    dismissStrayPopup();
    const WindowInfo box = waitWindow(title);
    x_.focus(box.id);
    x_.key("Return");
    waitGone(box);
}

Shot Session::waitSettled(const WindowInfo& w, const Area& area, const std::string& what) {
    Shot last;
    auto lastChange = std::chrono::steady_clock::now();
    // `last` starts empty, so the first grab always counts as a change and starts the 300 ms.
    require(waitUntil([&] {
                Shot now = x_.grab(w.x + area.x, w.y + area.y, area.width, area.height);
                const auto t = std::chrono::steady_clock::now();
                if (now.pixels != last.pixels) {
                    last = std::move(now);
                    lastChange = t;
                    return false;
                }
                const bool flat = std::all_of(last.pixels.begin(), last.pixels.end(),
                                              [&](std::uint32_t p) { return p == last.pixels.front(); });
                // A flat area never settles, so an unpainted window waits out the whole deadline.
                // The returned shot is the last grab, usable as the "before" of a later
                // comparison.
                return !flat && t - lastChange >= std::chrono::milliseconds(300);
            }),
            what + " to be drawn and settle");
    return last;
}

Shot Session::soundList() {
    const Point at = onMain(mainlayout::kSoundList.x, mainlayout::kSoundList.y);
    // Grabbed in screen coordinates, where onMain put the list's corner.
    return x_.grab(at.x, at.y, mainlayout::kSoundList.width, mainlayout::kSoundList.height);
}

int Session::linesListed(const Shot& empty) {
    const Shot now = soundList();
    // 146 / 13 gives 11 whole lines; the last 3 pixel rows of the list are never compared.
    const int lines = mainlayout::kSoundList.height / mainlayout::kSoundLineHeight;
    int listed = 0;
    bool gap = false;
    for (int line = 0; line < lines; ++line) {
        bool changed = false;
        for (int y = line * mainlayout::kSoundLineHeight; y < (line + 1) * mainlayout::kSoundLineHeight && !changed; ++y)
            for (int px = 0; px < now.width && !changed; ++px) changed = now.at(px, y) != empty.at(px, y);
        // A gap followed by a drawn line gives -1, which no count of lines can equal, so
        // waitLinesListed then runs out.
        if (changed && gap) return -1;
        if (changed) ++listed;
        else gap = true;
    }
    return listed;
}

void Session::waitLinesListed(const Shot& empty, int count, const std::string& what) {
    int seen = 0;
    // `seen` keeps the last count taken, for the failure's message.
    if (!waitUntil([&] { return (seen = linesListed(empty)) == count; }))
        fail(what + ": " + std::to_string(count) + " lines in the sound list, but " + std::to_string(seen) +
             " are drawn");
}

void Session::chooseNextSkin() {
    chooseFromMenu(mainlayout::kOptionsMenu, "s", "Options");
    const WindowInfo selector = waitWindow("Skin Selector:");
    // Selector coordinates: the list's corner at (16, 32), and the click at (46, 40) lands on its
    // first line.
    const Area skinList{8 + 8, 8 + 24, 105, 145};
    waitSettled(selector, skinList, "the selector's skin list");
    x_.click(in(selector, 8 + 8 + 30, 8 + 24 + 8));
    const Shot onFirst = waitSettled(selector, skinList, "the skin list, its first line clicked");
    x_.key("Down");
    require(waitUntil([&] {
                // Compares the same screen area as `onFirst`, using the shot's own place and size.
                return x_.grab(onFirst.x, onFirst.y, onFirst.width, onFirst.height).pixels != onFirst.pixels;
            }),
            "Down to move the skin list's selection to the next skin");
    x_.click(in(selector, Area{264, 224, 75, 25}));  // OK
    waitGone(selector);
}

std::string Session::activityLog() {
    chooseFromMenu(mainlayout::kViewMenu, "l", "View");
    const WindowInfo log = waitWindow("LOG");
    // "Save As" below the log's text.
    x_.click(in(log, Area{16, 216, 66, 26}));
    const std::string saved = inst_->outFolder + "/activity.log";
    answerFileDialog("Save Log File As", saved);
    x_.focus(log.id);
    x_.key("Escape");
    waitGone(log);
    // The file is waited for even after the log window has gone, and read only once it exists.
    require(waitUntil([&] { return fileExists(saved); }), "the activity log to be saved");
    return readFile(saved);
}

double backgroundShowing(const Shot& window, const QImage& picture) {
    const Area covered[] = {{120, 52, 170, 210}, {164, 0, 309, 36}, {320, 188, 88, 74}, {520, 220, 70, 40},
                            {355, 266, 70, 44},  {148, 276, 176, 28}, {350, 58, 291, 150}};
    int samples = 0, showing = 0;
    // Samples every sixth pixel from (2, 4), keeping those inside the outline by a 0.85 bound,
    // inside the picture and outside every covered control area.
    for (int y = 4; y < window.height; y += 6)
        for (int x = 2; x < window.width; x += 6) {
            const double dx = (x - 321.0) / 319.0, dy = (y - 165.5) / 161.5;
            if (dx * dx + dy * dy > 0.85 || x >= picture.width() || y >= picture.height()) continue;
            bool free = true;
            for (const Area& a : covered) free = free && !(x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height);
            if (!free) continue;
            ++samples;
            const QRgb want = picture.pixel(x, y);
            const std::uint32_t got = window.at(x, y);
            const auto near = [](int a, int b) { return std::abs(a - b) <= 6; };
            // A sample shows the picture when each channel of the 0xRRGGBB pixel is within 6 of
            // the picture's.
            showing += near(qRed(want), int(got >> 16 & 0xFF)) && near(qGreen(want), int(got >> 8 & 0xFF)) &&
                       near(qBlue(want), int(got & 0xFF));
        }
    // No samples at all gives 0.
    return samples ? double(showing) / samples : 0.0;
}

} // namespace yp::e2e
