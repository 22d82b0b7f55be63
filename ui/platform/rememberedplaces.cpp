/*
 * Keeps the last folder used for each PlaceKind and a most-recent-first list of fast files in the
 * user settings. Folders are stored as cleaned absolute paths and returned only while they are
 * still folders; otherwise the caller's fallback is returned. The recent list drops empty entries
 * and is capped at kRecentFastFiles both when read and when written.
 */
#include "ui/platform/rememberedplaces.hpp"

#include "ui/platform/usersettings.hpp"

#include <QDir>
#include <QFileInfo>

namespace yp {

namespace {

QString key(PlaceKind kind) {
    switch (kind) {
    case PlaceKind::FastFiles: return QStringLiteral("folders/fastFiles");
    case PlaceKind::Wavs: return QStringLiteral("folders/wavs");
    case PlaceKind::ExtractTargets: return QStringLiteral("folders/extractTargets");
    case PlaceKind::Packs: return QStringLiteral("folders/packs");
    case PlaceKind::ConvertInput: return QStringLiteral("folders/convertInput");
    case PlaceKind::ConvertOutput: return QStringLiteral("folders/convertOutput");
    }
    // Reached only for a value outside the listed kinds, and all such values share this one key.
    return QStringLiteral("folders/other");
}

constexpr const char* kRecentKey = "recent/fastFiles";

} // namespace

QString rememberedFolder(PlaceKind kind, const QString& fallback) {
    const QString folder = userSettings()->value(key(kind)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : fallback;
}

void rememberFolder(PlaceKind kind, const QString& folder) {
    if (folder.isEmpty()) return;
    userSettings()->setValue(key(kind), QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

void rememberFileFolder(PlaceKind kind, const QString& file) {
    if (file.isEmpty()) return;
    rememberFolder(kind, QFileInfo(file).absolutePath());
}

QStringList recentFastFiles() {
    QStringList recent = userSettings()->value(QString::fromLatin1(kRecentKey)).toStringList();
    recent.removeAll(QString());
    return recent.mid(0, kRecentFastFiles);
}

void addRecentFastFile(const QString& path) {
    if (path.isEmpty()) return;
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList recent = recentFastFiles();
    // Removing the path before prepending moves a reopened file to the front instead of listing it
    // twice; e.g. [B, A] plus A gives [A, B].
    recent.removeAll(full);
    recent.prepend(full);
    userSettings()->setValue(QString::fromLatin1(kRecentKey), recent.mid(0, kRecentFastFiles));
}

} // namespace yp
