#include "platform/shell_gui.hpp"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace yp {

bool QtShell::open(const QString& target) {
    // "http:", "https:", "mailto:" and friends go as they are; anything else is a file path.
    // A single letter before ':' is a drive, not a scheme. Read tolerantly: a mail link's
    // "?subject=Yowlpad Support" holds a plain space, which the desktop gets encoded.
    const QUrl url(target, QUrl::TolerantMode);
    if (url.isValid() && url.scheme().size() > 1) return QDesktopServices::openUrl(url);
    const QFileInfo file(target);
    if (target.isEmpty() || !file.exists()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

} // namespace yp
