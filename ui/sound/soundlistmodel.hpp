#pragma once
// The sounds of the open fast file as an item model: one line per sound the session has listed,
// in the listing's order, so a line's row is its sound's index in the listing. It follows the
// session on its own: emptied when a fast file starts opening or the view is reset, a line added
// as each sound is listed, and once the listing is complete each sound the game will not play
// marked. The filter over it is a SoundFilterModel.

#include <QAbstractListModel>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QString>

namespace yp {

class GameSession;
class SessionSignals;

class SoundListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        // Whether the game plays the sound: true until the listing is complete and said otherwise.
        GameReadyRole = Qt::UserRole + 1,
        // Why the game will not play it, one reason a string (empty for a game-ready sound).
        ReasonsRole,
    };

    SoundListModel(GameSession& session, SessionSignals& events, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The sound's name (display); for a sound the game will not play, the warning icon
    // (decoration) and its reasons under a heading (tooltip).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The icon that marks a sound the game will not play.
    void setWarningIcon(const QIcon& icon) { warning_ = icon; }

private:
    void clear();
    void appendLine();
    void markUnready();

    GameSession& session_;
    int rows_ = 0;
    bool marked_ = false;
    QIcon warning_;
};

// The lines of a SoundListModel whose sound's name holds the filter text, in any case; an empty
// text passes every line. Lines listed while a text is set are filtered as they arrive.
class SoundFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit SoundFilterModel(QObject* parent);

    void setFilterText(const QString& text);
};

} // namespace yp
