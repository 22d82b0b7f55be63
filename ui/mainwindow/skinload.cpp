// The main window's side of skins: decoding a skin's bitmaps into its pictures, completing the
// default skin folder from the built-in pictures, the skin chosen at start-up, and the Options
// menu's "&Skins".
#include "platform/files.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"
#include "ui/skin/builtinskin.hpp"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace yp {

namespace {

// A skin names bitmaps; a file of another kind under a bitmap's name is refused rather than
// guessed at, so a skin that works here works wherever BMP is all that is read.
QImage readBitmap(const std::string& file, std::size_t picture) {
    // Read through the program's own door to the disk: only a regular file of a picture's size.
    QByteArray bytes = QByteArray::fromStdString(files::readWholeFile(file, kSkinPictureCap));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        throw FormatError("The picture for " + std::string(kSkinPictures[picture].control) + ", " + file +
                        ", is not a bitmap the program can read (" + toPath(reader.errorString()) + ").");
    return image;
}

} // namespace

bool Tmainform::LoadSkin(const QString& folder) {
    return guarded(ctx_.dialogs(), this, [&] {
        loadSkinFolder(toPath(folder), [this](std::size_t picture, const std::string& file) {
            setSkinPicture(picture, QPixmap::fromImage(readBitmap(file, picture)));
        });
    });
}

void Tmainform::WriteDefaultSkin() {
    guarded(ctx_.dialogs(), this, [&] { writeBuiltInDefaultSkin(ctx_.places().dataFolder); });
}

void Tmainform::applyStoredSkin() {
    // "currentskin.cfg" there but unreadable is shown, and the built-in pictures stay.
    guarded(ctx_.dialogs(), this, [&] {
        const Places& places = ctx_.places();
        ctx_.skin() = ApplyStartupSkin(
            places.currentSkinFolders(), places.readFolders,
            [this](const std::string& folder) { LoadSkin(fromPath(folder)); }, [this] { WriteDefaultSkin(); });
    });
}

void Tmainform::Skins1Click() {
    ctx_.PlayInterfaceSound(QStringLiteral("zoom.wav"));
    emit skinSelectorRequested();
}

} // namespace yp
