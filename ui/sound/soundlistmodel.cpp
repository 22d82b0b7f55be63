/*
 * Presents the session's listing as a list model. The row count rows_ grows one line at a time
 * from session signals, while names, verdicts and durations are read from session_.listing() on
 * every data call. Opening a file, starting a listing or resetting the view empties the model
 * through a model reset. Each sound listed appends one row, and the end of the listing sets
 * marked_ so that verdicts start to count. SoundFilterModel filters rows by displayed name,
 * without regard to case.
 */
#include "ui/sound/soundlistmodel.hpp"

#include "game/gamesession.hpp"
#include "ui/game/sessionsignals.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/duration.hpp"

#include <QStringList>
#include <algorithm>

namespace yp {

SoundListModel::SoundListModel(GameSession& session, SessionSignals& events, QObject* parent)
    : QAbstractListModel(parent), session_(session) {
    connect(&events, &SessionSignals::openStartedSignal, this, &SoundListModel::clear);
    connect(&events, &SessionSignals::listingStartedSignal, this, &SoundListModel::clear);
    connect(&events, &SessionSignals::soundListedSignal, this, &SoundListModel::appendLine);
    connect(&events, &SessionSignals::listingFinishedSignal, this, &SoundListModel::markUnready);
    connect(&events, &SessionSignals::viewResetSignal, this, &SoundListModel::clear);
}

int SoundListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant SoundListModel::data(const QModelIndex& index, int role) const {
    const SessionListing& listing = session_.listing();
    // Both bounds are checked, so a row beyond rows_ or beyond the listing's records returns an
    // empty QVariant.
    if (!index.isValid() || index.row() >= rows_ || std::size_t(index.row()) >= listing.wavrec.size()) return {};
    const std::size_t row = std::size_t(index.row());
    if (role == Qt::DisplayRole) return fromGame(listing.wavrec[row].name);
    // Until the listing is complete, no line is marked.
    const bool judged = marked_ && row < listing.verdicts.size();
    // A row without a verdict, and any row before marking, counts as ready; for example, 5
    // verdicts for 8 rows leave rows 5..7 unmarked.
    const bool ready = !judged || listing.verdicts[row].ready();
    switch (role) {
    case GameReadyRole:
        return ready;
    case ReasonsRole: {
        QStringList reasons;
        if (!ready)
            for (const std::string& reason : listing.verdicts[row].reasons) reasons << QString::fromStdString(reason);
        return reasons;
    }
    case Qt::DecorationRole:
        return ready ? QVariant() : QVariant(warning_);
    case Qt::ToolTipRole: {
        // The whole name, which a narrow list cuts short, and how long the sound plays.
        const WavRec& rec = listing.wavrec[row];
        // With a path, the tip joins path and name with a backslash; for example, path "sounds"
        // and name "a.wav" give "sounds\a.wav".
        QString tip = rec.path.empty() ? fromGame(rec.name) : fromGame(rec.path) + QLatin1Char('\\') + fromGame(rec.name);
        if (row < listing.verdicts.size()) {
            const QString duration = durationText(listing.verdicts[row].facts);
            if (!duration.isEmpty()) tip += QStringLiteral("\n") + duration;
        }
        if (ready) return tip;
        // The reasons come from ReasonsRole, so the tooltip and that role always list the same
        // reasons.
        return tip + QStringLiteral("\nThe game will not play this sound:\n") +
               data(index, ReasonsRole).toStringList().join(QLatin1Char('\n'));
    }
    default:
        return {};
    }
}

void SoundListModel::clear() {
    // Nothing is reset when there are no rows and no marks, so back-to-back signals such as open
    // and listing start cause at most one reset.
    if (rows_ == 0 && !marked_) return;
    beginResetModel();
    rows_ = 0;
    marked_ = false;
    endResetModel();
}

void SoundListModel::appendLine() {
    // The new row goes at index rows_, the end, so the n-th listed sound becomes row n - 1.
    beginInsertRows(QModelIndex(), rows_, rows_);
    ++rows_;
    endInsertRows();
}

void SoundListModel::markUnready() {
    marked_ = true;
    // Only rows that have verdicts are signalled; for example, 8 rows and 5 verdicts signal rows
    // 0..4. DisplayRole is left out because marking does not change names.
    const int judged = std::min(rows_, int(session_.listing().verdicts.size()));
    if (judged > 0)
        emit dataChanged(index(0), index(judged - 1),
                         {Qt::DecorationRole, Qt::ToolTipRole, GameReadyRole, ReasonsRole});
}

SoundFilterModel::SoundFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setFilterRole(Qt::DisplayRole);
}

// A fixed string is matched literally, not as a wildcard or regular expression.
void SoundFilterModel::setFilterText(const QString& text) { setFilterFixedString(text); }

} // namespace yp
