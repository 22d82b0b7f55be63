#pragma once
// The main window's part that opens fast files for the user: from the fast-file box (the
// catalogue's lines and COMMON.FFL), the Open dialog, a file named on the command line or handed
// over by a second start, and a file dropped on the window. The window owns it, hands it those
// commands (LoadCatalogue, fflcomboChange, openClick, openChosenFile, filesDropped), and shows
// what the session lists.

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QProgressBar;
class QWidget;

namespace yp {

class AppContext;

class FastFileOpening {
public:
    // `window` is the parent of every box; `open` opens a fast file through the session as the
    // window does (OpenFastFile).
    FastFileOpening(AppContext& ctx, QWidget* window, QComboBox* fflcombo, QProgressBar* progressbar,
                    std::function<bool(const QString&)> open);

    void loadCatalogue();
    void chooseInBox();
    void chooseInDialog();
    void openChosen(const QString& path);
    void dropped(const QStringList& paths);

private:
    AppContext& ctx_;
    QWidget* window_;
    QComboBox* fflcombo_;
    QProgressBar* progressbar_;
    std::function<bool(const QString&)> open_;
};

} // namespace yp
