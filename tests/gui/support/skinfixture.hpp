#pragma once
// Skin folders for window tests: the shipped skins copied into a test's program folder, and
// the pictures a main window shows compared with a skin's bitmaps.

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>

namespace yp {
class Tmainform;
}

namespace yp::test {

class Harness;

// The folder of a skin the build staged beside the program ("Metal", "default").
QString stagedSkinFolder(const QString& name);
// Copies a staged skin into the test's "skins" folder and returns that folder.
QString copyStagedSkin(const Harness& h, const QString& name);
QString copyMetalSkin(const Harness& h);

// The names of the files that are in one folder and not the other, or whose bytes differ;
// empty when `folder` holds exactly the files of `expected`.
QStringList filesDiffering(const QString& folder, const QString& expected);

// Writes "currentskin.cfg" with `text` in the test's program folder.
void writeCurrentSkin(const Harness& h, const QByteArray& text);

// A picture as plain 32-bit RGB, so pictures decoded from different files compare equal
// when their pixels do.
QImage rgb(const QImage& image);

// Picture i as the program has it built in.
QImage builtInPicture(std::size_t i);
// Picture i as the bitmap the skin file of `folder` names under its default name (found in
// any case); a null image when the folder has no such file.
QImage skinFolderPicture(const QString& folder, std::size_t i);

// The controls (by name) whose picture differs from `expected(i)`; empty when the window
// shows exactly those pictures.
QStringList picturesDiffering(const Tmainform& main, const std::function<QImage(std::size_t)>& expected);
// The same for the bitmaps of a skin folder.
QStringList picturesDiffering(const QString& folder, const std::function<QImage(std::size_t)>& expected);

} // namespace yp::test
