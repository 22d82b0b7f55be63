#pragma once
// Wav Properties: the format of the selected sound, read from its WAV header, beside fixed
// captions; the sound's name and internal path; and whether the game plays it. A small tool
// window that stays on top.

#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace yp {

class AppContext;
struct SoundDetails;

class Tpropform : public QWidget {
    Q_OBJECT
public:
    explicit Tpropform(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

    // The value lines beside ListBox1's captions, in order.
    QStringList infoLines() const;
    // Empties the name, the path and the value list.
    void clearDetails();
    // Shows a sound: its value lines, then an empty line and its length; its name and path.
    void showDetails(const SoundDetails& details);
    // Shows only value lines (those read before a failed read); the name and path stay, and
    // nothing is said of whether the game plays the sound.
    void showValueLines(const std::vector<std::string>& lines);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* selwav;
    QLabel* pathprop;
    QWidget* Panel1;        // holds ListBox1 and infolist side by side as one table; takes no input
    QListWidget* ListBox1;  // the fixed captions "PCM", "Sample Rate:" ... "File Size" beside infolist
    QListWidget* infolist;
    QLabel* gameready;      // whether the game plays the sound, and if not why; below the lists
    QPushButton* BitBtn1;   // "&Close": hides the window

    void FormShow();
    void showGameReady(const QString& text);

    AppContext& ctx_;
};

} // namespace yp
