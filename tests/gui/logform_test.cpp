// The activity log: appending, the size limit, clearing, saving, and opening it from the
// main window.

#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/harness.hpp"
#include "tests/support/readonlyfolder.hpp"
#include "tests/support/systemtext.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/app/logform.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

using namespace yp;
using namespace yp::test;

// Each test builds a Tlogform on the harness context, whose fake dialogs answer from a queue. So
// answerButton, answerPath or answerCancel is set before the click that raises the box.
class LogformTest : public QObject {
    Q_OBJECT
private slots:
    void sizeLimit_data();
    void sizeLimit();
    void clearAsksFirst();
    void saveWritesCrLfLines_data();
    void saveWritesCrLfLines();
    void saveWithTheDiskFullAtEveryStep_data();
    void saveWithTheDiskFullAtEveryStep();
    void saveRefusedByTheFolder_data();
    void saveRefusedByTheFolder();
    void logMenuPlaysZoomThenShowsModally();
};

void LogformTest::sizeLimit_data() {
    // The log starts with "Program Startup" (15 characters); each line break counts as two.
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QStringList>("expected");
    // The 31750 'a' characters plus "Program Startup" and one two-character break make 15 + 2 +
    // 31750 = 31767 characters. The 'b' line is one longer, so the text would reach 31768.
    const QString fits = QString(31767 - 15 - 2, 'a');
    const QString over = QString(31768 - 15 - 2, 'b');
    QTest::newRow("31767 characters stay") << QStringList{fits} << QStringList{"Program Startup", fits};
    QTest::newRow("31768 characters clear") << QStringList{over} << QStringList{"Log Size Too Large..Cleared"};
    // Many short lines: the break before each line counts, and the crossing line is lost.
    QStringList many;
    for (int i = 0; i < 3529; ++i) many << QStringLiteral("line%1").arg(i % 10);  // 3529 * (5 + 2) = 24703
    QStringList manyExpected = QStringList{"Program Startup"} + many;
    QTest::newRow("many lines below") << many << manyExpected;
    QStringList crossing = many;
    // The 'c' line is 31768 - 15 - 24703 - 2 = 7048 characters long, which brings the text to
    // exactly 31768. It is replaced by the clear message, and "next" then follows that message as
    // an ordinary line.
    crossing << QString(31768 - 15 - 24703 - 2, 'c') << "next";
    QTest::newRow("lines crossing, then more") << crossing << QStringList{"Log Size Too Large..Cleared", "next"};
}

// Besides the size rule, this test holds the window's fixed title, size and read-only text box. It
// also holds the single "Program Startup" line a fresh log starts with.
void LogformTest::sizeLimit() {
    QFETCH(QStringList, appended);
    QFETCH(QStringList, expected);
    Harness h;
    Tlogform log(*h.ctx);
    QCOMPARE(log.windowTitle(), QString("LOG"));
    QCOMPARE(log.size(), QSize(246, 260));
    QVERIFY(control<QPlainTextEdit>(log, "log")->isReadOnly());
    QCOMPARE(log.lines(), QStringList{"Program Startup"});
    for (const QString& line : appended) log.AppendLog(line);
    QCOMPARE(log.lines(), expected);
    QVERIFY(log.textLength() <= Tlogform::kMaxLogText);
    // The stored length must equal the expected lines joined with CRLF. For the "stay" row that is
    // 15 + 2 + 31750 = 31767.
    QCOMPARE(log.textLength(), qsizetype(expected.join("\r\n").size()));
}

void LogformTest::clearAsksFirst() {
    Harness h;
    Tlogform log(*h.ctx);
    log.AppendLog("opened x.ffl");

    h.dialogs.answerButton(false);
    // Answering No through a real click on Button5 leaves both lines in place.
    QTest::mouseClick(control<QPushButton>(log, "Button5"), Qt::LeftButton);
    QCOMPARE(log.lines(), (QStringList{"Program Startup", "opened x.ffl"}));

    h.dialogs.answerButton(true);
    log.Button5Click();
    // Yes empties the log entirely, "Program Startup" included.
    QCOMPARE(log.lines(), QStringList{});
    QCOMPARE(log.textLength(), qsizetype(0));
    QCOMPARE(h.dialogs.shown().size(), std::size_t(2));
    for (const auto& shown : h.dialogs.shown()) {
        QCOMPARE(shown.text, QString("Clear Log?"));
        QCOMPARE(shown.buttons, (QStringList{"Yes", "No"}));
    }
    // No answers are left over, so each click asked exactly once.
    QVERIFY(h.dialogs.unanswered().isEmpty());

    // After clearing, the next line is the first.
    log.AppendLog("again");
    // A cleared log has no leading line break, so the next line stands alone.
    QCOMPARE(log.lines(), QStringList{"again"});
}

void LogformTest::saveWritesCrLfLines_data() {
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QByteArray>("expected");
    // Every line ends in CRLF, the last and an empty one included. The log cleared in the second
    // row writes zero bytes.
    QTest::newRow("lines") << false << QStringList{"Path Override Found..Loaded", ""}
                           << QByteArray("Program Startup\r\nPath Override Found..Loaded\r\n\r\n");
    QTest::newRow("empty log") << true << QStringList{} << QByteArray();
}

void LogformTest::saveWritesCrLfLines() {
    QFETCH(bool, clearFirst);
    QFETCH(QStringList, appended);
    QFETCH(QByteArray, expected);
    Harness h;
    Tlogform log(*h.ctx);
    if (clearFirst) {
        h.dialogs.answerButton(true);
        log.Button5Click();
    }
    for (const QString& line : appended) log.AppendLog(line);
    // An existing file is replaced whole.
    const QString target = fromPath(h.dir.write("saved.log", "older and much longer content\r\n"));

    h.dialogs.answerCancel();
    QTest::mouseClick(control<QPushButton>(log, "Button4"), Qt::LeftButton);
    // Cancelling the save dialog leaves the existing file's bytes untouched.
    QCOMPARE(QByteArray::fromStdString(h.dir.read("saved.log")), QByteArray("older and much longer content\r\n"));

    h.dialogs.answerPath(target);
    log.Button4Click();
    QCOMPARE(QByteArray::fromStdString(h.dir.read("saved.log")), expected);

    // back() is the dialog from the second click, and its options are checked against the expected
    // title, filter and extension.
    const auto& shown = h.dialogs.shown().back();
    QCOMPARE(shown.kind, QString("save"));
    QCOMPARE(shown.options.title, QString("Save Log File As"));
    QCOMPARE(shown.options.filter, QString("Log Files (*.Log)|*.log"));
    QCOMPARE(shown.options.defaultExt, QString("log"));
    QVERIFY(shown.options.overwritePrompt);
    QVERIFY(h.dialogs.unanswered().isEmpty());
}

void LogformTest::saveWithTheDiskFullAtEveryStep_data() {
    QTest::addColumn<bool>("overExisting");
    QTest::newRow("over an existing file") << true;
    QTest::newRow("to a new file") << false;
}

// The disk fills up at the n-th write of the save, n = 1, 2, ... until the save runs through:
// each time the I/O error box says so, the file keeps its old bytes (or is not there), no
// temporary file is left beside it, and the log is unchanged.
void LogformTest::saveWithTheDiskFullAtEveryStep() {
    QFETCH(bool, overExisting);
    Harness h;
    Tlogform log(*h.ctx);
    log.AppendLog("Path Override Found..Loaded");
    log.AppendLog(QString(3000, 'x'));
    const QStringList lines = log.lines();
    const std::string saved = "Program Startup\r\nPath Override Found..Loaded\r\n" + std::string(3000, 'x') + "\r\n";
    h.dir.mkdir("logs");
    if (overExisting) h.dir.write("logs/saved.log", "an older log\r\n");
    const auto names = files::listDir(h.dir.file("logs"));
    const QString target = fromPath(h.dir.file("logs/saved.log"));

    int failures = 0;
    // faults::failStep(n) makes the n-th write step fail. If the save ends before step n,
    // stepsSeen() stays below n, and that run is the first clean one.
    for (int n = 1;; ++n) {
        // Fifty attempts bound the loop if the save never finishes.
        QVERIFY2(n < 50, "the save never ran through");
        // Clearing per attempt makes the count mean one thing. One box means the save dialog
        // alone; two means it was followed by the I/O error box.
        h.dialogs.clear();
        h.dialogs.answerPath(target);
        faults::failStep(n);
        QTest::mouseClick(control<QPushButton>(log, "Button4"), Qt::LeftButton);
        const bool reached = faults::stepsSeen() >= n;
        faults::disarm();

        QCOMPARE(log.lines(), lines);
        // On the clean run the file holds the whole log, and only saved.log sits in the folder. At
        // least one failing run must have come before it.
        if (!reached) {
            QCOMPARE(h.dialogs.shown().size(), std::size_t(1));
            QCOMPARE(h.dir.read("logs/saved.log"), saved);
            QCOMPARE(files::listDir(h.dir.file("logs")), std::vector<std::string>{"saved.log"});
            QVERIFY(failures > 0);
            break;
        }
        ++failures;
        QCOMPARE(h.dialogs.shown().size(), std::size_t(2));
        QCOMPARE(h.dialogs.shown().back().kind, QString("ioerror"));
        QCOMPARE(h.dialogs.shown().back().text, QString::fromStdString(systemText(ENOSPC)));
        // The listing taken before any attempt must come back unchanged. It is empty for a new
        // file, so a failed save leaves neither the target nor a temporary file.
        QCOMPARE(files::listDir(h.dir.file("logs")), names);
        if (overExisting) QCOMPARE(h.dir.read("logs/saved.log"), std::string("an older log\r\n"));
    }
}

void LogformTest::saveRefusedByTheFolder_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("folder removed while the dialog was open") << "vanished";
    QTest::newRow("folder that never existed") << "missing";
}

// A folder that takes no file, or is not there by the time the log is written: the I/O error
// box shows the system's description, and nothing changes on the disk or in the log.
void LogformTest::saveRefusedByTheFolder() {
    QFETCH(QString, fault);
    Harness h;
    Tlogform log(*h.ctx);
    log.AppendLog("opened x.ffl");
    const QStringList lines = log.lines();
    h.dir.write("logs/saved.log", "an older log\r\n");
    const auto names = files::listDir(h.dir.file("logs"));
    // The read-only guard exists only in that row. It lives until the test ends, so the folder
    // stays read-only through the click.
    std::optional<ReadOnlyFolder> readOnly;
    QStringList expected;
    if (fault == "read-only") {
        readOnly.emplace(h.dir.file("logs"));
        // A process that can still write into the folder cannot produce this fault, so the row is
        // skipped.
        if (!readOnly->effective()) QSKIP("this process writes into any folder (root with neither chattr nor a way to put its capabilities aside)");
        h.dialogs.answerPath(fromPath(h.dir.file("logs/saved.log")));
        // The system may report the refusal as either EACCES or EPERM, so both texts are accepted.
        expected << QString::fromStdString(systemText(EACCES)) << QString::fromStdString(systemText(EPERM));
    } else if (fault == "vanished") {
        // The callback removes the folder after the path is chosen but before the log is written.
        h.dialogs.answerPath(fromPath(h.dir.file("logs/saved.log")),
                             [&] { std::filesystem::remove_all(h.dir.file("logs")); });
        expected << QString::fromStdString(systemText(ENOENT));
    } else {
        h.dialogs.answerPath(fromPath(h.dir.file("no-such-folder/saved.log")));
        expected << QString::fromStdString(systemText(ENOENT));
    }
    QTest::mouseClick(control<QPushButton>(log, "Button4"), Qt::LeftButton);

    QCOMPARE(h.dialogs.shown().size(), std::size_t(2));
    QCOMPARE(h.dialogs.shown().back().kind, QString("ioerror"));
    QVERIFY2(expected.contains(h.dialogs.shown().back().text), qPrintable(h.dialogs.shown().back().text));
    QCOMPARE(log.lines(), lines);
    // No row may create the missing folder while saving.
    QVERIFY(!files::exists(h.dir.file("no-such-folder")));
    if (fault == "vanished") {
        QVERIFY(!files::exists(h.dir.file("logs")));
    } else {
        QCOMPARE(files::listDir(h.dir.file("logs")), names);
        QCOMPARE(h.dir.read("logs/saved.log"), std::string("an older log\r\n"));
    }
}

void LogformTest::logMenuPlaysZoomThenShowsModally() {
    Harness h;
    h.writeProgramFile("snd/zoom.wav");
    Tmainform main(*h.ctx);
    Tlogform log(*h.ctx);
    // View > Log, as the application wires it.
    QObject::connect(&main, &Tmainform::logRequested, &log, &QDialog::exec);
    // Pointing the interface sounds at the program folder lets the zoom.wav written above be
    // found.
    h.ctx->interfaceSounds().setFolderFromProgramFolder(toPath(main.programFolder()));
    log.AppendLog("while hidden");

    bool wasModal = false;
    QStringList soundsWhenShown;
    QStringList linesWhenShown;
    // A zero-delay timer runs inside exec()'s event loop. It records the modality, the sounds
    // played and the lines while the dialog is up, then closes it with BitBtn1.
    QTimer::singleShot(0, &log, [&] {
        wasModal = log.isVisible() && log.isModal();
        soundsWhenShown = h.sound.fileNames();
        linesWhenShown = log.lines();
        QTest::mouseClick(control<QPushButton>(log, "BitBtn1"), Qt::LeftButton);
    });
    QCOMPARE(control<QAction>(main, "Log1")->text(), QString("&Log"));
    control<QAction>(main, "Log1")->trigger();
    QVERIFY(wasModal);
    // The zoom sound has already played by the time the dialog is visible.
    QCOMPARE(soundsWhenShown, QStringList{"zoom.wav"});
    QCOMPARE(linesWhenShown, (QStringList{"Program Startup", "while hidden"}));
    // Closing through BitBtn1 ends exec(), so trigger() returns with the log hidden.
    QVERIFY(!log.isVisible());
}

// QTEST_MAIN creates the application and runs every private slot. Each _data slot feeds its rows
// to the test of the same name.
QTEST_MAIN(LogformTest)
#include "logform_test.moc"
