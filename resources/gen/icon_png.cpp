// Draws the program's icon (the same picture as resources/desktop/yowlpad.svg) at every size the
// icon theme wants, into <output>/<N>x<N>/apps/yowlpad.png. Painting each size rather than
// scaling one picture keeps the small ones sharp.
//   icon_png <output folder>
#include <QDir>
#include <algorithm>
#include <iterator>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing is laid out on a 256 by 256 canvas, like the scalable icon.
    p.scale(size / 256.0, size / 256.0);
    QRadialGradient face(QPointF(128, 102), 154);
    face.setColorAt(0, QColor(0x3a, 0x4a, 0x3a));
    face.setColorAt(1, QColor(0x10, 0x14, 0x10));
    p.setBrush(face);
    // Thin strokes vanish at 16 pixels: never less than about one pixel wide.
    const double pixel = 256.0 / size;
    p.setPen(QPen(QColor(0x8f, 0xa8, 0x8f), std::max(8.0, pixel)));
    p.drawEllipse(QPointF(128, 128), 120, 96);
    const QPointF wave[] = {{36, 128},  {60, 128},  {72, 92},   {88, 168},  {104, 64},  {120, 192},
                            {136, 80},  {152, 160}, {168, 104}, {184, 140}, {196, 128}, {220, 128}};
    p.setPen(QPen(QColor(0x5c, 0xff, 0x5c), std::max(10.0, 1.5 * pixel), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(wave, int(std::size(wave)));
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_png <output folder>\n");
        return 2;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1x%1/apps").arg(size);
        if (!QDir().mkpath(folder) || !drawIcon(size).save(folder + QStringLiteral("/yowlpad.png"), "PNG")) {
            std::fprintf(stderr, "icon_png: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
