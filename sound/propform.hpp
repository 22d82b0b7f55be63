#pragma once
// Wav Properties: the format of the selected sound, read from its WAV header, beside fixed
// captions; and the sound's name and internal path. A small tool window that stays on top.

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace yp {

class AppContext;

class Tpropform : public QWidget {
    Q_OBJECT
public:
    explicit Tpropform(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

    // The value lines beside ListBox1's captions, in order (the editor reads lines 1 to 3).
    QStringList infoLines() const;
    // Empties the name, the path and the value list.
    void clearDetails();

    QLabel* selwav;
    QLabel* pathprop;
    QWidget* Panel1;        // holds ListBox1 and infolist side by side as one table; takes no input
    QListWidget* ListBox1;  // the fixed captions "PCM", "Sample Rate:" ... "File Size" beside infolist
    QListWidget* infolist;
    QPushButton* BitBtn1;   // "&Close": hides the window

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    AppContext& ctx_;
};

} // namespace yp
