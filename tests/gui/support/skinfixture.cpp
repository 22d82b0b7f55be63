/*
 * Copies skins the build staged into a test's own program folder, and compares skin folders and
 * pictures against what is expected. copyStagedSkin finds its source through stagedSkinFolder.
 * Both picturesDiffering overloads share one loop over every skin picture: one feeds it the
 * pictures the window shows, the other a folder's bitmaps, and each image passes through rgb so
 * that only pixels decide equality.
 */
#include "tests/gui/support/skinfixture.hpp"

#include "platform/files.hpp"
#include "skin/skinfile.hpp"
#include "tests/gui/support/harness.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"

#include <QDir>
#include <QFile>

namespace yp::test {

QString stagedSkinFolder(const QString& name) {
    return qEnvironmentVariable("YOWLPAD_BIN_DIR") + QStringLiteral("/skins/") + name;
}

QString copyStagedSkin(const Harness& h, const QString& name) {
    const QDir from(stagedSkinFolder(name));
    const QString to = fromPath(h.dir.mkdir("skins/" + toPath(name)));
    const QStringList names = from.entryList(QDir::Files);
    // An empty or missing staged folder stops the whole run here, so a test never goes on with an
    // empty skin.
    if (names.isEmpty()) qFatal("the skin %s is not staged in %s", qPrintable(name), qPrintable(from.path()));
    for (const QString& file : names)
        if (!QFile::copy(from.filePath(file), to + "/" + file)) qFatal("cannot copy %s", qPrintable(file));
    return to;
}

QString copyMetalSkin(const Harness& h) { return copyStagedSkin(h, QStringLiteral("Metal")); }

QStringList filesDiffering(const QString& folder, const QString& expected) {
    const QDir want(expected), got(folder);
    // The two listings are merged so that a file on only one side is still checked; sorting keeps
    // the result in a stable order.
    QStringList names = want.entryList(QDir::Files) + got.entryList(QDir::Files);
    names.removeDuplicates();
    names.sort();
    QStringList differing;
    for (const QString& name : names) {
        QFile a(want.filePath(name)), b(got.filePath(name));
        // A file missing from either folder fails to open and so counts as differing, just as
        // unequal bytes do.
        if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) differing << name;
    }
    return differing;
}

void writeCurrentSkin(const Harness& h, const QByteArray& text) {
    h.dir.write(kCurrentSkinFileName, std::string_view(text.constData(), std::size_t(text.size())));
}

QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

QImage builtInPicture(std::size_t i) {
    // Index 0 is the background, built in as bg.jpg; every other picture is built in as a .bmp
    // named after its control.
    const QString name = i == 0 ? QStringLiteral("bg.jpg") : QString::fromLatin1(kSkinPictures[i].control) + ".bmp";
    return rgb(QImage(QStringLiteral(":/pictures/") + name));
}

QImage skinFolderPicture(const QString& folder, std::size_t i) {
    const auto file = files::findCaseInsensitive(toPath(folder), kSkinPictures[i].skinName);
    return file ? rgb(QImage(fromPath(*file), "BMP")) : QImage();
}

namespace {

// Picture i is compared for each i below kSkinPictureCount, and the control's name is listed
// whenever the two images differ, including a null image against a loaded one.
QStringList differing(const std::function<QImage(std::size_t)>& actual, const std::function<QImage(std::size_t)>& expected) {
    QStringList names;
    for (std::size_t i = 0; i < kSkinPictureCount; ++i)
        if (actual(i) != expected(i)) names << QString::fromLatin1(kSkinPictures[i].control);
    return names;
}

} // namespace

QStringList picturesDiffering(const Tmainform& main, const std::function<QImage(std::size_t)>& expected) {
    return differing([&](std::size_t i) { return rgb(main.skinPicture(i).toImage()); }, expected);
}

QStringList picturesDiffering(const QString& folder, const std::function<QImage(std::size_t)>& expected) {
    return differing([&](std::size_t i) { return skinFolderPicture(folder, i); }, expected);
}

} // namespace yp::test
