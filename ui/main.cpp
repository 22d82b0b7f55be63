// Yowlpad: a sound editor for the fast files of "Aliens versus Predator".

#include "info/helptext.hpp"
#include "platform/registry.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/application.hpp"
#include "ui/platform/activation.hpp"
#include "ui/platform/companion.hpp"
#include "ui/platform/qtdialogs.hpp"
#include "ui/platform/qtshell.hpp"
#include "ui/platform/sdlsound.hpp"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before any window system is looked for, and before a running Yowlpad could be
    // handed the word as a file name: they work without a display and never start a window.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(yp::helptext::windowsProgramHelp().c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("yowlpad %s\n", YOWLPAD_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Yowlpad"));
    // The program ends when the main window closes or Exit is chosen, not when its last
    // visible window happens to go (the main window is hidden while other windows work).
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList args = QCoreApplication::arguments().mid(1);
    const std::optional<QString> file = yp::commandLineFile(args, QDir::currentPath());
    // A Yowlpad already running takes the file, and this one has nothing more to do. When
    // none runs, or it does not take the file, this one starts and opens it itself.
    if (file && yp::ActivationEndpoint::handOver(QString::fromLatin1(yp::kActivationName), *file, yp::kHandoffWaitMs))
        return 0;

    yp::QtDialogs dialogs;
    yp::SdlSound sound;
    yp::FileRegistry registry(yp::defaultRegistryPath());
    yp::QtShell shell;
    yp::AppContext ctx(dialogs, sound, registry, shell, QCoreApplication::applicationFilePath());

    const bool withSplash = !yp::noSplashSwitch(args);
    yp::Application windows(ctx, withSplash);
    if (file) windows.openWhenReady(*file);
    // The first window is shown from inside the message loop: start-up may already end the
    // program (no game directory, no catalogue), and only a running loop can be told to end.
    QTimer::singleShot(0, &app, [&windows] { windows.start(); });
    return app.exec();
}
