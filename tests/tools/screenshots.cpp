// The pictures software centres show of Yowlpad (the AppStream metadata names them): the main
// window with the demo game's Colony sounds, a sound's Wav Properties with its waveform, and the
// list of changes a sound pack brings. Drawn by the program's own windows, as a user sees them.
//   make_screenshots OUT_FOLDER
// scripts/screenshots.sh runs it under Xvfb and writes resources/screenshots/.
#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/support/demogame.hpp"
#include "tests/support/wavgen.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/applypackform.hpp"
#include "ui/sound/propform.hpp"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <iostream>

using namespace yp;
using namespace yp::test;

namespace {

// Lets the windows finish drawing what they were told to show.
void settle() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

// The window as drawn; outside its mask (the main window's ellipse) the picture is transparent,
// as the desktop behind it would show through.
QImage shot(QWidget& window) {
    settle();
    QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion mask = window.mask();
    if (!mask.isEmpty()) {
        QImage clipped(image.size(), QImage::Format_ARGB32);
        clipped.fill(Qt::transparent);
        QPainter painter(&clipped);
        painter.setClipRegion(mask);
        painter.drawImage(0, 0, image);
        painter.end();
        image = clipped;
    }
    return image;
}

bool save(const QImage& image, const QString& folder, const QString& name) {
    const QString path = folder + "/" + name;
    if (!image.save(path, "PNG")) {
        std::cerr << "make_screenshots: cannot write " << path.toStdString() << '\n';
        return false;
    }
    std::cout << path.toStdString() << ": " << image.width() << "x" << image.height() << '\n';
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: make_screenshots OUT_FOLDER\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);

    MainWindowFixture f;
    writeDemoGame(f.gameDir);
    const DemoFastFile colony = demoFastFiles().front();
    f.main->show();
    // The level chosen in the fast-file box, as a user opens it.
    f.main->LoadCatalogue();
    auto* box = control<QComboBox>(*f.main, "fflcombo");
    box->setCurrentIndex(box->findText(fromGame(colony.internalPath)));
    f.main->fflcomboChange();
    if (f.main->findChild<QWidget*>("wavlist") == nullptr || box->currentIndex() < 1) {
        std::cerr << "make_screenshots: the demo fast file did not open\n";
        return 1;
    }
    auto* list = control<SoundList>(*f.main, "wavlist");
    list->setCurrentRow(std::min(2, list->count() - 1));
    f.main->wavlistClick();
    bool ok = save(shot(*f.main), out, "main-window.png");

    f.main->Properties1Click();
    ok = save(shot(*f.props), out, "wav-properties.png") && ok;
    f.props->close();

    // A pack as a modder brings it back: two sounds changed, one of them in a form the game
    // would not play, which the list says. Its folder has a short name, which the list shows.
    QDir pack(QDir::temp().filePath(QStringLiteral("colony-pack")));
    pack.removeRecursively();
    pack.mkpath(QStringLiteral("."));
    for (std::size_t i = 0; i < colony.sounds.size(); ++i) {
        std::string bytes = colony.sounds[i].bytes;
        if (i == 0) bytes = makeWav({.rate = 22050, .channels = 1, .seconds = 1.5});
        if (i == 1) bytes = makeWav({.rate = 22050, .channels = 1, .seconds = 0.5, .encoding = Encoding::Pcm24});
        files::atomicWrite(toPath(pack.filePath(fromPath(colony.sounds[i].name))), bytes);
    }
    f.h.dialogs.answerPath(pack.path());
    bool shown = false;
    QTimer::singleShot(0, f.main, [&] {
        auto* dialog = f.main->findChild<Tapplypack*>("applypack");
        if (!dialog || !dialog->isVisible()) return;
        shown = true;
        // Wide enough for the reasons, no taller than its rows need.
        dialog->resize(760, 260);
        ok = save(shot(*dialog), out, "changes.png") && ok;
        dialog->reject();
    });
    control<QAction>(*f.main, "ApplyPack1")->trigger();
    pack.removeRecursively();
    if (!shown) {
        std::cerr << "make_screenshots: the change list was not shown\n";
        return 1;
    }
    return ok ? 0 : 1;
}
