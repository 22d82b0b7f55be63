/*
 * Shows a mod plan's sound writes as a change list and lets the user confirm them. The constructor
 * builds one row per planned write, counts unready sounds and pack mismatches from the plan's
 * refusals, and shows the notes, the mismatch text and the two checkboxes only when they apply.
 * accept() then refuses OK until each shown condition is settled. writeOf() ties a row back to its
 * SoundWrite in the plan's file operations, and comingFrom() finds the new bytes that
 * showDurations() and compare() read. enableComparing() supplies the sound service and store;
 * until it runs, compare() does nothing and only sounds coming from a WAV get durations.
 */
#include "ui/sound/modchangesform.hpp"

#include "mods/store.hpp"
#include "platform/files.hpp"
#include "sound/extract.hpp"
#include "sound/gameready.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/abcompare.hpp"
#include "ui/sound/applypackform.hpp"
#include "ui/sound/changelist.hpp"
#include "ui/sound/duration.hpp"
#include "ui/sound/preparechoices.hpp"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace yp {

namespace {

// The order matches the header labels given to changelist::setUp, so each value is the column its
// label names.
enum Column { kSound, kFastFile, kOldLength, kNewLength, kDuration, kBecomes, kGameReady, kColumns };

// How many mismatches the list names before it only counts the rest.
constexpr int kMismatchesNamed = 6;

// A refusal counts as a mismatch when it holds this phrase; the text before the phrase names the
// sound, and the constructor matches that text against each row.
bool isMismatch(const std::string& refusal) { return refusal.find(": the pack expects ") != std::string::npos; }

} // namespace

Tmodchanges::Tmodchanges(Dialogs& dialogs, const mods::Plan& plan, const QString& title, const QString& introText,
                         QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), planned_(plan.writes), files_(plan.op.files) {
    setObjectName(QStringLiteral("modchanges"));
    setWindowTitle(title);
    setModal(true);

    intro = new QLabel(introText, this);
    intro->setObjectName(QStringLiteral("intro"));
    intro->setWordWrap(true);

    changelist = new QTreeWidget(this);
    changelist::setUp(changelist, {QStringLiteral("Sound"), QStringLiteral("Fast File"), QStringLiteral("Old Length"),
                                   QStringLiteral("New Length"), QStringLiteral("Duration"), QStringLiteral("Becomes"),
                                   QStringLiteral("Game-Ready")});

    // The sounds the pack was made for other sounds at, by the words their mismatch starts with.
    QStringList mismatchedSounds;
    // For a refusal such as "common.ff 12 explosion: the pack expects ...", the kept text is
    // "common.ff 12 explosion". That equals the described string built for the write with fast
    // file common.ff, index 12 and name explosion, so that row gets the warning.
    for (const std::string& r : plan.refusals)
        if (isMismatch(r)) mismatchedSounds << fromPath(r.substr(0, r.find(": the pack expects ")));

    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const mods::PlannedSound& w : plan.writes) {
        auto* row = new QTreeWidgetItem(changelist);
        row->setText(kSound, fromPath(w.sound.name));
        // The tooltip shows path\name, or only the name when the sound has no internal path.
        QString tip = w.sound.path.empty() ? fromPath(w.sound.name)
                                           : fromPath(w.sound.path) + QLatin1Char('\\') + fromPath(w.sound.name);
        const QString described = QStringLiteral("%1 %2 %3").arg(fromPath(w.sound.fastFile)).arg(w.sound.index).arg(fromPath(w.sound.name));
        if (mismatchedSounds.contains(described)) {
            row->setIcon(kSound, warning);
            tip += QStringLiteral("\nThe pack was made for another sound than the game has here.");
        }
        row->setToolTip(kSound, tip);
        row->setText(kFastFile, QStringLiteral("%1 (%2)").arg(fromPath(w.sound.fastFile)).arg(w.sound.index));
        row->setText(kOldLength, Tapplypack::lengthText(w.oldLength));
        row->setText(kNewLength, Tapplypack::lengthText(w.newLength));
        row->setTextAlignment(kOldLength, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(kNewLength, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(kDuration, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(kBecomes, fromPath(w.becomes));
        QStringList reasons;
        for (const std::string& reason : w.notPlayable) reasons << fromPath(reason);
        // unready_ counts the rows for which showGameReady returns false; that count decides
        // whether the convert box shows and whether accept() checks it.
        if (!changelist::showGameReady(row, reasons)) ++unready_;
    }
    // No store is set yet, so only sounds coming from a WAV get a duration here; enableComparing
    // runs this again.
    showDurations();
    changelist::fitColumns(changelist);

    // What the user is told and need not decide: sounds left as they are, a pack put in anyway.
    notes = new QLabel(this);
    notes->setObjectName(QStringLiteral("notes"));
    notes->setWordWrap(true);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QStringList noteLines;
    for (const std::string& n : plan.notes) noteLines << fromPath(n);

    QStringList mismatchLines;
    for (const std::string& r : plan.refusals) {
        if (isMismatch(r)) {
            // Every mismatch is counted, but only the first kMismatchesNamed are listed: with 9
            // mismatches, 6 are named and the line "and 3 more" follows.
            if (mismatched_++ < kMismatchesNamed) mismatchLines << fromPath(r);
        } else if (unready_ == 0) {
            refusals_ << fromPath(r);
        }
    }
    if (mismatched_ > kMismatchesNamed) mismatchLines << QStringLiteral("and %1 more").arg(mismatched_ - kMismatchesNamed);
    noteLines << refusals_;
    notes->setText(noteLines.join(QLatin1Char('\n')));
    notes->setVisible(!noteLines.isEmpty());

    mismatches = new QLabel(this);
    mismatches->setObjectName(QStringLiteral("mismatches"));
    mismatches->setWordWrap(true);
    mismatches->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mismatches->setText(QStringLiteral("The pack was made for other sounds than the game has:\n") +
                        mismatchLines.join(QLatin1Char('\n')));
    mismatches->setVisible(mismatched_ > 0);
    anywaybox = new QCheckBox(QStringLiteral("Install &anyway, over the sounds the game has"), this);
    anywaybox->setObjectName(QStringLiteral("anywaybox"));
    anywaybox->setVisible(mismatched_ > 0);

    convertbox = new QCheckBox(QStringLiteral("&Convert sounds the game would not play"), this);
    convertbox->setObjectName(QStringLiteral("convertbox"));
    // The box starts ticked, so OK converts unready sounds unless the user clears it.
    convertbox->setChecked(true);
    convertbox->setVisible(unready_ > 0);

    buttons = changelist::okCancel(this);
    QVBoxLayout* layout = changelist::layOut(this, intro, changelist, {notes, mismatches, anywaybox, convertbox});
    // This empty layout sits before the buttons, so widgets added to it later appear above OK and
    // Cancel.
    preparationSlot_ = new QVBoxLayout;
    preparationSlot_->setObjectName(QStringLiteral("preparationslot"));
    preparationSlot_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(preparationSlot_);
    layout->addWidget(buttons);

    // The dialog starts taller when the mismatch text and the anyway box are shown.
    changelist::fitDialog(this, changelist, 600, 960, mismatched_ > 0 ? 460 : 400);
}

// Returns false whenever the box is hidden, whatever its ticked state.
bool Tmodchanges::installAnyway() const { return mismatched_ > 0 && anywaybox->isChecked(); }

// The box starts ticked, yet this returns false when no sound is unready.
bool Tmodchanges::convert() const { return unready_ > 0 && convertbox->isChecked(); }

// The checks run in a fixed order, and each one keeps the dialog open with nothing written:
// refusals first, then an unticked anyway box, then an unticked convert box.
void Tmodchanges::accept() {
    if (!refusals_.isEmpty()) {
        dialogs_.error(this, refusals_.join(QLatin1Char('\n')) + QStringLiteral("\nNothing was written."));
        return;
    }
    if (mismatched_ > 0 && !anywaybox->isChecked()) {
        dialogs_.error(this, QStringLiteral("The pack was made for other sounds than the game has: tick \"Install anyway\" "
                                            "to put it in over them, or Cancel. Nothing was written."));
        return;
    }
    if (unready_ > 0 && !convertbox->isChecked()) {
        const QString count = unready_ == 1 ? QStringLiteral("1 sound of the pack is not a sound the game plays")
                                            : QStringLiteral("%1 sounds of the pack are not sounds the game plays").arg(unready_);
        dialogs_.error(this, count + QStringLiteral(": tick \"Convert sounds the game would not play\" to put them in "
                                                     "converted, or Cancel. Nothing was written."));
        return;
    }
    QDialog::accept();
}

const mods::SoundWrite* Tmodchanges::writeOf(int row, const mods::FileWrite** file) const {
    // Rows follow plan.writes, so the row picks the planned sound. A linear search over every
    // file's writes then finds the same fast file and index. Returns null when the row is out of
    // range or no write matches.
    if (row < 0 || std::size_t(row) >= planned_.size()) return nullptr;
    const mods::SoundRef& wanted = planned_[std::size_t(row)].sound;
    for (const mods::FileWrite& f : files_)
        for (const mods::SoundWrite& w : f.sounds)
            if (w.sound.fastFile == wanted.fastFile && w.sound.index == wanted.index) {
                if (file) *file = &f;
                return &w;
            }
    return nullptr;
}

// A write from a WAV reads that file. Otherwise it reads the stored sound for its after value,
// which needs a store; without one there is nothing to read.
std::optional<std::string> Tmodchanges::comingFrom(const mods::SoundWrite& write) const {
    if (!write.fromWav.empty()) return write.fromWav;
    if (store_) return store_->pathOf(write.after);
    return std::nullopt;
}

void Tmodchanges::showDurations() {
    // How long each new sound plays, from its header alone.
    for (int row = 0; row < changelist->topLevelItemCount(); ++row) {
        const mods::SoundWrite* write = writeOf(row);
        const std::optional<std::string> path = write ? comingFrom(*write) : std::nullopt;
        if (!path) continue;
        try {
            // Only the header is checked, through gameready::checkFile, and its facts give the
            // duration text.
            changelist->topLevelItem(row)->setText(kDuration, durationText(gameready::checkFile(*path).facts));
        } catch (const Error&) {
            // A sound whose header cannot be read has no duration to show; its row says the rest.
        }
    }
}

void Tmodchanges::enableComparing(SoundService& sound, const mods::Store* store) {
    // With a store set, showDurations can now fill the rows whose sounds come from the store.
    sound_ = &sound;
    store_ = store;
    showDurations();
    changelist::offerComparing(changelist, buttons,
                               QStringLiteral("Hear the selected sound as it is against what goes in, switching between them"),
                               [this](int row) { compare(row); });
}

void Tmodchanges::compare(int row) {
    const mods::FileWrite* file = nullptr;
    // Without a sound service, or for a row with no write, compare does nothing.
    const mods::SoundWrite* write = sound_ ? writeOf(row, &file) : nullptr;
    const std::optional<std::string> from = write ? comingFrom(*write) : std::nullopt;
    if (!from) return;
    const mods::SoundRef& wanted = write->sound;
    guarded(dialogs_, this, [&] {
        // now holds the sound's bytes at its record in the fast file as it is on disk.
        std::string now = extract::readSound(file->path, write->rec.offset, write->rec.length);
        std::string coming = files::readWholeFile(*from);
        // As the boxes say it will go in: matched to the sound it replaces.
        if (const PrepareChoices* choices = findChild<PrepareChoices*>(); choices && !write->fromWav.empty()) {
            const prepare::Measure reference = prepare::measureImage(now, false);
            coming = prepare::prepareImage(coming, choices->options(), &reference).wav;
        }
        Tabcompare ab(*sound_, fromPath(wanted.name), ab::sideOf(std::move(now)), ab::sideOf(std::move(coming)), this);
        ab.exec();
    });
}

} // namespace yp
