// The about window: its facts and links, the scrolling credits, the close spot, the closing
// sound and the Help menu's "&About".

#include "app/appcontext_gui.hpp"
#include "app/mainform.hpp"
#include "info/aboutform.hpp"
#include "platform/text_gui.hpp"
#include "tests/gui/support/harness.hpp"

#include <QFrame>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

using namespace yp;
using namespace yp::test;

namespace {

// An about window with its main window and the interface sound folder set.
struct AboutFixture {
    AboutFixture() : main(*h.ctx), about(*h.ctx) {
        h.ctx->windows.mainform = &main;
        h.ctx->windows.about = &about;
        h.ctx->interfaceSounds().setFolderFromProgramFolder(toPath(main.ProgramFolder));
        about.beep = [this] { ++beeps; };
    }
    Harness h;
    Tmainform main;
    Tabout about;
    int beeps = 0;
};

} // namespace

class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void factsAndLinksInTheirPlaces();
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
    QCOMPARE(a.windowTitle(), QString("About Yowlpad"));
    QCOMPARE(a.size(), QSize(678, 482));
    QCOMPARE(a.abtbg->geometry(), a.rect());
    QVERIFY(a.abtbg->hasScaledContents());
    QVERIFY(!a.abtbg->pixmap().isNull());

    const struct { QLabel* label; const char* text; QRect place; int pixels; bool bold; bool underline; QColor colour; } labels[] = {
        {a.Label1, "Version 2.01 (28/05/2000)", {408, 48, 209, 20}, 16, true, false, Qt::yellow},
        {a.exesize, "EXE Size: 1.54MB", {408, 80, 148, 20}, 16, true, false, Qt::yellow},
        {a.Label2, "5050 Lines Of Code", {408, 120, 160, 20}, 16, true, false, Qt::yellow},
        {a.Label3, "Win32 Debug", {408, 160, 109, 20}, 16, true, false, Qt::yellow},
        {a.zentrovawww, "Zentrova Homepage", {424, 240, 174, 24}, 19, false, true, Qt::red},
        {a.support, "Support/Bug Reports", {424, 272, 175, 24}, 19, false, true, Qt::red},
    };
    for (const auto& l : labels) {
        QCOMPARE(l.label->text(), QString(l.text));
        QCOMPARE(l.label->geometry(), l.place);
        QCOMPARE(l.label->font().pixelSize(), l.pixels);
        QCOMPARE(l.label->font().bold(), l.bold);
        QCOMPARE(l.label->font().underline(), l.underline);
        QCOMPARE(l.label->palette().color(QPalette::WindowText), l.colour);
        QVERIFY(!l.label->autoFillBackground());  // the picture shows through
    }
    // Both links show the program's pointing hand, fingertip at (10, 1).
    for (QLabel* link : {static_cast<QLabel*>(a.zentrovawww), static_cast<QLabel*>(a.support)}) {
        QCOMPARE(link->cursor().shape(), Qt::BitmapCursor);
        QVERIFY(!link->cursor().pixmap().isNull());
        QCOMPARE(link->cursor().hotSpot(), QPoint(10, 1));
    }
    QCOMPARE(a.Shape1->geometry(), QRect(640, 440, 41, 41));
    QCOMPARE(a.Shape1->toolTip(), QString("close"));
    QCOMPARE(a.Panel1->geometry(), QRect(24, 157, 270, 234));
    QCOMPARE(a.Memo1->parentWidget(), static_cast<QWidget*>(a.Panel1));
    QCOMPARE(a.Memo1->geometry(), QRect(0, 232, 273, 720));
    QVERIFY(!a.Memo1->isEnabled());
    QVERIFY(a.Memo1->toPlainText().contains("Zentrova"));
}

void AboutTest::creditsScrollAndWrap() {
    AboutFixture f;
    Tabout& a = f.about;
    QCOMPARE(a.Timer1->interval(), 150);
    QVERIFY(!a.Timer1->isActive());
    a.show();
    QVERIFY(a.Timer1->isActive());
    const struct { int tick; int top; } steps[] = {{1, 227}, {2, 222}, {190, -718}, {191, 232}, {192, 227}};
    int ticks = 0;
    for (const auto& s : steps) {
        while (ticks < s.tick) {
            a.Timer1Timer();
            ++ticks;
        }
        QCOMPARE(a.Memo1->y(), s.top);
    }
    a.close();
    QVERIFY(!a.Timer1->isActive());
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
            topWhenShown = f.about.Memo1->y();
            soundsWhenShown = f.h.sound.fileNames();
            for (int i = 0; i < 37; ++i) f.about.Timer1Timer();
            f.about.close();
        });
        f.main.About1Click();
        QVERIFY(modal);
        QCOMPARE(topWhenShown, 232);
        QCOMPARE(soundsWhenShown, QStringList{"zoom.wav"});
        QCOMPARE(f.about.Memo1->y(), 232);
        QVERIFY(!f.about.Timer1->isActive());
    }
}

void AboutTest::closeSpotTakesTheLeftPressOnly() {
    AboutFixture f;
    Tabout& a = f.about;
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    QTest::mousePress(a.Shape1, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(a.Shape1, Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(a.isVisible());
    QVERIFY(a.Timer1->isActive());
    QCOMPARE(f.beeps, 0);
    // The press alone closes it; no release is needed.
    QTest::mousePress(a.Shape1, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!a.isVisible());
    QVERIFY(!a.Timer1->isActive());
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
    // A right click does nothing; the left click opens the link.
    QTest::mouseClick(label, Qt::RightButton);
    QVERIFY(f.h.shell.opened.isEmpty());
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(f.h.shell.opened, QStringList{target});
    QCOMPARE(f.h.dialogs.texts(), messages);
    QVERIFY(f.about.isVisible());
}

QTEST_MAIN(AboutTest)
#include "about_test.moc"
