#pragma once
// The destination picker: which sound of which fast file a patch member replaces. It opens
// the chosen fast file through the game session (the main window, observing, shows it too) and
// lists the session's listing; the member goes into the session's patch.

#include "fastfile/fflup.hpp"
#include "fastfile/wavrec.hpp"

#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace yp {

class AppContext;

class Treplaceform : public QDialog {
    Q_OBJECT
public:
    explicit Treplaceform(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

    QString statusText() const;
    // The WAV being added (its full path), shown in srcwav.
    void setSource(const QString& wavPath);
    // Asks which sound of the game `wavPath` replaces: shows it as the source and waits for the
    // user's choice.
    void pickDestinationFor(const QString& wavPath);

    // Lists the sounds of the fast file chosen in THEFFL, opening it through the session.
    void THEFFLChange();
    // Records the chosen sound as the next member of the patch and closes the window.
    void okbClick();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* GroupBox2;      // "Source WAV:"
    QLabel* srcwav;            // full path of the WAV being added, set by the patch builder
    QGroupBox* GroupBox1;      // "Destination WAV:"
    QComboBox* THEFFL;         // "Common", then the catalogue's sound entries
    QListWidget* replacelist;  // the sounds of the chosen fast file
    QPushButton* okb;
    QPushButton* Button2;      // "&Cancel": closes without recording a member
    QStatusBar* StatusBar;

    void FormShow();
    void setStatus(const QString& text);
    // Opens `path` through the session and lists what it lists; a file that cannot be listed
    // leaves the list empty rather than showing another fast file's sounds under this name.
    void listFastFile(const QString& path);

    AppContext& ctx_;
    // The catalogue entries behind THEFFL's lines 1.., taken together with the lines, so the
    // line chosen, the fast file listed and the member's fast file are always the same one.
    std::vector<FflUp> entries_;
    // The source WAV, and the sounds behind replacelist's lines as they were listed.
    QString source_;
    std::vector<WavRec> shown_;
};

} // namespace yp
