// Start-up: the splash switch, the windows and their order, the splash animation and its
// hand-over, the program's registry key, the main window's life and the marker window.

#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/harness.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/app/logform.hpp"
#include "ui/app/splashform.hpp"
#include "ui/app/zentrovaform.hpp"
#include "ui/editor/newfflform.hpp"
#include "ui/game/avpdirdlgform.hpp"
#include "ui/info/aboutform.hpp"
#include "ui/mainwindow/application.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/patch/crpatchform.hpp"
#include "ui/platform/activation.hpp"
#include "ui/platform/text.hpp"
#include "ui/skin/skinform.hpp"
#include "ui/sound/patchmgrform.hpp"
#include "ui/sound/propform.hpp"
#include "ui/sound/replaceform.hpp"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace yp;
using namespace yp::test;

namespace {

// Written with single backslashes in C++; the store files below spell each separator as a doubled
// backslash inside the file text.
const char* kKey = "Software\\Zentrova\\Yowlpad";

// Both the splash centre and the main window's x are computed from this, so those tests follow
// whatever primary screen the run has.
QRect screenRect() { return QGuiApplication::primaryScreen()->geometry(); }

} // namespace

// Qt Test runs each private slot as one test, and a slot ending in _data fills the rows that the
// same-named slot reads back with QFETCH.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void splashSwitch_data();
    void splashSwitch();
    void windowsAreCreatedOnceInOrder_data();
    void windowsAreCreatedOnceInOrder();
    void splashGrowsThenHandsOver();
    void splashSoundOnlyWhenPresent();
    void programKeyOnFirstStartOnly();
    void programKeyFailures();
    void mainWindowFrameAndTermination();
    void markerActivationRestoresMainWindow();
};

// The rows pin the rule. The switch counts only as the first argument, with a single dash or a
// slash, in any case, and as the exact word. So "file.ffl -NOSPLASH" keeps the splash, and so do
// "-NOSPLASHES" and "--nosplash".
void StartupTest::splashSwitch_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("suppressed");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("-NOSPLASH") << QStringList{"-NOSPLASH"} << true;
    QTest::newRow("lower case") << QStringList{"-nosplash"} << true;
    QTest::newRow("slash, mixed case") << QStringList{"/NoSplash"} << true;
    QTest::newRow("followed by more") << QStringList{"/nosplash", "file.ffl"} << true;
    QTest::newRow("second argument only") << QStringList{"file.ffl", "-NOSPLASH"} << false;
    QTest::newRow("longer word") << QStringList{"-NOSPLASHES"} << false;
    QTest::newRow("no dash") << QStringList{"NOSPLASH"} << false;
    QTest::newRow("double dash") << QStringList{"--nosplash"} << false;
}

void StartupTest::splashSwitch() {
    QFETCH(QStringList, args);
    QFETCH(bool, suppressed);
    QCOMPARE(noSplashSwitch(args), suppressed);
}

void StartupTest::windowsAreCreatedOnceInOrder_data() {
    QTest::addColumn<bool>("withSplash");
    QTest::newRow("with splash") << true;
    QTest::newRow("without splash") << false;
}

// Runs once with a splash and once without. Each window must be built exactly once, in a fixed
// order, with its caption set, and stay hidden until start().
void StartupTest::windowsAreCreatedOnceInOrder() {
    QFETCH(bool, withSplash);
    Harness h;
    Application app(*h.ctx, withSplash);

    QStringList expected{"Tmainform", "Tcrpatchform", "Treplaceform", "Tavpdirdlg", "Tabout", "Tlogform",
                         "Tpatchmgr", "TSkinform", "TZentrova_Yowlpad", "Tnewffl", "Tpropform"};
    // When requested, the splash is built before every other window, the main form included.
    if (withSplash) expected.prepend("Tsplash");
    QCOMPARE(app.creationOrder(), expected);

    // The marker window is left out of this table because it has no caption; its empty title and
    // zero size are checked separately below.
    const struct { QWidget* window; const char* caption; } captions[] = {
        {static_cast<QWidget*>(app.window<Tmainform>()), "Yowlpad"},
        {static_cast<QWidget*>(app.window<Tcrpatchform>()), "Create Sound Patch"},
        {static_cast<QWidget*>(app.window<Treplaceform>()), "Select WAV To Replace"},
        {static_cast<QWidget*>(app.window<Tavpdirdlg>()), "Select AVP Directory"},
        {static_cast<QWidget*>(app.window<Tabout>()), "About Yowlpad"},
        {static_cast<QWidget*>(app.window<Tlogform>()), "LOG"},
        {static_cast<QWidget*>(app.window<Tpatchmgr>()), "Restore Fastfiles"},
        {static_cast<QWidget*>(app.window<TSkinform>()), "Skin Selector:"},
        {static_cast<QWidget*>(app.window<Tnewffl>()), "Yowlpad Fastfile Editor - (Untitled.ffl)"},
        {static_cast<QWidget*>(app.window<Tpropform>()), "Wav Properties"},
    };
    for (const auto& c : captions) {
        QVERIFY(c.window);
        QCOMPARE(c.window->windowTitle(), QString::fromLatin1(c.caption));
        QVERIFY2(!c.window->isVisible(), c.caption);
    }
    // The pointer converts to true only when a splash was built.
    QCOMPARE(bool(app.window<Tsplash>()), withSplash);
    QVERIFY(app.window<TZentrova_Yowlpad>()->windowTitle().isEmpty());
    QCOMPARE(app.window<TZentrova_Yowlpad>()->size(), QSize(0, 0));

    // The message loop shows the principal window, and only that one.
    app.start();
    // The principal window is the splash when one was requested, otherwise the main form.
    QWidget* principal = withSplash ? static_cast<QWidget*>(app.window<Tsplash>()) : static_cast<QWidget*>(app.window<Tmainform>());
    QVERIFY(principal->isVisible());
    int visible = 0;
    // topLevelWidgets() also returns hidden windows, so the sum counts only those showing, and
    // exactly one must be.
    for (QWidget* top : QApplication::topLevelWidgets()) visible += top->isVisible() && top->isWindow();
    QCOMPARE(visible, 1);
    // After start() the log holds just the start-up line, with nothing from window creation.
    QCOMPARE(app.window<Tlogform>()->lines(), QStringList{"Program Startup"});
}

void StartupTest::splashGrowsThenHandsOver() {
    Harness h;
    Application app(*h.ctx, true);
    Tsplash* splash = app.window<Tsplash>();
    QCOMPARE(splash->windowTitle(), QString("splash"));
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QTimer* const Timer1 = control<QTimer>(*splash, "Timer1");
    QCOMPARE(Timer1->interval(), 80);
    QVERIFY(Timer1->isActive());
    QVERIFY(control<QLabel>(*splash, "Image1")->hasScaledContents());
    QVERIFY(!control<QLabel>(*splash, "Image1")->pixmap().isNull());  // the built-in picture decodes

    const QRect screen = screenRect();
    const QPoint centre(screen.x() + screen.width() / 2, screen.y() + screen.height() / 2);
    // Before any tick the splash is 5 x 2 with its top-left corner on the screen centre.
    QCOMPARE(splash->geometry(), QRect(centre, QSize(5, 2)));

    // Tick n, up to 25, gives 5+20n by 2+10n. Tick 24 gives 485 x 242; still narrower than 500, so
    // tick 25 reaches 505 x 252. After that ticks 26 to 44 change nothing visible.
    app.start();
    // Each tick grows 20 x 10 about the centre while narrower than 500.
    const struct { unsigned tick; QSize size; } sizes[] = {
        {1, {25, 12}}, {2, {45, 22}}, {24, {485, 242}}, {25, {505, 252}}, {26, {505, 252}}, {44, {505, 252}},
    };
    for (const auto& s : sizes) {
        while (splash->ticks() < s.tick) splash->Timer1Timer();
        // Growth stops after the 25th tick, so the offset stays capped at 25 steps.
        const int grown = int(std::min(s.tick, 25u));
        QCOMPARE(splash->size(), s.size);
        // Each growth moves the corner left 10 and up 5, half the size step, which keeps the
        // centre still. At tick 24 that is centre minus (240, 120).
        QCOMPARE(splash->pos(), centre - QPoint(10 * grown, 5 * grown));
        QVERIFY(splash->isVisible());
        QVERIFY(!app.window<Tmainform>()->isVisible());
        // While it animates the splash refuses to close.
        QVERIFY(!splash->close());
        QVERIFY(splash->isVisible());
    }
    // This tick stops the timer, hides the splash and shows the main form in one step.
    splash->Timer1Timer();  // the 45th tick
    QVERIFY(!Timer1->isActive());
    QVERIFY(!splash->isVisible());
    QVERIFY(app.window<Tmainform>()->isVisible());
    // After the hand-over the splash closes normally, and closing it does not end the program,
    // unlike the main form.
    QVERIFY(splash->close());
    QCOMPARE(h.terminations, 0);
}

// The first block has no sound file. Nothing plays, and the width stays 5, which shows start()
// shows the splash without ticking it.
void StartupTest::splashSoundOnlyWhenPresent() {
    {
        Harness h;
        Application app(*h.ctx, true);
        app.start();
        QVERIFY(h.sound.played.empty());
        QCOMPARE(app.window<Tsplash>()->width(), 5);
    }
    Harness h;
    // The sound is a file inside the program folder; when it is present, it is played exactly
    // once.
    const QString scream = h.writeProgramFile("snd/Scream.WAV");
    Application app(*h.ctx, true);
    // Building the application plays nothing; the sound starts only with start().
    QVERIFY(h.sound.played.empty());  // not before the splash shows
    app.start();
    QCOMPARE(h.sound.played.size(), std::size_t(1));
    QCOMPARE(fromPath(h.sound.played[0].path), scream);
}

// Building the main form alone writes the key: first the create, then Path, then Version, in that
// order.
void StartupTest::programKeyOnFirstStartOnly() {
    // First start: the key is created with the program's path and version.
    {
        Harness h;
        Tmainform main(*h.ctx);
        const QString key = QString::fromLatin1(kKey);
        QCOMPARE(h.memoryRegistry.writes,
                 (QStringList{"create " + key, "set " + key + " Path=" + h.ctx->programFile(),
                              "set " + key + " Version=1.2"}));
        QVERIFY(h.dialogs.shown().empty());
    }
    // Later starts leave an existing key exactly as it is, even with odd or missing values.
    const std::string stores[] = {
        "WINE REGISTRY Version 2\n\n[Software\\\\Zentrova\\\\Yowlpad] 1\n\"Path\"=\"C:\\\\old.exe\"\n\"Version\"=\"0.9\"\n",
        "WINE REGISTRY Version 2\n\n[Software\\\\Zentrova\\\\Yowlpad] 1\n",
        "WINE REGISTRY Version 2\n\n[software\\\\zentrova\\\\yowlpad\\\\Sub] 1\n",
    };
    for (const auto& text : stores) {
        TempDir d;
        const std::string path = d.write("system.reg", text);
        FileRegistry reg(path);
        Harness h(&reg);
        Tmainform main(*h.ctx);
        // The file is compared whole, so even rewriting it unchanged in another layout would fail.
        QCOMPARE(d.read("system.reg"), text);
        QVERIFY(h.dialogs.shown().empty());
    }
    // And a store file written on the first start is read back as existing on the next.
    TempDir d;
    // file() names a path without creating it, so this store starts empty and the first start must
    // create the file.
    FileRegistry reg(d.file("system.reg"));
    {
        Harness h(&reg);
        Tmainform main(*h.ctx);
        QCOMPARE(reg.readString(kKey, "Version"), std::optional<std::string>("1.2"));
        QCOMPARE(reg.readString(kKey, "Path"), std::optional<std::string>(toPath(h.ctx->programFile())));
    }
    // The text saved by the first start is what the second start must leave untouched.
    const std::string written = d.read("system.reg");
    Harness again(&reg);
    Tmainform main(*again.ctx);
    QCOMPARE(d.read("system.reg"), written);
}

void StartupTest::programKeyFailures() {
    // A store that cannot take the key: the message, then start-up goes on.
    {
        Harness h;
        // When the create fails, there must be no writes at all, only a single OK message. The
        // form still finishes building, as its program folder shows.
        h.memoryRegistry.failCreate = true;
        Tmainform main(*h.ctx);
        QCOMPARE(h.dialogs.shown().size(), std::size_t(1));
        QCOMPARE(h.dialogs.shown()[0].kind, QString("message"));
        QCOMPARE(h.dialogs.shown()[0].text, QString("error opening created yowlpad key"));
        QCOMPARE(h.dialogs.shown()[0].buttons, QStringList{"OK"});
        QVERIFY(h.memoryRegistry.writes.isEmpty());
        QCOMPARE(main.programFolder(), h.ctx->programFolder());
    }
    // A damaged store file gets the same message and is left alone.
    TempDir d;
    // A value line with no key section before it makes the file unreadable. That gives the same
    // message as a failed create, and the file is not rewritten.
    const std::string damaged = "WINE REGISTRY Version 2\n\"orphan\"=\"value\"\n";
    FileRegistry reg(d.write("system.reg", damaged));
    Harness h(&reg);
    Tmainform main(*h.ctx);
    QCOMPARE(h.dialogs.texts(), QStringList{"error opening created yowlpad key"});
    QCOMPARE(d.read("system.reg"), damaged);
}

void StartupTest::mainWindowFrameAndTermination() {
    Harness h;
    Tmainform main(*h.ctx);
    QCOMPARE(main.windowTitle(), QString("Yowlpad"));
    QVERIFY(main.windowFlags() & Qt::FramelessWindowHint);
    // The size is fixed at 641 x 346, and x sits a tenth of the screen width from the left edge.
    QCOMPARE(main.size(), QSize(641, 346));
    QCOMPARE(main.x(), screenRect().x() + screenRect().width() / 10);
    QVERIFY(main.programFolder().endsWith('/'));
    // The program folder is the harness directory with a trailing slash, so file names can be
    // appended directly.
    QCOMPARE(main.programFolder(), fromPath(h.dir.path()) + "/");
    QVERIFY(!main.directoryKnown());

    // Closing by any means, the exit button and "E&xit" each end the program.
    main.show();
    // Each way out raises the harness's termination count by exactly one, so the count climbs 1,
    // 2, 3.
    QVERIFY(main.close());
    QCOMPARE(h.terminations, 1);
    main.exitbutClick();
    QCOMPARE(h.terminations, 2);
    QCOMPARE(control<QAction>(main, "Exit2")->text(), QString("E&xit"));
    control<QAction>(main, "Exit2")->trigger();
    QCOMPARE(h.terminations, 3);
}

void StartupTest::markerActivationRestoresMainWindow() {
    Harness h;
    // A line logged before the log window exists is kept and shown after the start-up line.
    h.ctx->AppendLog("before the log window");
    Application app(*h.ctx, true);
    QCOMPARE(app.window<Tlogform>()->lines(), (QStringList{"Program Startup", "before the log window"}));
    TZentrova_Yowlpad* marker = app.window<TZentrova_Yowlpad>();
    // The marker listens from the moment it is built, before start(), so a second launch can reach
    // it during the splash.
    QVERIFY(marker->endpoint()->isListening());
    app.start();

    // During the splash the main window stays hidden, whatever asks for it.
    // Checked once the marker has handled the request, not after a guessed pause.
    QSignalSpy handled(marker->endpoint(), &ActivationEndpoint::activated);
    QVERIFY(ActivationEndpoint::activate(h.ctx->activationName));
    QTRY_COMPARE(handled.count(), 1);
    QVERIFY(!app.window<Tmainform>()->isVisible());

    while (control<QTimer>(*app.window<Tsplash>(), "Timer1")->isActive()) app.window<Tsplash>()->Timer1Timer();
    Tmainform* main = app.window<Tmainform>();
    main->showMinimized();
    QVERIFY(main->isMinimized());
    QVERIFY(ActivationEndpoint::activate(h.ctx->activationName));
    // The restore happens when the marker handles the request, so this waits with QTRY rather than
    // checking at once.
    QTRY_VERIFY(!main->isMinimized());
    QVERIFY(main->isVisible());
    // The marker itself never shows or grows while passing the request on.
    QVERIFY(!marker->isVisible());
    QCOMPARE(marker->size(), QSize(0, 0));

    // A second endpoint under the same name does not take it from the running one.
    ActivationEndpoint second(h.ctx->activationName);
    QVERIFY(!second.isListening());
    QVERIFY(marker->endpoint()->isListening());
}

// QTEST_MAIN supplies main() with an application object, and the moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
