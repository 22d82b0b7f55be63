// The hand-off to the companion patch editor and the starting of companions, against the
// test companion (tests/companion/fake_companion.cpp) running as a real separate program.
#include "patch/handoff.hpp"
#include "platform/files.hpp"
#include "tests/gui/support/companion.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"
#include "ui/platform/companion.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace yp;
using yp::test::fakeCompanionPath;
using yp::test::readFile;
using yp::test::stopLaunched;
using yp::test::waitForLaunchRecord;

namespace {

// Names carry the process id and a counter that is incremented before use, so the first is "-1".
// Rows and concurrent runs therefore never share a socket name.
QString uniqueEndpoint() {
    static int n = 0;
    return QStringLiteral("yowlpad-handoff-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
}

// Wraps the test helper's little-endian string as a QByteArray, for comparing with received
// frames.
QByteArray le32(quint32 v) { return QByteArray::fromStdString(test::le32(v)); }

// Sets environment variables for the programs started while it lives, then puts them back.
class ScopedEnv {
public:
    // Each variable's prior state (whether it was set, and its value) is saved before it is
    // overwritten, so the destructor can restore it.
    explicit ScopedEnv(std::initializer_list<std::pair<const char*, QString>> vars) {
        for (const auto& [name, value] : vars) {
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qputenv(name, value.toUtf8());
        }
    }
    ~ScopedEnv() {
        // `wasSet` tells "unset" from "set to empty": variables that were unset are removed again,
        // not left empty.
        for (const Saved& s : saved_) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved { const char* name; bool wasSet; QByteArray value; };
    std::vector<Saved> saved_;
};

// A test companion started by the test itself; stopped with SIGTERM when it goes.
class Companion {
public:
    // The settings go into the child's environment only, leaving the test process untouched.
    Companion(const QString& endpoint, const QString& result, const QString& receivedPath) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("YP_FAKE_ENDPOINT", endpoint);
        env.insert("YP_FAKE_RESULT", result);
        env.insert("YP_FAKE_RECEIVED", receivedPath);
        process_.setProcessEnvironment(env);
        process_.start(fakeCompanionPath(), {});
        // Polls every 20 ms, for up to 10 s, until the endpoint takes a connection. On timeout the
        // constructor still returns, so callers check accepts() themselves.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && !accepts(endpoint)) QTest::qWait(20);
    }
    ~Companion() {
        // terminate() sends SIGTERM; a companion still running after 5 s is killed.
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    // Probes by opening a connection and dropping it, waiting up to 200 ms. The companion sees
    // this as a connection.
    static bool accepts(const QString& endpoint) {
        QLocalSocket s;
        s.connectToServer(endpoint);
        return s.waitForConnected(200);
    }

private:
    QProcess process_;
};

} // namespace

class HandoffTest : public QObject {
    Q_OBJECT

private slots:
    // Runs first and fails the whole run when the fake companion path is not an executable file.
    void initTestCase() { QVERIFY2(QFileInfo(fakeCompanionPath()).isExecutable(), "YOWLPAD_FAKE_COMPANION not set"); }

    void companionReceivesTheBlockBuilt_data() {
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("taken");
        // `result` is the answer the fake companion gives, and `taken` is what sendCopyData must
        // report. 4294967295 is the largest 32-bit value, still non-zero.
        QTest::newRow("two members, taken") << 2 << "1" << true;
        QTest::newRow("any non-zero answer is taken") << 2 << "4294967295" << true;
        QTest::newRow("answer 0: not taken") << 2 << "0" << false;
        QTest::newRow("no members is still handed over") << 0 << "1" << true;
    }
    void companionReceivesTheBlockBuilt() {
        QFETCH(int, members);
        QFETCH(QString, result);
        QFETCH(bool, taken);

        test::TempDir d;
        PatchTable table;
        if (members > 0) {
            // The first member is 2,000 marked bytes meant for MYLEVEL.FFL; the second is the 8
            // bytes "RIFF1234" for COMMON.FFL.
            table.append(d.write("boom.wav", test::markedBytes(2000, 0x5a)),
                         PatchR{"boom.wav", 1, "drip.wav", "MYLEVEL.FFL"});
            table.append(d.write("b.wav", "RIFF1234"), PatchR{"b.wav", 3, "door.wav", "COMMON.FFL"});
        }
        // The folder map's key "mylevel.ffl" still matches "MYLEVEL.FFL", so that member's
        // destination gets the folder prefix. COMMON.FFL has no entry and keeps the bare name
        // "door.wav".
        const std::string block = buildHandoffBlock(table, {{"sound\\Env\\MyLevel", "mylevel.ffl"}});
        // What the companion must get, worked out from the layout: "RFFL", the member count,
        // then per member its destination in a 260-byte field, its size and its bytes.
        QByteArray expected = "RFFL" + le32(quint32(members));
        // Worked size: 8 + (260 + 4 + 2,000) + (260 + 4 + 8) = 2,544 bytes. With no members, only
        // the 8 header bytes.
        if (members > 0)
            expected += QByteArray("sound\\Env\\MyLevel\\drip.wav").leftJustified(260, '\0') + le32(2000) +
                        QByteArray::fromStdString(test::markedBytes(2000, 0x5a)) + QByteArray("door.wav").leftJustified(260, '\0') + le32(8) +
                        "RIFF1234";

        const QString endpoint = uniqueEndpoint();
        const QString received = QString::fromStdString(d.file("received.bin"));
        Companion companion(endpoint, result, received);
        QVERIFY(Companion::accepts(endpoint));

        QCOMPARE(sendCopyData(endpoint, kHandoffDwData, block), taken);
        const QByteArray got = readFile(received);
        // The received file starts with a little-endian 2, then the payload length, then the
        // payload, which must equal the expected bytes.
        QCOMPARE(got.left(4), le32(2));
        QCOMPARE(got.mid(4, 4), le32(quint32(expected.size())));
        QCOMPARE(got.mid(8), expected);
    }

    // With no listener on a fresh name, the send reports nothing taken.
    void nothingTakenWithoutAnAnswer() {
        // Nobody listens.
        QVERIFY(!sendCopyData(uniqueEndpoint(), kHandoffDwData, "RFFL", 2000));

        // A companion that takes the frame but never answers: the wait ends, nothing taken.
        test::TempDir d;
        const QString endpoint = uniqueEndpoint();
        const QString received = QString::fromStdString(d.file("received.bin"));
        Companion companion(endpoint, "none", received);
        // The explicit length 8 keeps the embedded zero bytes. The companion records the frame yet
        // never answers, so the 500 ms wait ends false while the frame still arrived.
        QVERIFY(!sendCopyData(endpoint, kHandoffDwData, std::string("RFFL\0\0\0\0", 8), 500));
        QCOMPARE(readFile(received).mid(8), QByteArray("RFFL\0\0\0\0", 8));
    }

    void launchAndWaitForTheEndpoint_data() {
        QTest::addColumn<QString>("exe");  // "companion", "missing", or "bare name" (found along PATH)
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("lifetimeMs");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<int>("expected");
        // `delayMs` is how long the companion waits before listening, `lifetimeMs` when it exits,
        // and `waitMs` the launcher's wait. Exited rows have lifetime 200 below delay 10,000;
        // TimedOut rows have wait 400 below delay 10,000.
        QTest::newRow("ready once it listens") << "companion" << 300 << 20000 << 20000 << int(LaunchResult::Ready);
        QTest::newRow("missing executable") << "missing" << 0 << 20000 << 20000 << int(LaunchResult::StartFailed);
        QTest::newRow("a bare name is not looked up") << "bare name" << 0 << 20000 << 20000 << int(LaunchResult::StartFailed);
        QTest::newRow("ends before listening") << "companion" << 10000 << 200 << 20000 << int(LaunchResult::Exited);
        QTest::newRow("not ready in time") << "companion" << 10000 << 20000 << 400 << int(LaunchResult::TimedOut);
    }
    void launchAndWaitForTheEndpoint() {
        QFETCH(QString, exe);
        QFETCH(int, delayMs);
        QFETCH(int, lifetimeMs);
        QFETCH(int, waitMs);
        QFETCH(int, expected);

        test::TempDir d;
        const QString launch = QString::fromStdString(d.file("launch.txt"));
        const QString endpoint = uniqueEndpoint();
        const QFileInfo companion(fakeCompanionPath());
        // Set in the test process so the launched program inherits them. PATH gets the companion's
        // folder first, so the bare-name row would start something if PATH were searched;
        // StartFailed shows it is not.
        ScopedEnv env{{"YP_FAKE_ENDPOINT", endpoint},
                      {"YP_FAKE_LAUNCH", launch},
                      {"YP_FAKE_DELAY_MS", QString::number(delayMs)},
                      {"YP_FAKE_LIFETIME_MS", QString::number(lifetimeMs)},
                      {"PATH", companion.absolutePath() + ":" + qEnvironmentVariable("PATH")}};
        const QString path = exe == "companion" ? companion.absoluteFilePath()
                             : exe == "missing" ? QString::fromStdString(d.file("zfpedit.exe"))
                                                : companion.fileName();
        // The companion's folder is the working directory and "-nosplash" the only argument.
        const LaunchResult r = LaunchAndWait(path, {"-nosplash"}, companion.absolutePath(), endpoint, waitMs);
        // When something started, its launch record is awaited so that stopLaunched can find and
        // stop it before the result is compared.
        if (r != LaunchResult::StartFailed) waitForLaunchRecord(launch);
        stopLaunched(launch);
        QCOMPARE(int(r), expected);
    }

    void patchEditorStartsInItsFolderWithNoSplash() {
        // The real endpoint name: the test companion listens there by default.
        if (Companion::accepts(QStringLiteral("Zentrova - Patchwright"))) QSKIP("a patch editor is running here");
        // The default endpoint already answering would mean another program holds it, so the test
        // is skipped.
        test::TempDir d;
        const QString launch = QString::fromStdString(d.file("launch.txt"));
        ScopedEnv env{{"YP_FAKE_LAUNCH", launch}, {"YP_FAKE_LIFETIME_MS", "20000"}};
        // Given only the program path, the launch record must show the program's folder as working
        // directory and "-nosplash" as the sole argument.
        const LaunchResult r = launchPatchEditor(fakeCompanionPath());
        const QList<QByteArray> record = waitForLaunchRecord(launch);
        stopLaunched(launch);
        QCOMPARE(int(r), int(LaunchResult::Ready));
        QCOMPARE(record.size(), 3);
        QCOMPARE(QString::fromUtf8(record[1]), QFileInfo(fakeCompanionPath()).absolutePath());
        QCOMPARE(record[2], QByteArray("-nosplash"));
    }

    void installerAndTextureToolGetTheirParameters_data() {
        QTest::addColumn<bool>("installer");
        QTest::addColumn<QStringList>("args");
        // Spaces, ';', '$(x)' and quotes must arrive as one argument, byte for byte, with no shell
        // reading them.
        QTest::newRow("installer with a patch file") << true << QStringList{"/home/u/My Patches/big; $(x) 'patch'.zfp"};
        QTest::newRow("texture tool, no parameters") << false << QStringList{};
    }
    void installerAndTextureToolGetTheirParameters() {
        QFETCH(bool, installer);
        QFETCH(QStringList, args);
        test::TempDir d;
        const QString launch = QString::fromStdString(d.file("launch.txt"));
        ScopedEnv env{{"YP_FAKE_ENDPOINT", uniqueEndpoint()}, {"YP_FAKE_LAUNCH", launch}, {"YP_FAKE_LIFETIME_MS", "3000"}};
        const bool started = installer ? launchPatchInstaller(fakeCompanionPath(), args.value(0))
                                       : launchTextureTool(fakeCompanionPath());
        QVERIFY(started);
        const QList<QByteArray> record = waitForLaunchRecord(launch);
        stopLaunched(launch);
        // The record holds two fixed entries plus one per argument.
        QCOMPARE(record.size(), 2 + args.size());
        QCOMPARE(QString::fromUtf8(record[1]), QFileInfo(fakeCompanionPath()).absolutePath());
        for (int i = 0; i < args.size(); ++i) QCOMPARE(QString::fromUtf8(record[2 + i]), args[i]);

        // A folder value without its separator names no program: nothing starts, silently.
        const QString broken = QFileInfo(fakeCompanionPath()).absolutePath() + "zfpinst.exe";
        // The folder path joined to "zfpinst.exe" without '/' names no existing file, so the
        // launch must report false.
        QVERIFY(!(installer ? launchPatchInstaller(broken, args.value(0)) : launchTextureTool(broken)));
    }

    void socketsAreForTheCurrentUserOnly() {
        // True only when stat succeeds, the path is a socket and no group or other permission bits
        // are set.
        auto privateSocket = [](const QString& path) {
            struct stat st;
            if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
            return S_ISSOCK(st.st_mode) && (st.st_mode & 077) == 0;
        };

        const QString name = uniqueEndpoint();
        {
            QLocalServer server;
            QVERIFY(listenForCurrentUser(server, name));
            QVERIFY2(privateSocket(server.fullServerName()), qPrintable(server.fullServerName()));

            // A live server keeps its name.
            QLocalServer second;
            // A second listener on a live name is refused, and the first one still accepts
            // connections.
            QVERIFY(!listenForCurrentUser(second, name));
            QVERIFY(Companion::accepts(name));
        }

        // A socket file left by a program that died is taken over, and made private.
        const QString path = QDir(QDir::tempPath()).filePath(name);
        // A socket bound but never listened on, made world-accessible with 0777 and then closed,
        // stands in for one left behind. listenForCurrentUser must take over the same path in the
        // temp folder and leave it private.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // qstrncpy truncates to the size of sun_path and always ends the copy with a NUL.
        qstrncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::chmod(addr.sun_path, 0777);
        ::close(fd);
        QLocalServer server;
        QVERIFY(listenForCurrentUser(server, name));
        QCOMPARE(server.fullServerName(), path);
        QVERIFY(privateSocket(path));

        // The test companion's endpoint too.
        test::TempDir d;
        const QString endpoint = uniqueEndpoint();
        // The fake companion's own endpoint must come out private as well.
        Companion companion(endpoint, "1", QString::fromStdString(d.file("r.bin")));
        QVERIFY(Companion::accepts(endpoint));
        QVERIFY(privateSocket(QDir(QDir::tempPath()).filePath(endpoint)));
    }
};

QTEST_GUILESS_MAIN(HandoffTest)
#include "handoff_test.moc"
