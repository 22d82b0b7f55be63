// Paints every built-in picture of Yowlpad and the bundled "Metal" skin.
//
//   make_pictures [--preview DIR] [RESOURCES]
//
// RESOURCES defaults to the source tree's resources/ folder. It writes:
//   pictures/bg.jpg              main window background, 644 x 329
//   pictures/<control>.bmp       the 22 image button and image menu pictures (24-bit)
//   pictures/icons/0..23.png     popup menu icons, 16 x 16 with alpha
//   pictures/about.jpg           about window picture, 678 x 482
//   pictures/handpoint.png       hand cursor, 32 x 32
//   pictures.qrc                 the resource list of the above, prefix "/pictures"
//   skins/Metal/                 the "Metal" skin: 23 bitmaps and its skin.cfg
// With --preview, it also paints the assembled windows into DIR for a look by eye.
//
// Everything is drawn from code with a fixed noise seed, so a rerun gives the same pictures.

#include <QColor>
#include <QConicalGradient>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Small tools

// xorshift32: tiny and the same on every machine, unlike the standard distributions.
struct Noise {
    std::uint32_t state;
    // A zero seed is replaced by 1, because the three xor-shifts keep a zero state at zero forever
    // and every draw would then be 0.
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 1u) {}
    std::uint32_t next()
    {
        // Each call advances the state once, so the order in which the painters draw numbers fixes
        // every picture; adding a draw early on shifts every later one.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Keeps the low 24 bits and divides by 2^24, so values step by about 6e-8 and never reach 1;
    // signedUnit stretches that same range onto -1..1.
    double unit() { return (next() & 0xffffffu) / double(0x1000000); } // [0, 1)
    double signedUnit() { return unit() * 2.0 - 1.0; }                 // [-1, 1)
};

// One box-blur pass along a line of premultiplied ARGB pixels (every `stride`th pixel from
// `src`) into the packed `dst`; pixels beyond the ends count as transparent, which is what a
// glow around a shape wants.
void boxLine(const std::uint32_t* src, int stride, std::uint32_t* dst, int n, int r)
{
    // Running per-channel sums over the current window; channel c is byte c of the pixel, so all
    // four channels are handled alike whatever their order.
    int sum[4] = {0, 0, 0, 0};
    // The divisor is always the full window, even near the ends, so missing neighbours count as
    // zeros. Example: with r = 2 on an opaque line, pixel 0 averages src[0..2] over 5 and keeps
    // 3/5 of its value.
    const int window = 2 * r + 1;
    auto add = [&](std::uint32_t v, int sign) {
        for (int c = 0; c < 4; ++c)
            sum[c] += sign * int((v >> (8 * c)) & 0xffu);
    };
    // Primes the window for i = 0 with pixels 0..r; the r pixels left of 0 are the implicit
    // transparent ones. The i < n bound stops a line shorter than r from being read past its end.
    for (int i = 0; i <= r && i < n; ++i)
        add(src[i * stride], 1);
    for (int i = 0; i < n; ++i) {
        std::uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= std::uint32_t(std::min(255, sum[c] / window)) << (8 * c);
        dst[i] = out;
        // After pixel i is written, the window slides to centre on i + 1: pixel i + r + 1 comes in
        // and pixel i - r goes out, each only when that index lies inside the line.
        if (i + r + 1 < n)
            add(src[(i + r + 1) * stride], 1);
        if (i - r >= 0)
            add(src[(i - r) * stride], -1);
    }
}

// Three box passes each way come close to a gaussian blur.
QImage blurred(const QImage& source, int radius)
{
    // The blur runs on a premultiplied copy, so averaging a colour with transparent neighbours
    // fades it without darkening its hue; the source image is not touched.
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A radius of 0 or less gives back the converted copy, unblurred.
    if (radius < 1)
        return img;
    const int w = img.width();
    const int h = img.height();
    // One scratch buffer long enough for either a row or a column.
    std::vector<std::uint32_t> line(std::max(w, h));
    // Three rounds, each a horizontal then a vertical box pass, so light spreads up to about three
    // times the radius in each direction.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            // Rows are contiguous, so each is read with stride 1 and its result copied straight
            // back over it.
            auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
            boxLine(row, 1, line.data(), w, radius);
            std::copy(line.begin(), line.begin() + w, row);
        }
        auto* base = reinterpret_cast<std::uint32_t*>(img.bits());
        // Columns step by the image's line length counted in 32-bit pixels rather than by its
        // width.
        const int stride = int(img.bytesPerLine() / 4);
        for (int x = 0; x < w; ++x) {
            // Each column is gathered down the image with that stride into the packed buffer, then
            // written back pixel by pixel.
            boxLine(base + x, stride, line.data(), h, radius);
            for (int y = 0; y < h; ++y)
                base[x + y * stride] = line[y];
        }
    }
    return img;
}

// Paints what `draw` paints, blurred, added onto the painter's device: light spilling from a
// lit line or caption. The painter's transform and clip apply.
void glow(QPainter& p, int radius, double strength, const std::function<void(QPainter&)>& draw)
{
    // The layer spans the whole device, not just the drawn shape, so the blur can spread anywhere
    // and the result is simply laid at the device origin.
    const QSize size(p.device()->width(), p.device()->height());
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    // Starts transparent so only what draw paints gives off light, and the blur fades it into
    // zeros at its borders.
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setRenderHint(QPainter::TextAntialiasing);
        // Copying the painter's transform lets callers hand draw the same coordinates they use on
        // p, including the rotations and translations set around it.
        lp.setTransform(p.transform());
        draw(lp);
    }
    const QImage soft = blurred(layer, radius);
    // save and restore bring back the caller's transform, composition mode and opacity.
    p.save();
    // The layer is already in device pixels, so the transform must not be applied to it a second
    // time.
    p.resetTransform();
    // Plus adds the blurred colour onto what is there: it can only brighten, never darken.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    // Strength above 1 stacks the layer: 1.4 draws it once at full opacity and once more at 0.4;
    // zero or less draws nothing.
    while (strength > 0.0) {
        p.setOpacity(std::min(1.0, strength));
        p.drawImage(0, 0, soft);
        strength -= 1.0;
    }
    p.restore();
}

QColor alpha(QColor c, int a)
{
    // Replaces rather than scales the alpha: alpha(c, 120) is 120 whatever c's own alpha was. The
    // colour is taken by value, so the caller's colour stays as it was.
    c.setAlpha(a);
    return c;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    // Linear blend of each channel in floating point, alpha included: t = 0 gives a, t = 1 gives
    // b. Example: 0.45 towards white lifts a channel of 109 to 109 + 146 * 0.45, about 175.
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QFont font(double px, int weight = QFont::Bold, double spacing = 0.0,
           const QString& family = QStringLiteral("DejaVu Sans"))
{
    QFont f(family);
    // Sizes are whole pixels: 8.4 becomes 8 and 10.5 becomes 11.
    f.setPixelSize(int(std::lround(px)));
    f.setWeight(QFont::Weight(weight));
    // Zero spacing leaves the family's own letter spacing untouched.
    if (spacing != 0.0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    // Full hinting with antialiasing favours crisp small captions over exact outlines.
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont condensed(double px, double spacing = 0.0)
{
    // The same bold DejaVu Sans as font(), narrowed so menu titles fit their fixed widths.
    QFont f = font(px, QFont::Bold, spacing, QStringLiteral("DejaVu Sans"));
    f.setStretch(QFont::SemiCondensed);
    return f;
}

// The program's name is always set the same way, as on the splash picture.
QFont wordmarkFont(double px, double spacing)
{
    // Always bold; only the size and spacing differ between the main window and the about picture.
    return font(px, QFont::Bold, spacing);
}

// Example: a four-letter caption set with 1.0 spacing measures one pixel narrower than its
// advance.
double textWidth(const QFont& f, const QString& s)
{
    // The letter spacing trails the last glyph too; a centred caption should not count it.
    return QFontMetricsF(f).horizontalAdvance(s) - f.letterSpacing();
}

// Which point of the caption the x given to text marks: its left end, its middle or its right end.
enum class Align { Left, Centre, Right };

// Draws `s` with its baseline at `y`, placed against `x` as `align` says.
void text(QPainter& p, double x, double y, const QString& s, const QFont& f, const QColor& c,
          Align align = Align::Left)
{
    // The width leaves out the trailing letter spacing, so centred and right-aligned captions sit
    // on their visible glyphs.
    const double w = textWidth(f, s);
    if (align == Align::Centre)
        x -= w / 2.0;
    else if (align == Align::Right)
        x -= w;
    p.setFont(f);
    p.setPen(c);
    // Only x is rounded, to a whole pixel so glyph stems land on pixel columns; the baseline y is
    // used as given.
    p.drawText(QPointF(std::round(x), y), s);
}

void glowText(QPainter& p, double x, double y, const QString& s, const QFont& f,
              const QColor& core, const QColor& halo, int radius, double strength,
              Align align = Align::Left)
{
    // The halo goes through the blurred layer first and the core is drawn sharp on top, so the
    // glow never covers the letters themselves.
    glow(p, radius, strength, [&](QPainter& lp) { text(lp, x, y, s, f, halo, align); });
    text(p, x, y, s, f, core, align);
}

// A rectangle with cut corners, the shape of every plate and panel here.
QPainterPath chamfered(const QRectF& r, double tl, double tr, double br, double bl)
{
    // Eight points clockwise from the top edge; each corner is cut by its own amount, the same
    // along both sides, giving 45 degree cuts. A zero cut repeats a point and leaves that corner
    // square.
    QPolygonF poly;
    poly << QPointF(r.left() + tl, r.top()) << QPointF(r.right() - tr, r.top())
         << QPointF(r.right(), r.top() + tr) << QPointF(r.right(), r.bottom() - br)
         << QPointF(r.right() - br, r.bottom()) << QPointF(r.left() + bl, r.bottom())
         << QPointF(r.left(), r.bottom() - bl) << QPointF(r.left(), r.top() + tl);
    QPainterPath path;
    path.addPolygon(poly);
    // Closing joins the last point back to the first, so a stroke goes all the way round.
    path.closeSubpath();
    return path;
}

QPainterPath chamfered(const QRectF& r, double c)
{
    // The same cut on all four corners.
    return chamfered(r, c, c, c, c);
}

QPainterPath ellipsePath(const QRectF& r)
{
    QPainterPath path;
    path.addEllipse(r);
    return path;
}

// The path is closed, so stroking it draws the last edge too.
QPainterPath polygonPath(const QPolygonF& poly)
{
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

bool save(const QImage& img, const QString& path, const char* format, int quality = -1)
{
    // A quality of -1 leaves the choice to the image writer; the BMP and PNG saves pass none.
    if (!img.save(path, format, quality)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
        // The failure is reported here and handed back, so callers keep painting the rest and
        // collect all results.
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The two looks: the built-in dark green one and the brushed-steel "Metal" skin.

struct Theme {
    // True only for the steel theme; painters test it to choose brushed steel over gradients and
    // grids.
    bool metal = false;
    QColor voidColor;                // beyond the outline
    QColor bodyCentre, bodyEdge;     // the window's surface
    QColor panelTop, panelBottom;    // raised panels and tabs
    QColor screenTop, screenBottom;  // the information display and the menu band
    QColor line;                     // lit lines and pressed captions
    QColor lineSoft;                 // quieter lines and the small captions
    QColor accent;                   // warning marks, the Exit button
    QColor plateText;                // captions of buttons at rest
    QColor menuText;                 // captions of menu titles at rest
    QColor bodyText;                 // captions painted straight on the surface
};

// Colours only; every drawing choice beyond colour comes from the metal flag, which stays false
// here.
Theme greenTheme()
{
    Theme t;
    t.voidColor = QColor(0x05, 0x08, 0x07);
    t.bodyCentre = QColor(0x0d, 0x17, 0x1a);
    t.bodyEdge = QColor(0x05, 0x08, 0x07);
    t.panelTop = QColor(0x1d, 0x2f, 0x36);
    t.panelBottom = QColor(0x10, 0x1b, 0x20);
    t.screenTop = QColor(0x07, 0x12, 0x12);
    t.screenBottom = QColor(0x0a, 0x19, 0x18);
    t.line = QColor(0x6d, 0xff, 0x4a);
    t.lineSoft = QColor(0x2b, 0xd9, 0x8f);
    t.accent = QColor(0xff, 0xb0, 0x00);
    t.plateText = QColor(0xd8, 0xf6, 0xe6);
    t.menuText = QColor(0xc4, 0xe8, 0xd6);
    t.bodyText = QColor(0x2b, 0xd9, 0x8f);
    return t;
}

// A light steel body with dark plateText and bodyText, where the green theme has light ones; the
// painters choose their shadows by the metal flag to suit.
Theme metalTheme()
{
    Theme t;
    t.metal = true;
    t.voidColor = QColor(0x0a, 0x0d, 0x10);
    t.bodyCentre = QColor(0xa4, 0xad, 0xb6);
    t.bodyEdge = QColor(0x5c, 0x65, 0x6e);
    t.panelTop = QColor(0x4a, 0x53, 0x5c);
    t.panelBottom = QColor(0x2c, 0x33, 0x3a);
    t.screenTop = QColor(0x06, 0x0f, 0x1c);
    t.screenBottom = QColor(0x0b, 0x1a, 0x2e);
    t.line = QColor(0x4c, 0xe0, 0xff);
    t.lineSoft = QColor(0x2a, 0x9f, 0xd6);
    t.accent = QColor(0xff, 0x7a, 0x2e);
    t.plateText = QColor(0x16, 0x20, 0x2a);
    t.menuText = QColor(0xd8, 0xf0, 0xff);
    t.bodyText = QColor(0x1a, 0x24, 0x2e);
    return t;
}

// ---------------------------------------------------------------------------------------------
// Main window geometry, in window pixels

const QSize kBgSize(644, 329);
// The ellipse spans x 2..641 and y 4..328 inside the 644 x 329 picture; its centre is (321.5, 166)
// and its half-height 162.
const QRectF kOuter(2, 4, 639, 324); // the window's elliptic outline
// Rim width in pixels; the body ellipse is kOuter shrunk by this on every side.
const double kRim = 11.0;

// The five menu rectangles follow each other with no gaps: 164 + 58 = 222, 222 + 44 = 266, and on
// to 473.
const QRect kFileMenu(164, 0, 58, 34);
const QRect kActionMenu(222, 0, 44, 34);
const QRect kViewMenu(266, 0, 36, 34);
const QRect kOptionsMenu(302, 0, 75, 34);
const QRect kHelpMenu(377, 0, 96, 34);

// Each button's pressed and unpressed pictures are cut from the background at this rectangle and
// are the same size as it.
const QRect kImport(125, 57, 82, 37);
const QRect kExtract(214, 57, 71, 37);
const QRect kInstall(325, 192, 78, 31);
const QRect kCreate(325, 227, 78, 30);
const QRect kExit(526, 224, 60, 31);
const QRect kOpen(360, 271, 61, 35);

// 162 wide: from Import's left edge at 125 to 2 px past Extract's right edge at 285.
const QRect kButtonPanel(125, 57, 162, 37); // black behind Import and Extract
// Spans y 192..257, covering Install (192..223), Create (227..257) and the gap between them.
const QRect kPatchPanel(325, 192, 78, 65);  // black behind Install and Create
const QRect kExitPanel(526, 224, 60, 31);
const QRect kOpenPanel(360, 271, 61, 35);

const QRect kSoundList(125, 94, 156, 164);
const QRect kFastFileBox(152, 280, 169, 19);
// Only its x and width are used here, for the slot painted under the progress bar.
const QRect kProgress(224, 32, 193, 17);

double ellipseTop(const QRectF& e, double x)
{
    // Distance from the centre as a fraction of the half-width, so -1..1 lies inside the ellipse.
    const double d = (x - e.center().x()) / (e.width() / 2.0);
    // At or beyond the sides there is no top edge; the centre height is returned instead.
    if (std::fabs(d) >= 1.0)
        return e.center().y();
    // Upper half from the ellipse equation. Example on kOuter at x = 164: d = -0.493, sqrt(1 -
    // d*d) = 0.870, so the top lies at 166 - 162 * 0.870, about y = 25.
    return e.center().y() - e.height() / 2.0 * std::sqrt(1.0 - d * d);
}

QPointF onEllipse(const QRectF& e, double degrees)
{
    // Angles run counterclockwise from the right as on paper; y is subtracted because screen y
    // grows downward, so 90 degrees is the top and 180 the left.
    const double a = degrees * M_PI / 180.0;
    return {e.center().x() + e.width() / 2.0 * std::cos(a),
            e.center().y() - e.height() / 2.0 * std::sin(a)};
}

// ---------------------------------------------------------------------------------------------
// Materials

// Horizontal brushing: rows of slightly different brightness, smeared sideways.
QImage brushedSteel(QSize size, std::uint32_t seed, const QColor& dark, const QColor& light)
{
    // Draws come in a fixed order (row offsets with pixel noise, then the final jitter), so one
    // seed and size always give the same sheet.
    Noise noise(seed);
    const int w = size.width();
    const int h = size.height();
    std::vector<double> v(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        // One brightness offset per row, up to plus or minus 0.35, gives the long streaks;
        // per-pixel noise of plus or minus 0.9 adds texture that the smear then stretches.
        const double row = noise.signedUnit() * 0.35;
        for (int x = 0; x < w; ++x)
            v[std::size_t(y) * w + x] = row + noise.signedUnit() * 0.9;
    }
    // Smear each row with a wide running mean, twice.
    std::vector<double> tmp(w);
    // A 37-pixel window; two passes soften the box into a tent shape, smearing detail sideways
    // only.
    const int r = 18;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y) {
            double* row = &v[std::size_t(y) * w];
            double sum = 0.0;
            for (int i = -r; i <= r; ++i)
                sum += row[std::clamp(i, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                tmp[x] = sum / (2 * r + 1);
                // Slides the window by one: adds the pixel coming in on the right and drops the
                // one leaving on the left, both clamped the same way.
                sum += row[std::clamp(x + r + 1, 0, w - 1)] - row[std::clamp(x - r, 0, w - 1)];
            }
            // tmp holds the whole smeared row until it is done, because the running sum still
            // needs the row's unsmeared values.
            std::copy(tmp.begin(), tmp.end(), row);
        }
    }
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Averaging shrinks the noise, so it is stretched by 1.6 around the middle value 0.5,
            // jittered slightly and clamped to 0..1 before choosing between dark and light.
            const double t = std::clamp(0.5 + v[std::size_t(y) * w + x] * 1.6
                                            + noise.signedUnit() * 0.05, 0.0, 1.0);
            line[x] = mix(dark, light, t).rgb();
        }
    }
    return img;
}

// Fine per-pixel grain, so large fills do not band in the JPEG.
void grain(QImage& img, std::uint32_t seed, int amount)
{
    // Each call with the same seed on the same size adds the same pattern.
    Noise noise(seed);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // One offset per pixel in -amount..amount, added equally to red, green and blue, so it
            // changes brightness without tinting; amount 2 moves a channel by at most 2 levels.
            const int d = int(std::lround(noise.signedUnit() * amount));
            const QRgb c = line[x];
            // qRgb writes alpha 255; the images grained here are RGB32 pictures.
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
}

void hexGrid(QPainter& p, const QRectF& area, double r, const QColor& c)
{
    p.save();
    p.setPen(QPen(c, 1.0));
    p.setBrush(Qt::NoBrush);
    // Flat-topped hexagons: columns 1.5 r apart and rows sqrt(3) r apart, every odd column shifted
    // half a row down so the cells interlock.
    const double dx = 1.5 * r;
    const double dy = std::sqrt(3.0) * r;
    int col = 0;
    // Starting one cell before the area and running one cell past it leaves no gaps at the
    // borders; any clip on the painter or the image edge trims the overflow.
    for (double x = area.left() - r; x < area.right() + r; x += dx, ++col) {
        const double off = (col % 2) ? dy / 2.0 : 0.0;
        for (double y = area.top() - dy + off; y < area.bottom() + dy; y += dy) {
            QPolygonF hex;
            for (int k = 0; k < 6; ++k) {
                const double a = k * M_PI / 3.0;
                // Corners at 0.92 of the radius leave a thin gap between neighbouring cells.
                hex << QPointF(x + r * 0.92 * std::cos(a), y + r * 0.92 * std::sin(a));
            }
            p.drawPolygon(hex);
        }
    }
    p.restore();
}

void scanlines(QPainter& p, const QRectF& area, int every, const QColor& c)
{
    p.save();
    // Without antialiasing a 1 px line at a whole y fills one pixel row rather than two half-lit
    // ones.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(c, 1.0));
    // Starts at the area's top cut down to a whole row and draws every `every`th row until the
    // bottom.
    for (int y = int(area.top()); y < area.bottom(); y += every)
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    p.restore();
}

// A raised panel: console plates, tabs, the speaker ring.
void raisedPanel(QPainter& p, const QPainterPath& shape, const Theme& t)
{
    const QRectF b = shape.boundingRect();
    p.save();
    // IntersectClip keeps any clip the caller already set.
    p.setClipPath(shape, Qt::IntersectClip);
    if (t.metal) {
        // Two extra pixels cover the bounding box's fractional edges; the seed includes the left
        // edge, so panels at different places get different streaks.
        QImage steel = brushedSteel(b.size().toSize() + QSize(2, 2), 0x51a7u + uint(b.left()),
                                    QColor(0x3a, 0x42, 0x4a), QColor(0x5e, 0x67, 0x70));
        p.drawImage(b.topLeft(), steel);
    } else {
        QLinearGradient g(b.topLeft(), b.bottomLeft());
        g.setColorAt(0.0, t.panelTop);
        g.setColorAt(1.0, t.panelBottom);
        p.fillPath(shape, g);
        // A finer, fainter grid than the body's 9 px one, so panels read as a separate surface.
        hexGrid(p, b, 6.0, alpha(t.lineSoft, 10));
    }
    p.restore();
    // Bevel: a lit upper edge and a shaded lower one.
    QLinearGradient edge(b.topLeft(), b.bottomLeft());
    // Light at the top, clear at mid-height, dark at the bottom: stroked along the whole outline
    // this lights upper edges and shades lower ones.
    edge.setColorAt(0.0, t.metal ? QColor(230, 236, 242, 200) : QColor(140, 180, 185, 120));
    edge.setColorAt(0.5, QColor(0, 0, 0, 0));
    edge.setColorAt(1.0, QColor(0, 0, 0, 200));
    p.strokePath(shape, QPen(QBrush(edge), 1.6));
    // A thin coloured line over the bevel keeps the panel's outline visible on both themes.
    p.strokePath(shape, QPen(alpha(t.lineSoft, t.metal ? 110 : 90), 0.8));
}

// A black recess that the program's black panels and lists sit in.
void socket(QPainter& p, const QPainterPath& shape, const Theme& t)
{
    const QRectF b = shape.boundingRect();
    // Solid black first, so the black panels and lists placed here blend into the recess.
    p.fillPath(shape, QColor(0, 0, 0));
    // Diagonal edge: dark at the top left, clear past the middle, light at the bottom right, the
    // way a sunken hole catches light.
    QLinearGradient edge(b.topLeft(), b.bottomRight());
    edge.setColorAt(0.0, QColor(0, 0, 0, 255));
    edge.setColorAt(0.55, QColor(0, 0, 0, 0));
    edge.setColorAt(1.0, t.metal ? QColor(220, 228, 236, 170) : QColor(120, 160, 160, 110));
    p.strokePath(shape, QPen(QBrush(edge), 2.0));
}

// The information display: a dark screen with a faint grid and a lit frame.
void screen(QPainter& p, const QPainterPath& shape, const Theme& t)
{
    const QRectF b = shape.boundingRect();
    p.save();
    // The same clipping as raisedPanel, keeping fills and grid inside the shape.
    p.setClipPath(shape, Qt::IntersectClip);
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0.0, t.screenTop);
    g.setColorAt(1.0, t.screenBottom);
    p.fillPath(shape, g);
    p.setPen(QPen(alpha(t.lineSoft, 16), 1.0));
    // Grid lines every 12 px, offset half a pixel so each 1 px line lands on a single pixel column
    // or row.
    for (double x = std::floor(b.left()) + 0.5; x < b.right(); x += 12)
        p.drawLine(QPointF(x, b.top()), QPointF(x, b.bottom()));
    for (double y = std::floor(b.top()) + 0.5; y < b.bottom(); y += 12)
        p.drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
    scanlines(p, b, 2, QColor(0, 0, 0, 40));
    // A soft light along the top, as from a glass cover.
    QLinearGradient sheen(b.topLeft(), QPointF(b.left(), b.top() + 40));
    // The sheen covers only the top 40 px; below that the gradient's clear end colour applies.
    sheen.setColorAt(0.0, alpha(t.lineSoft, 26));
    sheen.setColorAt(1.0, alpha(t.lineSoft, 0));
    p.fillPath(shape, sheen);
    // The clip is dropped before the frame so its strokes straddle the edge rather than being cut
    // in half.
    p.restore();
    // A wide dark stroke, then the glow, then a thin lit line, so the frame stands out from
    // whatever surrounds the screen.
    p.strokePath(shape, QPen(QColor(0, 0, 0, 220), 3.0));
    glow(p, 3, 0.8, [&](QPainter& lp) { lp.strokePath(shape, QPen(t.lineSoft, 1.2)); });
    p.strokePath(shape, QPen(alpha(t.lineSoft, 210), 1.0));
}

// Small capital captions painted on the surface ("OFFSET", "LENGTH"...).
QFont captionFont()
{
    // 8 px bold with one pixel of letter spacing.
    return font(8, QFont::Bold, 1.0);
}

void caption(QPainter& p, const Theme& t, double x, double baseline, const QString& s,
             Align align = Align::Left)
{
    // Core and halo share lineSoft at different alphas; radius 2 and strength 0.6 keep the glow
    // tight round such small letters.
    glowText(p, x, baseline, s, captionFont(), alpha(t.lineSoft, 235), alpha(t.lineSoft, 160), 2,
             0.6, align);
}

// A lit underline that a value of the display sits on, with a tick at each end.
void fieldLine(QPainter& p, const Theme& t, double x0, double x1, double y)
{
    // The glow goes first so the sharp line and its end ticks sit on top of it.
    glow(p, 2, 0.7, [&](QPainter& lp) {
        lp.setPen(QPen(t.lineSoft, 1.0));
        lp.drawLine(QPointF(x0, y), QPointF(x1, y));
    });
    p.setPen(QPen(alpha(t.lineSoft, 150), 1.0));
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    p.setPen(QPen(alpha(t.line, 230), 1.0));
    // Ticks rise 3 px from each end of the line, in the brighter line colour.
    p.drawLine(QPointF(x0, y - 3), QPointF(x0, y));
    p.drawLine(QPointF(x1, y - 3), QPointF(x1, y));
}

// ---------------------------------------------------------------------------------------------
// Main window background

void paintBody(QPainter& p, const Theme& t, const QPainterPath& inner)
{
    // Fills cover the inner ellipse's bounding box; the clip keeps them inside the ellipse.
    const QRectF b = inner.boundingRect();
    p.save();
    p.setClipPath(inner);
    if (t.metal) {
        // A steel sheet the size of the whole picture drawn at the origin; the clip keeps only the
        // body.
        QImage steel = brushedSteel(kBgSize, 0xb0d1u, QColor(0x6a, 0x73, 0x7c),
                                    QColor(0xaa, 0xb3, 0xbc));
        p.drawImage(0, 0, steel);
        // Off-centre light, brightest towards the upper left and darkening to translucent black at
        // 380 px.
        QRadialGradient light(QPointF(280, 90), 380);
        light.setColorAt(0.0, QColor(255, 255, 255, 40));
        light.setColorAt(1.0, QColor(0, 0, 0, 90));
        p.fillRect(b, light);
    } else {
        QRadialGradient g(b.center(), b.width() / 2.0);
        g.setColorAt(0.0, t.bodyCentre);
        g.setColorAt(1.0, t.bodyEdge);
        p.fillRect(b, g);
        // Grid, then scanlines, then a vignette starting at 60% of the radius, in that order so
        // the vignette darkens the grid and lines too.
        hexGrid(p, b, 9.0, alpha(t.lineSoft, 13));
        scanlines(p, b, 3, QColor(0, 0, 0, 45));
        QRadialGradient vignette(b.center(), b.width() / 2.0);
        vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
        vignette.setColorAt(1.0, QColor(0, 0, 0, 150));
        p.fillRect(b, vignette);
    }
    p.restore();
}

void paintRim(QPainter& p, const Theme& t, const QPainterPath& outer, const QPainterPath& inner,
              const std::vector<QRectF>& keepClear)
{
    // The band between outer and inner ellipses: the 11 px rim.
    const QPainterPath ring = outer.subtracted(inner);
    // Starts at 90 degrees, the top; the first and last stops share a colour so no seam shows
    // there.
    QConicalGradient metal(kOuter.center(), 90);
    if (t.metal) {
        const char* stops[] = {"#f2f5f8", "#8a949e", "#dce3e9", "#58616a", "#c6ced6", "#77808a",
                               "#f2f5f8"};
        const double at[] = {0.0, 0.12, 0.3, 0.5, 0.7, 0.88, 1.0};
        for (int i = 0; i < 7; ++i)
            metal.setColorAt(at[i], QColor(stops[i]));
    } else {
        const char* stops[] = {"#5c7076", "#22323a", "#43575d", "#121d21", "#394c52", "#1a282c",
                               "#5c7076"};
        const double at[] = {0.0, 0.12, 0.3, 0.5, 0.7, 0.88, 1.0};
        for (int i = 0; i < 7; ++i)
            metal.setColorAt(at[i], QColor(stops[i]));
    }
    p.fillPath(ring, metal);

    // A machined groove along the middle of the rim.
    const QRectF mid = kOuter.adjusted(kRim / 2, kRim / 2, -kRim / 2, -kRim / 2);
    // The groove runs halfway across the rim: a dark line with a lighter one 1 px inside reads as
    // a cut.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 150), 1.0));
    p.drawEllipse(mid);
    p.setPen(QPen(t.metal ? QColor(255, 255, 255, 110) : QColor(150, 190, 190, 50), 1.0));
    p.drawEllipse(mid.adjusted(1, 1, -1, -1));

    // Outer lip: dark edge (hides the stair-steps of the window outline) and a top light.
    p.setPen(QPen(QColor(0, 0, 0), 2.5));
    // Inset half a pixel so the 2.5 px dark line sits just inside the outline and covers its
    // jagged edge.
    p.drawEllipse(kOuter.adjusted(0.5, 0.5, -0.5, -0.5));
    QLinearGradient lip(kOuter.topLeft(), kOuter.bottomLeft());
    lip.setColorAt(0.0, t.metal ? QColor(255, 255, 255, 200) : QColor(170, 210, 210, 110));
    lip.setColorAt(0.5, QColor(255, 255, 255, 0));
    p.setPen(QPen(QBrush(lip), 1.0));
    // A top light 2.5 px inside the outline, fading out by mid-height, so only the upper lip
    // shines.
    p.drawEllipse(kOuter.adjusted(2.5, 2.5, -2.5, -2.5));

    // Inner edge: a shadow, then the lit trim that runs all round the window.
    const QRectF in = kOuter.adjusted(kRim, kRim, -kRim, -kRim);
    // The inner edge is traced on the body ellipse itself: a shadow first, then the lit trim 1.5
    // px inside it.
    p.setPen(QPen(QColor(0, 0, 0, 230), 2.5));
    p.drawEllipse(in);
    glow(p, 3, 1.0, [&](QPainter& lp) {
        lp.setPen(QPen(t.lineSoft, 1.5));
        lp.setBrush(Qt::NoBrush);
        lp.drawEllipse(in.adjusted(1.5, 1.5, -1.5, -1.5));
    });
    p.setPen(QPen(alpha(t.lineSoft, 220), 1.0));
    p.drawEllipse(in.adjusted(1.5, 1.5, -1.5, -1.5));

    // Warning marks at the sides.
    for (double centre : {180.0, 0.0}) {
        QPainterPath arc;
        // A 10 degree stretch of the groove centred at 180 (left) and 0 (right), traced in
        // half-degree steps.
        arc.moveTo(onEllipse(mid, centre - 5));
        // The 5.01 bound keeps the last +5 degree step despite rounding in the repeated addition.
        for (double a = centre - 5; a <= centre + 5.01; a += 0.5)
            arc.lineTo(onEllipse(mid, a));
        glow(p, 3, 1.0, [&](QPainter& lp) { lp.strokePath(arc, QPen(t.accent, 3.0)); });
        // FlatCap ends the mark exactly at its last point; the glow beneath uses a wider pen.
        p.strokePath(arc, QPen(t.accent, 2.4, Qt::SolidLine, Qt::FlatCap));
    }

    // Rivets, wherever no panel or socket sits on the rim.
    for (double a = 15; a < 360; a += 30) {
        // Twelve places along the groove, at 15, 45, ... 345 degrees.
        const QPointF c = onEllipse(mid, a);
        bool clear = true;
        // A rivet is left out if its centre lies within 8 px of any keep-clear rectangle.
        for (const QRectF& r : keepClear)
            clear = clear && !r.adjusted(-8, -8, 8, 8).contains(c);
        if (!clear || std::fmod(a, 180.0) == 0.0)
            continue;
        // The highlight sits up and left of centre, so each head looks lit from the top left.
        QRadialGradient head(c + QPointF(-0.8, -0.8), 2.6);
        head.setColorAt(0.0, t.metal ? QColor(255, 255, 255) : QColor(0xa6, 0xc0, 0xc2));
        head.setColorAt(1.0, t.metal ? QColor(0x50, 0x58, 0x60) : QColor(0x16, 0x22, 0x26));
        p.setPen(QPen(QColor(0, 0, 0, 200), 0.8));
        p.setBrush(head);
        p.drawEllipse(c, 2.2, 2.2);
    }
    // Brush reset so later drawing does not fill with the rivet gradient.
    p.setBrush(Qt::NoBrush);
}

// The band across the top of the ellipse that the menu titles sit on.
QPainterPath headerShape()
{
    // A band over x 150..487 and y 0..34 with 12 px cuts at its lower corners.
    QPolygonF poly;
    poly << QPointF(150, 0) << QPointF(487, 0) << QPointF(487, 22) << QPointF(475, 34)
         << QPointF(162, 34) << QPointF(150, 22);
    // Intersected with the outline so the band's top follows the window's curve.
    return polygonPath(poly).intersected(ellipsePath(kOuter));
}

void paintHeader(QPainter& p, const Theme& t)
{
    const QPainterPath band = headerShape();
    const QRectF b = band.boundingRect();
    p.save();
    p.setClipPath(band);
    // Gradient in picture coordinates over the band's 34 px height.
    QLinearGradient g(QPointF(0, 0), QPointF(0, 34));
    // The top stop is the screen colour taken 30% towards black.
    g.setColorAt(0.0, mix(t.screenTop, QColor(0, 0, 0), 0.3));
    g.setColorAt(1.0, t.metal ? QColor(0x10, 0x24, 0x3c) : QColor(0x12, 0x26, 0x26));
    p.fillRect(b, g);
    scanlines(p, b, 2, QColor(0, 0, 0, 50));
    p.restore();
    p.strokePath(band, QPen(QColor(0, 0, 0, 220), 2.5));
    // The lit lower edge, from one end of the menu bar to the other.
    QPainterPath edge;
    // Only the lower edge is lit: up the two cuts and along the bottom.
    edge.moveTo(150, 22);
    edge.lineTo(162, 34);
    edge.lineTo(475, 34);
    edge.lineTo(487, 22);
    p.save();
    // Clipped to the outline so the glow does not spill out of the window at the band's ends.
    p.setClipPath(ellipsePath(kOuter));
    // Moved up half a pixel so the 1 px line fills row 33 rather than straddling 33 and 34.
    glow(p, 3, 1.2, [&](QPainter& lp) { lp.strokePath(edge.translated(0, -0.5), QPen(t.line, 1.5)); });
    p.strokePath(edge.translated(0, -0.5), QPen(alpha(t.line, 230), 1.0));
    p.restore();
}

// Tick-marked slot under the progress bar, which the program shows while a file loads.
void paintProgressTrack(QPainter& p, const Theme& t)
{
    // 2 px wider than the progress bar on each side: x 222..419, y 37..50.
    const QRectF slot(kProgress.left() - 2, 37, kProgress.width() + 4, 13);
    // Only the right-hand corners are cut.
    const QPainterPath shape = chamfered(slot, 0, 4, 0, 4);
    socket(p, shape, t);
    p.setPen(QPen(alpha(t.lineSoft, 70), 1.0));
    // Ticks every 8 px from 6.5 px in, 2 px tall near the slot's bottom.
    for (double x = slot.left() + 6.5; x < slot.right() - 3; x += 8)
        p.drawLine(QPointF(x, slot.bottom() - 4), QPointF(x, slot.bottom() - 2));
}

// The round speaker grille on the left of the window.
void paintSpeaker(QPainter& p, const Theme& t, QPointF c, double r)
{
    // A raised collar 5 px wider than the grille all round.
    raisedPanel(p, ellipsePath(QRectF(c.x() - r - 5, c.y() - r - 5, 2 * r + 10, 2 * r + 10)), t);
    const QPainterPath well = ellipsePath(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
    // The black well makes the lit holes stand out.
    p.fillPath(well, QColor(0, 0, 0));
    p.save();
    p.setClipPath(well);
    // Holes in a hexagonal pattern, lit from behind towards the middle.
    const double step = 5.2;
    int row = 0;
    // Rows sqrt(3)/2 of the hole spacing apart with odd rows shifted half a step: a hexagonal
    // packing.
    for (double y = c.y() - r; y <= c.y() + r; y += step * 0.866, ++row) {
        const double off = (row % 2) ? step / 2.0 : 0.0;
        for (double x = c.x() - r + off; x <= c.x() + r; x += step) {
            // Distance from the centre as a fraction of the radius; holes beyond 0.92 are skipped
            // so none is cut by the edge.
            const double d = std::hypot(x - c.x(), y - c.y()) / r;
            if (d > 0.92)
                continue;
            const QColor hole = mix(t.line, alpha(t.lineSoft, 60), std::min(1.0, d * 1.1));
            p.setPen(Qt::NoPen);
            // Fades outwards: alpha 230 at the centre, 230 * (1 - 0.75 * 0.92), about 71, at the
            // outermost holes.
            p.setBrush(alpha(hole, int(230 * (1.0 - d * 0.75))));
            p.drawEllipse(QPointF(x, y), 1.35, 1.35);
        }
    }
    p.restore();
    // A soft glow over the middle 45% of the grille, as if lit from behind.
    glow(p, 6, 0.6, [&](QPainter& lp) {
        lp.setPen(Qt::NoPen);
        lp.setBrush(t.line);
        lp.drawEllipse(c, r * 0.45, r * 0.45);
    });
    // Concentric rings over the grille.
    p.setBrush(Qt::NoBrush);
    // Dark rings at 35% and 70% of the radius cross the holes.
    for (double k : {0.35, 0.7}) {
        p.setPen(QPen(QColor(0, 0, 0, 200), 2.0));
        p.drawEllipse(c, r * k, r * k);
    }
    p.setPen(QPen(alpha(t.lineSoft, 200), 1.0));
    p.drawEllipse(c, r, r);
    // The hub.
    QRadialGradient hub(c + QPointF(-1.5, -1.5), 6);
    hub.setColorAt(0.0, t.metal ? QColor(255, 255, 255) : QColor(0x9a, 0xb8, 0xb8));
    hub.setColorAt(1.0, t.metal ? QColor(0x40, 0x48, 0x50) : QColor(0x10, 0x1a, 0x1c));
    p.setPen(QPen(QColor(0, 0, 0), 1.0));
    p.setBrush(hub);
    p.drawEllipse(c, 5.5, 5.5);
    p.setBrush(Qt::NoBrush);
}

// A scope trace: the program is about sounds.
void paintWaveform(QPainter& p, const Theme& t, const QRectF& r, std::uint32_t seed, double cycles)
{
    Noise noise(seed);
    QPainterPath trace;
    const double mid = r.center().y();
    for (double x = r.left(); x <= r.right(); x += 1.0) {
        // u runs 0..1 across the rectangle, one sample per pixel.
        const double u = (x - r.left()) / r.width();
        // sin(u pi) is zero at both ends, so the trace starts and ends on the midline whatever the
        // noise; the second factor swells and dips along the way.
        const double envelope = std::sin(u * M_PI) * (0.55 + 0.45 * std::sin(u * 9.0));
        // Two sines of unrelated frequency plus a little noise give an irregular wave; cycles sets
        // how many main periods fit across.
        const double y = mid - r.height() / 2.0 * envelope
                                   * (0.7 * std::sin(u * cycles * 2 * M_PI)
                                      + 0.3 * std::sin(u * cycles * 5.3 * M_PI + 1.0)
                                      + 0.15 * noise.signedUnit());
        // The first sample opens the path; every later one extends it.
        if (x == r.left())
            trace.moveTo(x, y);
        else
            trace.lineTo(x, y);
    }
    // A dotted zero line half a pixel below the middle.
    p.setPen(QPen(alpha(t.lineSoft, 60), 1.0, Qt::DotLine));
    p.drawLine(QPointF(r.left(), mid + 0.5), QPointF(r.right(), mid + 0.5));
    glow(p, 3, 1.2, [&](QPainter& lp) { lp.strokePath(trace, QPen(t.line, 1.4)); });
    p.strokePath(trace, QPen(alpha(t.line, 235), 1.0));
}

// Level meter bars: green rising to the accent colour.
void paintMeter(QPainter& p, const Theme& t, const QRectF& r)
{
    const double levels[] = {0.45, 0.7, 0.92, 0.62, 0.8, 0.5, 0.35, 0.58, 0.28};
    const int bars = 9;
    // Nine bars with 2 px gaps share the width: (76 - 16) / 9, about 6.7 px each for the window's
    // meter.
    const double bw = (r.width() - (bars - 1) * 2.0) / bars;
    for (int i = 0; i < bars; ++i) {
        const double x = r.left() + i * (bw + 2.0);
        const int cells = 7;
        // Seven cells with 1 px gaps, stacked from the bottom.
        const double ch = (r.height() - (cells - 1) * 1.0) / cells;
        for (int k = 0; k < cells; ++k) {
            const double y = r.bottom() - (k + 1) * ch - k * 1.0;
            // A cell lights when its middle is at or below the bar's level. Example: level 0.45
            // lights cells 0..2, since (2 + 0.5) / 7 = 0.36 but (3 + 0.5) / 7 = 0.5.
            const bool lit = (k + 0.5) / cells <= levels[i];
            // The top two cells take the accent, the next two the bright line colour, the lowest
            // three the soft one; unlit cells keep their colour at alpha 28.
            const QColor on = k >= cells - 2 ? t.accent : (k >= cells - 4 ? t.line : t.lineSoft);
            p.fillRect(QRectF(x, y, bw, ch), lit ? alpha(on, 220) : alpha(on, 28));
        }
    }
}

QPainterPath displayShape()
{
    QPolygonF poly;
    // The notch at the lower left leaves room for the patch panel's recess beside it.
    poly << QPointF(346, 58) << QPointF(634, 58) << QPointF(634, 218) << QPointF(420, 218)
         << QPointF(412, 210) << QPointF(412, 188) << QPointF(346, 188) << QPointF(338, 180)
         << QPointF(338, 66);
    // Intersected with the outline shrunk 15 px, 4 px inside the rim's inner edge, so the screen's
    // right side follows the curve.
    return polygonPath(poly).intersected(ellipsePath(kOuter.adjusted(15, 15, -15, -15)));
}

void paintDisplay(QPainter& p, const Theme& t)
{
    // The screen goes down first; captions and field lines are drawn over it.
    screen(p, displayShape(), t);

    // Fast file: description and name, with the sound count on the right.
    caption(p, t, 434, 81, QStringLiteral("DESC"), Align::Right);
    // Each value field is an underline with its caption a few pixels above; right-aligned captions
    // end at the x given.
    fieldLine(p, t, 402, 546, 88.5);
    caption(p, t, 378, 104, QStringLiteral("FILE"), Align::Right);
    fieldLine(p, t, 346, 496, 111.5);
    caption(p, t, 538, 104, QStringLiteral("SOUNDS"), Align::Right);
    fieldLine(p, t, 500, 578, 111.5);

    // The selected sound.
    caption(p, t, 348, 124, QStringLiteral("SELECTED SOUND"));
    fieldLine(p, t, 346, 436, 148.5);
    caption(p, t, 490, 158, QStringLiteral("OFFSET"), Align::Right);
    fieldLine(p, t, 446, 590, 165.5);
    caption(p, t, 490, 182, QStringLiteral("LENGTH"), Align::Right);
    fieldLine(p, t, 446, 598, 189.5);
    caption(p, t, 514, 205, QStringLiteral("STATUS"), Align::Right);
    fieldLine(p, t, 470, 600, 212.5);

    // A small fixed trace under the selected sound, with its own seed so it never changes.
    paintWaveform(p, t, QRectF(348, 155, 86, 28), 0x5eedu, 6.5);
}

QImage paintBackground(const Theme& t)
{
    // The void colour shows wherever nothing else is painted: outside the outline.
    QImage img(kBgSize, QImage::Format_RGB32);
    img.fill(t.voidColor);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QPainterPath outer = ellipsePath(kOuter);
    const QPainterPath inner = ellipsePath(kOuter.adjusted(kRim, kRim, -kRim, -kRim));
    // Back to front: body, rim, menu band and progress slot, then the consoles, display and small
    // parts on top.
    paintBody(p, t, inner);
    // Rivets stay off the menu band and off the Exit, fast-file and Open areas, each widened by 4
    // px.
    paintRim(p, t, outer, inner,
             {QRectF(140, 0, 360, 40), QRectF(kExit).adjusted(-4, -4, 4, 4),
              QRectF(kFastFileBox).adjusted(-4, -4, 4, 4), QRectF(kOpen).adjusted(-4, -4, 4, 4)});
    paintHeader(p, t);
    paintProgressTrack(p, t);

    // Left console: Import and Extract above the sound list.
    raisedPanel(p, chamfered(QRectF(116, 50, 180, 215), 10, 6, 10, 6), t);
    // The Import/Extract recess and the list recess below it are joined into one shape, so no seam
    // shows between them.
    QPainterPath well = chamfered(QRectF(121, 53, 170, 45), 4, 2, 0, 0)
                            .united(chamfered(QRectF(121, 90, 164, 172), 0, 0, 6, 2));
    socket(p, well, t);
    // The list's frame lies 1.5 px outside it, glowing and then stroked.
    const QRectF listFrame = QRectF(kSoundList).adjusted(-1.5, -1.5, 1.5, 1.5);
    glow(p, 3, 0.9, [&](QPainter& lp) { lp.strokePath(chamfered(listFrame, 0, 0, 4, 0), QPen(t.lineSoft, 1.2)); });
    p.strokePath(chamfered(listFrame, 0, 0, 4, 0), QPen(alpha(t.lineSoft, 200), 1.0));

    // The sound list's name, running up its left side.
    p.save();
    // Rotated a quarter turn so the caption reads bottom to top, centred on (109, 176) beside the
    // list.
    p.translate(109, 176);
    p.rotate(-90);
    text(p, 0, 3, QStringLiteral("SOUND LIST"), captionFont(),
         t.metal ? t.bodyText : alpha(t.lineSoft, 200), Align::Centre);
    p.restore();

    // Fast-file box: a slot with a tab naming it.
    const QPainterPath tab = chamfered(QRectF(150, 266, 78, 14), 4, 4, 0, 0);
    raisedPanel(p, tab, t);
    text(p, 189, 276, QStringLiteral("FAST FILE"), captionFont(),
         t.metal ? QColor(0xdf, 0xf3, 0xff) : t.lineSoft, Align::Centre);
    // The fast-file recess is 3 px larger than the box all round.
    socket(p, chamfered(QRectF(kFastFileBox).adjusted(-3, -3, 3, 3), 0, 4, 0, 4), t);

    // Patch buttons, with their name beside them.
    socket(p, chamfered(QRectF(kPatchPanel).adjusted(-3, -3, 3, 3), 4), t);
    // The same rotated caption as the list's, beside the patch buttons at (314, 224).
    p.save();
    p.translate(314, 224);
    p.rotate(-90);
    text(p, 0, 3, QStringLiteral("PATCH"), captionFont(),
         t.metal ? t.bodyText : alpha(t.lineSoft, 200), Align::Centre);
    p.restore();

    paintDisplay(p, t);

    // Exit, marked out in the warning colour.
    const QPainterPath exitWell = chamfered(QRectF(kExitPanel).adjusted(-3, -3, 3, 3), 4);
    socket(p, exitWell, t);
    p.save();
    // Clipped to the outline because the Exit frame's lower right corner reaches past the curve
    // there.
    p.setClipPath(outer);
    glow(p, 3, 0.8, [&](QPainter& lp) {
        lp.strokePath(chamfered(QRectF(kExitPanel).adjusted(-4.5, -4.5, 4.5, 4.5), 5), QPen(t.accent, 1.0));
    });
    p.strokePath(chamfered(QRectF(kExitPanel).adjusted(-4.5, -4.5, 4.5, 4.5), 5),
                 QPen(alpha(t.accent, 200), 1.0));
    p.restore();

    // Open, at the bottom.
    socket(p, chamfered(QRectF(kOpenPanel).adjusted(-3, -3, 3, 3), 4), t);

    // Level meter between the patch buttons and Exit.
    const QPainterPath meterPlate = chamfered(QRectF(424, 224, 92, 36), 6, 0, 6, 0);
    // Plate, recess and bars, each inset from the last by 5, 3 and 3 px.
    raisedPanel(p, meterPlate, t);
    socket(p, chamfered(QRectF(429, 228, 82, 28), 3, 0, 3, 0), t);
    paintMeter(p, t, QRectF(432, 231, 76, 22));

    // Cooling vent below the meter.
    {
        const QPainterPath vent = chamfered(QRectF(432, 266, 54, 22), 0, 6, 0, 6);
        raisedPanel(p, vent, t);
        // Seven slots 3 px wide and 6.5 px apart, each its own small recess.
        for (int i = 0; i < 7; ++i) {
            const double x = 438.5 + i * 6.5;
            socket(p, chamfered(QRectF(x, 270, 3, 14), 1), t);
        }
    }

    // Speaker and the program's name on the left.
    paintSpeaker(p, t, QPointF(66, 156), 32);
    // The program's name under the speaker at 14 px with 1.5 px spacing.
    const QFont mark = wordmarkFont(14, 1.5);
    if (t.metal) {
        // Steel theme: a white copy 1 px lower acts as an engraved highlight, then the dark name
        // with a faint cyan glow.
        text(p, 68, 223, QStringLiteral("Yowlpad"), mark, QColor(255, 255, 255, 150), Align::Centre);
        glowText(p, 68, 222, QStringLiteral("Yowlpad"), mark, QColor(0x10, 0x2a, 0x3c),
                 alpha(t.line, 200), 3, 0.5, Align::Centre);
    } else {
        // Green theme: the name glows in the accent colour.
        glowText(p, 68, 222, QStringLiteral("Yowlpad"), mark, t.accent, alpha(t.accent, 200), 3, 0.9,
                 Align::Centre);
    }
    text(p, 68, 234, QStringLiteral("SOUND DECK"), font(7, QFont::Bold, 1.2),
         t.metal ? t.bodyText : alpha(t.lineSoft, 190), Align::Centre);

    // The painter must end before grain writes pixels straight into the image.
    p.end();
    // Each theme has its own grain seed.
    grain(img, t.metal ? 0x7e7au : 0x9a11u, 2);
    return img;
}

// ---------------------------------------------------------------------------------------------
// Image buttons and image menus

// A status light on a button: dim at rest, lit while pressed.
void led(QPainter& p, QPointF c, const QColor& colour, bool lit)
{
    // The glow appears only while lit, so a button at rest shows a darkened light with no halo.
    if (lit) {
        glow(p, 3, 1.4, [&](QPainter& lp) {
            lp.setPen(Qt::NoPen);
            lp.setBrush(colour);
            lp.drawEllipse(c, 2.6, 2.6);
        });
    }
    p.setPen(QPen(QColor(0, 0, 0, 220), 1.0));
    // Lit: 45% towards white; dark: 65% towards black.
    p.setBrush(lit ? mix(colour, QColor(255, 255, 255), 0.45) : mix(colour, QColor(0, 0, 0), 0.65));
    p.drawEllipse(c, 2.3, 2.3);
    p.setBrush(Qt::NoBrush);
}

QFont buttonFont(const QString& caption, double room)
{
    // As large as fits: 11 px with wide spacing for the roomy buttons, tighter for the rest.
    for (double px = 11; px >= 8; px -= 0.5) {
        // For each size the widest spacing is tried first, and the first font whose caption fits
        // in room wins; font() rounds each size to whole pixels.
        for (double spacing : {1.2, 0.6, 0.0}) {
            QFont f = font(px, QFont::Bold, spacing);
            if (textWidth(f, caption) <= room)
                return f;
        }
    }
    // If even 8 px with no spacing does not fit, that smallest font is used anyway.
    return font(8, QFont::Bold, 0.0);
}

QImage paintButton(const QImage& bg, const QRect& r, const QString& caption, bool pressed,
                   const Theme& t, bool warning = false)
{
    // Starts from the background under the button, so corners cut off the plate show the window
    // behind it.
    QImage img = bg.copy(r);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double w = r.width();
    const double h = r.height();
    // Inset half a pixel so 1 px strokes on the plate's outline land on whole pixels.
    const QRectF plateRect(0.5, 0.5, w - 1.0, h - 1.0);
    // Large cuts at the top left and bottom right, small ones at the other two corners.
    const QPainterPath plate = chamfered(plateRect, 7, 2, 7, 2);
    const QColor trim = warning ? t.accent : t.line;
    const QColor trimSoft = warning ? t.accent : t.lineSoft;

    // Face.
    if (t.metal) {
        // Seeded from the button's position so each button gets its own streaks; a pressed button
        // uses darker steel.
        QImage steel = brushedSteel(QSize(int(w), int(h)), 0xface0u + uint(r.left() * 7 + r.top()),
                                    pressed ? QColor(0x3a, 0x42, 0x4b) : QColor(0x8c, 0x96, 0xa0),
                                    pressed ? QColor(0x5a, 0x63, 0x6c) : QColor(0xdd, 0xe3, 0xe9));
        p.save();
        p.setClipPath(plate);
        p.drawImage(0, 0, steel);
        QLinearGradient shade(0, 0, 0, h);
        shade.setColorAt(0.0, pressed ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 60));
        shade.setColorAt(1.0, pressed ? QColor(0, 0, 0, 0) : QColor(0, 0, 0, 60));
        p.fillRect(QRectF(0, 0, w, h), shade);
        p.restore();
    } else {
        QLinearGradient face(0, 0, 0, h);
        if (pressed) {
            face.setColorAt(0.0, QColor(0x03, 0x08, 0x08));
            face.setColorAt(1.0, QColor(0x0b, 0x18, 0x17));
        } else {
            face.setColorAt(0.0, QColor(0x33, 0x47, 0x4d));
            face.setColorAt(0.45, QColor(0x1c, 0x2b, 0x30));
            face.setColorAt(1.0, QColor(0x0e, 0x17, 0x1a));
        }
        p.fillPath(plate, face);
        p.save();
        p.setClipPath(plate);
        // Scanlines clipped to the plate, stronger when pressed.
        scanlines(p, plateRect, 2, QColor(0, 0, 0, pressed ? 40 : 28));
        p.restore();
    }

    // Edges: raised at rest, sunk and lit from within when pressed.
    if (pressed) {
        p.save();
        p.setClipPath(plate);
        // A shadow along the top 6 px, as if the plate sank below its frame.
        QLinearGradient inset(0, 0, 0, 6);
        inset.setColorAt(0.0, QColor(0, 0, 0, 200));
        inset.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(0, 0, w, 6), inset);
        // The glow stays inside the plate's clip, so the light seems to come from within.
        glow(p, 4, 1.0, [&](QPainter& lp) { lp.strokePath(plate, QPen(trim, 2.5)); });
        p.restore();
        p.strokePath(plate, QPen(alpha(trim, 240), 1.0));
    } else {
        QLinearGradient bevel(0, 0, 0, h);
        bevel.setColorAt(0.0, t.metal ? QColor(255, 255, 255, 230) : QColor(150, 200, 200, 150));
        bevel.setColorAt(0.5, QColor(0, 0, 0, 0));
        bevel.setColorAt(1.0, QColor(0, 0, 0, 220));
        // Light along the top, dark along the bottom: the plate's raised edge.
        p.strokePath(plate.translated(0, 0), QPen(QBrush(bevel), 1.5));
        p.strokePath(plate, QPen(t.metal ? QColor(0x1a, 0x22, 0x2a, 220) : alpha(trimSoft, 150), 1.0));
    }

    // Status light and caption; the press shifts both by a pixel.
    const double shift = pressed ? 1.0 : 0.0;
    // The light sits 9 px from the left, vertically centred; light and caption both move 1 px
    // right and down when pressed.
    const QPointF ledAt(9.0 + shift, h / 2.0 + shift);
    led(p, ledAt, t.metal ? (warning ? t.accent : t.line) : (warning ? t.accent : t.line), pressed);
    const double left = 15.0;
    // The caption area runs from 15 px in to 5 px short of the right edge. Example: Import is 82
    // px wide, so room is 62 px.
    const double room = w - left - 5.0;
    const QFont f = buttonFont(caption, room);
    const QFontMetricsF fm(f);
    // Centres the cap height in the button: baseline at (h + capHeight) / 2, rounded to a whole
    // row.
    const double baseline = std::round((h + fm.capHeight()) / 2.0) + shift;
    const double centre = left + room / 2.0 + shift;
    if (pressed) {
        // Exit's pressed caption is the accent lifted 20% towards white; the others use the line
        // colour for core and halo alike.
        const QColor lit = warning ? mix(t.accent, QColor(255, 255, 255), 0.2) : t.line;
        glowText(p, centre, baseline, caption, f, lit, lit, 3, 1.3, Align::Centre);
    } else if (t.metal) {
        text(p, centre, baseline + 1, caption, f, QColor(255, 255, 255, 150), Align::Centre);
        text(p, centre, baseline, caption, f, warning ? QColor(0x8a, 0x2a, 0x00) : t.plateText,
             Align::Centre);
    } else {
        // Green theme: a dark shadow 1 px under light text.
        text(p, centre, baseline + 1, caption, f, QColor(0, 0, 0, 200), Align::Centre);
        text(p, centre, baseline, caption, f, warning ? mix(t.accent, QColor(255, 255, 255), 0.35) : t.plateText,
             Align::Centre);
    }
    p.end();
    return img;
}

QImage paintMenu(const QImage& bg, const QRect& r, const QString& caption, bool pressed,
                 const Theme& t)
{
    QImage img = bg.copy(r);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The band's outline in picture coordinates, so the press shows only on the band.
    const QPainterPath band = headerShape().translated(-r.left(), -r.top());
    const QFont f = condensed(11, 0.6);
    const double w = textWidth(f, caption);
    // Centre the caption, but keep it below the curve of the window's outline.
    double x = (r.width() - w) / 2.0;
    // A fixed baseline at 27, 7 px above the band's bottom at 34.
    const double baseline = 27.0;
    const double capTop = baseline - QFontMetricsF(f).capHeight();
    // Slides right 1 px at a time while the outline's top at the caption's left end lies lower
    // than 1.5 px above the cap top, stopping once the caption would come within 2 px of the right
    // edge.
    while (x + w < r.width() - 2
           && ellipseTop(kOuter, r.left() + x) > capTop - 1.5)
        x += 1.0;
    if (pressed) {
        p.save();
        // The band's outline, moved into picture coordinates, limits the press shading to the
        // band, so the void above the curve keeps its colour.
        p.setClipPath(band);
        // Darkens the band, then lights its lower part from y 18 to 34 with the line colour.
        p.fillRect(QRectF(0, 0, r.width(), r.height()), QColor(0, 0, 0, 120));
        QLinearGradient under(0, 18, 0, 34);
        under.setColorAt(0.0, alpha(t.line, 0));
        under.setColorAt(1.0, alpha(t.line, 70));
        p.fillRect(QRectF(0, 18, r.width(), 16), under);
        // A lit bar at y 32, 3 px in from each side, glowing under a brighter line.
        glow(p, 3, 1.2, [&](QPainter& lp) {
            lp.setPen(QPen(t.line, 2.0));
            lp.drawLine(QPointF(3, 32), QPointF(r.width() - 3, 32));
        });
        p.setPen(QPen(mix(t.line, QColor(255, 255, 255), 0.3), 1.5));
        p.drawLine(QPointF(3, 32), QPointF(r.width() - 3, 32));
        p.restore();
        // The pressed caption moves 1 px right and down.
        glowText(p, x + 1, baseline + 1, caption, f, mix(t.line, QColor(255, 255, 255), 0.15),
                 t.line, 3, 1.4);
    } else {
        // At rest: a dark shadow 1 px under the menu text colour.
        text(p, x, baseline + 1, caption, f, QColor(0, 0, 0, 220));
        text(p, x, baseline, caption, f, t.menuText);
    }
    p.end();
    return img;
}

// One entry per picture: the same row gives the built-in file name, the skin's file name and how
// the picture is painted.
struct Picture {
    const char* control;   // the control's name: the built-in picture's file name
    const char* skinFile;  // its file in a skin folder
    QRect rect;            // where it sits on the window
    const char* caption;
    bool pressed;
    // Menus are painted by paintMenu, everything else by paintButton.
    bool menu;
    // Set only for Exit, which then uses the accent colour.
    bool warning;
};

// Eleven controls, each as a pressed and an unpressed entry: 22 pictures. Built-in files are named
// control + ".bmp", the steel skin's files skinFile.
const Picture kPictures[] = {
    {"importpressed", "Imppressed.bmp", kImport, "Import", true, false, false},
    {"importun", "Impunpressed.bmp", kImport, "Import", false, false, false},
    {"extractpressed", "Exppressed.bmp", kExtract, "Extract", true, false, false},
    {"extractun", "Expunpressed.bmp", kExtract, "Extract", false, false, false},
    {"createpressed", "Createpressed.bmp", kCreate, "Create", true, false, false},
    {"createun", "Createunpressed.bmp", kCreate, "Create", false, false, false},
    {"instpressed", "Instpressed.bmp", kInstall, "Install", true, false, false},
    {"instun", "Instunpressed.bmp", kInstall, "Install", false, false, false},
    {"openpressed", "Openpressed.bmp", kOpen, "Open", true, false, false},
    {"openun", "Openunpressed.bmp", kOpen, "Open", false, false, false},
    {"exitpressed", "Exitpressed.bmp", kExit, "Exit", true, false, true},
    {"exitun", "Exitunpressed.bmp", kExit, "Exit", false, false, true},
    {"filepressed", "Filepressed.bmp", kFileMenu, "File", true, true, false},
    {"fileun", "Fileunpressed.bmp", kFileMenu, "File", false, true, false},
    {"actionpressed", "Actionpressed.bmp", kActionMenu, "Action", true, true, false},
    {"actionun", "Actionunpressed.bmp", kActionMenu, "Action", false, true, false},
    {"viewpressed", "Viewpressed.bmp", kViewMenu, "View", true, true, false},
    {"viewun", "Viewunpressed.bmp", kViewMenu, "View", false, true, false},
    {"optionspressed", "Optionspressed.bmp", kOptionsMenu, "Options", true, true, false},
    {"optionsun", "Optionsunpressed.bmp", kOptionsMenu, "Options", false, true, false},
    {"helppressed", "Helppressed.bmp", kHelpMenu, "Help", true, true, false},
    {"helpun", "Helpunpressed.bmp", kHelpMenu, "Help", false, true, false},
};

QImage paintPicture(const QImage& bg, const Picture& pic, const Theme& t)
{
    const QString caption = QString::fromLatin1(pic.caption);
    // Menu captions keep their case; button captions are upper-cased.
    if (pic.menu)
        return paintMenu(bg, pic.rect, caption, pic.pressed, t);
    return paintButton(bg, pic.rect, caption.toUpper(), pic.pressed, t, pic.warning);
}

// ---------------------------------------------------------------------------------------------
// Popup menu icons: glyphs on small dark tiles, readable on light and dark menus alike.

const QColor kIconTile(0x10, 0x1c, 0x1f);
// Icons use fixed colours, the green theme's line, soft line and accent, whichever look is
// painted.
const QColor kIconLine(0x6d, 0xff, 0x4a);
const QColor kIconSoft(0x2b, 0xd9, 0x8f);
const QColor kIconAmber(0xff, 0xb0, 0x00);
const QColor kIconWhite(0xe2, 0xf7, 0xec);

QPen iconPen(const QColor& c, double w = 1.3)
{
    // Round caps and joins keep short strokes from looking ragged at 16 px.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void arrowHead(QPainter& p, QPointF tip, double dx, double dy, const QColor& c)
{
    // Filled triangle pointing along (dx, dy) from its base to `tip`.
    const double len = std::hypot(dx, dy);
    // Unit direction; (dx, dy) must not be zero.
    const double ux = dx / len, uy = dy / len;
    const double size = 3.6;
    QPolygonF head;
    // The base corners lie 3.6 px back from the tip and 0.85 * 3.6, about 3.1 px, either side of
    // the axis.
    head << tip << QPointF(tip.x() - ux * size - uy * size * 0.85, tip.y() - uy * size + ux * size * 0.85)
         << QPointF(tip.x() - ux * size + uy * size * 0.85, tip.y() - uy * size - ux * size * 0.85);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
}

void patchGlyph(QPainter& p, QPointF c, double s, const QColor& line, const QColor& pad)
{
    // A sticking plaster laid diagonally.
    p.save();
    p.translate(c);
    // Turned -45 degrees about the centre, so the strip runs from lower left to upper right.
    p.rotate(-45);
    p.setPen(iconPen(line, 1.2));
    p.setBrush(alpha(line, 40));
    // A rounded strip 2s long and 0.84s tall; the pad covers its middle third.
    p.drawRoundedRect(QRectF(-s, -s * 0.42, 2 * s, s * 0.84), s * 0.4, s * 0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(pad);
    p.drawRect(QRectF(-s * 0.33, -s * 0.42, s * 0.66, s * 0.84));
    p.restore();
    p.setBrush(Qt::NoBrush);
}

void plusBadge(QPainter& p, QPointF c, const QColor& col)
{
    // A wider dark cross under the coloured one outlines the plus so it reads over any glyph.
    p.setPen(QPen(QColor(0, 0, 0, 230), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-2.5, 0), c + QPointF(2.5, 0));
    p.drawLine(c + QPointF(0, -2.5), c + QPointF(0, 2.5));
    p.setPen(QPen(col, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-2.5, 0), c + QPointF(2.5, 0));
    p.drawLine(c + QPointF(0, -2.5), c + QPointF(0, 2.5));
}

void neutralGlyph(QPainter& p)
{
    QPolygonF d;
    // A diamond, for icon numbers with no glyph of their own.
    d << QPointF(8, 4.5) << QPointF(11.5, 8) << QPointF(8, 11.5) << QPointF(4.5, 8);
    p.setPen(iconPen(kIconSoft, 1.2));
    p.setBrush(alpha(kIconSoft, 50));
    p.drawPolygon(d);
    p.setBrush(Qt::NoBrush);
}

void paintIconGlyph(QPainter& p, int index)
{
    // Index is the icon's file number 0..23; those without a case, such as 11 and 18 to 22, get
    // the neutral diamond.
    switch (index) {
    case 0: { // new fast file
        QPainterPath page;
        // A page with its top right corner folded over 3 px.
        page.moveTo(3.5, 1.5);
        page.lineTo(9.5, 1.5);
        page.lineTo(12.5, 4.5);
        page.lineTo(12.5, 14.5);
        page.lineTo(3.5, 14.5);
        page.closeSubpath();
        p.setPen(iconPen(kIconLine));
        p.setBrush(alpha(kIconLine, 30));
        p.drawPath(page);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
        plusBadge(p, QPointF(11.5, 11.5), kIconAmber);
        break;
    }
    case 1: { // open
        p.setPen(iconPen(kIconSoft));
        // The folder's back in the soft colour, then its open front flap filled amber.
        p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(5.5, 3.5), QPointF(7, 5), QPointF(12.5, 5),
                                 QPointF(12.5, 13.5), QPointF(1.5, 13.5)}));
        p.setPen(iconPen(kIconLine));
        p.setBrush(alpha(kIconAmber, 150));
        p.drawPolygon(QPolygonF({QPointF(1.5, 13.5), QPointF(4, 7.5), QPointF(14.8, 7.5), QPointF(12.5, 13.5)}));
        p.setBrush(Qt::NoBrush);
        break;
    }
    case 2: { // exit
        p.setPen(iconPen(kIconAmber, 1.6));
        // drawArc counts in 16ths of a degree: from 125 degrees through 290 leaves a gap from 55
        // to 125, centred on the top, where the vertical stroke stands.
        p.drawArc(QRectF(2.5, 3, 11, 11), 125 * 16, 290 * 16);
        p.drawLine(QPointF(8, 1.8), QPointF(8, 7.8));
        break;
    }
    case 3: { // extract: a sound leaving its archive
        p.setPen(iconPen(kIconSoft));
        // An open tray: sides and bottom only.
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(2.5, 14), QPointF(13.5, 14), QPointF(13.5, 8.5)}));
        p.setPen(iconPen(kIconLine, 1.6));
        p.drawLine(QPointF(8, 11.5), QPointF(8, 4.5));
        // The head points up with its tip at y 1.2, 3.3 px beyond the shaft's end.
        arrowHead(p, QPointF(8, 1.2), 0, -1, kIconLine);
        break;
    }
    case 4: { // import: a sound going into its archive
        p.setPen(iconPen(kIconSoft));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(2.5, 14), QPointF(13.5, 14), QPointF(13.5, 8.5)}));
        p.setPen(iconPen(kIconAmber, 1.6));
        p.drawLine(QPointF(8, 1.5), QPointF(8, 8));
        // Pointing down into the tray.
        arrowHead(p, QPointF(8, 11.8), 0, 1, kIconAmber);
        break;
    }
    case 5: // patch
        patchGlyph(p, QPointF(8, 8), 6.2, kIconLine, alpha(kIconAmber, 200));
        break;
    case 6: // create patch
        // A smaller, off-centre plaster leaves the lower right free for the badge.
        patchGlyph(p, QPointF(6.5, 6.5), 5.0, kIconLine, alpha(kIconAmber, 200));
        plusBadge(p, QPointF(11.5, 11.5), kIconWhite);
        break;
    case 7: { // install patch
        patchGlyph(p, QPointF(6.5, 6.5), 5.0, kIconLine, alpha(kIconAmber, 200));
        // The tick is drawn twice, wide and dark then white, the same outlining as plusBadge.
        p.setPen(QPen(QColor(0, 0, 0, 230), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPolygonF tick({QPointF(8.8, 11.5), QPointF(10.8, 13.5), QPointF(14.3, 9.2)});
        p.drawPolyline(tick);
        p.setPen(iconPen(kIconWhite, 1.5));
        p.drawPolyline(tick);
        break;
    }
    case 8: { // run
        p.setPen(iconPen(kIconSoft));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(iconPen(kIconLine, 1.0));
        p.setBrush(kIconLine);
        // A filled triangle pointing right, the play mark.
        p.drawPolygon(QPolygonF({QPointF(6.3, 4.8), QPointF(11.6, 8), QPointF(6.3, 11.2)}));
        p.setBrush(Qt::NoBrush);
        break;
    }
    case 9: { // texelgraft: a texture grid
        // A 4 x 4 checker of 2.75 px cells in green and amber.
        for (int gy = 0; gy < 4; ++gy)
            for (int gx = 0; gx < 4; ++gx)
                p.fillRect(QRectF(2.5 + gx * 2.75, 2.5 + gy * 2.75, 2.75, 2.75),
                           (gx + gy) % 2 ? alpha(kIconLine, 200) : alpha(kIconAmber, 170));
        p.setPen(iconPen(alpha(kIconWhite, 170), 0.8));
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        break;
    }
    case 10: { // log
        p.setPen(iconPen(kIconSoft));
        p.drawRect(QRectF(3.5, 2.5, 9, 11));
        p.setPen(iconPen(kIconLine, 1.0));
        // Three lines of text and a shorter amber last line.
        for (double y : {5.0, 7.5, 10.0})
            p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
        p.setPen(iconPen(kIconAmber, 1.0));
        p.drawLine(QPointF(5.5, 12), QPointF(8, 12));
        break;
    }
    case 12: { // properties: sliders
        // Three slider tracks with knobs at different places; the middle knob is amber.
        const double ys[] = {4, 8, 12};
        const double knobs[] = {10, 5, 8.5};
        for (int i = 0; i < 3; ++i) {
            p.setPen(iconPen(kIconSoft, 1.1));
            p.drawLine(QPointF(2, ys[i]), QPointF(14, ys[i]));
            p.setPen(QPen(QColor(0, 0, 0), 1.0));
            p.setBrush(i == 1 ? kIconAmber : kIconLine);
            p.drawRect(QRectF(knobs[i] - 1.5, ys[i] - 2, 3, 4));
        }
        p.setBrush(Qt::NoBrush);
        break;
    }
    case 13: { // game paths: a folder tree
        p.setPen(iconPen(kIconSoft, 1.1));
        p.drawLine(QPointF(4, 4.5), QPointF(4, 12));
        p.drawLine(QPointF(4, 8), QPointF(8, 8));
        p.drawLine(QPointF(4, 12), QPointF(8, 12));
        p.setPen(iconPen(kIconAmber, 1.0));
        p.setBrush(alpha(kIconAmber, 90));
        p.drawRect(QRectF(1.5, 1.5, 5, 3.5));
        p.setPen(iconPen(kIconLine, 1.0));
        p.setBrush(alpha(kIconLine, 90));
        p.drawRect(QRectF(8.5, 6.5, 5.5, 3.2));
        p.drawRect(QRectF(8.5, 10.5, 5.5, 3.2));
        p.setBrush(Qt::NoBrush);
        break;
    }
    case 14: { // skins: a palette
        QPainterPath pal;
        pal.addEllipse(QRectF(1.5, 2.5, 13, 11));
        QPainterPath thumb;
        thumb.addEllipse(QRectF(8.8, 8.6, 3.4, 3.0));
        p.setPen(iconPen(kIconWhite, 1.1));
        p.setBrush(alpha(kIconWhite, 40));
        // The thumb hole is cut out of the palette before it is drawn.
        p.drawPath(pal.subtracted(thumb));
        p.setPen(Qt::NoPen);
        const QColor dabs[] = {kIconLine, kIconAmber, QColor(0x4c, 0xe0, 0xff), QColor(0xff, 0x4a, 0x4a)};
        const QPointF at[] = {{4.5, 7}, {7.5, 5}, {11, 5.8}, {5, 10.5}};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dabs[i]);
            p.drawEllipse(at[i], 1.5, 1.5);
        }
        p.setBrush(Qt::NoBrush);
        break;
    }
    case 15: { // contents: help
        p.setPen(iconPen(kIconSoft));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        const QFont f = font(11, QFont::Bold);
        p.setFont(f);
        p.setPen(kIconLine);
        // A question mark centred in the full 16 px tile, half a pixel low.
        p.drawText(QRectF(0, 0.5, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case 16: { // web: a globe
        p.setPen(iconPen(kIconSoft, 1.0));
        // A narrow ellipse for a meridian plus three parallels, inside the outer circle drawn
        // last.
        p.drawEllipse(QRectF(4.8, 1.5, 6.4, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(2.6, 4.8), QPointF(13.4, 4.8));
        p.drawLine(QPointF(2.6, 11.2), QPointF(13.4, 11.2));
        p.setPen(iconPen(kIconLine, 1.3));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        break;
    }
    case 17: { // about
        p.setPen(iconPen(kIconLine));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(kIconAmber);
        // An amber dot and rounded stem forming an "i".
        p.drawEllipse(QPointF(8, 4.9), 1.2, 1.2);
        p.drawRoundedRect(QRectF(7, 7, 2, 5.6), 0.6, 0.6);
        p.setBrush(Qt::NoBrush);
        break;
    }
    case 23: { // restore: turn back
        const QRectF dial(2.5, 3, 11, 11);
        p.setPen(iconPen(kIconLine, 1.5));
        // A negative span runs clockwise: from 100 degrees through 280, leaving a gap between 100
        // and 180 degrees, at the upper left.
        p.drawArc(dial, 100 * 16, -280 * 16);
        // The arrow head at the arc's open end, pointing on round the turn.
        const double a = 100 * M_PI / 180.0;
        // Tangent at 100 degrees in the counterclockwise direction, the derivative of onEllipse's
        // point; with y down it is (-sin a, -cos a).
        const QPointF tangent(-std::sin(a), -std::cos(a));
        // The tip sits 3.4 px past the arc's start along that tangent, so the head points into the
        // gap, away from the clockwise arc.
        arrowHead(p, onEllipse(dial, 100) + tangent * 3.4, tangent.x(), tangent.y(), kIconLine);
        p.setPen(iconPen(kIconAmber, 1.3));
        // Two clock hands in amber from the dial's centre.
        p.drawLine(QPointF(8, 8), QPointF(8, 5.2));
        p.drawLine(QPointF(8, 8), QPointF(10, 9.5));
        break;
    }
    default:
        neutralGlyph(p);
        break;
    }
}

QImage paintIcon(int index)
{
    // Painted premultiplied and converted to plain ARGB32 at the end.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(QColor(0x2b, 0xd9, 0x8f, 90), 1.0));
    p.setBrush(kIconTile);
    // A dark rounded tile with a faint border, so glyphs read on light and dark menus alike.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setBrush(Qt::NoBrush);
    paintIconGlyph(p, index);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// ---------------------------------------------------------------------------------------------
// About picture

QImage paintAbout()
{
    // Always the green theme; no steel version of this picture is painted.
    const Theme t = greenTheme();
    const QSize size(678, 482);
    QImage img(size, QImage::Format_RGB32);
    img.fill(t.voidColor);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF all(0, 0, size.width(), size.height());

    // A body-style radial fill centred up and left at (300, 170).
    QRadialGradient g(QPointF(300, 170), 520);
    g.setColorAt(0.0, t.bodyCentre);
    g.setColorAt(1.0, t.bodyEdge);
    p.fillRect(all, g);
    hexGrid(p, all, 11.0, alpha(t.lineSoft, 12));
    scanlines(p, all, 3, QColor(0, 0, 0, 45));

    // The main window's outline, echoed large and faint behind everything.
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        // Each ellipse is 14 px further in, 10 px lower and 28 px narrower than the last, all far
        // larger than the picture so only arcs show.
        const QRectF e(-120 + k * 14, 40 + k * 10, 920 - k * 28, 520 - k * 20);
        // Each ellipse gets its own faint glow at strength 0.35.
        glow(p, 4, 0.35, [&](QPainter& lp) { lp.setPen(QPen(t.lineSoft, 1.2)); lp.drawEllipse(e); });
        p.setPen(QPen(alpha(t.lineSoft, 50 - k * 12), 1.0));
        p.drawEllipse(e);
    }

    // Wordmark.
    const QFont mark = wordmarkFont(70, 1.0);
    // The name at 70 px with a wide glow of radius 8 and strength 1.6: one full layer and one at
    // 0.6.
    glowText(p, 24, 96, QStringLiteral("Yowlpad"), mark, QColor(0xc8, 0xff, 0xe4), t.lineSoft, 8, 1.6);
    glowText(p, 30, 129, QStringLiteral("FAST FILE SOUND EDITOR"), font(12, QFont::Bold, 4.2),
             t.accent, t.accent, 3, 0.7);
    p.setPen(QPen(alpha(t.lineSoft, 160), 1.0));
    // A rule between the name and the subtitle.
    p.drawLine(QPointF(26, 116.5), QPointF(370, 116.5));

    // Credits: a lit frame round the scrolling box, with its name on a tab.
    const QRectF credits(24, 157, 270, 234);
    // A raised frame 8 px outside, a recess 3 px outside, then the box itself filled black.
    raisedPanel(p, chamfered(credits.adjusted(-8, -8, 8, 8), 12, 4, 12, 4), t);
    socket(p, chamfered(credits.adjusted(-3, -3, 3, 3), 8, 2, 8, 2), t);
    p.fillRect(credits, Qt::black);
    const QPainterPath ctab = chamfered(QRectF(30, 137, 92, 13), 4, 4, 0, 0);
    raisedPanel(p, ctab, t);
    text(p, 76, 146.5, QStringLiteral("CREDITS"), captionFont(), t.lineSoft, Align::Centre);

    // Facts panel behind the version labels.
    const QPainterPath facts = chamfered(QRectF(396, 34, 256, 160), 10, 2, 10, 2);
    screen(p, facts, t);
    // Four rows at y 48, 80, 120 and 160, each with a lit marker bar and an underline 23.5 px
    // below its top.
    for (double y : {48.0, 80.0, 120.0, 160.0}) {
        glow(p, 3, 0.9, [&](QPainter& lp) {
            lp.setPen(Qt::NoPen);
            lp.setBrush(t.line);
            lp.drawRect(QRectF(400, y + 4, 3, 12));
        });
        p.fillRect(QRectF(400, y + 4, 3, 12), t.line);
        fieldLine(p, t, 408, 640, y + 23.5);
    }

    // Links panel, with a globe and a letter by the two links.
    const QPainterPath links = chamfered(QRectF(396, 220, 256, 88), 10, 2, 10, 2);
    screen(p, links, t);
    caption(p, t, 408, 233, QStringLiteral("LINKS"));
    {
        p.save();
        // A globe like icon 16's, without its upper and lower parallels.
        p.translate(402, 244);
        p.setPen(iconPen(kIconSoft, 1.0));
        p.drawEllipse(QRectF(4.8, 1.5, 6.4, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        p.setPen(iconPen(kIconLine, 1.3));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.restore();
        p.save();
        // An envelope: a box and a V for its flap.
        p.translate(402, 276);
        p.setPen(iconPen(kIconLine, 1.3));
        p.drawRect(QRectF(1.5, 3.5, 13, 9.5));
        p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
        p.restore();
    }

    // A scope panel filling the lower right.
    const QPainterPath scope = chamfered(QRectF(330, 330, 300, 86), 10, 2, 10, 2);
    screen(p, scope, t);
    // The trace inside the scope, with its own seed and 9 cycles.
    paintWaveform(p, t, QRectF(340, 338, 280, 70), 0xab0u, 9.0);
    caption(p, t, 338, 428, QStringLiteral("RFFL // COMMON.FFL // FFINFO.TXT"));

    // The close spot in the corner: a bracket and a cross, so it can be found.
    const QPointF cc(660, 461);
    // A bracket round the cross in the bottom right corner.
    p.setPen(QPen(alpha(t.accent, 200), 1.5, Qt::SolidLine, Qt::SquareCap));
    p.drawPolyline(QPolygonF({QPointF(644, 474), QPointF(644, 446), QPointF(672, 446)}));
    glow(p, 3, 0.8, [&](QPainter& lp) {
        lp.setPen(QPen(t.accent, 2.0, Qt::SolidLine, Qt::RoundCap));
        lp.drawLine(cc + QPointF(-5, -5), cc + QPointF(5, 5));
        lp.drawLine(cc + QPointF(-5, 5), cc + QPointF(5, -5));
    });
    p.setPen(QPen(t.accent, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(cc + QPointF(-5, -5), cc + QPointF(5, 5));
    p.drawLine(cc + QPointF(-5, 5), cc + QPointF(5, -5));

    // Frame of the whole window.
    p.setBrush(Qt::NoBrush);
    // Two frames: a broad dark one 2 px in and a thin lit one 5.5 px in.
    p.setPen(QPen(QColor(0x30, 0x44, 0x4a), 4.0));
    p.drawRect(all.adjusted(2, 2, -2, -2));
    p.setPen(QPen(alpha(t.lineSoft, 160), 1.0));
    p.drawRect(all.adjusted(5.5, 5.5, -5.5, -5.5));

    p.end();
    // The painter has ended before grain touches the pixels.
    grain(img, 0xab0cu, 2);
    return img;
}

// ---------------------------------------------------------------------------------------------
// Hand cursor. Its hot spot is the tip of the index finger, pixel (10, 1).

QImage paintHandCursor()
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    // Each part is merged into one outline; united removes the overlaps so the hand fills as a
    // single shape.
    auto add = [&](const QRectF& r, double radius) {
        QPainterPath part;
        part.addRoundedRect(r, radius, radius);
        hand = hand.united(part);
    };
    add(QRectF(7.5, 0.5, 5, 17), 2.5);    // index finger
    add(QRectF(12.5, 8.5, 4.5, 10), 2.2); // middle finger
    add(QRectF(17, 9.5, 4.5, 10), 2.2);   // ring finger
    add(QRectF(21.5, 11, 4, 9), 2.0);     // little finger
    add(QRectF(7.5, 13, 18, 12), 4.0);    // palm
    add(QRectF(9.5, 20, 15, 9.5), 2.0);   // wrist
    {
        QPainterPath thumb;
        // The thumb is built round the origin, then turned 50 degrees and moved to the palm's left
        // side at (7.5, 17.5).
        thumb.addRoundedRect(QRectF(-2.5, -2.2, 10, 4.4), 2.2, 2.2);
        QTransform tr;
        tr.translate(7.5, 17.5);
        tr.rotate(50);
        hand = hand.united(tr.map(thumb));
    }
    // simplified() leaves a single outline, so the stroke draws no seams where parts overlapped.
    hand = hand.simplified();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    // A translucent shadow 1.2 px down and right under the hand.
    p.drawPath(hand.translated(1.2, 1.2));
    QLinearGradient fill(0, 0, 0, 30);
    fill.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    fill.setColorAt(1.0, QColor(0xd0, 0xea, 0xdc));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x05, 0x08, 0x07), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(hand);
    // Knuckle creases and a lit cuff.
    p.setPen(QPen(QColor(0x05, 0x08, 0x07, 150), 0.9));
    p.drawLine(QPointF(12.5, 14.5), QPointF(12.5, 18));
    p.drawLine(QPointF(17, 14.5), QPointF(17, 18.5));
    p.drawLine(QPointF(21.5, 15), QPointF(21.5, 19));
    // The lit cuff across the wrist.
    p.fillRect(QRectF(10.2, 26, 13.6, 2.8), QColor(0x2b, 0xd9, 0x8f));
    p.end();
    // Returned as plain ARGB32, like the icons.
    return img.convertToFormat(QImage::Format_ARGB32);
}

// ---------------------------------------------------------------------------------------------
// The Metal skin's description file: the same layout as the default skin's file.

QString metalSkinFile()
{
    // 68 slashes, the file's separator lines.
    const QString slashes(68, QLatin1Char('/'));
    // Lines starting with // are comments; the others are values: name, creator, two contact
    // lines, description, then the background and the 22 control pictures in pressed/unpressed
    // pairs.
    const QStringList lines = {
        "// Zentrova Yowlpad Skin File",
        "//",
        "// Only Edit This If you wish to change the filenames (Not Needed)",
        "//",
        "// Make A New SUBDIR in the Yowlpad\\SKINS dir and place you files here",
        "// E.g. C:\\Program Files\\Zentrova\\Yowlpad\\Skins\\MyKewlSkin",
        "//",
        "//",
        "//Skin Name",
        "Metal",
        "//",
        "//Creator",
        "Yowlpad Art Desk",
        "//",
        "//Email",
        "skins@example.com",
        "//",
        "//Hompage",
        "http://www.example.com",
        "//",
        "//Description SHORT!!",
        "Brushed steel, cyan lights",
        "//",
        slashes,
        "// The IMPORTANT Files bit",
        slashes,
        "// Background",
        "BG.Bmp",
        "// ********************* Import Export Buttons",
        "Imppressed.bmp",
        "Impunpressed.bmp",
        "Exppressed.bmp",
        "Expunpressed.bmp",
        "// ********************* Patch Buttons, Create and Install",
        "Createpressed.bmp",
        "Createunpressed.bmp",
        "Instpressed.bmp",
        "Instunpressed.bmp",
        "// ********************* Exit and OPEN buttons",
        "Openpressed.bmp",
        "Openunpressed.bmp",
        "Exitpressed.bmp",
        "Exitunpressed.bmp",
        "// ********************* Menu Buttons",
        "Filepressed.bmp",
        "Fileunpressed.bmp",
        "Actionpressed.bmp",
        "Actionunpressed.bmp",
        "Viewpressed.bmp",
        "Viewunpressed.bmp",
        "Optionspressed.bmp",
        "Optionsunpressed.bmp",
        "Helppressed.bmp",
        "Helpunpressed.bmp",
        "//",
        "////////END SKINFILE",
    };
    // Lines joined with CR LF, plus a final CR LF after the last.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool writeText(const QString& path, const QString& content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    // Written as Latin-1 bytes; the text given here is all ASCII.
    const QByteArray bytes = content.toLatin1();
    // A short write counts as failure but prints no message.
    return f.write(bytes) == bytes.size();
}

// ---------------------------------------------------------------------------------------------
// Preview: the window assembled as the program shows it, for a look by eye.

QImage preview(const Theme& t, bool pressed)
{
    // Background and button pictures are painted fresh, exactly as for the saved files.
    const QImage bg = paintBackground(t);
    // A 641 x 346 grey window, taller than the 329 px background, so a grey strip shows below it.
    QImage win(641, 346, QImage::Format_RGB32);
    win.fill(QColor(0xc0, 0xc0, 0xc0));
    QPainter p(&win);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawImage(0, 0, bg);
    // One state at a time: all pressed or all unpressed.
    for (const Picture& pic : kPictures)
        if (pic.pressed == pressed)
            p.drawImage(pic.rect.topLeft(), paintPicture(bg, pic, t));
    // Sample names in yellow on black in 13 px rows, the third highlighted in dark blue.
    p.fillRect(kSoundList, Qt::black);
    const QFont small = font(11, QFont::Normal, 0, QStringLiteral("Liberation Sans"));
    const char* names[] = {"alien_hiss", "door_open", "drip", "facehugger", "pulse_rifle",
                           "smartgun", "motion_tracker", "queen_roar", "steam_vent", "zap"};
    for (int i = 0; i < 10; ++i) {
        if (i == 2)
            p.fillRect(QRect(125, 94 + i * 13, 156, 13), QColor(0, 0, 0x80));
        text(p, 128, 94 + i * 13 + 10, QString::fromLatin1(names[i]), small, QColor(255, 255, 0));
    }
    p.fillRect(kFastFileBox, Qt::black);
    text(p, 155, 294, QStringLiteral("Common"), small, QColor(255, 255, 0));
    const QString serif = QStringLiteral("Liberation Serif");
    // Sample values placed on the display's fields.
    text(p, 384, 92 + 12, QStringLiteral("Common.ffl"), font(13, QFont::Normal, 0, serif), QColor(255, 255, 0));
    text(p, 440, 70 + 12, QStringLiteral("Common Sounds"), font(13, QFont::Normal, 0, serif), QColor(255, 255, 0));
    text(p, 544, 88 + 17, QStringLiteral("134"), font(19, QFont::Bold, 0, serif), QColor(255, 255, 0));
    text(p, 360, 128 + 13, QStringLiteral("drip"), font(15, QFont::Bold, 0, serif), Qt::white);
    text(p, 496, 144 + 14, QStringLiteral("0001A2F0"), font(16, QFont::Bold, 0, serif), Qt::white);
    text(p, 496, 168 + 14, QStringLiteral("48220"), font(16, QFont::Bold, 0, serif), Qt::white);
    text(p, 520, 195 + 10, QStringLiteral("Ready"), small, Qt::white);
    p.end();
    // Show what the outline cuts away as a flat grey.
    QImage shaped = win.copy();
    // Everything outside kOuter is painted grey on a copy, showing the window's shape.
    QPainter mask(&shaped);
    QPainterPath outside;
    outside.addRect(QRectF(0, 0, 641, 346));
    outside = outside.subtracted(ellipsePath(kOuter));
    mask.fillPath(outside, QColor(0x80, 0x80, 0x80));
    mask.end();
    return shaped;
}

QImage aboutPreview()
{
    QImage win = paintAbout();
    QPainter p(&win);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString sans = QStringLiteral("Liberation Sans");
    const QFont facts = font(16, QFont::Bold, 0, sans);
    const QColor yellow(255, 255, 0);
    // Sample texts for the facts rows, links and credits, placed on the panels paintAbout drew.
    text(p, 408, 48 + 15, QStringLiteral("Version 2.01 (28/05/2000)"), facts, yellow);
    text(p, 408, 80 + 15, QStringLiteral("EXE Size: 1.54MB"), facts, yellow);
    text(p, 408, 120 + 15, QStringLiteral("5050 Lines Of Code"), facts, yellow);
    text(p, 408, 160 + 15, QStringLiteral("Win32 Debug"), facts, yellow);
    QFont link = font(19, QFont::Normal, 0, sans);
    link.setUnderline(true);
    text(p, 424, 240 + 18, QStringLiteral("Zentrova Homepage"), link, Qt::red);
    text(p, 424, 272 + 18, QStringLiteral("Support/Bug Reports"), link, Qt::red);
    const QFont small = font(11, QFont::Normal, 0, sans);
    for (int i = 0; i < 8; ++i)
        text(p, 28, 200 + i * 13, QStringLiteral("Credits line %1").arg(i + 1), small, yellow);
    p.end();
    return win;
}

QImage iconSheet()
{
    // A 484 x 148 sheet: two rows of 24 icons at 20 px steps, one on light grey and one on a dark
    // band, then two rows of 12 at double size.
    QImage sheet(24 * 20 + 4, 2 * 20 + 4 + 24 * 4 + 8, QImage::Format_RGB32);
    sheet.fill(QColor(0xef, 0xef, 0xef));
    QPainter p(&sheet);
    // The dark band from y 22 to 44 behind the second row.
    p.fillRect(QRect(0, 22, sheet.width(), 22), QColor(0x20, 0x20, 0x24));
    for (int i = 0; i < 24; ++i) {
        const QImage icon = paintIcon(i);
        p.drawImage(4 + i * 20, 4, icon);
        p.drawImage(4 + i * 20, 25, icon);
    }
    // Four times larger, to judge the pixels.
    for (int i = 0; i < 12; ++i)
        p.drawImage(QRect(4 + (i % 12) * 40, 48, 32, 32), paintIcon(i));
    for (int i = 12; i < 24; ++i)
        p.drawImage(QRect(4 + (i % 12) * 40, 48 + 40, 32, 32), paintIcon(i));
    p.end();
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the tool run without a display; the GUI application is still
    // needed for fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Defaults to the resources folder fixed at build time.
    QString resources = QStringLiteral(YOWLPAD_RESOURCES_DIR);
    QString previewDir;
    const QStringList args = app.arguments().mid(1);
    // --preview takes the next argument; any other argument replaces the resources folder, so the
    // last one wins, and a trailing --preview with nothing after it is taken as the folder.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--preview") && i + 1 < args.size())
            previewDir = args[++i];
        else
            resources = args[i];
    }

    const QDir root(resources);
    const QString pictures = root.filePath(QStringLiteral("pictures"));
    const QString icons = root.filePath(QStringLiteral("pictures/icons"));
    const QString metal = root.filePath(QStringLiteral("skins/Metal"));
    // All three output folders are made first; failure here stops before anything is painted.
    for (const QString& dir : {pictures, icons, metal}) {
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "make_pictures: cannot create %s\n", qPrintable(dir));
            return 1;
        }
    }

    // ok collects every result with &=, so each file is still attempted after a failure and the
    // exit code is 1 if any failed.
    bool ok = true;
    const Theme green = greenTheme();
    const Theme steel = metalTheme();

    // Built-in pictures.
    const QImage bg = paintBackground(green);
    // The green background is painted once and reused as the base of every built-in button and
    // menu picture.
    ok &= save(bg, pictures + QStringLiteral("/bg.jpg"), "JPG", 92);
    QStringList qrc;
    qrc << QStringLiteral("bg.jpg");
    // Built-in pictures are named after the control.
    for (const Picture& pic : kPictures) {
        const QString name = QString::fromLatin1(pic.control) + QStringLiteral(".bmp");
        ok &= save(paintPicture(bg, pic, green), pictures + QLatin1Char('/') + name, "BMP");
        qrc << name;
    }
    for (int i = 0; i < 24; ++i) {
        const QString name = QStringLiteral("icons/%1.png").arg(i);
        ok &= save(paintIcon(i), pictures + QLatin1Char('/') + name, "PNG");
        qrc << name;
    }
    ok &= save(paintAbout(), pictures + QStringLiteral("/about.jpg"), "JPG", 92);
    ok &= save(paintHandCursor(), pictures + QStringLiteral("/handpoint.png"), "PNG");
    qrc << QStringLiteral("about.jpg") << QStringLiteral("handpoint.png");

    // Each entry's alias is its bare name, so it is reached as /pictures/<name> while the file
    // lies under pictures/.
    QString qrcText = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n"
                                     "  <qresource prefix=\"/pictures\">\n");
    for (const QString& name : qrc)
        qrcText += QStringLiteral("    <file alias=\"%1\">pictures/%1</file>\n").arg(name);
    qrcText += QStringLiteral("  </qresource>\n</RCC>\n");
    ok &= writeText(root.filePath(QStringLiteral("pictures.qrc")), qrcText);

    // The Metal skin.
    const QImage steelBg = paintBackground(steel);
    // The steel skin's background and pictures are cut from the steel background and saved under
    // the skin's own file names.
    ok &= save(steelBg, metal + QStringLiteral("/bg.bmp"), "BMP");
    for (const Picture& pic : kPictures)
        ok &= save(paintPicture(steelBg, pic, steel), metal + QLatin1Char('/') + QString::fromLatin1(pic.skinFile), "BMP");
    ok &= writeText(metal + QStringLiteral("/skin.cfg"), metalSkinFile());

    // Previews are painted only with --preview; the folder is created if needed.
    if (!previewDir.isEmpty()) {
        QDir().mkpath(previewDir);
        const QDir out(previewDir);
        ok &= save(preview(green, false), out.filePath(QStringLiteral("main.png")), "PNG");
        ok &= save(preview(green, true), out.filePath(QStringLiteral("main-pressed.png")), "PNG");
        ok &= save(preview(steel, false), out.filePath(QStringLiteral("metal.png")), "PNG");
        ok &= save(preview(steel, true), out.filePath(QStringLiteral("metal-pressed.png")), "PNG");
        ok &= save(iconSheet(), out.filePath(QStringLiteral("icons.png")), "PNG");
        ok &= save(aboutPreview(), out.filePath(QStringLiteral("about.png")), "PNG");
    }
    return ok ? 0 : 1;
}
