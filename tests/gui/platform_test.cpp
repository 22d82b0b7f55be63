// The desktop services behind the windows: interface sounds, SDL playback, shell open and
// the file dialog filters.

#include "platform/files.hpp"
#include "platform/localsocket.hpp"
#include "skin/interfacesound.hpp"
#include "tests/gui/support/harness.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/platform/activation.hpp"
#include "ui/platform/qtdialogs.hpp"
#include "ui/platform/qtshell.hpp"
#include "ui/platform/sdlsound.hpp"
#include "ui/platform/text.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <atomic>
#include <functional>
#include <thread>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace yp;
using namespace yp::test;

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void interfaceSounds();
    void sdlPlaysWhatItCanDecode();
    void shellRefusesMissingFiles();
    void dialogFilters_data();
    void dialogFilters();
    void realBoxesShowTextAndButtons();
    void realBoxesShowLongTextWhole();
    void realChoiceBoxAnswersByItsButtons();
    void saveDialogTakesItsOptions();
    void activationSurvivesALeftoverSocket();
    void activationPassesOverAListenerOfAnotherUser_data();
    void activationPassesOverAListenerOfAnotherUser();
};

void PlatformTest::interfaceSounds() {
    Harness h;
    const QString zoom = h.writeProgramFile("snd/Zoom.WAV");
    h.writeProgramFile("snd/menu.wav/inner.wav");  // a folder named like a sound is no sound

    // Until the folder is set nothing plays, not even a file of that name in the current folder.
    QCOMPARE(h.ctx->InterfaceSoundFolder(), QString());
    h.ctx->PlayInterfaceSound("zoom.wav");
    QVERIFY(h.sound.played.empty());

    h.ctx->interfaceSounds().setFolderFromProgramFolder(toPath(h.ctx->programFolder()));
    QCOMPARE(h.ctx->InterfaceSoundFolder(), h.ctx->programFolder() + "snd/");
    const struct { const char* name; const char* played; } cases[] = {
        {"zoom.wav", "Zoom.WAV"},   // found without regard to case
        {"zoom2.wav", nullptr},     // missing: silent
        {"menu.wav", nullptr},
        {"../yowlpad", nullptr},    // a name never leaves the folder
    };
    for (const auto& c : cases) {
        h.sound.played.clear();
        h.ctx->PlayInterfaceSound(c.name);
        if (c.played) {
            QCOMPARE(h.sound.fileNames(), QStringList{c.played});
            QCOMPARE(fromPath(h.sound.played[0].path), zoom);
        } else {
            QVERIFY2(h.sound.played.empty(), c.name);
        }
    }
    QVERIFY(h.dialogs.shown().empty());
}

void PlatformTest::sdlPlaysWhatItCanDecode() {
    // Runs on SDL's dummy driver: a decoded sound opens a device, anything else plays nothing.
    const QString binDir = qEnvironmentVariable("YOWLPAD_BIN_DIR");
    QVERIFY(!binDir.isEmpty());
    const std::string click = toPath(binDir + "/snd/click.wav");
    // The service opens and closes devices on its own thread: settle() waits for it.
    SdlSound sound;
    sound.playFile(click);
    sound.settle();
    QVERIFY(sound.hasDevice());

    TempDir d;
    const std::string notWav = d.write("x.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
    const struct { const char* name; std::function<void()> play; } silent[] = {
        {"missing file", [&] { sound.playFile(d.file("missing.wav")); }},
        {"undecodable file", [&] { sound.playFile(notWav); }},
        {"undecodable block", [&] { sound.playMemory({'R', 'I', 'F', 'F', 0, 0}); }},
        {"empty block", [&] { sound.playMemory({}); }},
    };
    for (const auto& s : silent) {
        sound.playFile(click);
        sound.settle();
        QVERIFY(sound.hasDevice());
        s.play();  // stops the sound playing, starts nothing
        sound.settle();
        QVERIFY2(!sound.hasDevice(), s.name);
    }
    // A WAV image from memory plays as its file does.
    QFile file(fromPath(click));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray image = file.readAll();
    sound.stop();
    sound.playMemory(std::vector<unsigned char>(image.begin(), image.end()));
    sound.settle();
    QVERIFY(sound.hasDevice());
}

void PlatformTest::shellRefusesMissingFiles() {
    TempDir d;
    QtShell shell;
    QVERIFY(!shell.open(fromPath(d.file("missing.html"))));
    QVERIFY(!shell.open(QString()));
}

void PlatformTest::dialogFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    QTest::newRow("log") << "Log Files (*.Log)|*.log" << "Log Files (*.log)";
    QTest::newRow("two pairs") << "Wav Files|*.wav|All Files (*.*)|*.*" << "Wav Files (*.wav);;All Files (*.*)";
    QTest::newRow("several patterns") << "Sounds|*.wav;*.ffl" << "Sounds (*.wav *.ffl)";
    QTest::newRow("none") << "" << "";
}

void PlatformTest::dialogFilters() {
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(qtFilter(filter), qt);
}

namespace {

// Runs `inspect` on the modal window once it is up, then answers it with `press`.
template <class Box>
void whenModal(const std::function<void(Box*)>& inspect) {
    QTimer::singleShot(0, [inspect] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        QVERIFY(box);
        inspect(box);
    });
}

} // namespace

void PlatformTest::realBoxesShowTextAndButtons() {
    QtDialogs dialogs;
    using B = QMessageBox;
    const QString must = "You MUST Specify AVP location";
    const QString large = "File Is Quite Large (Abut 1MB), Are You Sure?";
    const QString backup = "Cannot Backup SND12.FFL Proceed?";
    const QString common = "Dont Add Or Remove Wavs From COMMON.FFL!!!";
    const struct {
        const char* name;
        B::Icon icon;  // a warning must look like one, an error like an error, a plain question like neither
        B::StandardButtons buttons;
        B::StandardButton press;
        std::function<bool()> run;
        bool expected;
        QString text;
    } cases[] = {
        {"message", B::NoIcon, B::Ok, B::Ok, [&] { dialogs.message(nullptr, "plain"); return true; }, true, "plain"},
        {"error", B::Critical, B::Ok, B::Ok, [&] { dialogs.error(nullptr, "bad"); return true; }, true, "bad"},
        {"warning", B::Warning, B::Ok, B::Ok, [&] { dialogs.warning(nullptr, common); return true; }, true, common},
        {"yes", B::Question, B::Yes | B::No, B::Yes, [&] { return dialogs.askYesNo(nullptr, "Clear Log?"); }, true, "Clear Log?"},
        {"no", B::Question, B::Yes | B::No, B::No, [&] { return dialogs.askYesNo(nullptr, "Clear Log?"); }, false, "Clear Log?"},
        {"warning yes", B::Warning, B::Yes | B::No, B::Yes, [&] { return dialogs.warningYesNo(nullptr, large); }, true, large},
        {"warning no", B::Warning, B::Yes | B::No, B::No, [&] { return dialogs.warningYesNo(nullptr, large); }, false, large},
        {"error yes", B::Critical, B::Yes | B::No, B::Yes, [&] { return dialogs.errorYesNo(nullptr, backup); }, true, backup},
        {"error no", B::Critical, B::Yes | B::No, B::No, [&] { return dialogs.errorYesNo(nullptr, backup); }, false, backup},
        {"cancel", B::Critical, B::Ok | B::Cancel, B::Cancel, [&] { return dialogs.errorOkCancel(nullptr, must); }, false, must},
        {"ok", B::Critical, B::Ok | B::Cancel, B::Ok, [&] { return dialogs.errorOkCancel(nullptr, must); }, true, must},
        // The I/O error box's text is the system's description.
        {"io error", B::Critical, B::Ok, B::Ok,
         [&] { dialogs.ioError(nullptr, IoError::fromErrno("write", "/x/y.log", ENOSPC)); return true; }, true,
         QString::fromStdString(std::make_error_code(std::errc::no_space_on_device).message())},
    };
    for (const auto& c : cases) {
        QString text;
        B::StandardButtons shownButtons;
        B::Icon shownIcon = B::NoIcon;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            shownButtons = box->standardButtons();
            shownIcon = box->icon();
            box->button(c.press)->click();
        });
        QVERIFY2(c.run() == c.expected, c.name);
        QVERIFY2(shownButtons == c.buttons, c.name);
        QVERIFY2(shownIcon == c.icon, c.name);
        QCOMPARE(text, c.text);
    }
}

// A path far wider than any box, with no space to wrap at (the patch builder's refusal of a
// destination path that does not fit), is shown whole: every line fits the box, and the text
// reads as it was given.
void PlatformTest::realBoxesShowLongTextWhole() {
    QtDialogs dialogs;
    const QString path = "sound\\" + QString(250, 'x') + "\\ab.wav";
    const QString text = "The destination path of a.wav is too long for a patch (263 characters; at most 259 fit):\n" + path;
    for (const bool asIoError : {false, true}) {
        QString shown, details;
        int needed = 0, available = 0, neededHeight = 0, availableHeight = 0;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            shown = box->text();
            details = box->informativeText();
            // The label that holds the text, as QMessageBox names it; none found fails below.
            if (const auto* label = box->findChild<QLabel*>(asIoError ? "qt_msgbox_informativelabel" : "qt_msgbox_label")) {
                needed = label->minimumSizeHint().width();
                available = label->width();
                neededHeight = label->heightForWidth(label->width());
                availableHeight = label->height();
            } else {
                needed = 1;
            }
            box->button(QMessageBox::Ok)->click();
        });
        if (asIoError) dialogs.ioError(nullptr, IoError::fromErrno("write", toPath(path), ENOSPC));
        else dialogs.message(nullptr, text);
        QVERIFY2(needed <= available, qPrintable(QString("%1 > %2").arg(needed).arg(available)));
        QVERIFY2(neededHeight <= availableHeight, qPrintable(QString("%1 > %2").arg(neededHeight).arg(availableHeight)));
        const QString visible = asIoError ? details : shown;
        QCOMPARE(QString(visible).remove(QChar(0x200B)), asIoError ? "write: " + path : text);
    }
}

// A warning box with named buttons answers with the index of the button pressed; Escape and
// closing the box answer as its cancelling button does, whichever place that button has.
void PlatformTest::realChoiceBoxAnswersByItsButtons() {
    QtDialogs dialogs;
    const QStringList buttons{"&Convert", "&Use As Is", "Cancel"};
    const struct {
        const char* name;
        int escapeIndex;
        std::function<void(QMessageBox*, const QList<QAbstractButton*>&)> answer;
        int expected;
    } cases[] = {
        {"first", 2, [](QMessageBox*, const QList<QAbstractButton*>& b) { b[0]->click(); }, 0},
        {"second", 2, [](QMessageBox*, const QList<QAbstractButton*>& b) { b[1]->click(); }, 1},
        {"third", 2, [](QMessageBox*, const QList<QAbstractButton*>& b) { b[2]->click(); }, 2},
        {"escape", 2, [](QMessageBox* box, const QList<QAbstractButton*>&) { QTest::keyClick(box, Qt::Key_Escape); }, 2},
        {"closed", 2, [](QMessageBox* box, const QList<QAbstractButton*>&) { box->close(); }, 2},
        {"escape to the middle", 1, [](QMessageBox* box, const QList<QAbstractButton*>&) { QTest::keyClick(box, Qt::Key_Escape); }, 1},
        {"closed to the first", 0, [](QMessageBox* box, const QList<QAbstractButton*>&) { box->close(); }, 0},
    };
    for (const auto& c : cases) {
        QStringList shown;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString defaultButton;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            icon = box->icon();
            // The buttons in the order they were given, whatever order the style lays them out in.
            QList<QAbstractButton*> inOrder;
            for (const QString& caption : buttons)
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == caption) inOrder << b;
            for (QAbstractButton* b : inOrder) shown << b->text();
            if (box->defaultButton()) defaultButton = box->defaultButton()->text();
            if (inOrder.size() == buttons.size()) c.answer(box, inOrder);
            else box->close();
        });
        QCOMPARE(dialogs.warningChoice(nullptr, "roar.wav is not a sound the game plays:", buttons, c.escapeIndex), c.expected);
        QCOMPARE(shown, buttons);
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(defaultButton, buttons.front());
        QCOMPARE(text, QString("roar.wav is not a sound the game plays:"));
    }
}

void PlatformTest::saveDialogTakesItsOptions() {
    QtDialogs dialogs;
    TempDir d;
    FileDialogOptions o;
    o.title = "Save Log File As";
    o.folder = fromPath(d.path());
    o.filter = "Log Files (*.Log)|*.log";
    o.defaultExt = "log";
    o.overwritePrompt = true;
    whenModal<QFileDialog>([&](QFileDialog* f) {
        QCOMPARE(f->windowTitle(), o.title);
        QCOMPARE(f->defaultSuffix(), QString("log"));
        QCOMPARE(f->nameFilters(), QStringList{"Log Files (*.log)"});
        QCOMPARE(f->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(!f->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(QDir(f->directory()).absolutePath(), QDir(o.folder).absolutePath());
        f->reject();
    });
    QCOMPARE(dialogs.saveFile(nullptr, o), std::optional<QString>());
}

void PlatformTest::activationSurvivesALeftoverSocket() {
    // A program that crashed leaves its socket file behind with nobody listening on it.
    const QString name = uniqueActivationName();
    const QByteArray path = ActivationEndpoint::serverPath(name).toUtf8();
    QVERIFY(!path.isEmpty());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    QVERIFY(files::exists(path.toStdString()));

    ActivationEndpoint endpoint(name);
    QVERIFY(endpoint.isListening());
    int activations = 0;
    QObject::connect(&endpoint, &ActivationEndpoint::activated, [&] { ++activations; });
    QVERIFY(ActivationEndpoint::activate(name));
    QTRY_COMPARE(activations, 1);
}

namespace {

// A listener on `path` run by the user `uid`, in a process of its own: the socket is made and
// bound while the process may still enter the folder, and listens once it runs as `uid`, so
// the system names `uid` to whoever connects. It takes one connection and tells through a pipe
// how many bytes came on it before the other end went.
class ForeignListener {
public:
    ForeignListener(const QByteArray& path, uid_t uid) {
        int ready[2], told[2];
        if (::pipe(ready) != 0 || ::pipe(told) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
                ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0 || ::listen(fd, 8) != 0)
                ::_exit(1);
            const char one = 1;
            if (::write(ready[1], &one, 1) != 1) ::_exit(1);
            const int peer = ::accept(fd, nullptr, nullptr);
            long got = 0;
            char buf[256];
            for (ssize_t n; peer >= 0 && (n = ::read(peer, buf, sizeof buf)) > 0;) got += n;
            if (::write(told[1], &got, sizeof got) != sizeof got) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        ::close(told[1]);
        char one = 0;
        listening_ = pid_ > 0 && ::read(ready[0], &one, 1) == 1;
        ::close(ready[0]);
        told_ = told[0];
    }
    ~ForeignListener() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (told_ >= 0) ::close(told_);
    }
    bool listening() const { return listening_; }
    // The bytes its one connection brought, once that connection is over; -1 when none came
    // within `ms`.
    long bytesReceived(int ms) const {
        pollfd p{told_, POLLIN, 0};
        long got = -1;
        if (::poll(&p, 1, ms) == 1 && ::read(told_, &got, sizeof got) != sizeof got) got = -1;
        return got;
    }

private:
    pid_t pid_ = -1;
    int told_ = -1;
    bool listening_ = false;
};

// While it lives, the peer check takes this process for another user.
struct PretendedUser {
    explicit PretendedUser(uid_t uid) { localsocket::setThisUserForTests(uid); }
    ~PretendedUser() { localsocket::setThisUserForTests(std::nullopt); }
};

} // namespace

void PlatformTest::activationPassesOverAListenerOfAnotherUser_data() {
    QTest::addColumn<bool>("realUser");
    // The system's answer faked through the program's own seam: runs anywhere.
    QTest::newRow("a listener whose peer id is not the user's") << false;
    // A listener really run by another user (nobody): only root can start one.
    QTest::newRow("a listener run by another user") << true;
}

void PlatformTest::activationPassesOverAListenerOfAnotherUser() {
    QFETCH(bool, realUser);
    if (realUser && ::geteuid() != 0) QSKIP("only root can run a listener as another user");
    const QString name = uniqueActivationName();
    const QByteArray path = ActivationEndpoint::serverPath(name).toUtf8();
    QVERIFY(!path.isEmpty());
    TempDir d;
    const QString handed = fromPath(d.write("SND12.FFL", "RFFL"));

    // The other user's program, listening under the name before this user's program starts.
    std::optional<ForeignListener> foreign;
    std::optional<ActivationEndpoint> faked;
    std::optional<PretendedUser> pretended;
    int fakedHandOvers = 0;
    if (realUser) {
        foreign.emplace(path, uid_t(65534));
        QVERIFY(foreign->listening());
    } else {
        faked.emplace(name);
        QVERIFY(faked->isListening());
        QObject::connect(&*faked, &ActivationEndpoint::fileHandedOver, [&] { ++fakedHandOvers; });
        pretended.emplace(::getuid() + 1);
    }

    // The second start hands nothing over and brings nothing forward. It runs beside this
    // thread, which meanwhile answers for the faked listener as a running copy would.
    std::atomic<int> handedOver{-1};
    std::thread second([&] { handedOver = ActivationEndpoint::handOver(name, handed, 5000) ? 1 : 0; });
    const bool ended = QTest::qWaitFor([&] { return handedOver >= 0; }, 10000);
    second.join();
    QVERIFY(ended);
    QCOMPARE(int(handedOver), 0);
    QVERIFY(!ActivationEndpoint::activate(name));
    if (foreign) QCOMPARE(foreign->bytesReceived(5000), 0L);
    QTest::qWait(100);
    QCOMPARE(fakedHandOvers, 0);

    // ...and starts as the first copy, its endpoint taking the name over.
    ActivationEndpoint mine(name);
    QVERIFY(mine.isListening());
    pretended.reset();
    int activations = 0;
    QObject::connect(&mine, &ActivationEndpoint::activated, [&] { ++activations; });
    QVERIFY(ActivationEndpoint::activate(name));
    QTRY_COMPARE(activations, 1);
}

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
