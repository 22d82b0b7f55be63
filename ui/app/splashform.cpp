/*
 * The splash window grows from a 5-pixel-wide window at the screen's centre. FormCreate starts the
 * 80 ms timer. The first show the program causes plays the scream and narrows the window back to
 * 5. Each tick widens the window by 20 and makes it 10 taller while moving it by half of that, so
 * its centre stays put. On the 45th tick the timer stops, the window hides and handedOver is
 * emitted; until then any close is ignored.
 */
#include "ui/app/splashform.hpp"

#include "platform/files.hpp"
#include "platform/soundservice.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/platform/text.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace yp {

Tsplash::Tsplash(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("splash"));
    setWindowTitle(QStringLiteral("splash"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(442, 300);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/splash.jpg")));
    Image1->setGeometry(rect());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTickMs);
    connect(Timer1, &QTimer::timeout, this, &Tsplash::Timer1Timer);

    FormCreate();
}

void Tsplash::FormCreate() {
    Timer1->start();
    resize(5, 2);
    // The tiny window starts at the screen's centre and grows about it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The top-left corner is placed on the centre. Each tick's move by half the growth keeps the
    // window's centre near that point.
    move(screen.x() + screen.width() / 2, screen.y() + screen.height() / 2);
    ticks_ = 0;
}

void Tsplash::FormShow() {
    // The scream is looked up, ignoring case, in the snd folder of the place that has one. It
    // plays only when the match is a regular file.
    const auto scream = files::findCaseInsensitive(ctx_.places().folderWith("snd") + "snd", "scream.wav");
    if (scream && files::isRegularFile(*scream)) ctx_.sound().playFile(*scream);
    // The height stays as the window has it; only the width goes back to 5.
    resize(5, height());
}

void Tsplash::Timer1Timer() {
    // Example: starting from width 5, 25 ticks of +20 reach 505 and growth stops. The remaining 20
    // ticks hold the full picture before the hand-over; ticks are counted either way.
    if (width() < 500) setGeometry(x() - 10, y() - 5, width() + 20, height() + 10);
    ++ticks_;
    if (ticks_ == kHandOverTick) {
        Timer1->stop();
        hide();
        emit handedOver();
    }
}

void Tsplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void Tsplash::closeEvent(QCloseEvent* event) {
    // Not while the picture is still growing.
    if (Timer1->isActive()) event->ignore();
    else event->accept();
}

void Tsplash::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The label follows every resize, so the picture is stretched over each new size of the
    // window.
    Image1->setGeometry(rect());
}

} // namespace yp
