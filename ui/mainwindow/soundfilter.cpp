// The filter box over the main window's sound list. The list's filter model shows the lines
// that pass; the list keeps counting lines by their index in the listing, hidden or not, which
// every sound operation relies on.
#include "ui/mainwindow/soundfilter.hpp"

#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/sound/soundlistmodel.hpp"

#include <QApplication>
#include <QKeyEvent>

namespace yp {

FilterBox::FilterBox(const QString& name, QWidget* parent, const QRect& place) : QLineEdit(parent) {
    setObjectName(name);
    setGeometry(place);
    setPlaceholderText(QStringLiteral("Filter"));
    setToolTip(QStringLiteral("Show only the sounds whose name holds this text (Esc clears)"));
    setFont(sansFont(11));
    setFrame(false);
    // Dressed as the fast-file box below the list, so the pair reads as one column.
    setStyleSheet(QStringLiteral("QLineEdit { background: black; color: yellow; border: 1px solid #3a6a58;"
                                 " padding: 0 2px; selection-background-color: #2a5a48; selection-color: yellow; }"));
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, QColor(150, 150, 60));
    setPalette(pal);
}

void FilterBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && onDown) {
        event->accept();
        onDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SoundList::keyboardSearch(const QString& search) {
    if (search.isEmpty() || count() == 0) return;
    // Keys typed in quick succession spell one name; a pause starts a new one.
    const bool more = typing_.isValid() && typing_.elapsed() < QApplication::keyboardInputInterval();
    typed_ = more ? typed_ + search : search;
    typing_.restart();
    // A name growing may stay on the line it found; a new one looks from the next line on.
    const int from = currentRow() < 0 ? 0 : (more ? currentRow() : currentRow() + 1);
    for (int i = 0; i < count(); ++i) {
        const int row = (from + i) % count();
        if (!isRowHidden(row) && lineText(row).startsWith(typed_, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            return;
        }
    }
}

void Tmainform::buildSoundFilter() {
    // In the top of the list's designed place; the list keeps the rest of it.
    wavfilter = new FilterBox(QStringLiteral("wavfilter"), this, QRect(wavlist->x(), kSoundListTop, wavlist->width(),
                                                                        kSoundFilterHeight));
    connect(wavfilter, &QLineEdit::textChanged, this, &Tmainform::wavfilterChange);
    wavfilter->onDown = [this] {
        wavlist->setFocus(Qt::OtherFocusReason);
        // The list takes the keys from here on at the line shown selected, or its first shown line.
        if (wavlist->currentRow() >= 0 && !wavlist->isRowHidden(wavlist->currentRow())) return;
        for (int row = 0; row < wavlist->count(); ++row)
            if (!wavlist->isRowHidden(row)) {
                wavlist->setCurrentRow(row);
                wavlistClick();
                return;
            }
    };
    // A fast file listed under a filter shows its first sound that passes, not a hidden one.
    connect(&ctx_.sessionSignals(), &SessionSignals::listingFinishedSignal, this, [this] { keepSelectionShown(); });
}

void Tmainform::wavfilterChange() {
    // Lines listed later while the text is there are filtered as they come, whoever lists them.
    soundFilter_->setFilterText(wavfilter->text());
    keepSelectionShown();
}

void Tmainform::keepSelectionShown() {
    const int current = wavlist->currentRow();
    if (current < 0 || !wavlist->isRowHidden(current)) return;
    // The sound operations act on the selected line: a hidden one would be changed unseen.
    for (int row = 0; row < wavlist->count(); ++row)
        if (!wavlist->isRowHidden(row)) {
            wavlist->setCurrentRow(row);
            wavlistClick();
            return;
        }
    wavlist->setCurrentRow(-1);
}

} // namespace yp
