// Yowlpad: a sound editor for the fast files of "Aliens versus Predator".

#include "app/appcontext_gui.hpp"
#include "app/application_gui.hpp"
#include "platform/dialogs_gui.hpp"
#include "platform/registry.hpp"
#include "platform/sdlsound_gui.hpp"
#include "platform/shell_gui.hpp"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Yowlpad"));
    // The program ends when the main window closes or Exit is chosen, not when its last
    // visible window happens to go (the main window is hidden while other windows work).
    QApplication::setQuitOnLastWindowClosed(false);

    yp::QtDialogs dialogs;
    yp::SdlSound sound;
    yp::FileRegistry registry(yp::defaultRegistryPath());
    yp::QtShell shell;
    yp::AppContext ctx(dialogs, sound, registry, shell, QCoreApplication::applicationFilePath());

    const bool withSplash = !yp::noSplashSwitch(QCoreApplication::arguments().mid(1));
    yp::Application windows(ctx, withSplash);
    // The first window is shown from inside the message loop: start-up may already end the
    // program (no game directory, no catalogue), and only a running loop can be told to end.
    QTimer::singleShot(0, &app, [&windows] { windows.start(); });
    return app.exec();
}
