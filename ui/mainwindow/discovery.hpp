#pragma once
// The main window's discovery part: finds the game from the override file, the game's registry
// key (the store's, a Wine prefix's or a Steam install), or the config file, and failing all
// three asks the user, through the game directory dialog the window asks the application for.

#include <functional>

class QWidget;

namespace yp {

class AppContext;

class GameDiscovery {
public:
    enum class Outcome {
        Found,          // found on this machine and put in the session
        ChosenByUser,   // nothing found; the user chose the game directory in the dialog
        Stopped,        // nothing to go on: a file could not be read, or the program is ending
    };

    // `window` is the parent of every box. `overrideFound` runs when the override file decided
    // (the dialog then offers the user's own choice rather than the registry's); `askUser` opens
    // the game directory dialog and returns once it has closed.
    GameDiscovery(AppContext& ctx, QWidget* window, std::function<void()> overrideFound,
                  std::function<void()> askUser);

    Outcome run();

private:
    AppContext& ctx_;
    QWidget* window_;
    std::function<void()> overrideFound_;
    std::function<void()> askUser_;
};

} // namespace yp
