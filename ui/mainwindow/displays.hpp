#pragma once
// The main window's text displays: captions that grow with their text, and the sound list.

#include <QElapsedTimer>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QStringList>
#include <functional>

namespace yp {

// A transparent label over the background picture. Its size follows its text: set through
// this class, every new text resizes it from its top-left corner.
class Caption : public QLabel {
    Q_OBJECT
public:
    Caption(const QString& name, const QString& text, QWidget* parent, const QPoint& place, const QFont& font,
            const QColor& colour);
    void setText(const QString& text);
    // The text cut short in the middle to at most `width` pixels; the whole of it in the tooltip
    // when it was cut.
    void setTextWithin(const QString& text, int width);
};

class SoundFilterModel;

// The sound list: a view of the session's listing through the filter box's filter, in fixed
// 13-pixel lines. Its rows are the lines' indexes in the listing, shown or hidden: a line the
// filter hides keeps its index, and the current line may be one the filter has just hidden
// until the window moves it. `onClick` runs when the user picks a line with the left mouse
// button or moves the selection with the keyboard, never when the program sets the selection
// itself. A right press opens the popup menu without moving the selection.
class SoundList : public QListView {
    Q_OBJECT
public:
    SoundList(const QString& name, QWidget* parent, const QRect& place, SoundFilterModel* lines);

    static constexpr int kLineHeight = 13;
    std::function<void()> onClick;
    // Space or Enter on the list plays the current sound; Escape stops it.
    std::function<void()> onPlay;
    std::function<void()> onStop;
    // Files dropped on the list (paths on disk; "" for an item that is not a local file).
    std::function<void(const QStringList&)> onDrop;

    // The lines listed, shown or hidden.
    int count() const;
    // The current line (-1 for none), and making a line current: a hidden one is current
    // without being shown selected.
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    bool isRowHidden(int row) const;
    // What line `row` shows: its text, its tooltip and its icon (none for a hidden line's
    // rectangle).
    QString lineText(int row) const;
    QString lineToolTip(int row) const;
    QIcon lineIcon(int row) const;
    QRect lineRect(int row) const;

    // Typing a name's first letters selects the next line shown that begins with them: the
    // lines the filter box hides are passed over, as the arrow keys pass over them.
    void keyboardSearch(const QString& search) override;

signals:
    void currentRowChanged(int row);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QModelIndex shown(int row) const;
    void takeCurrent(int row);

    SoundFilterModel* lines_;
    int current_ = -1;
    // While the program moves the view's current line itself.
    bool moving_ = false;
    QString typed_;
    QElapsedTimer typing_;
};

// Times New Roman where it is installed, else its metric twin Liberation Serif.
QFont serifFont(int pixelSize, bool bold);
// The dialog font the design asked for, MS Sans Serif, or a plain sans font of that size.
QFont sansFont(int pixelSize);

} // namespace yp
