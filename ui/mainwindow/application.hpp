#pragma once
// Start-up: which windows exist, in which order they are created, and which one the message
// loop shows first. Every window is created once here and kept until the program ends.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace yp {

class AppContext;
class Tmainform;

// True when the first argument (after the program's name) is "-NOSPLASH" or "/NOSPLASH" in
// any case of letters. Later arguments are never looked at.
bool noSplashSwitch(const QStringList& argumentsAfterProgram);

// The fast file named on the command line, made absolute against `currentFolder`: the first
// argument after the splash switch (or the first one, when there is no switch). Later
// arguments are never looked at.
std::optional<QString> commandLineFile(const QStringList& argumentsAfterProgram, const QString& currentFolder);

class StartupWatch;

// Creates every window once, in a fixed order, keeps them until the program ends, and wires
// them to each other: a window asks for another through a signal, and the application opens or
// raises it. No window holds another it did not open.
class Application : public QObject {
    Q_OBJECT
public:
    // Creates the splash window (when asked for) and then the other eleven windows.
    Application(AppContext& ctx, bool withSplash);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Shows the principal window: the splash window when there is one, else the main window.
    void start();

    // The class names of the windows, in the order they were created.
    const QStringList& creationOrder() const { return order_; }

    // The window of class W, or null when there is none (no splash was asked for).
    template <class W> W* window() const {
        for (QWidget* w : created_)
            if (W* found = dynamic_cast<W*>(w)) return found;
        return nullptr;
    }

    AppContext& context() const { return ctx_; }

    // Opens `path` in the main window as a file chosen in its Open dialog: at once when the
    // main window is up and free, else once start-up (discovery, the catalogue) is over and no
    // box waits for an answer. A later request replaces one still waiting; nothing is opened
    // once the program has been told to end.
    void openWhenReady(const QString& path);

private:
    // A window of class W, its name added to the creation order.
    template <class W> std::unique_ptr<W> make();
    // The same, kept until the application goes.
    template <class W> W* create();
    void wire();
    // Completes the changes to the game's fast files that were cut short, saying so in the log.
    void recoverCutShortChanges();
    void openPending();
    // The main window comes back once a window that hid it has closed.
    void showMainWindow();
    // Another program asked for us: the main window comes forward, when it is shown.
    void raiseMainWindow();
    // View > Game Sounds: made the first time it is asked for (it reads the whole game), then
    // kept and raised.
    void showGameSounds();

    AppContext& ctx_;
    std::function<void()> previousTerminate_;
    bool ending_ = false;
    bool mainShown_ = false;
    QString pending_;
    // Whether start-up has decided what to open: the file named or handed over, else the fast
    // file opened last.
    bool startupOpened_ = false;
    friend class StartupWatch;
    QStringList order_;
    // Every window created, in order; the properties window belongs to the main window, which
    // opens it, and every other one is kept here until the application goes.
    std::vector<QWidget*> created_;
    std::vector<std::unique_ptr<QWidget>> kept_;
    Tmainform* main_ = nullptr;
    std::unique_ptr<QWidget> gameSounds_;
};

} // namespace yp
