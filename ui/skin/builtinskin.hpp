#pragma once
// The program's built-in look as a skin. The pictures compiled into the program are the
// "default" skin: the build ships them beside the program as "skins/default", and start-up
// puts back any of its files that went missing, always from these pictures and never from the
// skin on show. So however many skins are tried, choosing "[default]" brings the built-in look
// back, file for file.

#include <QImage>
#include <cstddef>
#include <string>

namespace yp {

// Picture i, in skin-file order (kSkinPictures), as compiled into the program.
QImage builtInSkinPicture(std::size_t i);

// Stores `picture` as a 24-bit Windows bitmap at `file`, replacing any file there in one step.
// Throws IoError.
void writeSkinBitmap(const QImage& picture, const std::string& file);

// Makes sure "skins/default" below the program folder holds the built-in pictures and the
// default skin file: writes what is missing, leaves every existing file as it is. Throws IoError.
void writeBuiltInDefaultSkin(const std::string& programFolder);

} // namespace yp
