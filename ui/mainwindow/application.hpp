#pragma once
// Start-up: which windows exist, in which order they are created, and which one the message
// loop shows first. Every window is created once here and kept until the program ends.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace yp {

class AppContext;
class Tsplash;
class Tmainform;
class Tcrpatchform;
class Treplaceform;
class Tavpdirdlg;
class Tabout;
class Tlogform;
class Tpatchmgr;
class TSkinform;
class TZentrova_Yowlpad;
class Tnewffl;
class Tpropform;

// True when the first argument (after the program's name) is "-NOSPLASH" or "/NOSPLASH" in
// any case of letters. Later arguments are never looked at.
bool noSplashSwitch(const QStringList& argumentsAfterProgram);

// The fast file named on the command line, made absolute against `currentFolder`: the first
// argument after the splash switch (or the first one, when there is no switch). Later
// arguments are never looked at.
std::optional<QString> commandLineFile(const QStringList& argumentsAfterProgram, const QString& currentFolder);

class StartupWatch;

class Application {
public:
    // Creates the splash window (when asked for) and then the other eleven windows.
    Application(AppContext& ctx, bool withSplash);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Shows the principal window: the splash window when there is one, else the main window.
    void start();

    // The class names of the windows, in the order they were created.
    const QStringList& creationOrder() const { return order_; }

    AppContext& context() const { return ctx_; }

    // Opens `path` in the main window as a file chosen in its Open dialog: at once when the
    // main window is up and free, else once start-up (discovery, the catalogue) is over and no
    // box waits for an answer. A later request replaces one still waiting; nothing is opened
    // once the program has been told to end.
    void openWhenReady(const QString& path);

private:
    template <class W> W* create(std::unique_ptr<W>& slot);
    void openPending();

    AppContext& ctx_;
    std::function<void()> previousTerminate_;
    bool ending_ = false;
    bool mainShown_ = false;
    QString pending_;
    friend class StartupWatch;
    QStringList order_;
    // Destroyed in reverse order: the main window goes last but one, the splash last.
    std::unique_ptr<Tsplash> splash_;
    std::unique_ptr<Tmainform> mainform_;
    std::unique_ptr<Tcrpatchform> crpatchform_;
    std::unique_ptr<Treplaceform> replaceform_;
    std::unique_ptr<Tavpdirdlg> avpdirdlg_;
    std::unique_ptr<Tabout> about_;
    std::unique_ptr<Tlogform> logform_;
    std::unique_ptr<Tpatchmgr> patchmgr_;
    std::unique_ptr<TSkinform> skinform_;
    std::unique_ptr<TZentrova_Yowlpad> marker_;
    std::unique_ptr<Tnewffl> newffl_;
    std::unique_ptr<Tpropform> propform_;
};

} // namespace yp
