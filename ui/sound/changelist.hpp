#pragma once
// What every change list (Apply Sound Pack's, Sound Mods') shares: a list to read before
// anything is written, one row a sound, its last column saying whether the game plays the new
// sound — a tick and "Yes", or the warning mark and the reasons, wrapped in their row however
// long they are.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QDialogButtonBox;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;

namespace yp::changelist {

// Makes `list` a change list with these column captions; the last is the Game-Ready column.
void setUp(QTreeWidget* list, const QStringList& captions);

// The Game-Ready cell of `row` (the list's last column): a sound with no `reasons` is one the
// game plays. Gives whether it is.
bool showGameReady(QTreeWidgetItem* row, const QStringList& reasons);

// Once every row is in: each column as wide as its widest text and some room, so right-aligned
// lengths do not touch the next one; the reasons take what is left, wrapped, and never less
// than a readable width.
void fitColumns(QTreeWidget* list);

// Makes the list's rows pickable and adds "A/B..." to `buttons`: it, or a double-click on a
// row, calls `compare` with the row. The first row is picked.
void offerComparing(QTreeWidget* list, QDialogButtonBox* buttons, const QString& tip,
                    const std::function<void(int row)>& compare);

// OK and Cancel, wired to the dialog's accept() and reject().
QDialogButtonBox* okCancel(QDialog* dialog);

// The dialog's layout: `intro` above the list (which takes the room there is), then `below` in
// order. The buttons are left for the caller to add last.
QVBoxLayout* layOut(QDialog* dialog, QWidget* intro, QTreeWidget* list, const QList<QWidget*>& below);

// Wide enough for the list's columns (within `least` and `most`), `height` tall.
void fitDialog(QDialog* dialog, QTreeWidget* list, int least, int most, int height);

} // namespace yp::changelist
