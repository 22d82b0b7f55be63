#include "ui/platform/qtshell.hpp"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace yp {

namespace {

// Qt hands every target to xdg-open on a desktop like ours; when the desktop took the target
// some other way, it did not matter that xdg-open is missing.
bool openOrNoteNoOpener(const QUrl& url, const QString& target, QString& noOpener) {
    if (QDesktopServices::openUrl(url)) return true;
    if (QStandardPaths::findExecutable(QString::fromLatin1(kOpener)).isEmpty())
        noOpener = QStringLiteral("Cannot open %1: no program to open it was found. The desktop opens files and "
                                  "web addresses with \"%2\", which is not installed (it comes with xdg-utils).")
                       .arg(target, QString::fromLatin1(kOpener));
    return false;
}

} // namespace

bool QtShell::open(const QString& target) {
    noOpener_.clear();
    // "http:", "https:", "mailto:" and friends go as they are; anything else is a file path.
    // A single letter before ':' is a drive, not a scheme. Read tolerantly: a mail link's
    // "?subject=Yowlpad Support" holds a plain space, which the desktop gets encoded.
    const QUrl url(target, QUrl::TolerantMode);
    if (url.isValid() && url.scheme().size() > 1) return openOrNoteNoOpener(url, target, noOpener_);
    const QFileInfo file(target);
    if (target.isEmpty() || !file.exists()) return false;
    return openOrNoteNoOpener(QUrl::fromLocalFile(file.absoluteFilePath()), target, noOpener_);
}

} // namespace yp
