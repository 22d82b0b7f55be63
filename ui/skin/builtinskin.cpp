#include "ui/skin/builtinskin.hpp"

#include "platform/files.hpp"
#include "skin/skinfile.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QString>

namespace yp {

QImage builtInSkinPicture(std::size_t i) {
    // The background is built in as a JPEG, every button and menu picture as a bitmap named
    // after its control.
    const QString name = i == 0 ? QStringLiteral("bg.jpg") : QString::fromLatin1(kSkinPictures[i].control) + ".bmp";
    return QImage(QStringLiteral(":/pictures/") + name);
}

void writeSkinBitmap(const QImage& picture, const std::string& file) {
    // A skin's pictures are read back as bitmaps only; the JPEG background is stored as one too.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP"))
        throw IoError("write", file, "The picture could not be encoded as a bitmap");
    files::atomicWrite(file, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void writeBuiltInDefaultSkin(const std::string& programFolder) {
    WriteDefaultSkin(programFolder,
                     [](std::size_t picture, const std::string& file) { writeSkinBitmap(builtInSkinPicture(picture), file); });
}

} // namespace yp
