// The about window: its facts and links, what a press on each part of it reaches, the
// scrolling credits and what of them shows, the close spot, the closing sound and the Help
// menu's "&About".

#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/harness.hpp"
#include "tests/gui/support/reach.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/info/aboutform.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

using namespace yp;
using namespace yp::test;

namespace {

// An about window with its main window and the interface sound folder set.
struct AboutFixture {
    AboutFixture() : main(*h.ctx), about(*h.ctx) {
        // Help > About, as the application wires it.
        QObject::connect(&main, &Tmainform::aboutRequested, &about, &Tabout::showCredits);
        h.ctx->interfaceSounds().setFolderFromProgramFolder(toPath(main.programFolder()));
        about.beep = [this] { ++beeps; };
    }
    Harness h;
    Tmainform main;
    Tabout about;
    int beeps = 0;
};

// The label the window shows with `text`, wherever it was put.
QLabel* shownLabel(QWidget* window, const QString& text) {
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisible() && label->text() == text) return label;
    return nullptr;
}

// The box the credits scroll in, in window coordinates: the visible part of their text's parent.
QRect creditsBox(const Tabout& a) {
    const QWidget* box = control<QPlainTextEdit>(a, "Memo1")->parentWidget();
    return QRect(box->mapTo(&a, QPoint(0, 0)), box->size());
}

// How many pixels of `r` in `shot` are in the credits' yellow.
int yellowPixels(const QImage& shot, const QRect& r) {
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) > 160 && qGreen(p) > 160 && qBlue(p) < 100) ++count;
        }
    return count;
}

// `shot` with `r` painted over, so two pictures can be compared everywhere else.
QImage without(QImage shot, const QRect& r) {
    shot = shot.convertToFormat(QImage::Format_RGB32);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) shot.setPixel(x, y, qRgb(0, 0, 0));
    return shot;
}

QImage shot(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void factsAndLinksInTheirPlaces();
    void looksAsReviewed();
    void pressesReachWhatTheyShow();
    void creditsShowOnlyInsideTheirBox();
    void shownWindowScrollsByItself();
    void creditsScrollAndWrap();
    void everyOpeningStartsAtTheBottom();
    void closeSpotTakesTheLeftPressOnly();
    void closingSound_data();
    void closingSound();
    void links_data();
    void links();
};

void AboutTest::factsAndLinksInTheirPlaces() {
    AboutFixture f;
    Tabout& a = f.about;
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    QCOMPARE(a.windowTitle(), QString("About Yowlpad"));
    // The picture fills the window at its own size: nothing stretched, nothing cut.
    QLabel* const abtbg = control<QLabel>(a, "abtbg");
    QVERIFY(!abtbg->pixmap().isNull());
    QCOMPARE(abtbg->pixmap().size(), a.size());
    QCOMPARE(pressTarget(&a, QPoint(2, 2)), static_cast<QWidget*>(abtbg));

    const struct { QLabel* label; const char* text; bool underline; } labels[] = {
        {control<QLabel>(a, "Label1"), "Version 2.01 (28/05/2000)", false},
        {control<QLabel>(a, "exesize"), "EXE Size: 1.54MB", false},
        {control<QLabel>(a, "Label2"), "5050 Lines Of Code", false},
        {control<QLabel>(a, "Label3"), "Win32 Debug", false},
        {control<LinkLabel>(a, "zentrovawww"), "Zentrova Homepage", true},
        {control<LinkLabel>(a, "support"), "Support/Bug Reports", true},
    };
    for (const auto& l : labels) {
        const QString what = l.label->objectName();
        QCOMPARE(l.label->text(), QString(l.text));
        // Each fact is there to read: inside the window, whole, not hidden under another control,
        // and on the picture rather than on a box of its own.
        QVERIFY2(a.rect().contains(l.label->geometry()), qPrintable(what));
        QVERIFY2(captionFits(l.label), qPrintable(what));
        QCOMPARE(pressTarget(&a, centreIn(&a, l.label)), static_cast<QWidget*>(l.label));
        QVERIFY2(!l.label->autoFillBackground(), qPrintable(what));
        // Links look like links.
        QCOMPARE(l.label->font().underline(), l.underline);
    }
    // The facts do not run into one another.
    for (const auto& one : labels)
        for (const auto& other : labels)
            QVERIFY2(one.label == other.label || !one.label->geometry().intersects(other.label->geometry()),
                     qPrintable(one.label->objectName() + " meets " + other.label->objectName()));
    // Both links show the program's pointing hand, fingertip at (10, 1).
    for (const char* name : {"zentrovawww", "support"}) {
        const LinkLabel* const link = control<LinkLabel>(a, name);
        QCOMPARE(link->cursor().shape(), Qt::BitmapCursor);
        QVERIFY(!link->cursor().pixmap().isNull());
        QCOMPARE(link->cursor().hotSpot(), QPoint(10, 1));
    }
    // The close spot can be reached inside the window.
    ClickSpot* const Shape1 = control<ClickSpot>(a, "Shape1");
    QVERIFY(a.rect().contains(centreIn(&a, Shape1)));
    QCOMPARE(pressTarget(&a, centreIn(&a, Shape1)), static_cast<QWidget*>(Shape1));
    QCOMPARE(Shape1->toolTip(), QString("close"));
    // The credits scroll inside their box, which lies in the window; they start just below
    // it, so the box is empty at first, and they cannot be edited.
    QFrame* const Panel1 = control<QFrame>(a, "Panel1");
    QVERIFY(a.rect().contains(Panel1->geometry()));
    QPlainTextEdit* const Memo1 = control<QPlainTextEdit>(a, "Memo1");
    QCOMPARE(Memo1->parentWidget(), static_cast<QWidget*>(Panel1));
    QVERIFY(Memo1->width() >= Panel1->width());
    QVERIFY(Memo1->height() > Panel1->height());
    QVERIFY(!Memo1->isEnabled());
    QVERIFY(Memo1->toPlainText().contains("Zentrova"));
}

// The faces, sizes and colours of the facts and links over the picture are the window's look:
// the rendered window is held against the picture reviewed for it.
void AboutTest::looksAsReviewed() {
    AboutFixture f;
    f.about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.about));
    control<QTimer>(f.about, "Timer1")->stop();
    const QString differs = lookDiffers(f.about.grab().toImage(), "about");
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

// Where the user presses decides what happens: the links open their targets, the lower right
// corner closes the window, and the picture, the facts and the credits do nothing at all. Each
// place is found by what shows there, not by where the window was told to put it.
void AboutTest::pressesReachWhatTheyShow() {
    const QString web = "http://www.zentrova.example";
    const QString mail = "mailto:support@zentrova.example?subject=Yowlpad Support";
    // A place is the centre of the label showing `text`, or else the point `at` gives.
    const struct {
        const char* area;
        const char* text;
        QPoint (*at)(const Tabout&);
        QStringList opened;
        bool closes;
    } cases[] = {
        {"the picture, top left", nullptr, [](const Tabout&) { return QPoint(2, 2); }, {}, false},
        {"the picture, bottom left", nullptr, [](const Tabout& a) { return QPoint(2, a.height() - 3); }, {}, false},
        {"the picture, top right", nullptr, [](const Tabout& a) { return QPoint(a.width() - 3, 2); }, {}, false},
        {"the version", "Version 2.01 (28/05/2000)", nullptr, {}, false},
        {"the size", "EXE Size: 1.54MB", nullptr, {}, false},
        {"the lines of code", "5050 Lines Of Code", nullptr, {}, false},
        {"the build", "Win32 Debug", nullptr, {}, false},
        {"the credits box", nullptr, [](const Tabout& a) { return creditsBox(a).center(); }, {}, false},
        {"the homepage link", "Zentrova Homepage", nullptr, {web}, false},
        {"the support link", "Support/Bug Reports", nullptr, {mail}, false},
        {"the lower right corner", nullptr, [](const Tabout& a) { return QPoint(a.width() - 3, a.height() - 3); },
         {}, true},
    };
    for (const auto& c : cases) {
        AboutFixture f;
        Tabout& a = f.about;
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        QLabel* label = c.text ? shownLabel(&a, c.text) : nullptr;
        QVERIFY2(!c.text || label, c.area);
        const QPoint at = label ? centreIn(&a, label) : c.at(a);
        QVERIFY2(a.rect().contains(at), c.area);
        const QString credits = control<QPlainTextEdit>(a, "Memo1")->toPlainText();
        pressAt(&a, at);
        // Keys typed after the press go nowhere near the credits.
        if (a.isVisible()) QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : &a, "xy");
        QVERIFY2(f.h.shell.opened == c.opened, qPrintable(QString(c.area) + ": opened " + f.h.shell.opened.join(", ")));
        QVERIFY2(f.h.dialogs.texts().isEmpty(), c.area);
        QVERIFY2(a.isVisible() != c.closes, c.area);
        QVERIFY2(control<QTimer>(a, "Timer1")->isActive() != c.closes, c.area);
        QVERIFY2(control<QPlainTextEdit>(a, "Memo1")->toPlainText() == credits, c.area);
        QVERIFY2(QApplication::focusWidget() != control<QPlainTextEdit>(a, "Memo1"), c.area);
    }
}

// The credits are yellow text that shows only inside its box: none at first (they start below
// it), some once they have moved up, and the rest of the window the same throughout.
void AboutTest::creditsShowOnlyInsideTheirBox() {
    AboutFixture f;
    Tabout& a = f.about;
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    control<QTimer>(a, "Timer1")->stop();
    const QRect box = creditsBox(a);
    QVERIFY(a.rect().contains(box));
    const QImage atRest = shot(a);
    QCOMPARE(yellowPixels(atRest, box), 0);

    // Ticks that bring the text into the box, well into it, and to its last lines leaving.
    for (int ticks : {10, 60, 180}) {
        a.rewindCredits();
        for (int i = 0; i < ticks; ++i) a.Timer1Timer();
        const QImage scrolled = shot(a);
        QVERIFY2(yellowPixels(scrolled, box) > 0, qPrintable(QString("after %1 ticks").arg(ticks)));
        QVERIFY2(without(scrolled, box) == without(atRest, box),
                 qPrintable(QString("after %1 ticks, outside the box").arg(ticks)));
    }
    // Once round, the box is empty again.
    a.rewindCredits();
    for (int i = 0; i < 191; ++i) a.Timer1Timer();
    QCOMPARE(yellowPixels(shot(a), box), 0);
}

// Shown, the window scrolls its credits on its own timer; closed, it stops.
void AboutTest::shownWindowScrollsByItself() {
    AboutFixture f;
    Tabout& a = f.about;
    a.show();
    QPlainTextEdit* const Memo1 = control<QPlainTextEdit>(a, "Memo1");
    const int start = Memo1->y();
    QTRY_VERIFY(Memo1->y() < start);
    QCOMPARE((start - Memo1->y()) % 5, 0);
    a.close();
    QVERIFY(!control<QTimer>(a, "Timer1")->isActive());
}

void AboutTest::creditsScrollAndWrap() {
    AboutFixture f;
    Tabout& a = f.about;
    QTimer* const Timer1 = control<QTimer>(a, "Timer1");
    QCOMPARE(Timer1->interval(), 150);
    QVERIFY(!Timer1->isActive());
    a.show();
    QVERIFY(Timer1->isActive());
    const struct { int tick; int top; } steps[] = {{1, 227}, {2, 222}, {190, -718}, {191, 232}, {192, 227}};
    int ticks = 0;
    for (const auto& s : steps) {
        while (ticks < s.tick) {
            a.Timer1Timer();
            ++ticks;
        }
        QCOMPARE(control<QPlainTextEdit>(a, "Memo1")->y(), s.top);
    }
    a.close();
    QVERIFY(!Timer1->isActive());
}

void AboutTest::everyOpeningStartsAtTheBottom() {
    AboutFixture f;
    f.h.writeProgramFile("snd/zoom.wav");
    for (int opening = 0; opening < 2; ++opening) {
        f.h.sound.played.clear();
        bool modal = false;
        int topWhenShown = 0;
        QStringList soundsWhenShown;
        QTimer::singleShot(0, &f.about, [&] {
            modal = f.about.isVisible() && f.about.isModal();
            topWhenShown = control<QPlainTextEdit>(f.about, "Memo1")->y();
            soundsWhenShown = f.h.sound.fileNames();
            for (int i = 0; i < 37; ++i) f.about.Timer1Timer();
            f.about.close();
        });
        f.main.About1Click();
        QVERIFY(modal);
        QCOMPARE(topWhenShown, 232);
        QCOMPARE(soundsWhenShown, QStringList{"zoom.wav"});
        QCOMPARE(control<QPlainTextEdit>(f.about, "Memo1")->y(), 232);
        QVERIFY(!control<QTimer>(f.about, "Timer1")->isActive());
    }
}

void AboutTest::closeSpotTakesTheLeftPressOnly() {
    AboutFixture f;
    Tabout& a = f.about;
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    ClickSpot* const Shape1 = control<ClickSpot>(a, "Shape1");
    const QPoint spot = centreIn(&a, Shape1);
    // The spot is there to be found, not seen: the window looks the same without it.
    const QImage withSpot = shot(a);
    Shape1->hide();
    const QImage withoutSpot = shot(a);
    Shape1->show();
    QVERIFY(withSpot == withoutSpot);
    pressAt(&a, spot, Qt::RightButton);
    QVERIFY(a.isVisible());
    QVERIFY(control<QTimer>(a, "Timer1")->isActive());
    QCOMPARE(f.beeps, 0);
    // The press alone closes it; no release is needed.
    QTest::mousePress(pressTarget(&a, spot), Qt::LeftButton, {}, pressTarget(&a, spot)->mapFrom(&a, spot));
    QVERIFY(!a.isVisible());
    QVERIFY(!control<QTimer>(a, "Timer1")->isActive());
    QCOMPARE(f.beeps, 1);
}

void AboutTest::closingSound_data() {
    QTest::addColumn<QString>("file");       // written in the interface sound folder ("" for none)
    QTest::addColumn<bool>("folderKnown");   // whether the interface sound folder is set yet
    QTest::addColumn<bool>("played");
    QTest::newRow("zoom.wav") << "snd/zoom.wav" << true << true;
    QTest::newRow("a file named zoom, in capitals") << "snd/ZOOM" << true << true;
    QTest::newRow("another sound only") << "snd/zoom2.wav" << true << false;
    QTest::newRow("no sound folder") << "" << true << false;
    QTest::newRow("folder not known yet") << "snd/zoom.wav" << false << false;
}

void AboutTest::closingSound() {
    QFETCH(QString, file);
    QFETCH(bool, folderKnown);
    QFETCH(bool, played);
    Harness h;
    Tabout about(*h.ctx);
    int beeps = 0;
    about.beep = [&] { ++beeps; };
    const QString written = file.isEmpty() ? QString() : h.writeProgramFile(file);
    if (folderKnown) h.ctx->interfaceSounds().setFolderFromProgramFolder(toPath(h.ctx->programFolder()));
    about.show();
    about.close();
    if (played) {
        QCOMPARE(h.sound.played.size(), std::size_t(1));
        QCOMPARE(fromPath(h.sound.played[0].path), written);
        QCOMPARE(beeps, 0);
    } else {
        QVERIFY(h.sound.played.empty());
        QCOMPARE(beeps, 1);
    }
}

void AboutTest::links_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("shellTakesIt");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("messages");
    const QString web = "http://www.zentrova.example";
    const QString mail = "mailto:support@zentrova.example?subject=Yowlpad Support";
    QTest::newRow("homepage") << "zentrovawww" << true << web << QStringList{};
    QTest::newRow("homepage refused") << "zentrovawww" << false << web
                                      << QStringList{"System Not Setup To Run URL Commands"};
    QTest::newRow("support") << "support" << true << mail << QStringList{};
    QTest::newRow("support refused") << "support" << false << mail
                                     << QStringList{"System Not Setup To Run MAILTO Commands"};
}

void AboutTest::links() {
    QFETCH(QString, link);
    QFETCH(bool, shellTakesIt);
    QFETCH(QString, target);
    QFETCH(QStringList, messages);
    AboutFixture f;
    f.h.shell.succeed = shellTakesIt;
    f.about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.about));
    auto* label = f.about.findChild<QLabel*>(link);
    QVERIFY(label);
    // A right click does nothing; the left click opens the link. Both are pressed where the
    // link shows on the window.
    const QPoint at = centreIn(&f.about, label);
    pressAt(&f.about, at, Qt::RightButton);
    QVERIFY(f.h.shell.opened.isEmpty());
    pressAt(&f.about, at);
    QCOMPARE(f.h.shell.opened, QStringList{target});
    QCOMPARE(f.h.dialogs.texts(), messages);
    QVERIFY(f.about.isVisible());
}

QTEST_MAIN(AboutTest)
#include "about_test.moc"
