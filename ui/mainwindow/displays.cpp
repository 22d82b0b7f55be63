/*
 * Builds the main window's fixed displays: captions that resize to fit their text, the sound list
 * over a filtered listing, the fast-file box, a progress bar and the sound list's popup menu.
 * SoundList keeps its own current row as an index into the unfiltered source model, so a line the
 * filter hides can stay current. It learns of user moves through currentChanged, ignores moves
 * made while moving_ is set, and reports each real change once through currentRowChanged. Mouse,
 * key and drop input on the list becomes the onClick, onPlay, onStop and onDrop callbacks, which
 * buildDisplays binds to the window's handlers.
 */
#include "ui/mainwindow/displays.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/sound/soundlistmodel.hpp"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QProgressBar>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace yp {

namespace {

// Makes every line SoundList::kLineHeight (13 px) tall while keeping the style's width; the list
// and the fast-file box's popup both use it, so their lines match.
class FixedLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), SoundList::kLineHeight};
    }
};

} // namespace

// setFamilies gives a fallback order: the first installed family in the list is used.
QFont serifFont(int pixelSize, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QStringLiteral("serif")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QFont sansFont(int pixelSize) {
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("sans-serif")});
    f.setPixelSize(pixelSize);
    return f;
}

// The colour goes in the WindowText role and the margins are zero, so `place` is the text's own
// top-left corner; the text is set last so that the size fits the chosen font.
Caption::Caption(const QString& name, const QString& text, QWidget* parent, const QPoint& place, const QFont& font,
                 const QColor& colour)
    : QLabel(parent) {
    setObjectName(name);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
    setContentsMargins(0, 0, 0, 0);
    move(place);
    setText(text);
}

void Caption::setText(const QString& text) {
    QLabel::setText(text);
    // A tooltip explains the text it came with (the whole path of a file named short), not the next one.
    setToolTip(QString());
    // adjustSize keeps the position, so the label grows or shrinks from its top-left corner.
    adjustSize();
}

SoundList::SoundList(const QString& name, QWidget* parent, const QRect& place, SoundFilterModel* lines)
    : QListView(parent), lines_(lines) {
    setObjectName(name);
    setGeometry(place);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new FixedLineDelegate(this));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Lines the filter takes out around the current one make the view move its current line on
    // its own; the current line stays the one the user or the window chose, hidden or not, and
    // the window decides where it goes. Connected before the view's own handling, and ended
    // after it.
    connect(lines, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { moving_ = true; });
    setModel(lines);
    connect(lines, &QAbstractItemModel::rowsRemoved, this, [this] { moving_ = false; });
    // An emptied list has no current line.
    connect(lines, &QAbstractItemModel::modelReset, this, [this] { takeCurrent(-1); });
}

// Counts the source model, so hidden lines are included; every row number in this class is a
// source row, not a row of the filtered view.
int SoundList::count() const { return lines_->sourceModel()->rowCount(); }

// Maps a source row to the view's index; the index is invalid when the row is out of range or the
// filter hides it. For example, if row 5 is hidden, isRowHidden(5) is true and lineRect(5) is the
// empty rect of an invalid index.
QModelIndex SoundList::shown(int row) const {
    if (row < 0 || row >= count()) return {};
    return lines_->mapFromSource(lines_->sourceModel()->index(row, 0));
}

bool SoundList::isRowHidden(int row) const { return row >= 0 && row < count() && !shown(row).isValid(); }

// Reads the source model, so a hidden line still has text; rows out of range give an empty string.
QString SoundList::lineText(int row) const {
    return row < 0 || row >= count() ? QString() : lines_->sourceModel()->index(row, 0).data().toString();
}

QString SoundList::lineToolTip(int row) const {
    return row < 0 || row >= count() ? QString() : lines_->sourceModel()->index(row, 0).data(Qt::ToolTipRole).toString();
}

QIcon SoundList::lineIcon(int row) const {
    return row < 0 || row >= count() ? QIcon()
                                     : lines_->sourceModel()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
}

QRect SoundList::lineRect(int row) const { return visualRect(shown(row)); }

// moving_ keeps currentChanged from reporting the view's own index, so the signal carries the
// requested source row even when it is hidden and the view only has its selection cleared. A row
// out of range becomes -1.
void SoundList::setCurrentRow(int row) {
    const QModelIndex at = shown(row);
    moving_ = true;
    if (at.isValid()) setCurrentIndex(at);
    else selectionModel()->clear();
    moving_ = false;
    takeCurrent(row >= 0 && row < count() ? row : -1);
}

void SoundList::takeCurrent(int row) {
    // Setting the same row again emits nothing, so listeners such as the session's selection run
    // once per change.
    if (row == current_) return;
    current_ = row;
    emit currentRowChanged(row);
}

void SoundList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    if (moving_) return;
    // Maps the view's row back to the listing. For example, if the filter shows only source rows 2
    // and 7, moving down from the first shown line reports 7.
    takeCurrent(current.isValid() ? lines_->mapToSource(current).row() : -1);
}

void SoundList::mousePressEvent(QMouseEvent* event) {
    // A right press only opens the popup menu; the selection stays where it was.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
    // onClick runs only when the press lands on a line; a press on empty space below the lines
    // does not call it.
    if (indexAt(event->position().toPoint()).isValid() && onClick) onClick();
}

void SoundList::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only a left double click plays a sound.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void SoundList::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is masked out, so Enter on the numeric keypad counts as a plain key.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        if (onPlay) onPlay();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        event->accept();
        if (onStop) onStop();
        return;
    }
    // onClick runs only when the key really moved the current line; for example, Up on the first
    // line does not call it.
    const int before = currentRow();
    QListView::keyPressEvent(event);
    if (currentRow() != before && onClick) onClick();
}

void SoundList::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting a drag that carries URLs is what lets dropEvent arrive; any other drag is refused
    // here.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    else event->ignore();
}

void SoundList::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    else event->ignore();
}

void SoundList::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // With no handler set, the drop is refused so the source program does not treat it as taken.
    if (urls.isEmpty() || !onDrop) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    QStringList paths;
    // Items that are not local files stay as empty strings, so the handler can still count every
    // dropped item.
    for (const QUrl& url : urls) paths << (url.isLocalFile() ? url.toLocalFile() : QString());
    // The program the files came from waits until the drop is answered: answer it now, and
    // ask the import's questions once the drop is over.
    QMetaObject::invokeMethod(this, [this, paths] { if (onDrop) onDrop(paths); }, Qt::QueuedConnection);
}

void Caption::setTextWithin(const QString& text, int width) {
    // setText clears the tooltip, so the full text is put back in the tooltip afterwards, and only
    // when elidedText actually shortened it.
    const QString shown = fontMetrics().elidedText(text, Qt::ElideMiddle, width);
    setText(shown);
    if (shown != text) setToolTip(text);
}

// The displays of the open fast file and of the selected sound, at their design places.
void Tmainform::buildDisplays() {
    // Every place is a fixed pixel position on the window; each caption then sizes itself to its
    // text.
    const QColor yellow(Qt::yellow);
    const QColor white(Qt::white);
    fflname = new Caption(QStringLiteral("fflname"), QStringLiteral("No FFL Opened"), this, {384, 92},
                          serifFont(13, false), yellow);
    ffldesc = new Caption(QStringLiteral("ffldesc"), QStringLiteral("No FFL Opened"), this, {440, 70},
                          serifFont(13, false), yellow);
    numwavs = new Caption(QStringLiteral("numwavs"), QStringLiteral("0"), this, {544, 88}, serifFont(19, true), yellow);
    wavlabel = new Caption(QStringLiteral("wavlabel"), QStringLiteral("No File Selected"), this, {360, 128},
                           serifFont(15, true), white);
    wavaddresslabel =
        new Caption(QStringLiteral("wavaddresslabel"), QStringLiteral("0"), this, {496, 144}, serifFont(16, true), white);
    lengthlabel =
        new Caption(QStringLiteral("lengthlabel"), QStringLiteral("0"), this, {496, 168}, serifFont(16, true), white);
    status = new Caption(QStringLiteral("status"), QStringLiteral("Ready"), this, {520, 195}, sansFont(11), white);

    progressbar = new QProgressBar(this);
    progressbar->setObjectName(QStringLiteral("progressbar"));
    progressbar->setGeometry(224, 32, 193, 17);
    progressbar->setRange(0, 100);
    progressbar->setValue(0);
    progressbar->setFont(sansFont(11));
    progressbar->setAlignment(Qt::AlignCenter);
    progressbar->setStyleSheet(QStringLiteral(
        "QProgressBar { background: #d4d0c8; color: black; border: 1px solid #404040; }"
        "QProgressBar::chunk { background: yellow; }"));
    // Hidden until a listing starts; the session's listing handlers show it and fill it in.
    progressbar->hide();

    // The list shows the session's listing through the filter box's filter; the filter box
    // (buildSoundFilter) sits in the top of the list's designed place.
    soundLines_ = new SoundListModel(session(), ctx_.sessionSignals(), this);
    soundLines_->setWarningIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    soundFilter_ = new SoundFilterModel(this);
    soundFilter_->setSourceModel(soundLines_);
    // The list starts below the filter box and loses its height, so the list and the box together
    // fill the 164-pixel design place.
    wavlist = new SoundList(QStringLiteral("wavlist"), this,
                            QRect(125, kSoundListTop + kSoundFilterHeight, 156, 164 - kSoundFilterHeight), soundFilter_);
    // The icon that marks a sound the game will not play fits a line, so marked lines keep the
    // list's spacing.
    wavlist->setIconSize(QSize(SoundList::kLineHeight - 2, SoundList::kLineHeight - 2));
    wavlist->setFont(sansFont(11));
    QPalette listPal = wavlist->palette();
    listPal.setColor(QPalette::Base, Qt::black);
    listPal.setColor(QPalette::Text, yellow);
    wavlist->setPalette(listPal);
    // No hint until a fast file is listed.
    setWavlistShowHint(false);
    wavlist->onClick = [this] { wavlistClick(); };
    wavlist->onPlay = [this] { wavlistDblClick(); };
    wavlist->onStop = [this] { stopPlaying(); };
    wavlist->onDrop = [this](const QStringList& paths) { wavsDropped(paths); };
    wavlist->setAcceptDrops(true);
    wavlist->setDropIndicatorShown(false);
    // The view's doubleClicked also plays a sound; mouseDoubleClickEvent passes only left double
    // clicks on to it.
    connect(wavlist, &QAbstractItemView::doubleClicked, this, [this] { wavlistDblClick(); });

    fflcombo = new QComboBox(this);
    fflcombo->setObjectName(QStringLiteral("fflcombo"));
    fflcombo->setGeometry(152, 280, 169, 19);
    fflcombo->setFont(sansFont(11));
    fflcombo->setToolTip(QStringLiteral("Select A Fast File"));
    fflcombo->setEditable(false);
    // The same fixed-height delegate, so the box's drop-down lines match the sound list's.
    fflcombo->setItemDelegate(new FixedLineDelegate(fflcombo));
    fflcombo->setStyleSheet(QStringLiteral(
        "QComboBox { background: black; color: yellow; border: 1px solid #3a6a58; padding-left: 2px; }"
        "QComboBox QAbstractItemView { background: black; color: yellow; selection-background-color: #2a5a48;"
        " selection-color: yellow; }"));
    // activated fires only on a user's choice, not when the code sets the index to -1, so clearing
    // the box opens nothing.
    connect(fflcombo, &QComboBox::activated, this, [this] { fflcomboChange(); });

    // The sound list's popup menu; Play, Extract, Extract All and Import wait for a listed sound.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Builds a menu item with a Latin-1 caption and name and returns it, so each item can be kept
    // in its member.
    const auto item = [this](const char* name, const char* caption, bool enabled) {
        QAction* a = PopupMenu1->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        return a;
    };
    PLAYSound1 = item("PLAYSound1", "&Play Sound", false);
    PopupMenu1->addSeparator();
    Extract1 = item("Extract1", "&Extract", false);
    ExtractAll2 = item("ExtractAll2", "Extract &All...", false);
    Import1 = item("Import1", "&Import", false);
    // Shown beside the items; the keys themselves are the list's and the window's.
    for (const auto& [shown, sequence] : {std::pair{PLAYSound1, QKeySequence(Qt::Key_Space)},
                                         std::pair{Extract1, QKeySequence(Qt::CTRL | Qt::Key_E)},
                                         std::pair{Import1, QKeySequence(Qt::CTRL | Qt::Key_I)}}) {
        shown->setShortcut(sequence);
        // With a widget context, the shortcut fires only while the menu itself has focus, so the
        // list and the window handle these keys without a second trigger.
        shown->setShortcutContext(Qt::WidgetShortcut);
    }
    PopupMenu1->addSeparator();
    Properties2 = item("Properties2", "&Properties", true);
    connect(PLAYSound1, &QAction::triggered, this, &Tmainform::wavlistDblClick);
    connect(Extract1, &QAction::triggered, this, &Tmainform::extractClick);
    connect(Import1, &QAction::triggered, this, &Tmainform::importClick);
    connect(ExtractAll2, &QAction::triggered, this, &Tmainform::ExtractAll1Click);
    connect(Properties2, &QAction::triggered, this, &Tmainform::Properties1Click);
    connect(wavlist, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The enabled state is refreshed just before each popup, so it matches the listing at the
        // moment of the right click.
        PopupMenu1Popup();
        popupMenu(PopupMenu1, wavlist->viewport()->mapToGlobal(at));
    });
}

void Tmainform::setWavlistShowHint(bool show) {
    // The hint shows only while a fast file is listed; an empty string removes the tooltip.
    wavlist->setToolTip(show ? QString::fromLatin1(kWavlistHint) : QString());
}

void Tmainform::PopupMenu1Popup() {
    // count includes lines the filter hides, so the items stay enabled even when the filter shows
    // no line.
    const bool any = wavlist->count() > 0;
    PLAYSound1->setEnabled(any);
    Import1->setEnabled(any);
    Extract1->setEnabled(any);
    ExtractAll2->setEnabled(any);
}

} // namespace yp
