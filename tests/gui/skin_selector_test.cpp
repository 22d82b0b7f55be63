// The skin selector: the entry chosen at opening, the five description rows, Preview, OK and
// Cancel on a program folder holding the default skin and the shipped Metal skin, and the
// Options menu's "&Skins".

#include "platform/files.hpp"
#include "skin/skinfile.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/harness.hpp"
#include "tests/gui/support/reach.hpp"
#include "tests/gui/support/skinfixture.hpp"
#include "tests/support/readonlyfolder.hpp"
#include "tests/support/systemtext.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/skin/skinform.hpp"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <memory>
#include <system_error>

using namespace yp;
using namespace yp::test;

namespace {

QStringList rows(const QListWidget* list) { return listLines(list); }


const QStringList kDefaultRows{"Default", "MyName", "MyName@example.com", "www.zentrova.example", "The Default Skin"};
const QStringList kMetalRows{"Metal", "Yowlpad Art Desk", "skins@example.com", "http://www.example.com",
                             "Brushed steel, cyan lights"};

// A program folder with the skins the program ships ("skins/default", the built-in look, and
// "skins/Metal"), then a main window started with `currentSkin` in "currentskin.cfg" ("-" for
// none) and the selector.
struct Selector {
    explicit Selector(const QByteArray& currentSkin) {
        metal = copyMetalSkin(h);
        defaultFolder = copyStagedSkin(h, "default");
        if (currentSkin != "-") writeCurrentSkin(h, currentSkin);
        start();
    }
    // The program started (again) on this program folder.
    void start() {
        form.reset();
        main.reset();
        main = std::make_unique<Tmainform>(*h.ctx);
        form = std::make_unique<TSkinform>(*h.ctx);
        // Options > Skins opens the selector, and Preview and OK dress the main window, as the
        // application wires them.
        QObject::connect(main.get(), &Tmainform::skinSelectorRequested, form.get(), &QDialog::exec);
        QObject::connect(form.get(), &TSkinform::previewRequested, main.get(), &Tmainform::LoadSkin);
    }
    QStringList differsFromMetal() const {
        return picturesDiffering(*main, [&](std::size_t i) { return skinFolderPicture(metal, i); });
    }
    QStringList differsFromBuiltIn() const { return picturesDiffering(*main, builtInPicture); }
    std::string currentSkinFile() const { return h.dir.read(kCurrentSkinFileName); }
    void choose(const QString& entry) {
        const auto found = control<QListWidget>(*form, "skinlist")->findItems(entry, Qt::MatchExactly);
        QVERIFY(found.size() == 1);
        control<QListWidget>(*form, "skinlist")->setCurrentItem(found.front());  // as a click on the entry
    }
    // Shows the selector as the window the user works in: active, the keyboard in it.
    void showActive() {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    Harness h;
    QString metal, defaultFolder;
    std::unique_ptr<Tmainform> main;
    std::unique_ptr<TSkinform> form;
};

} // namespace

class SkinSelectorTest : public QObject {
    Q_OBJECT
private slots:
    void controls();
    void looksAsReviewed();
    void opensOnTheSkinInUse_data();
    void opensOnTheSkinInUse();
    void startedWithDefaultStaysOnDefault();
    void previewThenCancelRestores();
    void okWritesOneLine();
    void okWithTheDiskFullAtEveryStep();
    void okInAReadOnlyProgramFolder();
    void folderWithoutSkinFile();
    void skinFileWithTooFewDescriptions();
    void nothingMatchesAtOpening();
    void nothingChosenUntilTheUserPicks_data();
    void nothingChosenUntilTheUserPicks();
    void builtInSkinComesBackAfterAnotherSkin_data();
    void builtInSkinComesBackAfterAnotherSkin();
    void skinsMenuPlaysZoomThenShowsModally();
};

void SkinSelectorTest::controls() {
    Selector s("default\r\n");
    TSkinform& f = *s.form;
    QGroupBox* const GroupBox1 = control<QGroupBox>(f, "GroupBox1");
    QGroupBox* const GroupBox2 = control<QGroupBox>(f, "GroupBox2");
    QListWidget* const ListBox2 = control<QListWidget>(f, "ListBox2");
    QListWidget* const skindata = control<QListWidget>(f, "skindata");
    QCOMPARE(f.windowTitle(), QString("Skin Selector:"));
    QVERIFY(!GroupBox2->isEnabled());
    QVERIFY(!control<QPushButton>(f, "preview")->isEnabled());
    QVERIFY(control<QListWidget>(f, "skindirlist")->isHidden());
    QCOMPARE(rows(ListBox2), (QStringList{"Skin Name:", "Creator:", "Email:", "Home Page:", "Desc:"}));
    QCOMPARE(rows(skindata), (QStringList{"Default", "Guy Who Created Skin", "His Email, or Not Specified",
                                          "www.zentrova.example", "The Default Skin!"}));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const struct { QWidget* control; QWidget* parent; QString text; } controls[] = {
        {GroupBox1, &f, "Skins:"},
        {control<QListWidget>(f, "skinlist"), GroupBox1, ""},
        {GroupBox2, GroupBox1, "Selected Skin Properties:"},
        {ListBox2, GroupBox2, ""},
        {skindata, GroupBox2, ""},
        {control<QPushButton>(f, "preview"), GroupBox1, "Preview"},
        {control<QPushButton>(f, "Button1"), GroupBox1, "Get New Skins"},
        {control<QPushButton>(f, "Button4"), &f, "&OK"},
        {control<QPushButton>(f, "Button5"), &f, "&Cancel"},
    };
    for (const auto& c : controls) {
        const QString what = c.control->objectName();
        QCOMPARE(c.control->parentWidget(), c.parent);
        // Whole inside its box, clear of the controls beside it, and a press on it reaches it.
        QVERIFY2(c.parent->rect().contains(c.control->geometry()), qPrintable(what));
        for (const auto& other : controls)
            if (other.control != c.control && other.parent == c.parent)
                QVERIFY2(!c.control->geometry().intersects(other.control->geometry()),
                         qPrintable(what + " meets " + other.control->objectName()));
        if (!qobject_cast<QGroupBox*>(c.control)) {
            QWidget* reached = pressTarget(&f, centreIn(&f, c.control));
            QVERIFY2(reached == c.control || c.control->isAncestorOf(reached), qPrintable(what + " covered"));
        }
        // Captions show whole.
        if (auto* box = qobject_cast<QGroupBox*>(c.control)) {
            QCOMPARE(box->title(), c.text);
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->title()) < box->width(), qPrintable(what));
        }
        if (auto* button = qobject_cast<QPushButton*>(c.control)) {
            QCOMPARE(button->text(), c.text);
            QVERIFY2(textFits(button, QString(c.text).remove('&'), Qt::AlignCenter), qPrintable(what));
        }
    }
    // Every row of the names column shows whole, one under another.
    for (int i = 0; i < ListBox2->count(); ++i) {
        const QRect row = ListBox2->visualItemRect(ListBox2->item(i));
        QVERIFY2(ListBox2->viewport()->rect().contains(row), qPrintable(ListBox2->item(i)->text()));
        QVERIFY2(row.width() >= ListBox2->fontMetrics().horizontalAdvance(ListBox2->item(i)->text()),
                 qPrintable(ListBox2->item(i)->text()));
    }
    // The two columns line up, row for row.
    for (int i = 0; i < skindata->count(); ++i)
        QCOMPARE(skindata->visualItemRect(skindata->item(i)).top(),
                 ListBox2->visualItemRect(ListBox2->item(i)).top());
}

// The faces and colours of the description are the window's look: the rendered window is held
// against the picture reviewed for it.
void SkinSelectorTest::looksAsReviewed() {
    Selector s("default\r\n");
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    const QString differs = lookDiffers(s.form->grab().toImage(), "skinform");
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

void SkinSelectorTest::opensOnTheSkinInUse_data() {
    QTest::addColumn<QByteArray>("currentSkin");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("description");
    QTest::newRow("Metal") << QByteArray("Metal\r\n") << 1 << kMetalRows;
    QTest::newRow("default") << QByteArray("default\r\n") << 0 << kDefaultRows;
    // "Default" is not the default skin's name, but its folder is found: the entry whose text
    // is "[Default]" would be chosen, and there is none.
    QTest::newRow("Default, capital D") << QByteArray("Default") << -1 << QStringList{};
}

void SkinSelectorTest::opensOnTheSkinInUse() {
    QFETCH(QByteArray, currentSkin);
    QFETCH(int, selected);
    QFETCH(QStringList, description);
    Selector s(currentSkin);
    s.form->show();
    QCOMPARE(rows(control<QListWidget>(*s.form, "skinlist")), (QStringList{"[default]", "[Metal]"}));
    QCOMPARE(control<QListWidget>(*s.form, "skinlist")->currentRow(), selected);
    QCOMPARE(s.form->SelectorIndexAtOpen, selected);
    if (selected >= 0) {
        QCOMPARE(rows(control<QListWidget>(*s.form, "skindata")), description);
        QVERIFY(control<QPushButton>(*s.form, "preview")->isEnabled());
        QVERIFY(s.h.dialogs.shown().empty());
    } else {
        QCOMPARE(s.h.dialogs.texts(), QStringList{"Skin Loading Error..Check cfg files and dirs"});
        QVERIFY(!control<QPushButton>(*s.form, "preview")->isEnabled());
    }
}

void SkinSelectorTest::startedWithDefaultStaysOnDefault() {
    Selector s("default\r\n");
    s.form->show();
    s.choose("[Metal]");
    pressAt(s.form.get(), centreIn(s.form.get(), control<QPushButton>(*s.form, "Button4")));  // where OK shows
    QVERIFY(!s.form->isVisible());
    QCOMPARE(s.currentSkinFile(), std::string("Metal\r\n"));
    QCOMPARE(s.differsFromMetal(), QStringList{});
    // Within the same run the selector still opens on the skin the program started with.
    s.form->show();
    QCOMPARE(control<QListWidget>(*s.form, "skinlist")->currentItem()->text(), QString("[default]"));
    QCOMPARE(s.h.ctx->skin().CurrentSkinName, std::string("default"));
    QCOMPARE(rows(control<QListWidget>(*s.form, "skindata")), kDefaultRows);
}

void SkinSelectorTest::previewThenCancelRestores() {
    Selector s("Metal\r\n");
    QCOMPARE(s.differsFromMetal(), QStringList{});
    s.form->show();
    s.choose("[default]");
    QCOMPARE(rows(control<QListWidget>(*s.form, "skindata")), kDefaultRows);
    QCOMPARE(s.h.ctx->skin().CurrentSkinName, std::string("default"));
    QCOMPARE(s.differsFromMetal(), QStringList{});  // choosing alone changes no picture
    pressAt(s.form.get(), centreIn(s.form.get(), control<QPushButton>(*s.form, "preview")));  // where Preview shows
    QCOMPARE(s.differsFromBuiltIn(), QStringList{});
    QVERIFY(s.form->isVisible());

    pressAt(s.form.get(), centreIn(s.form.get(), control<QPushButton>(*s.form, "Button5")));  // where Cancel shows
    QVERIFY(!s.form->isVisible());
    QCOMPARE(s.differsFromMetal(), QStringList{});
    QCOMPARE(s.h.ctx->skin().CurrentSkinName, std::string("Metal"));
    QCOMPARE(s.currentSkinFile(), std::string("Metal\r\n"));
    QVERIFY(s.h.dialogs.shown().empty());
}

void SkinSelectorTest::okWritesOneLine() {
    Selector s("Metal\r\n");
    s.form->show();
    s.choose("[default]");
    control<QPushButton>(*s.form, "Button4")->click();
    QVERIFY(!s.form->isVisible());
    QCOMPARE(s.currentSkinFile(), std::string("default\r\n"));
    QCOMPARE(s.differsFromBuiltIn(), QStringList{});  // OK applies the chosen skin too
    // StartedWithDefaultSkin stays as start-up set it.
    QVERIFY(!s.h.ctx->skin().StartedWithDefaultSkin);
}

// The disk fills up at the n-th write of "&OK", n = 1, 2, ... until it runs through: each time
// the I/O error box says so, the window closes with the chosen skin on the main window, and
// "currentskin.cfg" still names the skin of the next start as before, with no temporary file
// left beside it.
void SkinSelectorTest::okWithTheDiskFullAtEveryStep() {
    int failures = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 50, "OK never ran through");
        Selector s("Metal\r\n");
        const auto names = files::listDir(s.h.dir.path());
        s.form->show();
        s.choose("[default]");
        faults::failStep(n);
        control<QPushButton>(*s.form, "Button4")->click();
        const bool reached = faults::stepsSeen() >= n;
        faults::disarm();

        QVERIFY(!s.form->isVisible());
        QCOMPARE(s.differsFromBuiltIn(), QStringList{});
        QCOMPARE(files::listDir(s.h.dir.path()), names);
        if (!reached) {
            QCOMPARE(s.h.dialogs.shown().size(), std::size_t(0));
            QCOMPARE(s.currentSkinFile(), std::string("default\r\n"));
            QVERIFY(failures > 0);
            break;
        }
        ++failures;
        QCOMPARE(s.h.dialogs.shown().size(), std::size_t(1));
        QCOMPARE(s.h.dialogs.shown()[0].kind, QString("ioerror"));
        QCOMPARE(s.h.dialogs.shown()[0].text, QString::fromStdString(systemText(ENOSPC)));
        QCOMPARE(s.currentSkinFile(), std::string("Metal\r\n"));
    }
}

// A program folder that takes no new file: "&OK" reports the system's description and the
// file naming the next start's skin stays as it was.
void SkinSelectorTest::okInAReadOnlyProgramFolder() {
    Selector s("Metal\r\n");
    const auto names = files::listDir(s.h.dir.path());
    s.form->show();
    s.choose("[default]");
    ReadOnlyFolder guard(s.h.dir.path());
    if (!guard.effective()) QSKIP("this process writes into any folder (root with neither chattr nor a way to put its capabilities aside)");
    control<QPushButton>(*s.form, "Button4")->click();
    QVERIFY(!s.form->isVisible());
    QCOMPARE(s.h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(s.h.dialogs.shown()[0].kind, QString("ioerror"));
    const QString text = s.h.dialogs.shown()[0].text;
    QVERIFY2(text == QString::fromStdString(systemText(EACCES)) || text == QString::fromStdString(systemText(EPERM)), qPrintable(text));
    QCOMPARE(s.currentSkinFile(), std::string("Metal\r\n"));
    QCOMPARE(files::listDir(s.h.dir.path()), names);
}

void SkinSelectorTest::folderWithoutSkinFile() {
    Selector s("Metal\r\n");
    s.h.dir.mkdir("skins/Bare");
    s.h.dir.write("skins/Bare/bg.bmp", "BM");
    s.form->show();
    QCOMPARE(rows(control<QListWidget>(*s.form, "skinlist")), (QStringList{"[Bare]", "[default]", "[Metal]"}));
    s.choose("[Bare]");
    QCOMPARE(s.h.dialogs.texts(), QStringList{"Skin.cfg in that dir not found or incorrect!"});
    QCOMPARE(rows(control<QListWidget>(*s.form, "skindata")), QStringList{"SKIN FILE ERROR"});
    QVERIFY(!control<QPushButton>(*s.form, "preview")->isEnabled());
    QCOMPARE(s.h.ctx->skin().CurrentSkinName, std::string("Bare"));
    // OK only closes: nothing is written or loaded.
    control<QPushButton>(*s.form, "Button4")->click();
    QVERIFY(!s.form->isVisible());
    QCOMPARE(s.currentSkinFile(), std::string("Metal\r\n"));
    QCOMPARE(s.differsFromMetal(), QStringList{});
    QCOMPARE(s.h.dialogs.shown().size(), std::size_t(1));
}

void SkinSelectorTest::skinFileWithTooFewDescriptions() {
    Selector s("default\r\n");
    s.h.dir.write("skins/Short/skin.cfg", "//Skin Name\r\nShort\r\n//Creator\r\nSomeone\r\nsomeone@mail.example\r\n");
    s.form->show();
    QVERIFY(control<QPushButton>(*s.form, "preview")->isEnabled());
    s.choose("[Short]");
    QCOMPARE(rows(control<QListWidget>(*s.form, "skindata")),
             (QStringList{"Short", "Someone", "someone@mail.example"}));
    QCOMPARE(s.h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(s.h.dialogs.shown()[0].kind, QString("error"));
    QVERIFY(control<QPushButton>(*s.form, "preview")->isEnabled());  // kept from the skin shown before
}

void SkinSelectorTest::nothingMatchesAtOpening() {
    Selector s("Gone\r\n");
    s.form->show();
    QCOMPARE(s.h.dialogs.texts(), QStringList{"Skin Loading Error..Check cfg files and dirs"});
    QCOMPARE(control<QListWidget>(*s.form, "skinlist")->currentRow(), -1);
    QCOMPARE(s.form->SelectorIndexAtOpen, -1);
    // Cancel has nothing to go back to: it closes, and the pictures stay.
    control<QPushButton>(*s.form, "Button5")->click();
    QVERIFY(!s.form->isVisible());
    QCOMPARE(s.differsFromBuiltIn(), QStringList{});
    QCOMPARE(s.h.dialogs.shown().size(), std::size_t(1));

    // Without any skins folder at all the list is simply empty.
    Harness bare;
    Tmainform main(*bare.ctx);
    TSkinform form(*bare.ctx);
    form.show();
    QCOMPARE(control<QListWidget>(form, "skinlist")->count(), 0);
    QCOMPARE(bare.dialogs.texts(), QStringList{"Skin Loading Error..Check cfg files and dirs"});
}

void SkinSelectorTest::nothingChosenUntilTheUserPicks_data() {
    QTest::addColumn<QByteArray>("currentSkin");  // "-" for no currentskin.cfg
    QTest::addColumn<QString>("pick");             // an entry clicked, or "Down" for the key
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("no currentskin.cfg, Metal clicked") << QByteArray("-") << "[Metal]" << QByteArray("Metal\r\n");
    QTest::newRow("a skin that is gone, the key Down")
        << QByteArray("Gone\r\n") << "Down" << QByteArray("default\r\n");
    QTest::newRow("an empty currentskin.cfg, Metal clicked") << QByteArray("") << "[Metal]" << QByteArray("Metal\r\n");
}

// After "Skin Loading Error" no row is current, not even once the window has the keyboard
// (a list view makes its first row current then), so Preview has nothing to show and OK
// writes nothing; the row the user then picks is the one OK saves.
void SkinSelectorTest::nothingChosenUntilTheUserPicks() {
    QFETCH(QByteArray, currentSkin);
    QFETCH(QString, pick);
    QFETCH(QByteArray, saved);
    Selector s(currentSkin);
    const std::string before = currentSkin == "-" ? std::string() : s.currentSkinFile();
    const auto names = files::listDir(s.h.dir.path());
    const std::string nameAtStart = s.h.ctx->skin().CurrentSkinName;

    for (int opening = 1; opening <= 2; ++opening) {
        s.showActive();
        QCOMPARE(s.form->focusWidget(), static_cast<QWidget*>(control<QListWidget>(*s.form, "skinlist")));
        QCOMPARE(s.h.dialogs.shown().size(), std::size_t(opening));
        QCOMPARE(s.h.dialogs.shown().back().text, QString("Skin Loading Error..Check cfg files and dirs"));
        QCOMPARE(control<QListWidget>(*s.form, "skinlist")->currentRow(), -1);
        QVERIFY(control<QListWidget>(*s.form, "skinlist")->selectedItems().isEmpty());
        QVERIFY(!control<QPushButton>(*s.form, "preview")->isEnabled());
        QCOMPARE(s.h.ctx->skin().CurrentSkinName, nameAtStart);
        if (opening == 1) {
            control<QPushButton>(*s.form, "Button4")->click();
        } else {
            // Cancel has no skin to go back to either.
            control<QPushButton>(*s.form, "Button5")->click();
        }
        QVERIFY(!s.form->isVisible());
        QCOMPARE(files::listDir(s.h.dir.path()), names);
        if (currentSkin != "-") QCOMPARE(s.currentSkinFile(), before);
        QCOMPARE(s.differsFromBuiltIn(), QStringList{});
    }

    s.showActive();
    if (pick == "Down")
        QTest::keyClick(control<QListWidget>(*s.form, "skinlist"), Qt::Key_Down);
    else
        s.choose(pick);
    QVERIFY(control<QPushButton>(*s.form, "preview")->isEnabled());
    control<QPushButton>(*s.form, "Button4")->click();
    QVERIFY(!s.form->isVisible());
    QCOMPARE(s.currentSkinFile(), saved.toStdString());
    QCOMPARE(saved == "Metal\r\n" ? s.differsFromMetal() : s.differsFromBuiltIn(), QStringList{});
    QCOMPARE(s.h.dialogs.shown().size(), std::size_t(3));
}

void SkinSelectorTest::builtInSkinComesBackAfterAnotherSkin_data() {
    QTest::addColumn<QStringList>("removed");  // from skins/default while Metal is in use
    QTest::newRow("the shipped folder") << QStringList{};
    QTest::newRow("two of its pictures gone") << QStringList{"bg.bmp", "Helpunpressed.bmp"};
    QTest::newRow("no default folder at all") << QStringList{"*"};
}

// The program as shipped (on the built-in look) changes to Metal; on the next start the
// default skin folder is completed while Metal is on the window. Choosing "[default]" then
// brings back exactly the built-in pictures, and the folder holds the shipped files byte for byte.
void SkinSelectorTest::builtInSkinComesBackAfterAnotherSkin() {
    QFETCH(QStringList, removed);
    Selector s("default\r\n");
    s.form->show();
    s.choose("[Metal]");
    control<QPushButton>(*s.form, "Button4")->click();
    QCOMPARE(s.currentSkinFile(), std::string("Metal\r\n"));
    QCOMPARE(s.differsFromMetal(), QStringList{});

    for (const QString& name : removed)
        QVERIFY(name == "*" ? QDir(s.defaultFolder).removeRecursively() : QFile::remove(s.defaultFolder + "/" + name));
    s.start();
    QCOMPARE(s.differsFromMetal(), QStringList{});
    s.form->show();
    QCOMPARE(control<QListWidget>(*s.form, "skinlist")->currentItem()->text(), QString("[Metal]"));
    s.choose("[default]");
    control<QPushButton>(*s.form, "Button4")->click();
    QCOMPARE(s.currentSkinFile(), std::string("default\r\n"));
    QCOMPARE(s.differsFromBuiltIn(), QStringList{});
    QCOMPARE(filesDiffering(s.defaultFolder, stagedSkinFolder("default")), QStringList{});
    QVERIFY(s.h.dialogs.shown().empty());
}

void SkinSelectorTest::skinsMenuPlaysZoomThenShowsModally() {
    Selector s("Metal\r\n");
    s.h.writeProgramFile("snd/zoom.wav");
    s.h.ctx->interfaceSounds().setFolderFromProgramFolder(toPath(s.h.ctx->programFolder()));
    bool modal = false;
    QStringList soundsWhenShown;
    QTimer::singleShot(0, s.form.get(), [&] {
        modal = s.form->isVisible() && s.form->isModal();
        soundsWhenShown = s.h.sound.fileNames();
        control<QPushButton>(*s.form, "Button5")->click();
    });
    s.main->Skins1Click();
    QVERIFY(modal);
    QCOMPARE(soundsWhenShown, QStringList{"zoom.wav"});
    QVERIFY(!s.form->isVisible());
}

QTEST_MAIN(SkinSelectorTest)
#include "skin_selector_test.moc"
