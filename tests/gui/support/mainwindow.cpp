/*
 * Builds the main-window fixture: it writes the interface sound files under the program folder's
 * snd/ and points the interface sounds there, creates the Application and fetches its main and
 * property windows, then creates game/ and game/fastfile/ and hands them to the session.
 */
#include "tests/gui/support/mainwindow.hpp"

#include "tests/gui/support/controls.hpp"
#include "tests/support/wavgen.hpp"
#include "ui/app/logform.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/propform.hpp"

namespace yp::test {

std::vector<FflEntry> snd12Entries() {
    return {{"sound\\Env\\Colony\\drip.wav", wavBytes({22050, 1, 16, 100, 1, 'a'})},
            {"sound\\Env\\Colony\\hum.wav", wavBytes({11025, 1, 8, 60, 1, 'b'})},
            {"sound\\Env\\Colony\\roar.wav", wavBytes({22050, 2, 16, 80, 1, 'c'})}};
}

void select(Tmainform* main, int row) {
    control<SoundList>(*main, "wavlist")->setCurrentRow(row);
    // wavlistClick is called after setting the row so the window reacts as it would to a user's
    // click.
    main->wavlistClick();
}

MainWindowFixture::MainWindowFixture() {
    for (const char* sound : {"press.wav", "unpress.wav", "button.wav", "click.wav", "click2.wav", "menu.wav", "zoom.wav"})
        h.writeProgramFile(QStringLiteral("snd/") + QString::fromLatin1(sound));
    // Set before the Application is created, so the sounds folder is already known when its
    // windows are built.
    h.ctx->interfaceSounds().setFolderFromProgramFolder(toPath(h.ctx->programFolder()));
    app = std::make_unique<Application>(*h.ctx, false);
    main = app->window<Tmainform>();
    props = app->window<Tpropform>();
    gameDir = h.dir.mkdir("game");
    fastfileDir = h.dir.mkdir("game/fastfile");
    h.ctx->session().setGameDirectory(gameDir);
    h.ctx->session().setFastFileFolder(fastfileDir);
    // The game is already found: showing the window runs no discovery.
    main->setDirectoryKnown(true);
}

MainWindowFixture::~MainWindowFixture() = default;

QString MainWindowFixture::writeFastFile(const std::string& name, std::string_view bytes) const {
    return fromPath(h.dir.write("game/fastfile/" + name, bytes));
}

// mid(1) drops only the first line; an empty log stays empty.
QStringList MainWindowFixture::log() const { return app->window<Tlogform>()->lines().mid(1); }

QStringList MainWindowFixture::logLinesStarting(const QString& start) const {
    QStringList out;
    for (const QString& line : log())
        if (line.startsWith(start)) out << line;
    return out;
}

} // namespace yp::test
