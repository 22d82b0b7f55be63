/*
 * Provides a window listing every sound indexed from the game's fast files, with a search box and
 * actions on the selected row. GameSoundsModel holds the indexed sounds alongside a case-folded
 * search key per row. GameSoundsFilter keeps the rows whose key contains the search and sorts by
 * SortRole. TGameSounds rebuilds the index on a program-made show or on Refresh, and maps the
 * table's selection back through the filter to a model row. Play and Extract read the sound again
 * only after checking that its fast file still lists it where the index says. Replace Everywhere
 * builds a one-sound pack in a work folder, plans it, shows the plan, writes it, then deletes the
 * folder and reloads.
 */
#include "ui/sound/gamesoundsform.hpp"

#include "fastfile/listing.hpp"
#include "mods/library.hpp"
#include "mods/pack.hpp"
#include "mods/sha256.hpp"
#include "mods/transaction.hpp"
#include "platform/files.hpp"
#include "platform/soundservice.hpp"
#include "sound/extract.hpp"
#include "sound/gameready.hpp"
#include "sound/importer.hpp"
#include "sound/wavimage.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/fastfile/openfastfile.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/progress.hpp"
#include "ui/platform/rememberedplaces.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/changelist.hpp"
#include "ui/sound/preparechoices.hpp"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

namespace yp {

namespace {

// Digits grouped with commas whatever the system locale, e.g. 48000 gives "48,000".
QString grouped(std::int64_t n) { return QLocale(QLocale::English).toString(qlonglong(n)); }
QString text(const std::string& utf8) { return QString::fromStdString(utf8); }
// The singular word is used only for n == 1, so 0 reads "0 copies" and 3 reads "3 copies".
QString count(std::size_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(grouped(std::int64_t(n)), QString::fromLatin1(n == 1 ? one : many));
}

// Used three ways: as the search key, as the tooltip, and as part of the key that finds the
// selected sound again after a reload.
QString internalName(const mods::IndexedSound& s) { return text(s.internalName()); }

} // namespace

// ---- The table --------------------------------------------------------------------------------

GameSoundsModel::GameSoundsModel(QObject* parent) : QAbstractTableModel(parent) {}

// Resets the whole model. search_ is rebuilt in step with sounds_, so search_[i] is always the key
// of sounds_[i], and data() reads both by the same row.
void GameSoundsModel::setSounds(std::vector<mods::IndexedSound> sounds) {
    beginResetModel();
    sounds_ = std::move(sounds);
    search_.clear();
    search_.reserve(sounds_.size());
    for (const mods::IndexedSound& s : sounds_) search_.push_back(internalName(s).toCaseFolded());
    endResetModel();
}

// A valid parent has no children: the model is a flat table.
int GameSoundsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(sounds_.size()); }
int GameSoundsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant GameSoundsModel::data(const QModelIndex& index, int role) const {
    // An invalid index, or a row past sounds_, gets an empty variant.
    if (!index.isValid() || index.row() >= int(sounds_.size())) return {};
    const mods::IndexedSound& s = sounds_[std::size_t(index.row())];
    // The search key is given whatever the column, which lets the filter test column 0 alone.
    if (role == SearchRole) return search_[std::size_t(index.row())];
    const int column = index.column();
    // Length and Copies sort as numbers, because their displayed grouped text would put "9,000"
    // after "10,000". Every other column sorts by its display text.
    if (role == SortRole) {
        switch (column) {
        case kLength: return qlonglong(s.length);
        case kCopies: return qlonglong(s.copies);
        default: break;
        }
        return data(index, Qt::DisplayRole);
    }
    if (role == Qt::DisplayRole) {
        switch (column) {
        case kFastFile: return text(s.fastFile);
        case kName: return text(s.name);
        case kPath: return text(s.path);
        case kLength: return grouped(s.length);
        case kFormat: return text(s.format);
        // An empty verdict means the game plays the sound, which shows as "Yes"; otherwise the
        // reasons are shown.
        case kVerdict: return s.verdict.empty() ? QStringLiteral("Yes") : text(s.verdict);
        case kCopies: return qlonglong(s.copies);
        default: return {};
        }
    }
    // The warning mark appears only in the Game-Ready cell of an unready row. warning_ is whatever
    // setWarningIcon last gave.
    if (role == Qt::DecorationRole && column == kVerdict && !s.verdict.empty()) return warning_;
    if (role == Qt::TextAlignmentRole && (column == kLength || column == kCopies))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole) {
        if (column == kVerdict && !s.verdict.empty()) return QStringLiteral("The game will not play this sound:\n") + text(s.verdict);
        // The copies tooltip appears only when the sound lives in more than one place. Every other
        // cell falls through to the internal name.
        if (column == kCopies && s.copies > 1)
            return QStringLiteral("The same sound lives in %1 places of the game").arg(s.copies);
        return internalName(s);
    }
    return {};
}

QVariant GameSoundsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and roles other than display text are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case kFastFile: return QStringLiteral("Fast File");
    case kName: return QStringLiteral("Name");
    case kPath: return QStringLiteral("Path");
    case kLength: return QStringLiteral("Length");
    case kFormat: return QStringLiteral("Format");
    case kVerdict: return QStringLiteral("Game-Ready");
    case kCopies: return QStringLiteral("Copies");
    default: return {};
    }
}

GameSoundsFilter::GameSoundsFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    // Sorting uses SortRole, so the numeric columns sort by their numbers.
    setSortRole(GameSoundsModel::SortRole);
}

void GameSoundsFilter::setSearch(const QString& text) {
    // The search and the keys are both case-folded, so matching ignores case. invalidateFilter
    // runs filterAcceptsRow again for every row.
    search_ = text.toCaseFolded();
    invalidateFilter();
}

bool GameSoundsFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    // An empty search keeps every row; otherwise a row stays when its key contains the search
    // anywhere.
    if (search_.isEmpty()) return true;
    return sourceModel()->index(sourceRow, 0, sourceParent).data(GameSoundsModel::SearchRole).toString().contains(search_);
}

// ---- The list of what Replace Everywhere writes -----------------------------------------------

TReplaceEverywhere::TReplaceEverywhere(AppContext& ctx, const mods::Plan& plan, const QString& soundName,
                                       const QString& wavName, bool unready, QWidget* parent)
    : QDialog(parent), ctx_(ctx), unready_(unready) {
    setObjectName(QStringLiteral("replaceeverywhere"));
    setWindowTitle(QStringLiteral("Replace Everywhere"));
    setModal(true);

    // The set counts distinct fast files for the intro, however many copies each one holds.
    std::set<std::string> fastFiles;
    for (const mods::PlannedSound& w : plan.writes) fastFiles.insert(w.sound.fastFile);
    intro = new QLabel(this);
    intro->setObjectName(QStringLiteral("intro"));
    intro->setWordWrap(true);
    intro->setText(QStringLiteral("%1 goes in place of %2 of %3 in %4. The change is one sound pack, which comes off again "
                                  "like any other:")
                       .arg(wavName, count(plan.writes.size(), "copy", "copies"), soundName,
                            count(fastFiles.size(), "fast file", "fast files")));

    changelist = new QTreeWidget(this);
    changelist->setObjectName(QStringLiteral("changelist"));
    changelist->setColumnCount(5);
    changelist->setHeaderLabels({QStringLiteral("Fast File"), QStringLiteral("Index"), QStringLiteral("Sound"),
                                 QStringLiteral("Old Length"), QStringLiteral("New Length")});
    changelist->setRootIsDecorated(false);
    // Rows are uniform here, unlike in changelist::setUp, because this list has no wrapped reasons
    // column.
    changelist->setUniformRowHeights(true);
    changelist->setSelectionMode(QAbstractItemView::NoSelection);
    changelist->setAlternatingRowColors(true);
    changelist->setFocusPolicy(Qt::NoFocus);
    for (const mods::PlannedSound& w : plan.writes) {
        auto* row = new QTreeWidgetItem(changelist);
        row->setText(0, text(w.sound.fastFile));
        row->setText(1, QString::number(w.sound.index));
        row->setText(2, text(w.sound.name));
        // The tooltip gives the full internal name, path and name joined by a backslash, or just
        // the name when there is no path.
        row->setToolTip(2, text(w.sound.path.empty() ? w.sound.name : w.sound.path + "\\" + w.sound.name));
        row->setText(3, grouped(w.oldLength));
        row->setText(4, grouped(w.newLength));
        // The index and both lengths are right-aligned.
        for (int c : {1, 3, 4}) row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Each column is sized to its contents plus 16 pixels, so the right-aligned numbers do not
    // touch the next column.
    for (int c = 0; c < 5; ++c) {
        changelist->resizeColumnToContents(c);
        changelist->setColumnWidth(c, changelist->columnWidth(c) + 16);
    }
    changelist->header()->setStretchLastSection(true);

    convertbox = new QCheckBox(QStringLiteral("&Convert the sound: the game would not play it as it is"), this);
    convertbox->setObjectName(QStringLiteral("convertbox"));
    convertbox->setChecked(true);
    // Shown only for a sound the game would not play; it starts ticked.
    convertbox->setVisible(unready_);
    choices = new PrepareChoices(true, this);

    buttons = changelist::okCancel(this);
    changelist::layOut(this, intro, changelist, {convertbox, choices, buttons});
    changelist::fitDialog(this, changelist, 560, 900, 380);
}

// False for a game-ready sound, even though the hidden box is ticked.
bool TReplaceEverywhere::convert() const { return unready_ && convertbox->isChecked(); }

prepare::Options TReplaceEverywhere::preparation() const { return choices->options(); }

void TReplaceEverywhere::accept() {
    // Returning keeps the dialog open, and remember() is skipped, so the preparation choices are
    // stored only when OK goes through.
    if (unready_ && !convertbox->isChecked()) {
        ctx_.dialogs().error(this, QStringLiteral("The game would not play the sound as it is: tick \"Convert the sound\" "
                                                  "to put it in converted, or Cancel. Nothing was written."));
        return;
    }
    choices->remember();
    QDialog::accept();
}

// ---- The window -------------------------------------------------------------------------------

TGameSounds::TGameSounds(AppContext& ctx) : QWidget(nullptr, Qt::Window), ctx_(ctx) {
    setObjectName(QStringLiteral("GameSounds"));
    setWindowTitle(QStringLiteral("Game Sounds"));

    model_ = new GameSoundsModel(this);
    // The same mark the main window's sound list gives a sound the game will not play.
    model_->setWarningIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    filter_ = new GameSoundsFilter(this);
    filter_->setSourceModel(model_);

    search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("search"));
    search->setPlaceholderText(QStringLiteral("Part of a name or internal path, e.g. scream or Env\\Colony"));
    search->setClearButtonEnabled(true);
    auto* searchLabel = new QLabel(QStringLiteral("&Search:"), this);
    searchLabel->setBuddy(search);
    // Each change of the search filters the rows again, then updates the "Showing N of ..."
    // summary and the buttons, since the selected row may now be hidden.
    connect(search, &QLineEdit::textChanged, this, [this](const QString& t) {
        filter_->setSearch(t);
        updateSummary();
        updateButtons();
    });

    table = new QTableView(this);
    table->setObjectName(QStringLiteral("table"));
    table->setModel(filter_);
    table->setSortingEnabled(true);
    table->sortByColumn(-1, Qt::AscendingOrder);  // the game's order until a header is clicked
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // Rows get a fixed height of one text line plus 6 pixels.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Judged by the first rows only: the table may hold a whole game.
    table->horizontalHeader()->setResizeContentsPrecision(200);
    // A double click, or Enter on the selected row, plays it.
    connect(table, &QTableView::activated, this, [this] { play(); });
    // The buttons follow the selection, since current() needs a selected current row.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateButtons(); });
    // Rows the search hides leave the selection without a selection signal.
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, [this] { updateButtons(); });
    // Sorting (a layout change) and a reload (a reset) can move or drop the selection. A change of
    // current row alone can also change what current() gives.
    connect(filter_, &QAbstractItemModel::layoutChanged, this, [this] { updateButtons(); });
    connect(filter_, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });

    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));

    // Makes a named button wired to a void member slot. Refresh and Close are made by hand below
    // because reload() returns bool and close() belongs to QWidget.
    const auto button = [this](const char* name, const QString& caption, void (TGameSounds::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    playbutton = button("playbutton", QStringLiteral("&Play"), &TGameSounds::play);
    extractbutton = button("extractbutton", QStringLiteral("&Extract\u2026"), &TGameSounds::extract);
    showbutton = button("showbutton", QStringLiteral("Show in &Fast File"), &TGameSounds::showInFastFile);
    replacebutton = button("replacebutton", QStringLiteral("&Replace Everywhere\u2026"), &TGameSounds::replaceEverywhere);
    refreshbutton = new QPushButton(QStringLiteral("Refres&h"), this);
    refreshbutton->setObjectName(QStringLiteral("refreshbutton"));
    connect(refreshbutton, &QPushButton::clicked, this, [this] { reload(); });
    closebutton = new QPushButton(QStringLiteral("&Close"), this);
    closebutton->setObjectName(QStringLiteral("closebutton"));
    connect(closebutton, &QPushButton::clicked, this, &QWidget::close);
    // "Show in Fast File" has F, so Refresh takes its last letter (and F5, as elsewhere).
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, [this] { reload(); });
    // Escape closes the window here, the way it closes a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(search, 1);
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {playbutton, extractbutton, showbutton, replacebutton}) actions->addWidget(b);
    actions->addStretch(1);
    actions->addWidget(refreshbutton);
    actions->addWidget(closebutton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table, 1);
    layout->addWidget(summary);
    layout->addLayout(actions);

    resize(1000, 600);
    // Run once with the table still empty, so the four action buttons start disabled.
    updateButtons();
}

void TGameSounds::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows the program asks for reindex. A spontaneous show, such as restoring from
    // minimised, comes from the window system and keeps the list as it is.
    if (!event->spontaneous()) reload();
}

bool TGameSounds::reload() {
    // A reload asked for while another is under way returns false at once instead of nesting.
    if (loading_) return false;
    loading_ = true;
    // dir_ is read again on each reload, and fastFilePath() joins paths onto it later.
    dir_ = ctx_.session().fastFileFolder();
    mods::IndexRefresh refreshed;
    std::vector<mods::IndexedSound> sounds;
    // With no folder known, guarded never runs and done stays false; the empty-folder branch below
    // then explains why.
    const bool done = !dir_.empty() && guarded(ctx_.dialogs(), this, [&] {
        mods::Library library;
        mods::GameIndex index(library, dir_);
        WorkProgress progress(this, QStringLiteral("indexprogress"), QStringLiteral("Indexing Game Sounds"),
                              QStringLiteral("Reading the sounds of the game's fast files..."));
        refreshed = index.refresh([&progress](std::size_t done, std::size_t total, const std::string&) {
            // A total of 0 counts as finished (1.0) rather than dividing by zero. advance's result
            // is handed back to refresh, and a stopped refresh shows up as refreshed.cancelled.
            return progress.advance(total == 0 ? 1.0 : double(done) / double(total));
        });
        sounds = index.find({});
    });
    // Cleared before any message box below, so a Refresh pressed afterwards is not refused.
    loading_ = false;
    if (dir_.empty()) {
        ctx_.dialogs().message(this, QStringLiteral("No game folder is known yet: choose it under Options > Avp Paths."));
        return false;
    }
    if (!done) return false;
    for (const std::string& problem : refreshed.problems)
        ctx_.AppendLog(QStringLiteral("Game Sounds: ") + fromPath(problem));
    // The selection is remembered as internal name plus "@" plus fast file, because row numbers
    // and the sound current() points into both change when setSounds replaces the vector.
    const QString selected = current() ? internalName(*current()) + QLatin1Char('@') + text(current()->fastFile) : QString();
    const bool first = model_->rowCount() == 0;
    model_->setSounds(std::move(sounds));
    // Columns are fitted only when the table was empty before, so widths set by hand survive later
    // reloads.
    if (first) fitColumns();
    // Must come before the notes below, which append to the summary's text.
    updateSummary();
    if (!refreshed.problems.empty()) {
        summary->setText(summary->text() + QStringLiteral("; %1 could not be read (see View > Log)")
                                               .arg(count(refreshed.problems.size(), "fast file", "fast files")));
        QStringList lines;
        for (const std::string& p : refreshed.problems) lines << fromPath(p);
        summary->setToolTip(lines.join(QLatin1Char('\n')));
    } else {
        summary->setToolTip({});
    }
    if (refreshed.cancelled) summary->setText(summary->text() + QStringLiteral("; indexing stopped, Refresh reads the rest"));
    // The sound selected before stays selected.
    for (int row = 0; !selected.isEmpty() && row < filter_->rowCount(); ++row) {
        const mods::IndexedSound& s = model_->sound(filter_->mapToSource(filter_->index(row, 0)).row());
        if (internalName(s) + QLatin1Char('@') + text(s.fastFile) == selected) {
            table->selectRow(row);
            break;
        }
    }
    updateButtons();
    return true;
}

void TGameSounds::fitColumns() {
    // Each column as wide as its header and the rows it shows first; the paths, the longest
    // texts, take what is left of the window's width as it is resized.
    QHeaderView* header = table->horizontalHeader();
    // A one-off fit to contents, judged over the first 200 rows as set in the constructor; the
    // user may resize afterwards.
    header->resizeSections(QHeaderView::ResizeToContents);
    // A long reason is read in its tooltip rather than pushing the copies out of sight.
    const int em = table->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // The Game-Ready column is capped at 14 widths of "M", e.g. 112 pixels with an 8-pixel M.
    table->setColumnWidth(GameSoundsModel::kVerdict, std::min(table->columnWidth(GameSoundsModel::kVerdict), 14 * em));
    header->setSectionResizeMode(GameSoundsModel::kPath, QHeaderView::Stretch);
}

void TGameSounds::updateSummary() {
    // Counts over every indexed sound, not only the rows the search shows.
    std::set<std::string> fastFiles;
    std::size_t copied = 0;
    for (const mods::IndexedSound& s : model_->sounds()) {
        fastFiles.insert(s.fastFile);
        if (s.copies > 1) ++copied;
    }
    const QString all = QStringLiteral("%1 in %2; %3 in more than one place")
                            .arg(count(model_->rowCount(), "sound", "sounds"), count(fastFiles.size(), "fast file", "fast files"),
                                 count(copied, "sound lives", "sounds live"));
    // When the filter hides nothing, the plain summary is shown; otherwise it becomes "Showing N
    // of <summary>".
    if (filter_->rowCount() == model_->rowCount()) summary->setText(all);
    else
        summary->setText(QStringLiteral("Showing %1 of %2").arg(grouped(filter_->rowCount())).arg(all));
}

void TGameSounds::updateButtons() {
    // All four actions need a selected sound; Refresh and Close are always available.
    const bool any = current() != nullptr;
    for (QPushButton* b : {playbutton, extractbutton, showbutton, replacebutton}) b->setEnabled(any);
}

const mods::IndexedSound* TGameSounds::current() const {
    const QModelIndex at = table->selectionModel()->currentIndex();
    // The current index counts only when its row is also selected: a current index left on an
    // unselected row gives no sound.
    if (!at.isValid() || !table->selectionModel()->isRowSelected(at.row(), QModelIndex())) return nullptr;
    const QModelIndex source = filter_->mapToSource(at);
    if (!source.isValid()) return nullptr;
    // Points into the model's vector, so it is good only until the next setSounds.
    return &model_->sound(source.row());
}

// Built from dir_ as it was at the last reload.
std::string TGameSounds::fastFilePath(const mods::IndexedSound& s) const { return files::join(dir_, s.fastFile); }

std::optional<std::string> TGameSounds::readCurrent(const mods::IndexedSound& s) {
    const std::string path = fastFilePath(s);
    std::optional<std::string> bytes;
    bool changed = false;
    // Lists the fast file again and checks that the entry at s.index still has the indexed name
    // and path. An index past the end or a mismatch marks the file as changed and reads nothing. A
    // failure inside gives no bytes.
    if (!guarded(ctx_.dialogs(), this, [&] {
            const File file(path, File::Mode::Read);
            const SoundListing listing = listSounds(file, path);
            if (s.index >= listing.recs.size() || latin1ToUtf8(listing.recs[s.index].name) != s.name ||
                latin1ToUtf8(listing.recs[s.index].path) != s.path) {
                changed = true;
                return;
            }
            bytes = extract::readSound(path, listing.recs[s.index].offset, listing.recs[s.index].length);
        }))
        return std::nullopt;
    // The list is read again. bytes stays empty, so callers stop; s may point into the replaced
    // vector after this reload, so callers must not use it.
    if (changed) {
        ctx_.dialogs().message(this, QStringLiteral("%1 changed since the list was made: the list is read again.")
                                         .arg(text(s.fastFile)));
        reload();
    }
    return bytes;
}

void TGameSounds::play() {
    const mods::IndexedSound* s = current();
    if (!s) return;
    const std::optional<std::string> bytes = readCurrent(*s);
    if (!bytes) return;
    // The bytes are copied into the unsigned-char vector that playMemory takes.
    ctx_.sound().playMemory(std::vector<unsigned char>(bytes->begin(), bytes->end()));
}

void TGameSounds::extract() {
    const mods::IndexedSound* s = current();
    if (!s) return;
    // The name is copied before readCurrent, because a reload inside it can replace the vector s
    // points into.
    const std::string name = s->name;
    const std::optional<std::string> bytes = readCurrent(*s);
    if (!bytes) return;
    FileDialogOptions options;
    options.title = QStringLiteral("Save Sound To File");
    options.fileName = text(name);
    options.filter = QStringLiteral("Sound (*.wav)|*.wav");
    options.defaultExt = QStringLiteral("wav");
    options.overwritePrompt = true;
    options.folder = rememberedFolder(PlaceKind::ExtractTargets, QDir::homePath());
    const std::optional<QString> chosen = ctx_.dialogs().saveFile(this, options);
    if (!chosen) return;
    // The folder of the file chosen is remembered for the next Extract.
    rememberFileFolder(PlaceKind::ExtractTargets, *chosen);
    // The file is written with files::atomicWrite, not written in place.
    guarded(ctx_.dialogs(), this, [&] { files::atomicWrite(toPath(*chosen), *bytes); });
}

void TGameSounds::showInFastFile() {
    const mods::IndexedSound* s = current();
    if (!s) return;
    // Sends the full fast file path and the sound's listing index; what the receiver does with
    // them is up to it.
    emit showInFastFileRequested(fromPath(fastFilePath(*s)), int(s->index));
}

void TGameSounds::replaceEverywhere() {
    const mods::IndexedSound* chosenSound = current();
    if (!chosenSound) return;
    // A copy, because the dialogs and the reload below can replace the model's vector that
    // current() points into.
    const mods::IndexedSound s = *chosenSound;
    // An empty sha means the index could not read this sound; its verdict holds why.
    if (s.sha.empty()) {
        ctx_.dialogs().error(this, QStringLiteral("%1 of %2 cannot be read: %3").arg(text(s.name), text(s.fastFile), text(s.verdict)));
        return;
    }
    FileDialogOptions options;
    options.title = QStringLiteral("Select Sound To Put In Every Copy");
    options.filter = QStringLiteral("Sound Files (*.wav)|*.wav");
    options.defaultExt = QStringLiteral("wav");
    options.folder = rememberedFolder(PlaceKind::Wavs, QDir::homePath());
    const std::optional<QString> picked = ctx_.dialogs().openFile(this, options);
    if (!picked) return;
    rememberFileFolder(PlaceKind::Wavs, *picked);
    const std::string wav = toPath(*picked);
    const QString wavName = fromPath(files::fileName(wav));

    // The library is emplaced inside the guarded block, so whatever its construction throws is
    // handled there with the rest.
    std::optional<mods::Library> library;
    std::string folder;
    // Removes the temporary pack folder and does nothing until the folder has been named. The
    // error_code overload keeps a failed removal from throwing.
    const auto cleanup = [&folder] {
        if (folder.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    };
    mods::Plan plan;
    std::unique_ptr<mods::OpenedPack> pack;
    bool unready = false;
    // The sound goes in as a pack of one everywhere-entry, made in the user's work folder.
    const bool planned = guarded(ctx_.dialogs(), this, [&] {
        library.emplace();
        const File file(wav, File::Mode::Read);
        const wavimage::WavImage image = wavimage::examine(file);
        const std::string sha = mods::sha256OfImage(file, image);
        // Decides both install.convert and whether the dialog shows its convert box.
        unready = !gameready::checkFile(wav).ready();
        std::error_code ec;
        std::filesystem::create_directories(library->workFolder(), ec);
        // The folder name joins the first 16 characters of the WAV's sha with a random number, so
        // two runs with the same WAV do not collide.
        folder = files::join(library->workFolder(), "everywhere-" + sha.substr(0, 16) + "-" +
                                                        std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder, ec);
        // The work folder's own create_directories error is not checked; a failure there shows up
        // through this second call, whose ec is checked.
        if (ec) throw IoError("create", folder, ec.message());
        std::filesystem::copy_file(wav, files::join(folder, "sound.wav"), ec);
        if (ec) throw IoError("copy", wav, ec.message());
        mods::Manifest manifest;
        manifest.format = mods::kManifestFormat;
        manifest.name = s.name + " everywhere";
        manifest.version = sha.substr(0, 8);
        manifest.description = "Every copy of " + s.internalName() + " replaced by " + files::fileName(wav);
        mods::PackSound entry;
        // An everywhere entry names the sound it replaces by originalSha, the indexed sound's sha,
        // rather than by fast file and path.
        entry.everywhere = true;
        entry.originalSha = s.sha;
        entry.sha = sha;
        entry.file = "sound.wav";
        manifest.sounds.push_back(entry);
        // The manifest is written with files::atomicWrite into the pack folder before OpenedPack
        // opens that folder.
        files::atomicWrite(files::join(folder, mods::kManifestName), mods::manifestText(manifest));
        pack = std::make_unique<mods::OpenedPack>(folder, library->workFolder());
        mods::InstallOptions install;
        install.convert = unready;
        plan = mods::planInstall(*library, dir_, *pack, install);
    });
    if (!planned) {
        // On every way out, pack is reset before cleanup, so the OpenedPack is gone before its
        // folder is removed.
        pack.reset();
        cleanup();
        return;
    }
    // Refusals are shown one per line, and nothing is written.
    if (!plan.writable()) {
        QStringList lines;
        for (const std::string& r : plan.refusals) lines << text(r);
        ctx_.dialogs().error(this, lines.join(QLatin1Char('\n')) + QStringLiteral("\nNothing was written."));
        pack.reset();
        cleanup();
        return;
    }
    // A plan with no file writes means every copy already holds this WAV.
    if (plan.op.files.empty()) {
        ctx_.dialogs().message(this, QStringLiteral("Every copy of %1 already holds %2: nothing to write.").arg(text(s.name), wavName));
        pack.reset();
        cleanup();
        return;
    }
    prepare::Options preparation;
    {
        TReplaceEverywhere changes(ctx_, plan, text(s.name), wavName, unready, this);
        if (changes.exec() != QDialog::Accepted) {
            pack.reset();
            cleanup();
            return;
        }
        preparation = changes.preparation();
    }
    // Prepared as asked: planned again, each copy matched to the sound it replaces.
    if (preparation.any()) {
        const bool replanned = guarded(ctx_.dialogs(), this, [&] {
            mods::InstallOptions install;
            install.convert = unready;
            install.prepare = preparation;
            plan = mods::planInstall(*library, dir_, *pack, install);
        });
        if (!replanned || !plan.writable()) {
            pack.reset();
            cleanup();
            return;
        }
    }

    mods::Written written;
    const bool done = guarded(ctx_.dialogs(), this, [&] {
        WorkProgress progress(this, QStringLiteral("replaceprogress"), QStringLiteral("Replace Everywhere"),
                              QStringLiteral("Writing %1 in place of %2...").arg(wavName, text(s.name)));
        // A total of 0 or less counts as finished. advance's result is handed back to carryOut,
        // which reports a stop in written.cancelled.
        written = mods::carryOut(*library, plan.op, [&progress](std::int64_t done, std::int64_t total) {
            return progress.advance(total <= 0 ? 1.0 : double(done) / double(total));
        });
    });
    // The pack and its folder go whether writing finished, failed or was stopped.
    pack.reset();
    cleanup();
    if (!done) return;
    std::set<std::string> fastFiles;
    // The distinct fast files actually written are counted and each is relisted below.
    for (const mods::FileWrite& f : plan.op.files) fastFiles.insert(f.path);
    // A stopped write is only logged; the restore point appears only on the finished path.
    if (written.cancelled) {
        ctx_.AppendLog(QStringLiteral("Replace Everywhere Of ") + text(s.name) + QStringLiteral(" Cancelled"));
    } else {
        ctx_.AppendLog(QStringLiteral("Replaced %1 Of %2 With %3 (Restore Point %4)")
                           .arg(count(plan.writes.size(), "Copy", "Copies"), text(s.name), wavName)
                           .arg(written.point));
        // What preparing the sound for the game's mix did, as the import logs it.
        for (const std::string& note : plan.notes)
            if (note.rfind("Prepared ", 0) == 0) ctx_.AppendLog(fromPath(note));
        // The main window lists its open fast file again when it was one of them.
        for (const std::string& path : fastFiles) ctx_.session().relistAfterWrite(path, openingHooks(ctx_, this));
        ctx_.dialogs().message(this, QStringLiteral("Replaced %1 of %2 in %3 with %4 (restore point %5). yowlpad-cli pack "
                                                    "remove \"%6\" puts them back.")
                                         .arg(count(plan.writes.size(), "copy", "copies"), text(s.name),
                                              count(fastFiles.size(), "fast file", "fast files"), wavName)
                                         .arg(written.point)
                                         .arg(text(s.name + " everywhere")));
    }
    // Runs after a finished write and after a stopped one, so the table shows the fast files as
    // they now are.
    reload();
}

} // namespace yp
