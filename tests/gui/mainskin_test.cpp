// The main window's skinned face: the outline, the pictures a skin replaces, the image
// buttons and image menu titles with their sounds and order, the popup menus and their
// thresholds, and dragging the window by its own surface.

#include "skin/skinfile.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/gui/support/reach.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/imagebutton.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/sound/propform.hpp"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QProgressBar>
#include <QtTest>

using namespace yp;
using namespace yp::test;

namespace {

QImage imageOf(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_RGB32); }

// Every hit area with its press and release sounds.
struct HitArea {
    const char* name;
    const char* press;
    const char* release;
};
const HitArea kHitAreas[] = {
    {"import", "press.wav", "unpress.wav"}, {"extract", "press.wav", "unpress.wav"},
    {"instpatch", "button.wav", ""},       {"createpatch", "button.wav", ""},
    {"exitbut", "button.wav", ""},         {"open", "click.wav", ""},
    {"filemenu", "menu.wav", ""},          {"actionmenu", "menu.wav", ""},
    {"viewmenu", "menu.wav", ""},          {"optionsmenu", "menu.wav", ""},
    {"helpmenu", "menu.wav", ""},
};

ImageButton* hitArea(Tmainform* main, const QString& name) {
    auto* b = dynamic_cast<ImageButton*>(main->findChild<QWidget*>(name));
    if (!b) qFatal("no hit area %s", qPrintable(name));
    return b;
}

QStringList menuLines(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? a->objectName() + " -" : a->objectName() + " " + a->text());
    return out;
}

} // namespace

class MainSkinTest : public QObject {
    Q_OBJECT
private slots:
    void outline();
    void hitAreasWhereTheyShow_data();
    void hitAreasWhereTheyShow();
    void hints();
    void looksAsReviewed();
    void skinPictures();
    void pressThenReleaseRunsTheCommandWhileHeld_data();
    void pressThenReleaseRunsTheCommandWhileHeld();
    void buttonsRunTheirCommands();
    void menus();
    void menuThresholds_data();
    void menuThresholds();
    void dragBySurface();
};

void MainSkinTest::outline() {
    MainWindowFixture f;
    const QRegion mask = f.main->mask();
    QCOMPARE(mask.boundingRect(), QRect(QPoint(2, 4), QPoint(640, 327)));
    QCOMPARE(mask, QRegion(QRect(2, 4, 639, 324), QRegion::Ellipse));
    for (const QPoint p : {QPoint(0, 0), QPoint(640, 345), QPoint(5, 10), QPoint(320, 330), QPoint(1, 166)})
        QVERIFY2(!mask.contains(p), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    for (const QPoint p : {QPoint(320, 166), QPoint(4, 166), QPoint(638, 166), QPoint(321, 5), QPoint(321, 326)})
        QVERIFY2(mask.contains(p), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    QVERIFY(f.main->acceptDrops());
    // The background picture fills the outline, so no part of the window is left unpainted.
    QVERIFY(control<PictureControl>(*f.main, "bgimg")->geometry().contains(mask.boundingRect()));
}

void MainSkinTest::hitAreasWhereTheyShow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");  // the unpressed picture the user sees and aims at
    const struct { const char* name; const char* picture; } rows[] = {
        {"import", "importun"},   {"extract", "extractun"}, {"instpatch", "instun"},
        {"createpatch", "createun"}, {"exitbut", "exitun"}, {"open", "openun"},
        {"filemenu", "fileun"},   {"actionmenu", "actionun"}, {"viewmenu", "viewun"},
        {"optionsmenu", "optionsun"}, {"helpmenu", "helpun"},
    };
    for (const auto& r : rows) QTest::newRow(r.name) << r.name << r.picture;
}

// A press where a button or menu title shows reaches its command: nothing else sits over the
// part of its picture inside the window's outline, and the pressed picture then takes the
// place of the unpressed one exactly.
void MainSkinTest::hitAreasWhereTheyShow() {
    QFETCH(QString, name);
    QFETCH(QString, picture);
    MainWindowFixture f;
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    ImageButton* b = hitArea(f.main, name);
    const QWidget* shown = f.main->findChild<QWidget*>(picture);
    QVERIFY(shown);
    QCOMPARE(b->unpressed, shown);
    // Aim at the middle of the largest part of the hit area that lies over its picture and
    // inside the outline (which cuts into the titles near the top).
    const QRegion visible = f.main->mask() & QRegion(QRect(shown->mapTo(f.main, QPoint()), shown->size())) &
                            QRegion(QRect(b->mapTo(f.main, QPoint()), b->size()));
    QRect aim;
    for (const QRect& r : visible)
        if (r.width() * r.height() > aim.width() * aim.height()) aim = r;
    QVERIFY2(!aim.isEmpty(), "hidden by the outline");
    const QPoint at = aim.center();
    QCOMPARE(pressTarget(f.main, at), static_cast<QWidget*>(b));
    QCOMPARE(b->pressed->geometry(), b->unpressed->geometry());
    QCOMPARE(b->pressed->parentWidget(), b->unpressed->parentWidget());
    // Each title or button: pressed picture lowest, then the unpressed one, then the hit area.
    const QObjectList& stack = b->parentWidget()->children();
    QVERIFY(stack.indexOf(b->pressed) < stack.indexOf(b->unpressed));
    QVERIFY(stack.indexOf(b->unpressed) < stack.indexOf(b));
    int runs = 0;
    b->onClick = [&] { ++runs; };
    pressAt(f.main, at);
    QCOMPARE(runs, 1);
    QVERIFY(!b->isHeld());
}

void MainSkinTest::hints() {
    MainWindowFixture f;
    const struct { const char* name; const char* hint; } rows[] = {
        {"import", "Import A Wav File in the opened fast file overwriting selected sound"},
        {"extract", "Extract selected sound"},
        {"instpatch", "Install a sound patch"},
        {"createpatch", "Create/Edit a sound patch"},
        {"exitbut", "Exit Program"},
        {"open", "Open a fast file"},
        {"filemenu", ""}, {"actionmenu", ""}, {"viewmenu", ""}, {"optionsmenu", ""}, {"helpmenu", ""},
    };
    for (const auto& r : rows) QCOMPARE(hitArea(f.main, r.name)->toolTip(), QString(r.hint));
    // Panels 2 to 4 are black behind their pictures.
    for (const char* panel : {"Panel2", "Panel3", "Panel4"})
        QCOMPARE(control<ImagePanel>(*f.main, panel)->palette().color(QPalette::Window), QColor(Qt::black));
}

// Where the pictures of the built-in skin sit on one another is the window's look: the
// rendered window is held against the picture reviewed for it.
void MainSkinTest::looksAsReviewed() {
    MainWindowFixture f;
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    const QString differs = lookDiffers(f.main->grab().toImage(), "mainform");
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

void MainSkinTest::skinPictures() {
    MainWindowFixture f;
    for (std::size_t i = 0; i < kSkinPictureCount; ++i) {
        const QString control = QString::fromLatin1(kSkinPictures[i].control);
        QCOMPARE(f.main->skinPictureControl(i)->objectName(), control);
        // The built-in picture named after the control.
        const QPixmap builtIn(i == 0 ? QString(":/pictures/bg.jpg") : ":/pictures/" + control + ".bmp");
        QVERIFY2(!builtIn.isNull(), qPrintable(control));
        QCOMPARE(imageOf(f.main->skinPicture(i)), imageOf(builtIn));
    }
    QVERIFY(!f.main->skinPictureControl(kSkinPictureCount));

    // A larger picture: the unpressed File picture takes its size, any other control crops it.
    QPixmap big(120, 50);
    big.fill(Qt::red);
    for (std::size_t i = 0; i < kSkinPictureCount; ++i) {
        PictureControl* picture = f.main->skinPictureControl(i);
        const QSize before = picture->size();
        f.main->setSkinPicture(i, big);
        QCOMPARE(imageOf(f.main->skinPicture(i)), imageOf(big));
        QCOMPARE(imageOf(picture->grab()).pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(picture->size(), picture == control<PictureControl>(*f.main, "fileun") ? big.size() : before);
    }
    // And a smaller one leaves the size as it is too, except File's.
    QPixmap small(10, 8);
    small.fill(Qt::blue);
    f.main->setSkinPicture(14, small);
    QCOMPARE(control<PictureControl>(*f.main, "fileun")->size(), small.size());
    f.main->setSkinPicture(16, small);
    QCOMPARE(control<PictureControl>(*f.main, "actionun")->size(), QSize(44, 34));
}

void MainSkinTest::pressThenReleaseRunsTheCommandWhileHeld_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("release");
    for (const auto& h : kHitAreas) QTest::newRow(h.name) << h.name << h.press << h.release;
}

void MainSkinTest::pressThenReleaseRunsTheCommandWhileHeld() {
    QFETCH(QString, name);
    QFETCH(QString, press);
    QFETCH(QString, release);
    MainWindowFixture f;
    ImageButton* b = hitArea(f.main, name);
    struct Run {
        bool held;
        QStringList sounds;
    };
    std::vector<Run> runs;
    b->onClick = [&] { runs.push_back({b->isHeld(), f.h.sound.fileNames()}); };
    const QStringList withRelease = release.isEmpty() ? QStringList{press} : QStringList{press, release};
    const QPoint inside(b->width() / 2, b->height() / 2);

    // Right button: no picture, no sound, no command.
    QTest::mousePress(b, Qt::RightButton, {}, inside);
    QVERIFY(!b->isHeld());
    QTest::mouseRelease(b, Qt::RightButton, {}, inside);
    QVERIFY(runs.empty());
    QVERIFY(f.h.sound.played.empty());
    QVERIFY(!b->isHeld());

    // Left press and release on it: the command runs with the pressed picture up and before
    // the release sound.
    QTest::mousePress(b, Qt::LeftButton, {}, inside);
    QVERIFY(b->isHeld());
    QCOMPARE(f.h.sound.fileNames(), QStringList{press});
    QTest::mouseRelease(b, Qt::LeftButton, {}, inside);
    QCOMPARE(runs.size(), std::size_t(1));
    QVERIFY(runs[0].held);
    QCOMPARE(runs[0].sounds, QStringList{press});
    QCOMPARE(f.h.sound.fileNames(), withRelease);
    QVERIFY(!b->isHeld());

    // The second press of a double click sounds and shows like a press, and runs nothing.
    f.h.sound.played.clear();
    QTest::mouseDClick(b, Qt::LeftButton, {}, inside);
    QVERIFY(b->isHeld());
    QTest::mouseRelease(b, Qt::LeftButton, {}, inside);
    QCOMPARE(runs.size(), std::size_t(1));
    QCOMPARE(f.h.sound.fileNames(), withRelease);
    QVERIFY(!b->isHeld());

    // Released off it: no command, but the picture and the release sound come back.
    f.h.sound.played.clear();
    QTest::mousePress(b, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() + 3, -4));
    QCOMPARE(runs.size(), std::size_t(1));
    QCOMPARE(f.h.sound.fileNames(), withRelease);
    QVERIFY(!b->isHeld());
}

void MainSkinTest::buttonsRunTheirCommands() {
    MainWindowFixture f;
    const auto click = [](ImageButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2)); };
    click(control<ImageButton>(*f.main, "open"));
    QCOMPARE(f.h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(f.h.dialogs.shown()[0].text, QString("Open a Fast File"));
    click(control<ImageButton>(*f.main, "exitbut"));
    QCOMPARE(f.h.terminations, 1);

    // The same commands from the menus.
    f.h.dialogs.clear();
    control<QAction>(*f.main, "OpenFastFile1")->trigger();
    QCOMPARE(f.h.dialogs.texts(), QStringList{"Open a Fast File"});
    control<QAction>(*f.main, "Exit2")->trigger();
    QCOMPARE(f.h.terminations, 2);
    control<QAction>(*f.main, "Properties1")->trigger();
    QVERIFY(f.props->isVisible());
}

void MainSkinTest::menus() {
    MainWindowFixture f;
    const auto menu = [&f](const char* name) { return control<QMenu>(*f.main, name); };
    const auto item = [&f](const char* name) { return control<QAction>(*f.main, name); };
    const struct { QMenu* menu; QStringList lines; } menus[] = {
        {menu("m_file"), {"NewFastFile1 &New Fast File", "N4 -", "OpenFastFile1 &Open Fast File", "Recent1 Open &Recent", "N11 -", "Exit2 E&xit"}},
        {menu("m_action"), {"ExtractWav2 &Extract Wav", "ExtractAll1 Extract &All Sounds...", "ImportWav2 &Import Wav",
                            "ApplyPack1 Appl&y Sound Pack...",
                            QString::fromUtf8("SoundMods1 Sound &Mods\u2026"), "ConvertAudio1 Con&vert Audio...", "Patch3 &Patch", "N12 -", "Run1 &Run",
                            "N5 -", "RestoreFastfiles1 Re&store Fastfiles"}},
        {menu("Patch3"), {"CreatePatch2 &Create Patch", "InstallPatch2 &Install Patch"}},
        {menu("Run1"), {"Texelgraft1 Texelgraft"}},
        {menu("m_view"), {"Log1 &Log", "N1 -", "Properties1 &Properties", QString::fromUtf8("GameSounds1 &Game Sounds\u2026")}},
        {menu("m_options"), {"AvpPath2 &Avp Paths", "N3 -", "Skins1 &Skins"}},
        {menu("m_help"), {"Contents2 &Contents", "N6 -", "ZentrovaOnTheWeb1 Zentrova On The Web", "About2 &About"}},
    };
    for (const auto& m : menus) QCOMPARE(menuLines(m.menu), m.lines);
    QCOMPARE(menu("Patch3")->menuAction()->menu(), menu("Patch3"));
    QCOMPARE(item("Contents2")->shortcut(), QKeySequence(Qt::Key_F1));

    const struct { QAction* item; int icon; } icons[] = {
        {item("NewFastFile1"), 0},  {item("OpenFastFile1"), 1},       {item("Exit2"), 2},
        {item("ExtractWav2"), 3},   {item("ImportWav2"), 4},          {item("ConvertAudio1"), 18},
        {item("ExtractAll1"), 3},   {item("ApplyPack1"), 4},          {item("SoundMods1"), 4},
        {menu("Patch3")->menuAction(), 5},
        {item("CreatePatch2"), 6},  {item("InstallPatch2"), 7},       {menu("Run1")->menuAction(), 8},
        {item("Texelgraft1"), 9},   {item("RestoreFastfiles1"), 23},  {item("Log1"), 10},
        {item("Properties1"), 12},  {item("GameSounds1"), 12},
        {item("AvpPath2"), 13},     {item("Skins1"), 14},
        {item("Contents2"), 15},    {item("ZentrovaOnTheWeb1"), 16},  {item("About2"), 17},
    };
    for (const auto& i : icons) {
        const QImage expected(QStringLiteral(":/pictures/icons/%1.png").arg(i.icon));
        QVERIFY(!expected.isNull());
        // Both sides go through a pixmap: its premultiplied alpha rounds a channel by one on some
        // processors, which is no other picture.
        QCOMPARE(i.item->icon().pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32),
                 QPixmap::fromImage(expected).toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

void MainSkinTest::menuThresholds_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("windowX");
    QTest::addColumn<QPoint>("popupAt");  // relative to the window; null when nothing opens
    const struct { const char* title; int threshold; QPoint offset; } titles[] = {
        {"filemenu", -164, {190, 35}}, {"actionmenu", -220, {234, 35}}, {"viewmenu", -260, {278, 35}},
        {"optionsmenu", -300, {316, 30}}, {"helpmenu", -320, {400, 38}},
    };
    for (const auto& t : titles) {
        QTest::addRow("%s at its threshold", t.title) << t.title << t.threshold << t.offset;
        QTest::addRow("%s one pixel further left", t.title) << t.title << t.threshold - 1 << QPoint();
        QTest::addRow("%s at -200", t.title) << t.title << -200 << (-200 >= t.threshold ? t.offset : QPoint());
        QTest::addRow("%s on screen", t.title) << t.title << 150 << t.offset;
    }
}

void MainSkinTest::menuThresholds() {
    QFETCH(QString, title);
    QFETCH(int, windowX);
    QFETCH(QPoint, popupAt);
    MainWindowFixture f;
    const QMap<QString, QMenu*> menus{
        {"filemenu", control<QMenu>(*f.main, "m_file")},       {"actionmenu", control<QMenu>(*f.main, "m_action")},
        {"viewmenu", control<QMenu>(*f.main, "m_view")},       {"optionsmenu", control<QMenu>(*f.main, "m_options")},
        {"helpmenu", control<QMenu>(*f.main, "m_help")}};
    ImageButton* b = hitArea(f.main, title);
    struct Opened {
        QMenu* menu;
        QPoint at;
        bool held;
    };
    std::vector<Opened> opened;
    f.main->setPopupHook([&](QMenu* menu, const QPoint& at) { opened.push_back({menu, at, b->isHeld()}); });
    f.main->move(windowX, 40);

    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    QCOMPARE(f.h.sound.fileNames(), QStringList{"menu.wav"});
    QVERIFY(!b->isHeld());
    if (popupAt.isNull()) {
        QVERIFY(opened.empty());
        return;
    }
    QCOMPARE(opened.size(), std::size_t(1));
    QCOMPARE(opened[0].menu, menus[title]);
    QCOMPARE(opened[0].at, QPoint(windowX, 40) + popupAt);
    // The title shows its pressed picture while its menu is open.
    QVERIFY(opened[0].held);
}

void MainSkinTest::dragBySurface() {
    MainWindowFixture f;
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    f.main->move(100, 100);
    const QPoint start = f.main->pos();

    // A left drag on the background or on a label moves the window.
    PictureControl* const bgimg = control<PictureControl>(*f.main, "bgimg");
    for (QWidget* surface :
         {(QWidget*)bgimg, (QWidget*)control<Caption>(*f.main, "fflname"), (QWidget*)control<Caption>(*f.main, "status")}) {
        const QPoint from = f.main->pos();
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseMove(surface, QPoint(3 + 30, 3 + 12));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(3 + 30, 3 + 12));
        QCOMPARE(f.main->pos(), from + QPoint(30, 12));
    }
    QCOMPARE(f.main->pos(), start + QPoint(90, 36));

    // The sound list, the box and the panels take their presses themselves.
    for (QWidget* target :
         {(QWidget*)control<SoundList>(*f.main, "wavlist")->viewport(), (QWidget*)control<QComboBox>(*f.main, "fflcombo"),
          (QWidget*)control<ImagePanel>(*f.main, "Panel2"), (QWidget*)control<PictureControl>(*f.main, "importun")}) {
        const QPoint from = f.main->pos();
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(target, QPoint(40, 30));
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(40, 30));
        QCOMPARE(f.main->pos(), from);
    }
    // A right drag on the background does nothing.
    QTest::mousePress(bgimg, Qt::RightButton, {}, QPoint(3, 3));
    QTest::mouseMove(bgimg, QPoint(60, 60));
    QTest::mouseRelease(bgimg, Qt::RightButton, {}, QPoint(60, 60));
    QCOMPARE(f.main->pos(), start + QPoint(90, 36));
}

QTEST_MAIN(MainSkinTest)
#include "mainskin_test.moc"
