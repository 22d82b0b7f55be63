// Skins on the main window: loading a skin's bitmaps, stopping at a bad one, the default skin
// folder written from the built-in pictures, and the skin chosen at start-up.

#include "platform/files.hpp"
#include "skin/skinfile.hpp"
#include "tests/gui/support/harness.hpp"
#include "tests/gui/support/skinfixture.hpp"
#include "tests/support/readonlyfolder.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/systemtext.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QtTest>

#include <cerrno>
#include <system_error>

using namespace yp;
using namespace yp::test;

namespace {

// The controls from `first` on, by name.
QStringList controlsFrom(std::size_t first) {
    QStringList names;
    for (std::size_t i = first; i < kSkinPictureCount; ++i) names << QString::fromLatin1(kSkinPictures[i].control);
    return names;
}


QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class SkinLoadTest : public QObject {
    Q_OBJECT
private slots:
    void metalDiffersEverywhereFromTheBuiltInPictures();
    void loadStopsAtTheFirstBadPictureOrMissingLine_data();
    void loadStopsAtTheFirstBadPictureOrMissingLine();
    void partialSkinMixesWithThePicturesShown();
    void missingSkinFileChangesNothing();
    void defaultSkinFolderIsRealBitmapsThatLoadAgain();
    void startupSkin_data();
    void startupSkin();
    void defaultSkinFolderInAReadOnlyProgramFolder_data();
    void defaultSkinFolderInAReadOnlyProgramFolder();
    void defaultSkinFolderWithTheDiskFullPartWay();
};

void SkinLoadTest::metalDiffersEverywhereFromTheBuiltInPictures() {
    // The other tests tell skins apart by their pictures: every Metal picture must differ.
    Harness h;
    const QString metal = copyMetalSkin(h);
    for (std::size_t i = 0; i < kSkinPictureCount; ++i) {
        QVERIFY(!skinFolderPicture(metal, i).isNull());
        QVERIFY2(skinFolderPicture(metal, i) != builtInPicture(i), kSkinPictures[i].control);
    }
}

void SkinLoadTest::loadStopsAtTheFirstBadPictureOrMissingLine_data() {
    // Each fault is at picture 3 (value line 8), after three pictures that load.
    QTest::addColumn<QString>("fault");
    QTest::newRow("a PNG under a bitmap's name") << "png";
    QTest::newRow("a file of no picture at all") << "garbage";
    QTest::newRow("an empty file") << "empty";
    QTest::newRow("only eight value lines") << "short";
}

void SkinLoadTest::loadStopsAtTheFirstBadPictureOrMissingLine() {
    QFETCH(QString, fault);
    Harness h;
    const QString metal = copyMetalSkin(h);
    const std::string third = "skins/Metal/Exppressed.bmp";  // picture 3
    if (fault == "png") {
        const QByteArray png = pngOf(skinFolderPicture(metal, 3));
        h.dir.write(third, std::string_view(png.constData(), std::size_t(png.size())));
    } else if (fault == "garbage") {
        h.dir.write(third, "BM this is no bitmap");
    } else if (fault == "empty") {
        h.dir.write(third, "");
    } else {
        const auto values = ReadSkinValues(h.dir.file("skins/Metal/skin.cfg"));
        std::string text;
        for (std::size_t i = 0; i < 8; ++i) text += values[i] + "\r\n";
        h.dir.write("skins/Metal/skin.cfg", text);
    }
    Tmainform main(*h.ctx);
    QVERIFY(!main.LoadSkin(metal));
    QCOMPARE(h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(h.dialogs.shown()[0].kind, QString("error"));
    QVERIFY2(h.dialogs.shown()[0].text.contains(fault == "short" ? "value line" : "Exppressed.bmp"),
             qPrintable(h.dialogs.shown()[0].text));
    // The pictures before the fault come from the skin; the fault and everything after it
    // keep what they showed.
    QCOMPARE(picturesDiffering(main, [&](std::size_t i) {
                 return i < 3 ? skinFolderPicture(metal, i) : builtInPicture(i);
             }),
             QStringList{});
}

void SkinLoadTest::partialSkinMixesWithThePicturesShown() {
    Harness h;
    const QString metal = copyMetalSkin(h);
    // A skin of two pictures, stored in other letter cases than its skin file names them;
    // the other 21 names have no file.
    h.dir.write("skins/Two/skin.cfg", defaultSkinFileText());
    QVERIFY(builtInPicture(0).save(fromPath(h.dir.file("skins/Two/bg.BMP")), "BMP"));  // "BG.Bmp"
    QVERIFY(builtInPicture(22).save(fromPath(h.dir.file("skins/Two/HELPUNPRESSED.BMP")), "BMP"));
    Tmainform main(*h.ctx);
    QVERIFY(main.LoadSkin(metal));
    QVERIFY(main.LoadSkin(fromPath(h.dir.file("skins/Two"))));
    QVERIFY(h.dialogs.shown().empty());
    QCOMPARE(picturesDiffering(main, [&](std::size_t i) {
                 return (i == 0 || i == 22) ? builtInPicture(i) : skinFolderPicture(metal, i);
             }),
             QStringList{});
}

void SkinLoadTest::missingSkinFileChangesNothing() {
    Harness h;
    const QString metal = copyMetalSkin(h);
    QFile::remove(metal + "/skin.cfg");
    Tmainform main(*h.ctx);
    QVERIFY(!main.LoadSkin(metal));
    QCOMPARE(h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(h.dialogs.shown()[0].kind, QString("ioerror"));
    QCOMPARE(picturesDiffering(main, builtInPicture), QStringList{});
}

void SkinLoadTest::defaultSkinFolderIsRealBitmapsThatLoadAgain() {
    // No "skins" folder at all: starting with the default skin creates it.
    Harness h;
    writeCurrentSkin(h, "default\r\n");
    Tmainform main(*h.ctx);
    QVERIFY(h.dialogs.shown().empty());
    const QString folder = fromPath(h.dir.file("skins/default"));
    for (std::size_t i = 0; i < kSkinPictureCount; ++i) {
        const QString file = folder + "/" + kSkinPictures[i].storedName;
        QImageReader reader(file, "bmp");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(file + ": " + reader.errorString()));
        QCOMPARE(rgb(image), builtInPicture(i));
    }
    QCOMPARE(h.dir.read("skins/default/skin.cfg"), defaultSkinFileText());
    // The folder the build ships beside the program is this one, byte for byte.
    QCOMPARE(filesDiffering(folder, stagedSkinFolder("default")), QStringList{});

    // Another skin, then the default folder again: the built-in pictures return, the
    // background included although its file is "bg.bmp" and the skin file says "BG.Bmp".
    QVERIFY(main.LoadSkin(copyMetalSkin(h)));
    QCOMPARE(picturesDiffering(main, builtInPicture), controlsFrom(0));
    QVERIFY(main.LoadSkin(folder));
    QCOMPARE(picturesDiffering(main, builtInPicture), QStringList{});
}

void SkinLoadTest::startupSkin_data() {
    QTest::addColumn<QByteArray>("currentSkin");  // "-" for no currentskin.cfg
    QTest::addColumn<QString>("shows");            // "built-in" or "Metal"
    QTest::addColumn<bool>("defaultFolder");       // whether skins/default exists afterwards
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("startedWithDefault");
    QTest::newRow("no currentskin.cfg") << QByteArray("-") << "built-in" << false << "" << false;
    QTest::newRow("default") << QByteArray("default\r\n") << "built-in" << true << "default" << true;
    QTest::newRow("Metal") << QByteArray("Metal\r\n") << "Metal" << true << "Metal" << false;
    QTest::newRow("a skin that is gone") << QByteArray("Gone") << "built-in" << true << "Gone" << false;
}

void SkinLoadTest::startupSkin() {
    QFETCH(QByteArray, currentSkin);
    QFETCH(QString, shows);
    QFETCH(bool, defaultFolder);
    QFETCH(QString, name);
    QFETCH(bool, startedWithDefault);
    Harness h;
    const QString metal = copyMetalSkin(h);
    if (currentSkin != "-") writeCurrentSkin(h, currentSkin);
    Tmainform main(*h.ctx);
    QVERIFY(h.dialogs.shown().empty());
    const auto metalPicture = [&](std::size_t i) { return skinFolderPicture(metal, i); };
    QCOMPARE(picturesDiffering(main, shows == "Metal" ? std::function<QImage(std::size_t)>(metalPicture)
                                                      : std::function<QImage(std::size_t)>(builtInPicture)),
             QStringList{});
    QCOMPARE(files::isDirectory(h.dir.file("skins/default")), defaultFolder);
    QCOMPARE(QString::fromStdString(h.ctx->skin().CurrentSkinName), name);
    QCOMPARE(h.ctx->skin().StartedWithDefaultSkin, startedWithDefault);
    // The default folder is made from the built-in pictures, whatever skin the window shows.
    if (defaultFolder)
        QCOMPARE(picturesDiffering(fromPath(h.dir.file("skins/default")), builtInPicture), QStringList{});
}

void SkinLoadTest::defaultSkinFolderInAReadOnlyProgramFolder_data() {
    QTest::addColumn<QString>("locked");       // the folder that takes no new file
    QTest::addColumn<QStringList>("present");  // files of skins/default there before the start
    QTest::newRow("program folder, no skins folder yet") << "" << QStringList{};
    QTest::newRow("skins/default missing two pictures")
        << "skins/default" << QStringList{"bg.bmp", "skin.cfg", "Exppressed.bmp", "Helpunpressed.bmp"};
}

// The start that completes skins/default in a folder it may not write to: one I/O error box with
// the system's description, nothing created or changed, and the window shows the built-in look.
void SkinLoadTest::defaultSkinFolderInAReadOnlyProgramFolder() {
    QFETCH(QString, locked);
    QFETCH(QStringList, present);
    Harness h;
    writeCurrentSkin(h, "default\r\n");
    const QString staged = stagedSkinFolder("default");
    for (const QString& name : present) {
        h.dir.mkdir("skins/default");
        QVERIFY(QFile::copy(staged + "/" + name, fromPath(h.dir.file("skins/default/")) + name));
    }
    const auto before = snapshotTree(h.dir.path(), true);
    ReadOnlyFolder guard(h.dir.file(toPath(locked)));
    if (!guard.effective()) QSKIP("this process writes into any folder (root without chattr)");

    Tmainform main(*h.ctx);
    QCOMPARE(h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(h.dialogs.shown()[0].kind, QString("ioerror"));
    const QString text = h.dialogs.shown()[0].text;
    QVERIFY2(text == QString::fromStdString(systemText(EACCES)) || text == QString::fromStdString(systemText(EPERM)), qPrintable(text));
    QVERIFY(snapshotTree(h.dir.path(), true) == before);
    QCOMPARE(picturesDiffering(main, builtInPicture), QStringList{});
}

// The disk filling up at each step of completing skins/default in turn: one box with the
// system's description, every file left in the folder whole (the shipped bytes) and no
// temporary file; the next start completes the folder.
void SkinLoadTest::defaultSkinFolderWithTheDiskFullPartWay() {
    const QString staged = stagedSkinFolder("default");
    const QStringList shipped = QDir(staged).entryList(QDir::Files);
    int failures = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 200, "the start never ran through");
        Harness h;
        writeCurrentSkin(h, "default\r\n");
        faults::failStep(n);
        bool reached = false;
        {
            Tmainform main(*h.ctx);
            reached = faults::stepsSeen() >= n;
            faults::disarm();
            QCOMPARE(picturesDiffering(main, builtInPicture), QStringList{});
        }
        const QString folder = fromPath(h.dir.file("skins/default"));
        if (!reached) {
            QVERIFY(h.dialogs.shown().empty());
            QCOMPARE(filesDiffering(folder, staged), QStringList{});
            QVERIFY(failures > 0);
            break;
        }
        ++failures;
        QCOMPARE(h.dialogs.shown().size(), std::size_t(1));
        QCOMPARE(h.dialogs.shown()[0].kind, QString("ioerror"));
        QCOMPARE(h.dialogs.shown()[0].text, QString::fromStdString(systemText(ENOSPC)));
        // Whatever is there is a whole shipped file; the rest is simply not there yet.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            QVERIFY2(shipped.contains(name), qPrintable("step " + QString::number(n) + ": left " + name));
            QVERIFY2(h.dir.read(toPath("skins/default/" + name)) == files::readWholeFile(toPath(staged + "/" + name)),
                     qPrintable("step " + QString::number(n) + ": " + name + " not whole"));
        }
        {
            Tmainform again(*h.ctx);
        }
        QCOMPARE(h.dialogs.shown().size(), std::size_t(1));
        QCOMPARE(filesDiffering(folder, staged), QStringList{});
    }
}

QTEST_MAIN(SkinLoadTest)
#include "skinload_test.moc"
