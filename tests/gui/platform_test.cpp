// The desktop services behind the windows: interface sounds, SDL playback, shell open and
// the file dialog filters.

#include "app/appcontext_gui.hpp"
#include "platform/dialogs_gui.hpp"
#include "platform/sdlsound_gui.hpp"
#include "platform/shell_gui.hpp"
#include "platform/text_gui.hpp"
#include "skin/interfacesound.hpp"
#include "tests/gui/support/harness.hpp"

#include <QFile>
#include <QtTest>
#include <functional>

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
    SdlSound sound;
    sound.playFile(click);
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
        QVERIFY(sound.hasDevice());
        s.play();  // stops the sound playing, starts nothing
        QVERIFY2(!sound.hasDevice(), s.name);
    }
    // A WAV image from memory plays as its file does.
    QFile file(fromPath(click));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray image = file.readAll();
    sound.stop();
    sound.playMemory(std::vector<unsigned char>(image.begin(), image.end()));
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

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
