// Draws the splash picture, resources/pictures/splash.jpg: a dark field of deep black and
// blue-green, a glowing elliptic ring (the main window's own outline) and the title.
// Run through the regenerate_resources target; the result is committed.

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QLinearGradient>
#include <cmath>
#include <cstdio>
#include <cstdint>

namespace {

constexpr int kWidth = 442;
constexpr int kHeight = 300;

// A small fixed generator, so the picture is the same on every run.
struct Lcg {
    std::uint32_t s;
    double next() {
        s = s * 1664525u + 1013904223u;
        return double(s >> 8) / double(1u << 24);
    }
};

// A soft glow: the layer shrunk and grown again smoothly, which blurs it.
QImage blurred(const QImage& layer, int factor) {
    const QImage small = layer.scaled(layer.width() / factor, layer.height() / factor, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    return small.scaled(layer.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage transparentLayer() {
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void drawRing(QPainter& p, const QRectF& r, const QColor& c, double width) {
    p.setPen(QPen(c, width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
}

QFont titleFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(54);
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    return f;
}

QFont subtitleFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_splash OUTPUT.jpg\n");
        return 2;
    }

    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    const QPointF centre(kWidth / 2.0, 128);
    const QRectF ring(centre.x() - 170, centre.y() - 84, 340, 168);

    // The deep field: black at the edges, a blue-green haze behind the ring.
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient bg(centre, 300);
        bg.setColorAt(0.0, QColor(10, 46, 48));
        bg.setColorAt(0.35, QColor(5, 24, 30));
        bg.setColorAt(1.0, QColor(1, 4, 7));
        p.fillRect(img.rect(), bg);

        // Stars, fainter away from the centre.
        Lcg rng{20240611u};
        for (int i = 0; i < 260; ++i) {
            const double x = rng.next() * kWidth, y = rng.next() * kHeight;
            const double b = rng.next();
            const int a = int(40 + 170 * b * b);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(170, 230, 225, a));
            const double r = b > 0.93 ? 1.1 : 0.55;
            p.drawEllipse(QPointF(x, y), r, r);
        }

        // A faint planet limb low on the left, for depth.
        QRadialGradient limb(QPointF(-60, 420), 260);
        limb.setColorAt(0.80, QColor(0, 0, 0, 0));
        limb.setColorAt(0.93, QColor(30, 110, 100, 60));
        limb.setColorAt(0.96, QColor(90, 220, 190, 90));
        limb.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.setBrush(limb);
        p.drawEllipse(QPointF(-60, 420), 260, 260);

        // The inside of the ring is darker, like a window into the dark.
        QRadialGradient inner(centre, ring.width() / 2);
        inner.setColorAt(0.0, QColor(0, 10, 12, 200));
        inner.setColorAt(0.9, QColor(0, 14, 16, 120));
        inner.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.setBrush(inner);
        p.drawEllipse(ring);
    }

    // The glowing ring: a wide blurred halo, a narrower one, then the sharp rim.
    {
        QImage halo = transparentLayer();
        {
            QPainter p(&halo);
            p.setRenderHint(QPainter::Antialiasing);
            drawRing(p, ring, QColor(40, 255, 200, 150), 8);
            drawRing(p, ring.adjusted(-14, -8, 14, 8), QColor(20, 140, 160, 90), 6);
        }
        QImage soft = blurred(halo, 10);
        QImage softer = blurred(halo, 4);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawImage(0, 0, soft);
        p.drawImage(0, 0, softer);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QLinearGradient rim(ring.topLeft(), ring.bottomRight());
        rim.setColorAt(0.0, QColor(150, 255, 230));
        rim.setColorAt(0.5, QColor(60, 210, 190));
        rim.setColorAt(1.0, QColor(180, 255, 235));
        p.setPen(QPen(QBrush(rim), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        // Thin orbit lines crossing the ring.
        p.setPen(QPen(QColor(90, 200, 180, 70), 0.8));
        p.drawEllipse(ring.adjusted(-30, 22, 30, -22));
        p.drawLine(QPointF(14, centre.y()), QPointF(kWidth - 14, centre.y()));
    }

    // The title with its glow, and the subtitle.
    const QString title = QStringLiteral("Yowlpad");
    const QString subtitle = QStringLiteral("SOUND EDITOR FOR ALIENS VERSUS PREDATOR");
    const QFont tf = titleFont();
    const QFont sf = subtitleFont();
    const QFontMetricsF tm(tf), sm(sf);
    const QPointF titleAt(centre.x() - tm.horizontalAdvance(title) / 2, centre.y() + tm.ascent() / 2 - 6);
    {
        QImage glow = transparentLayer();
        {
            QPainter p(&glow);
            p.setRenderHint(QPainter::Antialiasing);
            p.setFont(tf);
            p.setPen(QColor(60, 255, 200, 230));
            p.drawText(titleAt, title);
        }
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawImage(0, 0, blurred(glow, 6));
        p.drawImage(0, 0, blurred(glow, 3));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QLinearGradient face(0, titleAt.y() - tm.ascent(), 0, titleAt.y());
        face.setColorAt(0.0, QColor(235, 255, 248));
        face.setColorAt(1.0, QColor(140, 240, 210));
        QPainterPath path;
        path.addText(titleAt, tf, title);
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawPath(path);

        p.setFont(sf);
        p.setPen(QColor(120, 210, 190));
        p.drawText(QPointF(centre.x() - sm.horizontalAdvance(subtitle) / 2, 244), subtitle);

        // Fine rules either side of the version mark.
        p.setPen(QPen(QColor(60, 150, 140, 160), 1));
        p.drawLine(QPointF(120, 272.5), QPointF(196, 272.5));
        p.drawLine(QPointF(246, 272.5), QPointF(322, 272.5));
        QFont vf = sf;
        vf.setPixelSize(10);
        p.setFont(vf);
        p.setPen(QColor(90, 170, 160));
        const QString version = QStringLiteral("v1.2");
        p.drawText(QPointF(centre.x() - QFontMetricsF(vf).horizontalAdvance(version) / 2, 276), version);
    }

    // Faint scan lines over everything.
    {
        QPainter p(&img);
        p.setPen(QColor(0, 0, 0, 38));
        for (int y = 0; y < kHeight; y += 3) p.drawLine(0, y, kWidth, y);
    }

    if (!img.save(QString::fromLocal8Bit(argv[1]), "JPG", 92)) {
        std::fprintf(stderr, "gen_splash: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
