#pragma once
// Game files hold single-byte text; the windows show it as Latin-1 and give it back the same
// way, so a name read from a fast file round-trips byte for byte.
#include <QString>
#include <string>

namespace yp {
inline QString fromGame(const std::string& bytes) { return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())); }
inline std::string toGame(const QString& text) { return text.toLatin1().toStdString(); }
// Paths on disk are UTF-8.
inline QString fromPath(const std::string& path) { return QString::fromUtf8(path.data(), qsizetype(path.size())); }
inline std::string toPath(const QString& path) { return path.toUtf8().toStdString(); }
} // namespace yp
