// A fast file named on the command line, and one handed over by a second start to the
// Yowlpad already running through its activation endpoint: what is opened, when, and what
// the endpoint ignores.

#include "fastfile/catalogue.hpp"
#include "platform/copydata.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/harness.hpp"
#include "tests/gui/support/reach.hpp"
#include "tests/support/fflbuilder.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/app/logform.hpp"
#include "ui/app/splashform.hpp"
#include "ui/app/zentrovaform.hpp"
#include "ui/mainwindow/application.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/activation.hpp"
#include "ui/platform/text.hpp"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QLocalSocket>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace yp;
using namespace yp::test;

namespace {

const QStringList kColonySounds{"drip.wav", "hum.wav"};

std::string colonyBytes() {
    return rfflBytes({{"sound\\Env\\Colony\\drip.wav", wavBytes(22050, 2, 16, 100)},
                      {"sound\\Env\\Colony\\hum.wav", wavBytes(11025, 1, 8, 60)}});
}

QStringList listed(Tmainform* main) { return listLines(control<SoundList>(*main, "wavlist")); }

QByteArray frame(quint32 tag, const QByteArray& block) {
    return QByteArray::fromStdString(copydata::encodeFrame(tag, block.toStdString()));
}

// Sends `bytes` (nothing at all for a bare connection) without blocking the receiver, which
// runs in this thread, and returns whatever came back before the endpoint closed the connection.
QByteArray exchange(const QString& name, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(ActivationEndpoint::serverPath(name));
    if (!socket.waitForConnected(2000)) return "not connected";
    if (bytes.isEmpty()) {
        socket.disconnectFromServer();
        return {};
    }
    socket.write(bytes);
    QByteArray reply;
    const bool closed = QTest::qWaitFor([&] {
        reply += socket.readAll();
        return socket.state() == QLocalSocket::UnconnectedState;
    }, 5000);
    if (!closed) return "left open";
    return reply + socket.readAll();
}

// A running Yowlpad without its splash, its main window shown and then minimised, with a
// fast file in the game's fast-file folder.
struct Running {
    Running() : app(*h.ctx, false) {
        colony = fromPath(h.dir.write("installed/fastfile/Colony.ffl", colonyBytes()));
        app.start();
        main = app.window<Tmainform>();
        main->showMinimized();
    }
    Harness h;
    Application app;
    QString colony;
    Tmainform* main = nullptr;
};

} // namespace

class OpenFileTest : public QObject {
    Q_OBJECT
private slots:
    void commandLineFile_data();
    void commandLineFile();
    void handedPathIsChecked_data();
    void handedPathIsChecked();
    void handOverOpensTheFileInTheRunningWindow();
    void ignoredConnectionsOpenNothing_data();
    void ignoredConnectionsOpenNothing();
    void startsWithTheFileOpen_data();
    void startsWithTheFileOpen();
    void startupThatEndsOpensNothing();
    void missingFileAtStartShowsTheUsualBox();

private:
    TempDir files_;
};

void OpenFileTest::commandLineFile_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");  // empty: no file
    QTest::newRow("nothing") << QStringList{} << QString();
    QTest::newRow("splash switch only") << QStringList{"-nosplash"} << QString();
    QTest::newRow("empty argument") << QStringList{""} << QString();
    QTest::newRow("absolute") << QStringList{"/games/avp/fastfile/Colony.ffl"} << "/games/avp/fastfile/Colony.ffl";
    QTest::newRow("relative") << QStringList{"Colony.ffl"} << "/home/player/Colony.ffl";
    QTest::newRow("after the switch, with dots") << QStringList{"/NOSPLASH", "../avp/./COMMON.FFL"}
                                                 << "/home/avp/COMMON.FFL";
    QTest::newRow("switch after the file is not looked at") << QStringList{"Colony.ffl", "-nosplash"}
                                                            << "/home/player/Colony.ffl";
    QTest::newRow("only the first file") << QStringList{"a.ffl", "b.ffl"} << "/home/player/a.ffl";
}

void OpenFileTest::commandLineFile() {
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    const std::optional<QString> got = yp::commandLineFile(args, "/home/player");
    QCOMPARE(got.value_or(QString()), expected);
}

void OpenFileTest::handedPathIsChecked_data() {
    QTest::addColumn<quint32>("tag");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("taken");
    const QByteArray colony = QByteArray::fromStdString(files_.write("Colony.ffl", "RFFL"));
    const QByteArray accented = QByteArray::fromStdString(files_.write("Col\xc3\xb6ny.ffl", "RFFL"));
    // On disk, but its name is not UTF-8.
    const QByteArray latin1 = QByteArray::fromStdString(files_.write("Col\xf6ny.ffl", "RFFL"));
    const QByteArray folder = QByteArray::fromStdString(files_.mkdir("Folder.ffl"));
    const QByteArray relative = QDir::current().relativeFilePath(QString::fromUtf8(colony)).toUtf8();
    QVERIFY(QFileInfo(QString::fromUtf8(relative)).isFile());

    QTest::newRow("regular file") << kOpenFileTag << colony << true;
    QTest::newRow("UTF-8 name") << kOpenFileTag << accented << true;
    QTest::newRow("other tag") << quint32(kOpenFileTag + 1) << colony << false;
    QTest::newRow("relative, though it exists from here") << kOpenFileTag << relative << false;
    QTest::newRow("missing") << kOpenFileTag << QByteArray(colony).replace("Colony", "Gone") << false;
    QTest::newRow("folder") << kOpenFileTag << folder << false;
    QTest::newRow("not UTF-8") << kOpenFileTag << latin1 << false;
    QTest::newRow("NUL after a good path") << kOpenFileTag << colony + QByteArray("\0junk", 5) << false;
    QTest::newRow("empty") << kOpenFileTag << QByteArray() << false;
    QTest::newRow("longer than any path") << kOpenFileTag << QByteArray(int(kMaxHandedPathBytes) - colony.size() + 1, '/') + colony
                                         << false;
}

void OpenFileTest::handedPathIsChecked() {
    QFETCH(quint32, tag);
    QFETCH(QByteArray, block);
    QFETCH(bool, taken);
    const std::optional<QString> path = ActivationEndpoint::handedPath(tag, block.toStdString());
    QCOMPARE(path.has_value(), taken);
    if (taken) QCOMPARE(path->toUtf8(), block);
}

void OpenFileTest::handOverOpensTheFileInTheRunningWindow() {
    Running r;
    QVERIFY(r.main->isMinimized());
    QSignalSpy activated(r.app.window<TZentrova_Yowlpad>()->endpoint(), &ActivationEndpoint::activated);

    // The sender blocks while it waits for the answer, as a second start does: it runs on its
    // own thread so that this one can receive.
    std::atomic<int> result{-1};
    std::thread sender([&] { result = ActivationEndpoint::handOver(r.h.ctx->activationName, r.colony, 5000) ? 1 : 0; });
    const bool answered = QTest::qWaitFor([&] { return result != -1; }, 10000);
    sender.join();
    QVERIFY(answered);
    QCOMPARE(result.load(), 1);

    QTRY_COMPARE(listed(r.main), kColonySounds);
    QCOMPARE(activated.count(), 1);
    QVERIFY(!r.main->isMinimized());
    QVERIFY(r.app.window<Tlogform>()->lines().contains("Attempting to open " + r.colony));
    QCOMPARE(fromPath(r.main->session().openPath()), r.colony);
    // As after the Open dialog: no line of the box chosen, no progress left showing.
    QCOMPARE(control<QComboBox>(*r.main, "fflcombo")->currentIndex(), -1);
    QVERIFY(control<QProgressBar>(*r.main, "progressbar")->isHidden());
    QVERIFY(r.h.dialogs.shown().empty());
}

void OpenFileTest::ignoredConnectionsOpenNothing_data() {
    QTest::addColumn<QByteArray>("sent");  // "@" stands for the fixture's game folder
    QTest::addColumn<QByteArray>("reply");
    const QByteArray no("\0\0\0\0", 4);
    QTest::newRow("bare connection") << QByteArray() << QByteArray();
    // Refused on the announced size alone, before a byte of the path comes.
    QTest::newRow("oversized") << QByteArray::fromStdString(le32(kOpenFileTag) + le32(kMaxHandedPathBytes + 1)) << no;
    QTest::newRow("relative") << frame(kOpenFileTag, "fastfile/Colony.ffl") << no;
    QTest::newRow("missing") << frame(kOpenFileTag, "@/fastfile/Gone.ffl") << no;
    QTest::newRow("folder") << frame(kOpenFileTag, "@/fastfile") << no;
    QTest::newRow("not UTF-8") << frame(kOpenFileTag, "@/fastfile/\xff.ffl") << no;
    QTest::newRow("other tag") << frame(1, "@/fastfile/Colony.ffl") << no;
}

void OpenFileTest::ignoredConnectionsOpenNothing() {
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);
    Running r;
    r.h.dir.write("installed/fastfile/\xff.ffl", colonyBytes());
    sent.replace("@", r.h.gameFolder.toUtf8());
    QSignalSpy activated(r.app.window<TZentrova_Yowlpad>()->endpoint(), &ActivationEndpoint::activated);

    QCOMPARE(exchange(r.h.ctx->activationName, sent), reply);
    // Still an activation: the window comes forward, and no file is opened.
    QTRY_COMPARE(activated.count(), 1);
    QVERIFY(!r.main->isMinimized());
    QTest::qWait(50);
    QCOMPARE(listed(r.main), QStringList{});
    QVERIFY(r.main->session().openPath().empty());
    QVERIFY(r.h.dialogs.shown().empty());
    // The endpoint goes on serving.
    QVERIFY(r.app.window<TZentrova_Yowlpad>()->endpoint()->isListening());
    QCOMPARE(exchange(r.h.ctx->activationName, frame(kOpenFileTag, r.colony.toUtf8())), QByteArray("\1\0\0\0", 4));
    QTRY_COMPARE(listed(r.main), kColonySounds);
}

void OpenFileTest::startsWithTheFileOpen_data() {
    QTest::addColumn<bool>("withSplash");
    QTest::addColumn<QString>("name");
    QTest::newRow("no splash") << false << "Colony.ffl";
    QTest::newRow("splash") << true << "Colony.ffl";
    QTest::newRow("upper-case name") << false << "COLONY.FFL";
}

void OpenFileTest::startsWithTheFileOpen() {
    QFETCH(bool, withSplash);
    QFETCH(QString, name);
    Harness h;
    const QString path = fromPath(h.dir.write("elsewhere/" + toPath(name), colonyBytes()));
    Application app(*h.ctx, withSplash);
    Tmainform* main = app.window<Tmainform>();
    app.openWhenReady(path);
    QVERIFY(main->session().openPath().empty());

    app.start();
    if (withSplash) {
        // Not while the splash shows: the main window and its game directory come first.
        QVERIFY(main->session().openPath().empty());
        while (control<QTimer>(*app.window<Tsplash>(), "Timer1")->isActive()) app.window<Tsplash>()->Timer1Timer();
    }
    QVERIFY(main->isVisible());
    QCOMPARE(listed(main), kColonySounds);
    QCOMPARE(fromPath(main->session().openPath()), path);
    // Discovery ran first: the game folder and its catalogue were known when the file opened.
    QCOMPARE(fromPath(main->session().gameDirectory()), h.gameFolder);
    QVERIFY(h.dialogs.shown().empty());
    // Opened once: showing the main window again opens nothing more.
    const QStringList log = app.window<Tlogform>()->lines();
    QCOMPARE(log.count("Attempting to open " + path), 1);
    main->hide();
    main->show();
    QCOMPARE(app.window<Tlogform>()->lines(), log);
}

void OpenFileTest::startupThatEndsOpensNothing() {
    Harness h;
    // Without its catalogue start-up ends the program.
    std::filesystem::remove(h.dir.file("installed/fastfile/FFINFO.TXT"));
    const QString path = fromPath(h.dir.write("installed/fastfile/Colony.ffl", colonyBytes()));
    Application app(*h.ctx, false);
    app.openWhenReady(path);
    app.start();
    QCOMPARE(h.dialogs.texts(), QStringList{QString::fromLatin1(kCatalogueMissingQuitting)});
    QCOMPARE(h.terminations, 1);
    QVERIFY(app.window<Tmainform>()->session().openPath().empty());
    QCOMPARE(listed(app.window<Tmainform>()), QStringList{});
}

void OpenFileTest::missingFileAtStartShowsTheUsualBox() {
    Harness h;
    Application app(*h.ctx, false);
    app.openWhenReady(h.gameFolder + "/fastfile/Gone.ffl");
    app.start();
    QCOMPARE(h.dialogs.texts(), QStringList{"File Doesn't Exist..Make Sure FFL Exists in fasfile folder in DivU Dir"});
    QCOMPARE(h.dialogs.shown()[0].kind, QString("error"));
    QCOMPARE(h.terminations, 0);
}

QTEST_MAIN(OpenFileTest)
#include "openfile_test.moc"
