// Help and web links: F1 in the windows that have help, the Help menu's commands, and what
// the desktop is handed.

#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/harness.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/app/logform.hpp"
#include "ui/app/splashform.hpp"
#include "ui/editor/newfflform.hpp"
#include "ui/game/avpdirdlgform.hpp"
#include "ui/info/aboutform.hpp"
#include "ui/info/help.hpp"
#include "ui/mainwindow/application.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/patch/crpatchform.hpp"
#include "ui/platform/qtshell.hpp"
#include "ui/platform/text.hpp"
#include "ui/skin/skinform.hpp"
#include "ui/sound/patchmgrform.hpp"
#include "ui/sound/propform.hpp"
#include "ui/sound/replaceform.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace yp;
using namespace yp::test;

namespace {

// The window itself and every control in it (a combo box's drop-down list included; its
// popup menus are not controls).
QList<QWidget*> windowAndControls(QWidget* window) {
    QList<QWidget*> all{window};
    for (QWidget* child : window->findChildren<QWidget*>())
        if (!qobject_cast<QMenu*>(child)) all << child;
    return all;
}

// Sends a key press to `widget` the way the application delivers one.
void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
}

} // namespace

// Receives what the desktop would open for the schemes the test registers.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void f1OpensTheMainHelp_data();
    void f1OpensTheMainHelp();
    void windowsWithoutHelpKeepF1();
    void helpMenuCommands_data();
    void helpMenuCommands();
    void missingHelpFileWithTheDesktopShell();
    void helpWithoutAProgramToOpenIt_data();
    void helpWithoutAProgramToOpenIt();
    void webAndMailTargetsReachTheDesktop();
    void helpPagesBesideTheProgramHoldTogether();
};

void HelpTest::f1OpensTheMainHelp_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("F1") << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("Shift+F1") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+F1") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Alt+Shift+F1") << (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
}

void HelpTest::f1OpensTheMainHelp() {
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Harness h;
    Application app(*h.ctx, false);
    const QString help = h.ctx->programFolder() + "yowlpad.html";
    const QList<QWidget*> windows{app.window<Tmainform>(), app.window<TSkinform>(),   app.window<Tavpdirdlg>(),
                                  app.window<Tlogform>(),  app.window<Tpatchmgr>(),   app.window<Treplaceform>(),
                                  app.window<Tcrpatchform>()};
    for (QWidget* window : windows) {
        for (QWidget* control : windowAndControls(window)) {
            h.shell.opened.clear();
            pressKey(control, Qt::Key_F1, modifiers);
            QVERIFY2(h.shell.opened == QStringList{help},
                     qPrintable(window->objectName() + "/" + control->objectName() + " (" +
                                control->metaObject()->className() + ")"));
            // F1 is claimed before any shortcut can take it.
            QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_F1, modifiers);
            override.ignore();
            QApplication::sendEvent(control, &override);
            QVERIFY(override.isAccepted());
        }
        // Other keys go on to the window as usual.
        h.shell.opened.clear();
        pressKey(window, Qt::Key_F2, modifiers);
        QVERIFY(h.shell.opened.isEmpty());
    }
    QVERIFY(h.dialogs.shown().empty());
}

void HelpTest::windowsWithoutHelpKeepF1() {
    Harness h;
    Application app(*h.ctx, true);
    const QList<QWidget*> windows{app.window<Tabout>(), app.window<Tpropform>(), app.window<Tnewffl>(),
                                  app.window<Tsplash>()};
    for (QWidget* window : windows)
        for (QWidget* control : windowAndControls(window)) pressKey(control, Qt::Key_F1, Qt::NoModifier);
    QVERIFY(h.shell.opened.isEmpty());
    QVERIFY(h.dialogs.shown().empty());
}

void HelpTest::helpMenuCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("shellTakesIt");
    QTest::addColumn<QString>("target");  // relative to the program folder when it has no scheme
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("contents") << "contents" << true << "yowlpad.html" << QStringList{};
    QTest::newRow("contents refused") << "contents" << false << "yowlpad.html"
                                      << QStringList{"Helpfile Missing..cannot execute"};
    QTest::newRow("on the web") << "web" << true << "http://www.zentrova.example" << QStringList{};
    QTest::newRow("on the web refused") << "web" << false << "http://www.zentrova.example"
                                        << QStringList{"System Not Setup To Run URL Commands"};
    QTest::newRow("get new skins") << "skins" << true << "http://www.zentrova.example/Yowlpad/Skins" << QStringList{};
    QTest::newRow("get new skins refused") << "skins" << false << "http://www.zentrova.example/Yowlpad/Skins"
                                           << QStringList{"System Not Setup To Run URL Commands"};
}

void HelpTest::helpMenuCommands() {
    QFETCH(QString, command);
    QFETCH(bool, shellTakesIt);
    QFETCH(QString, target);
    QFETCH(QStringList, messages);
    Harness h;
    Tmainform main(*h.ctx);
    TSkinform skins(*h.ctx);
    h.shell.succeed = shellTakesIt;
    if (command == "contents") main.Contents2Click();
    else if (command == "web") main.ZentrovaOnTheWeb1Click();
    else control<QPushButton>(skins, "Button1")->click();
    const QString expected = target.contains(':') ? target : h.ctx->programFolder() + target;
    QCOMPARE(h.shell.opened, QStringList{expected});
    QCOMPARE(h.dialogs.texts(), messages);
}

void HelpTest::missingHelpFileWithTheDesktopShell() {
    // The desktop's own shell refuses a help page that is not there, before anything starts.
    Harness h;
    QtShell shell;
    AppContext ctx(h.dialogs, h.sound, h.memoryRegistry, shell, h.ctx->programFile());
    ctx.onTerminate = [] {};
    ctx.activationName = uniqueActivationName();
    Application app(ctx, false);
    pressKey(app.window<Tmainform>(), Qt::Key_F1, Qt::NoModifier);
    QCOMPARE(h.dialogs.texts(), QStringList{"Helpfile Missing..cannot execute"});
}

void HelpTest::helpWithoutAProgramToOpenIt_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("page");
    QTest::newRow("main window") << "main" << "yowlpad.html";
    QTest::newRow("editor") << "editor" << "zodor.html";
}

// The help page is there, but the desktop has nothing to open it with: the user is told that,
// in an error box, and not that the help file is missing.
void HelpTest::helpWithoutAProgramToOpenIt() {
    QFETCH(QString, window);
    QFETCH(QString, page);
    Harness h;
    const QString pagePath = h.writeProgramFile(page, "<html></html>");
    TempDir emptyPath;
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(emptyPath.path()));
    QtShell shell;
    AppContext ctx(h.dialogs, h.sound, h.memoryRegistry, shell, h.ctx->programFile());
    ctx.onTerminate = [] {};
    ctx.activationName = uniqueActivationName();
    Tmainform main(ctx);
    Tnewffl editor(ctx);
    if (window == "main") main.Contents2Click();
    else editor.helpbClick();
    qputenv("PATH", oldPath);

    QCOMPARE(h.dialogs.kinds(), QStringList{"error"});
    const QString text = h.dialogs.texts().value(0);
    QVERIFY2(text.contains("xdg-open") && text.contains(pagePath) && !text.contains("Helpfile Missing"), qPrintable(text));
}

void HelpTest::webAndMailTargetsReachTheDesktop() {
    // What the desktop receives for the web site and the support link: the web site as a web
    // address, the mail link with its subject as written.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    Harness h;
    QtShell shell;
    AppContext ctx(h.dialogs, h.sound, h.memoryRegistry, shell, h.ctx->programFile());
    QVERIFY(OpenWithShell(ctx, "www.zentrova.example/Yowlpad/Skins", ShowState::Maximised));
    QVERIFY(OpenWithShell(ctx, "mailto:support@zentrova.example?subject=Yowlpad Support", ShowState::Maximised));
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("mailto");
    QCOMPARE(catcher.urls.size(), 2);
    QCOMPARE(catcher.urls[0].scheme(), QString("http"));
    QCOMPARE(catcher.urls[0].host(), QString("www.zentrova.example"));
    QCOMPARE(catcher.urls[0].path(), QString("/Yowlpad/Skins"));
    QCOMPARE(catcher.urls[1].scheme(), QString("mailto"));
    QCOMPARE(catcher.urls[1].path(), QString("support@zentrova.example"));
    QCOMPARE(catcher.urls[1].query(QUrl::FullyDecoded), QString("subject=Yowlpad Support"));
}

void HelpTest::helpPagesBesideTheProgramHoldTogether() {
    // The build puts the pages beside the program; every link of theirs leads somewhere.
    const QDir bin(qEnvironmentVariable("YOWLPAD_BIN_DIR"));
    const QRegularExpression hrefs(R"re(href="([^"]*)")re"), ids(R"re(\bid="([^"]*)")re");
    for (const QString page : {"yowlpad.html", "zodor.html"}) {
        QFile file(bin.filePath(page));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString html = QString::fromUtf8(file.readAll());
        QStringList anchors;
        for (const auto& m : ids.globalMatch(html)) anchors << m.captured(1);
        QVERIFY(anchors.size() > 5 && html.contains("help.css"));
        // A caption is quoted as the user reads it on the screen, never with the ampersand that
        // marks its key: "&OK" reads "OK".
        const QRegularExpression accelerator(R"re(&amp;[A-Za-z])re");
        const auto shown = accelerator.match(html);
        QVERIFY2(!shown.hasMatch(), qPrintable(page + ": " + html.mid(shown.capturedStart() - 30, 60)));
        for (const auto& m : hrefs.globalMatch(html)) {
            const QString target = m.captured(1);
            if (target.startsWith('#'))
                QVERIFY2(anchors.contains(target.mid(1)), qPrintable(page + " " + target));
            else
                QVERIFY2(bin.exists(target), qPrintable(page + " " + target));
        }
    }
}

QTEST_MAIN(HelpTest)
#include "help_test.moc"
