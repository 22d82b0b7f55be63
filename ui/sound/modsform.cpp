/*
 * The Sound Mods window: it lists the packs installed in the game's fast file folder, the sounds
 * two packs both change, and the history of changes, and it starts installs, removals, restores
 * and a return to vanilla. refresh() opens the user's mods database only when one is present,
 * finishes a change cut short, then rebuilds all three lists. Each command first builds a
 * mods::Plan, shows it in Tmodchanges through confirm(), and only on OK hands it to write().
 * write() carries the plan out under a progress window, logs the result, calls refresh() and emits
 * fastFilesWritten. done() closes the database whenever the window closes.
 */
#include "ui/sound/modsform.hpp"

#include "mods/pack.hpp"
#include "mods/transaction.hpp"
#include "platform/files.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/progress.hpp"
#include "ui/platform/rememberedplaces.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/modchangesform.hpp"
#include "ui/sound/preparechoices.hpp"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace yp {

namespace {

// Column indexes of the three lists; each enum's last member is its column count, not a column.
enum PackColumn { kPosition, kName, kVersion, kAuthor, kSounds, kConflicts, kState, kPackColumns };
enum ConflictColumn { kConflictSound, kConflictFile, kWinner, kLosers, kConflictColumns };
enum HistoryColumn { kNumber, kTime, kWhat, kChanged, kHistoryColumns };

// How many sounds a tooltip names before it only counts the rest.
constexpr std::size_t kNamedInTip = 12;
// How many lines of what changed outside Yowlpad the window shows before it only counts the rest.
constexpr qsizetype kOutsideLinesShown = 4;

// Picks the word by n alone, so 1 gives "1 sound", while 0 and 3 give "0 sounds" and "3 sounds".
QString plural(std::size_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

// The fast file, the sound's index in it and its name, separated by spaces; used for the history
// tooltips.
QString soundText(const mods::SoundRef& s) {
    return QStringLiteral("%1 %2 %3").arg(fromPath(s.fastFile)).arg(s.index).arg(fromPath(s.name));
}

// A flat list with no expand markers, where a click selects one whole row at a time.
QTreeWidget* makeList(QWidget* parent, const char* name, const QStringList& headers) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setColumnCount(int(headers.size()));
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    return list;
}

// Fits each column to its widest text, with room to breathe; the last one takes what is left.
void fitColumns(QTreeWidget* list) {
    // Stops before the last column so the stretch set below can give it the rest; every other
    // column gets 14 pixels past its widest text.
    for (int c = 0; c + 1 < list->columnCount(); ++c) {
        list->resizeColumnToContents(c);
        list->setColumnWidth(c, list->columnWidth(c) + 14);
    }
    list->header()->setStretchLastSection(true);
}

// autoDefault is off so that Enter in the window does not press whichever of these buttons has
// focus.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// "3 sounds in 2 fast files"; "no sound" for a change that only records (a pack whose sounds
// later packs win, coming off).
QString sizeOf(const mods::Plan& plan) {
    // Counts the plan's sound writes and its op's files: 3 writes across 2 files give "3 sounds in
    // 2 fast files", and 1 in 1 gives "1 sound in 1 fast file".
    if (plan.writes.empty()) return QStringLiteral("no sound");
    return plural(plan.writes.size(), "sound", "sounds") + QStringLiteral(" in ") +
           plural(plan.op.files.size(), "fast file", "fast files");
}

} // namespace

// The user's mods for planning when they have none yet: an install is planned against an empty
// copy in a temporary folder, so that a look at a pack, a refusal or a Cancel leaves no database
// behind.
struct Tmodsform::Scratch {
    // The folder mkdtemp made; it is removed with everything in it when the Scratch goes.
    std::string folder;
    // Optional so that the destructor can close the database before its folder is deleted.
    std::optional<mods::Library> library;

    // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so it is given the string's own
    // writable data; a failure throws IoError with the errno it left.
    Scratch() {
        std::string made = (std::filesystem::temp_directory_path() / "yowlpad-plan-XXXXXX").string();
        if (!::mkdtemp(made.data())) throw IoError::fromErrno("create", made, errno);
        folder = made;
        library.emplace(folder);
    }
    ~Scratch() {
        // Closed before remove_all, so the database's files are no longer in use when they are
        // deleted; the error_code form keeps remove_all from throwing out of a destructor.
        library.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Builds the widgets and wires the buttons; the lists stay empty until refresh() fills them.
Tmodsform::Tmodsform(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("modsform"));
    setWindowTitle(QStringLiteral("Sound Mods"));
    setModal(true);

    intro = new QLabel(this);
    intro->setObjectName(QStringLiteral("intro"));
    intro->setWordWrap(true);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));

    // The installed packs, and what outside Yowlpad changed of them.
    auto* packPage = new QWidget(tabs);
    packlist = makeList(packPage, "packlist",
                        {QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("Author"),
                         QStringLiteral("Sounds"), QStringLiteral("Conflicts"), QStringLiteral("State")});
    outsidebox = new QWidget(packPage);
    outsidebox->setObjectName(QStringLiteral("outsidebox"));
    auto* warningIcon = new QLabel(outsidebox);
    // The same warning icon that refresh() later puts on the State of each pack changed outside
    // Yowlpad.
    warningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    warningIcon->setAlignment(Qt::AlignTop);
    outsidetext = new QLabel(outsidebox);
    outsidetext->setObjectName(QStringLiteral("outsidetext"));
    outsidetext->setWordWrap(true);
    // Selectable so that the paths in the warning can be copied.
    outsidetext->setTextInteractionFlags(Qt::TextSelectableByMouse);
    againbutton = makeButton(outsidebox, "againbutton", QStringLiteral("Install &Again..."));
    againbutton->setToolTip(QStringLiteral("Puts back the sounds of the pack that are no longer installed"));
    auto* outsideLayout = new QHBoxLayout(outsidebox);
    outsideLayout->setContentsMargins(0, 4, 0, 0);
    outsideLayout->addWidget(warningIcon, 0, Qt::AlignTop);
    outsideLayout->addWidget(outsidetext, 1);
    outsideLayout->addWidget(againbutton, 0, Qt::AlignTop);
    auto* packLayout = new QVBoxLayout(packPage);
    packLayout->addWidget(packlist, 1);
    packLayout->addWidget(outsidebox);
    tabs->addTab(packPage, QStringLiteral("Installed &Packs"));

    auto* conflictPage = new QWidget(tabs);
    conflictlist = makeList(conflictPage, "conflictlist",
                            {QStringLiteral("Sound"), QStringLiteral("Fast File"), QStringLiteral("Winner"),
                             QStringLiteral("Losers")});
    // Nothing acts on a conflict row, so rows cannot be selected.
    conflictlist->setSelectionMode(QAbstractItemView::NoSelection);
    auto* conflictLayout = new QVBoxLayout(conflictPage);
    conflictLayout->addWidget(conflictlist);
    tabs->addTab(conflictPage, QStringLiteral("Co&nflicts"));

    auto* historyPage = new QWidget(tabs);
    historylist = makeList(historyPage, "historylist",
                           {QStringLiteral("#"), QStringLiteral("Time"), QStringLiteral("What"), QStringLiteral("Sounds")});
    restorebutton = makeButton(historyPage, "restorebutton", QStringLiteral("R&estore..."));
    restorebutton->setToolTip(QStringLiteral("Puts the game's sounds back as they were right after the selected change"));
    auto* historyButtons = new QHBoxLayout;
    historyButtons->addStretch(1);
    historyButtons->addWidget(restorebutton);
    auto* historyLayout = new QVBoxLayout(historyPage);
    historyLayout->addWidget(historylist, 1);
    historyLayout->addLayout(historyButtons);
    tabs->addTab(historyPage, QStringLiteral("&History"));

    statusline = new QLabel(this);
    statusline->setObjectName(QStringLiteral("statusline"));
    statusline->setWordWrap(true);

    installbutton = makeButton(this, "installbutton", QStringLiteral("&Install..."));
    installbutton->setToolTip(QStringLiteral("Installs a sound pack from its archive (.zip, .7z, .rar) or its pack.json"));
    folderbutton = makeButton(this, "folderbutton", QStringLiteral("Install &Folder..."));
    folderbutton->setToolTip(QStringLiteral("Installs a sound pack from a folder"));
    removebutton = makeButton(this, "removebutton", QStringLiteral("&Remove..."));
    removebutton->setToolTip(QStringLiteral("Takes the selected pack off"));
    vanillabutton = makeButton(this, "vanillabutton", QStringLiteral("Back to &Vanilla..."));
    vanillabutton->setToolTip(QStringLiteral("Puts every fast file back to its original sounds; every pack comes off"));
    closebutton = makeButton(this, "closebutton", QStringLiteral("&Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(installbutton);
    buttons->addWidget(folderbutton);
    buttons->addWidget(removebutton);
    buttons->addStretch(1);
    buttons->addWidget(vanillabutton);
    buttons->addWidget(closebutton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(tabs, 1);
    layout->addWidget(statusline);
    layout->addLayout(buttons);

    connect(installbutton, &QPushButton::clicked, this, &Tmodsform::installArchive);
    connect(folderbutton, &QPushButton::clicked, this, &Tmodsform::installFolder);
    connect(againbutton, &QPushButton::clicked, this, &Tmodsform::installAgain);
    connect(removebutton, &QPushButton::clicked, this, &Tmodsform::removeSelected);
    connect(restorebutton, &QPushButton::clicked, this, &Tmodsform::restoreSelected);
    connect(vanillabutton, &QPushButton::clicked, this, &Tmodsform::backToVanilla);
    // Close rejects, which goes through done() and so closes the database.
    connect(closebutton, &QPushButton::clicked, this, &QDialog::reject);
    // Remove and Restore depend on what is selected, so both lists re-check the buttons whenever
    // their selection changes.
    connect(packlist, &QTreeWidget::itemSelectionChanged, this, &Tmodsform::updateButtons);
    connect(historylist, &QTreeWidget::itemSelectionChanged, this, &Tmodsform::updateButtons);

    resize(kWidth, kHeight);
}

Tmodsform::~Tmodsform() = default;

// Both OK and Cancel end up here, so resetting the library here covers every way the window
// closes.
void Tmodsform::done(int result) {
    // The database is not held open while the window is away.
    library_.reset();
    QDialog::done(result);
}

void Tmodsform::log(const QString& line) { ctx_.AppendLog(line); }

void Tmodsform::say(const QString& line) { statusline->setText(line); }

// Throws nothing away by halves: every list and member is cleared first, so a failure below leaves
// empty lists rather than stale ones.
void Tmodsform::refresh() {
    dir_ = ctx_.session().fastFileFolder();
    packs_.clear();
    states_.clear();
    packlist->clear();
    conflictlist->clear();
    historylist->clear();
    library_.reset();
    std::vector<mods::Conflict> conflicts;
    std::vector<mods::HistoryEntry> history;
    // With no game folder, library_ stays empty and updateButtons disables every command.
    if (dir_.empty()) {
        intro->setText(QStringLiteral("Yowlpad has not found the game yet: choose its folder with Options > Avp Paths."));
    } else {
        guarded(ctx_.dialogs(), this, [&] {
            std::optional<mods::Library> present = mods::Library::ifPresent();
            // No mods database yet: packs_ and history stay empty and library_ stays reset, so
            // Back to Vanilla is disabled until a first install makes one.
            if (!present) return;
            library_.emplace(std::move(*present));
            // A change cut short here (a crash, a kill) is completed first, as every command does;
            // only then is the folder waited for, should another Yowlpad be writing there.
            bool cutShort = false;
            {
                // Any row in the journal means a change did not finish; the statement sits in its
                // own scope so it is finished before recover() works on the same database.
                mods::Statement pending(library_->db(), "SELECT 1 FROM journal LIMIT 1");
                cutShort = pending.next();
            }
            if (cutShort) {
                try {
                    // Each line recover() reports goes to the log; a Refused recovery is logged
                    // too, and the listing below goes on.
                    for (const std::string& line : mods::recover(*library_, dir_)) log(fromPath(line));
                } catch (const Refused& e) {
                    log(fromPath(e.what()));
                }
            }
            // When game() finds no record for this folder, packs_ stays empty while history is
            // still read.
            if (const auto game = library_->game(dir_, false)) packs_ = mods::installedPacks(library_->db(), *game);
            history = mods::history(*library_, dir_);
        });
        // Run under its own guard so that a failure reading the fast files still leaves the packs
        // listed, each shown as Installed.
        guarded(ctx_.dialogs(), this, [&] { states_ = mods::packStates(dir_, packs_); });
        conflicts = mods::conflicts(packs_);
        const QString where = fromPath(dir_);
        intro->setText(packs_.empty()
                           ? QStringLiteral("No sound pack is installed in %1. Install... puts one in from the archive "
                                            "or folder it came in.").arg(where)
                           : QStringLiteral("Sound packs installed in %1, lowest first. Where two packs change the same "
                                            "sound, the later one wins.").arg(where));
    }

    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    QStringList outside;
    for (std::size_t k = 0; k < packs_.size(); ++k) {
        const mods::InstalledPack& p = packs_[k];
        // states_ can be shorter than packs_ when packStates failed; such a pack is then listed as
        // installed as recorded.
        const mods::PackState* state = k < states_.size() ? &states_[k] : nullptr;
        auto* row = new QTreeWidgetItem(packlist);
        row->setData(kName, Qt::UserRole, fromPath(p.name));
        row->setText(kPosition, QString::number(k + 1));
        row->setText(kName, fromPath(p.name));
        row->setText(kVersion, fromPath(p.version));
        row->setText(kAuthor, fromPath(p.author));
        row->setText(kSounds, QString::number(p.sounds.size()));
        row->setText(kConflicts, QString::number(state ? state->conflicts : 0));
        for (int c : {int(kPosition), int(kSounds), int(kConflicts)}) row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (!p.description.empty()) row->setToolTip(kName, fromPath(p.description));
        // A pack whose fast files match what was recorded needs no warning; a pack put in with
        // Install anyway says so.
        if (!state || state->asRecorded()) {
            row->setText(kState, p.forced ? QStringLiteral("Installed anyway") : QStringLiteral("Installed"));
            continue;
        }
        std::size_t missing = 0;
        // Sums the per-file counts: 2 missing in one fast file and 3 in another show as "5 sounds
        // not installed".
        for (const auto& [file, n] : state->missing) missing += n;
        row->setIcon(kState, warning);
        row->setText(kState, QStringLiteral("Changed outside Yowlpad: %1 not installed")
                                 .arg(plural(missing, "sound", "sounds")));
        QStringList lines;
        for (const std::string& m : state->messages()) lines << fromPath(m);
        row->setToolTip(kState, lines.join(QLatin1Char('\n')));
        // The lines of every changed pack are gathered for the box under the list.
        outside << lines;
    }
    fitColumns(packlist);
    // However many fast files were put back, the box keeps the list its room; each pack's row
    // says the rest in its tooltip.
    if (outside.size() > kOutsideLinesShown) {
        const qsizetype more = outside.size() - kOutsideLinesShown;
        outside = outside.mid(0, kOutsideLinesShown);
        outside << QStringLiteral("and %1 more").arg(more);
    }
    // Added after the cut, so the closing advice shows however many lines were dropped.
    if (!outside.isEmpty())
        outside << QStringLiteral("Nothing was changed. Install Again puts the pack's sounds back; Remove takes off "
                                  "what is left of it.");
    outsidetext->setText(outside.join(QLatin1Char('\n')));
    // The box takes no room when no pack was changed outside Yowlpad.
    outsidebox->setVisible(!outside.isEmpty());

    for (const mods::Conflict& c : conflicts) {
        auto* row = new QTreeWidgetItem(conflictlist);
        row->setText(kConflictSound, fromPath(c.sound.name));
        // The tooltip joins the sound's path and name with a backslash, or shows the name alone
        // when there is no path.
        row->setToolTip(kConflictSound, c.sound.path.empty() ? fromPath(c.sound.name)
                                                             : fromPath(c.sound.path) + QLatin1Char('\\') + fromPath(c.sound.name));
        row->setText(kConflictFile, QStringLiteral("%1 (%2)").arg(fromPath(c.sound.fastFile)).arg(c.sound.index));
        row->setText(kWinner, fromPath(c.winner));
        QStringList losers;
        for (const std::string& l : c.losers) losers << fromPath(l);
        row->setText(kLosers, losers.join(QStringLiteral(", ")));
    }
    fitColumns(conflictlist);
    // Index 1 is the Conflicts tab, the second one the constructor adds; the count in the title
    // shows when there are conflicts.
    tabs->setTabText(1, conflicts.empty() ? QStringLiteral("Co&nflicts") : QStringLiteral("Co&nflicts (%1)").arg(conflicts.size()));

    // The latest first: it is the one most often gone back past.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        auto* row = new QTreeWidgetItem(historylist);
        // The restore point number is kept in the row's data, where restoreSelected reads it back.
        row->setData(kNumber, Qt::UserRole, qlonglong(it->number));
        row->setText(kNumber, QString::number(it->number));
        row->setTextAlignment(kNumber, Qt::AlignRight | Qt::AlignVCenter);
        // The entry's time is seconds since the epoch, shown in local time.
        row->setText(kTime, QDateTime::fromSecsSinceEpoch(it->time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        row->setText(kWhat, fromPath(it->what));
        row->setText(kChanged, plural(it->sounds.size(), "sound", "sounds"));
        QStringList names;
        // At most kNamedInTip sounds are named: an entry with 15 sounds names 12 and adds "and 3
        // more".
        for (std::size_t i = 0; i < it->sounds.size() && i < kNamedInTip; ++i) names << soundText(it->sounds[i]);
        if (it->sounds.size() > kNamedInTip) names << QStringLiteral("and %1 more").arg(it->sounds.size() - kNamedInTip);
        row->setToolTip(kChanged, names.join(QLatin1Char('\n')));
        row->setToolTip(kWhat, names.join(QLatin1Char('\n')));
    }
    fitColumns(historylist);
    updateButtons();
}

// A row counts only when it is both current and selected, since a list can keep a current item
// after its selection is cleared.
void Tmodsform::updateButtons() {
    const bool game = !dir_.empty();
    installbutton->setEnabled(game);
    folderbutton->setEnabled(game);
    removebutton->setEnabled(game && packlist->currentItem() && packlist->currentItem()->isSelected());
    restorebutton->setEnabled(game && historylist->currentItem() && historylist->currentItem()->isSelected());
    // Back to Vanilla needs recorded originals, so it waits for a database to be open.
    vanillabutton->setEnabled(game && library_.has_value());
}

std::optional<std::string> Tmodsform::choosePack(const QString& title) {
    FileDialogOptions options;
    options.title = title;
    options.folder = rememberedFolder(PlaceKind::Packs, QDir::homePath());
    options.filter = QStringLiteral("Sound Packs (*.zip, *.7z, *.rar, pack.json)|*.zip;*.7z;*.rar;*.ZIP;*.7Z;*.RAR;pack.json|"
                                    "All Files|*");
    const std::optional<QString> chosen = ctx_.dialogs().openFile(this, options);
    // A cancelled or empty choice returns nothing, and no folder is remembered.
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    rememberFileFolder(PlaceKind::Packs, *chosen);
    std::string path = toPath(*chosen);
    // A manifest chosen stands for the folder it describes.
    if (files::fileName(path) == mods::kManifestName) path = files::parentDir(path);
    return path;
}

void Tmodsform::installArchive() {
    if (const auto path = choosePack(QStringLiteral("Install Sound Pack"))) installFrom(*path);
}

void Tmodsform::installFolder() {
    const std::optional<QString> chosen = ctx_.dialogs().folder(this, QStringLiteral("Install Sound Pack From Folder"),
                                                                rememberedFolder(PlaceKind::Packs, QDir::homePath()));
    if (!chosen || chosen->isEmpty()) return;
    // The folder the pack lies in, as for Apply Sound Pack: the next pack is most likely beside it.
    rememberFolder(PlaceKind::Packs, QFileInfo(QDir::cleanPath(*chosen)).absolutePath());
    installFrom(toPath(*chosen));
}

void Tmodsform::installAgain() {
    // The selected pack when it is one changed from outside, else the first such pack.
    const mods::PackState* pick = nullptr;
    const int selected = packlist->currentItem() ? packlist->indexOfTopLevelItem(packlist->currentItem()) : -1;
    // The first changed pack is taken, and a later one replaces it only when it is the selected
    // row: with packs 1 and 3 changed, selecting row 3 picks pack 3, and selecting row 2 picks
    // pack 1.
    for (std::size_t k = 0; k < states_.size() && k < packs_.size(); ++k)
        if (!states_[k].asRecorded() && (!pick || int(k) == selected)) pick = &states_[k];
    if (!pick || !library_) return;
    // states_ and packs_ share indexes, so the pointer's offset in states_ finds the pack.
    const std::string name = packs_[std::size_t(pick - states_.data())].name;
    // Its sounds come back from the store, where they were kept as it went in: the archive it
    // came in need not be at hand.
    mods::Plan plan;
    if (!guarded(ctx_.dialogs(), this, [&] { plan = mods::planReinstall(*library_, dir_, name); })) return;
    const QString title = fromPath(pick->title);
    // Nothing to put back: the plan's notes go to the status line and no dialog opens.
    if (plan.nothingToDo()) {
        QStringList text;
        for (const std::string& n : plan.notes) text << fromPath(n);
        say(text.join(QLatin1Char(' ')));
        return;
    }
    // No force, convert or preparation choices are asked for here, so confirm() shows the list
    // with OK and Cancel alone.
    if (!confirm(plan, QStringLiteral("Install Sound Pack Again"),
                 QStringLiteral("Installing %1 again puts back %2 that are no longer installed:").arg(title, sizeOf(plan)))) {
        log(QStringLiteral("Install Of ") + title + QStringLiteral(" Again Cancelled, Nothing Written"));
        return;
    }
    write(*library_, plan, QStringLiteral("Installing ") + title + QStringLiteral(" again..."),
          QStringLiteral("Installed ") + title + QStringLiteral(" Again"), QStringLiteral("Install Of ") + title + QStringLiteral(" Again"));
}

// Runs Tmodchanges modally and returns false on Cancel, leaving every output untouched; on OK each
// output that was given a non-null pointer is filled.
bool Tmodsform::confirm(const mods::Plan& plan, const QString& title, const QString& introText, bool* force, bool* convert,
                        prepare::Options* preparation) {
    Tmodchanges changes(ctx_.dialogs(), plan, title, introText, this);
    // Without a database there is no store, so sounds that come only from the store cannot be
    // compared.
    changes.enableComparing(ctx_.sound(), library_ ? &library_->store() : nullptr);
    PrepareChoices* choices = nullptr;
    if (preparation) {
        // Each sound's original is the sound it replaces.
        choices = new PrepareChoices(true, &changes);
        changes.preparationSlot()->addWidget(choices);
    }
    if (changes.exec() != QDialog::Accepted) return false;
    if (force) *force = changes.installAnyway();
    if (convert) *convert = changes.convert();
    if (choices) {
        // The choices are saved as the user's defaults before they are read out for this install.
        choices->remember();
        *preparation = choices->options();
    }
    return true;
}

void Tmodsform::installFrom(const std::string& path) {
    if (dir_.empty()) return;
    const QString shownPack = fromPath(files::fileName(path));
    mods::InstallOptions options;
    // A folder of WAVs without pack.json is for the fast file open in the main window.
    const GameSession& session = ctx_.session();
    // The fast file open in the main window is passed on only when it lies in this game folder.
    if (session.isOpen() && files::parentDir(session.openPath()) == dir_) options.fastFile = files::fileName(session.openPath());

    // Declared outside the guarded call so the scratch copy lives on through the confirm dialog
    // and goes only when this method returns, after a Cancel or once replanning has moved to the
    // user's own mods.
    std::optional<Scratch> scratch;
    std::optional<mods::OpenedPack> pack;
    mods::Plan plan;
    const bool planned = guarded(ctx_.dialogs(), this, [&] {
        if (!library_) scratch.emplace();
        mods::Library& planning = library_ ? *library_ : *scratch->library;
        // The pack is opened into the planning library's work folder, which is why it is opened
        // again below when planning moves from the scratch copy.
        pack.emplace(path, planning.workFolder());
        plan = mods::planInstall(planning, dir_, *pack, options);
    });
    if (!planned) return;
    // An empty plan with no notes still reports why nothing happens.
    if (plan.nothingToDo()) {
        QStringList text;
        for (const std::string& n : plan.notes) text << fromPath(n);
        if (text.isEmpty()) text << QStringLiteral("Nothing to do: every fast file already holds it.");
        say(text.join(QLatin1Char(' ')));
        return;
    }
    // "install Alpha 1.0", or "install Alpha 1.0 again" for a pack installed already.
    std::string what = plan.op.what.substr(plan.op.what.find(' ') + 1);
    // The length check keeps compare() inside the string.
    const bool again = what.size() > 6 && what.compare(what.size() - 6, 6, " again") == 0;
    if (again) what.resize(what.size() - 6);
    const QString title = fromPath(what);
    const QString introText =
        again ? QStringLiteral("Installing %1 again puts back %2 that are no longer installed:").arg(title, sizeOf(plan))
              : QStringLiteral("Installing %1 from %2 writes %3:").arg(title, shownPack, sizeOf(plan));
    const QString undone = QStringLiteral("Install Of ") + title + (again ? QStringLiteral(" Again") : QString());
    bool force = false, convert = false;
    prepare::Options preparation;
    if (!confirm(plan, QStringLiteral("Install Sound Pack"), introText, &force, &convert, &preparation)) {
        log(undone + QStringLiteral(" Cancelled, Nothing Written"));
        return;
    }
    // Planned again as it is to be written when the user chose something, or when it was planned
    // against the scratch copy: in the user's own mods (made now, for a first pack).
    if (scratch || force || convert || preparation.any()) {
        options.force = force;
        options.convert = convert;
        options.prepare = preparation;
        const bool replanned = guarded(ctx_.dialogs(), this, [&] {
            if (scratch) {
                // The order matters: the old plan and the pack opened in the scratch work folder
                // go before the scratch folder is deleted, and only then is the real library
                // opened and the pack reopened in its work folder.
                plan = mods::Plan();
                pack.reset();
                scratch.reset();
                library_.emplace(mods::defaultFolder());
                pack.emplace(path, library_->workFolder());
            }
            plan = mods::planInstall(*library_, dir_, *pack, options);
        });
        if (!replanned) return;
    }
    // A plan that can be shown may still refuse to be written; its refusals are reported together
    // and nothing is touched.
    if (!plan.writable()) {
        QStringList text;
        for (const std::string& r : plan.refusals) text << fromPath(r);
        ctx_.dialogs().error(this, text.join(QLatin1Char('\n')) + QStringLiteral("\nNothing was written."));
        return;
    }
    // library_ always holds a value here, since a scratch plan always goes through the replanning
    // above, which opens the real library.
    write(*library_, plan, QStringLiteral("Installing ") + title + QStringLiteral("..."),
          QStringLiteral("Installed ") + title + (again ? QStringLiteral(" Again") : QString()), undone);
}

void Tmodsform::removeSelected() {
    QTreeWidgetItem* item = packlist->currentItem();
    if (!item || !library_) return;
    const QString name = item->data(kName, Qt::UserRole).toString();
    mods::Plan plan;
    if (!guarded(ctx_.dialogs(), this, [&] { plan = mods::planRemove(*library_, dir_, toPath(name)); })) return;
    // Drops the first seven characters of op.what, the verb and its space: a what of "remove Alpha
    // 1.0" gives "Alpha 1.0".
    const QString title = fromPath(plan.op.what.substr(7));
    if (!confirm(plan, QStringLiteral("Remove Sound Pack"),
                 QStringLiteral("Removing %1 writes %2:").arg(title, sizeOf(plan)))) {
        log(QStringLiteral("Remove Of ") + title + QStringLiteral(" Cancelled, Nothing Written"));
        return;
    }
    write(*library_, plan, QStringLiteral("Removing ") + title + QStringLiteral("..."), QStringLiteral("Removed ") + title,
          QStringLiteral("Remove Of ") + title);
}

void Tmodsform::restoreSelected() {
    QTreeWidgetItem* item = historylist->currentItem();
    if (!item || !library_) return;
    // The number stored in the row's data when refresh() built the history list.
    const std::int64_t number = item->data(kNumber, Qt::UserRole).toLongLong();
    mods::Plan plan;
    if (!guarded(ctx_.dialogs(), this, [&] { plan = mods::planRestore(*library_, dir_, number); })) return;
    if (plan.nothingToDo()) {
        say(QStringLiteral("Nothing to do: every fast file already holds the sounds of restore point %1.").arg(number));
        return;
    }
    if (!confirm(plan, QStringLiteral("Restore"),
                 QStringLiteral("Going back to restore point %1 writes %2:").arg(number).arg(sizeOf(plan)))) {
        log(QStringLiteral("Restore Of Point %1 Cancelled, Nothing Written").arg(number));
        return;
    }
    write(*library_, plan, QStringLiteral("Going back to restore point %1...").arg(number),
          QStringLiteral("Back To Restore Point %1").arg(number), QStringLiteral("Restore Of Point %1").arg(number));
}

void Tmodsform::backToVanilla() {
    if (!library_) return;
    mods::Plan plan;
    if (!guarded(ctx_.dialogs(), this, [&] { plan = mods::planVanilla(*library_, dir_); })) return;
    if (plan.nothingToDo()) {
        say(QStringLiteral("Nothing to do: every fast file already holds its original sounds."));
        return;
    }
    if (!confirm(plan, QStringLiteral("Back to Vanilla"),
                 QStringLiteral("Back to vanilla writes %1, each back to its original; every installed pack comes off:")
                     .arg(sizeOf(plan)))) {
        log(QStringLiteral("Back To Vanilla Cancelled, Nothing Written"));
        return;
    }
    write(*library_, plan, QStringLiteral("Putting back the original sounds..."), QStringLiteral("Back To Vanilla"),
          QStringLiteral("Back To Vanilla"));
}

// Every command ends here with the plan it showed: doing titles the progress window, did starts
// the log and status line on success, and undone starts the log line after a cancel.
void Tmodsform::write(mods::Library& library, const mods::Plan& plan, const QString& doing, const QString& did,
                      const QString& undone) {
    mods::Written written;
    const bool ok = guarded(ctx_.dialogs(), this, [&] {
        WorkProgress progress(this, QStringLiteral("modsprogress"), QStringLiteral("Sound Mods"), doing);
        // Reports progress as a fraction of the bytes; a total of zero or less counts as done. The
        // callback returns advance()'s result, and a cancelled write comes back with cancelled
        // set.
        written = mods::carryOut(library, plan.op, [&progress](std::int64_t doneBytes, std::int64_t total) {
            return progress.advance(total <= 0 ? 1.0 : double(doneBytes) / double(total));
        });
    });
    // A cancel in the progress window writes nothing, so the log and status line say just that and
    // no paths are sent on.
    if (ok && written.cancelled) {
        log(undone + QStringLiteral(" Cancelled, Nothing Written"));
        say(QStringLiteral("Cancelled: nothing was written."));
        return;
    }
    QStringList paths;
    // When the guarded work fails, no success is logged and no paths are collected, but the lists
    // are still rebuilt below.
    if (ok) {
        for (const mods::FileWrite& f : plan.op.files) paths << fromPath(f.path);
        log(QStringLiteral("%1: %2 In %3 (Restore Point %4)")
                .arg(did, plural(plan.writes.size(), "Sound", "Sounds"),
                     plural(plan.op.files.size(), "Fast File", "Fast Files"))
                .arg(written.point));
        // What preparing each sound for the game's mix did, as the import logs it.
        for (const std::string& note : plan.notes)
            if (note.rfind("Prepared ", 0) == 0) log(fromPath(note));
        say(QStringLiteral("%1: %2 written (restore point %3).").arg(did, sizeOf(plan)).arg(written.point));
    }
    // Rebuilt after every outcome, so the lists show what the fast files and database now hold;
    // the signal follows so that listeners see the refreshed state.
    refresh();
    if (!paths.isEmpty()) emit fastFilesWritten(paths);
}

} // namespace yp
