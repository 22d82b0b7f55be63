#pragma once
// One end-to-end session: a private X server, a fresh installation of yowlpad and the user's
// gestures on its windows. Every wait has a deadline, and a wait that runs out fails the test
// with what it waited for.
#include "tests/e2e/program.hpp"
#include "tests/e2e/xdisplay.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

namespace yp::e2e {

// A rectangle in a window's own coordinates.
struct Area {
    int x, y, width, height;
};

// Where the main window puts its image buttons' hit areas, its image menu titles and its
// controls (the panels' places plus the hit areas' places inside them). Skins change the
// pictures, never these places.
namespace mainlayout {
inline constexpr Area kImport{125, 57, 81, 37};
inline constexpr Area kExtract{125 + 89, 57, 71, 37};
inline constexpr Area kInstallPatch{325, 192, 78, 31};
inline constexpr Area kCreatePatch{325, 192 + 35, 78, 30};
inline constexpr Area kExit{526, 224, 60, 31};
inline constexpr Area kOpen{360, 271, 61, 35};
inline constexpr Area kFileMenu{164, 10, 58, 19};
inline constexpr Area kActionMenu{164 + 57, 0, 44, 26};
inline constexpr Area kViewMenu{164 + 102, 0, 36, 25};
inline constexpr Area kOptionsMenu{164 + 138, 0, 75, 23};
inline constexpr Area kHelpMenu{164 + 213, 0, 96, 28};
// Below the filter box, which takes the top 18 pixels of the list's designed place.
inline constexpr Area kSoundList{125, 112, 156, 146};
inline constexpr int kSoundLineHeight = 13;
inline constexpr Area kFastFileBox{152, 280, 169, 19};
inline constexpr int kWidth = 641;
inline constexpr int kHeight = 346;
} // namespace mainlayout

// The test stops at the first step that cannot go on; the message says what was awaited.
[[noreturn]] void fail(const std::string& what);

// The share of the main window's plain background (away from its controls and captions) that
// shows `picture`, in a shot of the whole window: which skin dresses the window.
double backgroundShowing(const Shot& window, const QImage& picture);
void require(bool ok, const std::string& what);

class Session : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts yowlpad (without its splash window, with `moreArgs` after the switch) and waits
    // for its main window.
    void startProgram(const std::vector<std::string>& moreArgs = {});
    // Ends it through the Exit image button and waits for it to end with exit code 0.
    void exitThroughExitButton();

    // The main window as the X server sees it now.
    WindowInfo mainWindow();
    bool mainWindowViewable();
    // A point of the main window on the screen: inside `area` and inside the elliptic outline.
    Point onMain(const Area& area);
    Point onMain(int x, int y);
    Point soundLine(int row);
    Point in(const WindowInfo& w, int x, int y) { return {w.x + x, w.y + y}; }
    Point in(const WindowInfo& w, const Area& a) { return {w.x + a.x + a.width / 2, w.y + a.y + a.height / 2}; }

    // Closes a popup left open by an earlier step (a file dialog's name completion can show up
    // after its dialog has gone) with a click on the bare screen, so that it cannot take the
    // next keys.
    void dismissStrayPopup();
    // Clicks an image menu title and chooses an item of its popup menu by its underlined letter.
    void chooseFromMenu(const Area& title, const std::string& letter, const std::string& menuName);
    // Opens a menu of a window's menu bar with Alt and its letter, and chooses an item by its letter.
    void chooseFromMenuBar(const WindowInfo& window, const std::string& menuLetter, const std::string& letter,
                           const std::string& menuName);
    // Opens the fast-file box's list and chooses line `line` with the keyboard.
    void chooseFastFile(int line);
    // Opens a combo box's list with a click at `box` and chooses line `line` with the keyboard.
    void chooseFromComboBox(Point box, int line, const std::string& what);

    // The viewable window titled `title` (never the main window), waited for.
    WindowInfo waitWindow(const std::string& title);
    void waitGone(const WindowInfo& w);
    // Answers a file dialog titled `title` by typing `path` into its name box and pressing Enter.
    // `altKeys`: letters pressed with Alt first, each ticking a box of ours under the dialog.
    void answerFileDialog(const std::string& title, const std::string& path, const std::vector<std::string>& altKeys = {});
    // Answers a message box titled `title` with Enter (its default button).
    void answerMessage(const std::string& title);

    // The sound list as drawn now, and how many of its lines are drawn differently from
    // `empty` (counted from the top; -1 when a changed line follows an unchanged one).
    Shot soundList();
    int linesListed(const Shot& empty);
    // Waits for `count` lines to be listed.
    void waitLinesListed(const Shot& empty, int count, const std::string& what);

    // An area of a window once it is drawn: not one flat colour, and unchanged for a moment.
    // A busy machine may map a window well before it has painted it or can take input.
    Shot waitSettled(const WindowInfo& w, const Area& area, const std::string& what);

    // Options, Skins: picks the line below the first of the skin list and answers OK.
    void chooseNextSkin();

    // Saves the activity log through its window's Save As and returns the saved text.
    std::string activityLog();

    XServer server_;
    XClient x_;
    std::unique_ptr<Installation> inst_;
    Program program_;
    unsigned long mainId_ = 0;
};

} // namespace yp::e2e
