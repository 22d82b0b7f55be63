#include "tests/gui/support/skinfixture.hpp"

#include "app/mainform.hpp"
#include "platform/files.hpp"
#include "platform/text_gui.hpp"
#include "skin/skinfile.hpp"
#include "tests/gui/support/harness.hpp"

#include <QDir>
#include <QFile>

namespace yp::test {

QString copyMetalSkin(const Harness& h) {
    const QDir from(qEnvironmentVariable("YOWLPAD_BIN_DIR") + QStringLiteral("/skins/Metal"));
    const QString to = fromPath(h.dir.mkdir("skins/Metal"));
    const QStringList names = from.entryList(QDir::Files);
    if (names.isEmpty()) qFatal("the Metal skin is not staged in %s", qPrintable(from.path()));
    for (const QString& name : names)
        if (!QFile::copy(from.filePath(name), to + "/" + name)) qFatal("cannot copy %s", qPrintable(name));
    return to;
}

void writeCurrentSkin(const Harness& h, const QByteArray& text) {
    h.dir.write(kCurrentSkinFileName, std::string_view(text.constData(), std::size_t(text.size())));
}

QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

QImage builtInPicture(std::size_t i) {
    const QString name = i == 0 ? QStringLiteral("bg.jpg") : QString::fromLatin1(kSkinPictures[i].control) + ".bmp";
    return rgb(QImage(QStringLiteral(":/pictures/") + name));
}

QImage skinFolderPicture(const QString& folder, std::size_t i) {
    const auto file = files::findCaseInsensitive(toPath(folder), kSkinPictures[i].skinName);
    return file ? rgb(QImage(fromPath(*file), "BMP")) : QImage();
}

QStringList picturesDiffering(const Tmainform& main, const std::function<QImage(std::size_t)>& expected) {
    QStringList differing;
    for (std::size_t i = 0; i < kSkinPictureCount; ++i)
        if (rgb(main.skinPicture(i).toImage()) != expected(i)) differing << QString::fromLatin1(kSkinPictures[i].control);
    return differing;
}

} // namespace yp::test
