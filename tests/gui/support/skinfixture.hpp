#pragma once
// Skin folders for window tests: the shipped Metal skin copied into a test's program folder,
// and the pictures a main window shows compared with a skin's bitmaps.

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

// Copies the Metal skin staged beside the program into the test's "skins" folder and
// returns that folder.
QString copyMetalSkin(const Harness& h);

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

} // namespace yp::test
