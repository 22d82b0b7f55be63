/*
 * Builds the Apply Sound Pack dialog from a pack::ApplyPlan. The constructor fills the change list
 * with one row per planned change and counts into unready_ the rows the game would not play. That
 * count decides whether the convert box shows, what convert() returns and whether accept() lets OK
 * through. The plan's changes and fast file path are copied into the dialog so that compare() can
 * still reach them later. compare() does nothing until enableComparing() has supplied a
 * SoundService. Callers read convert() and preparation() after an accepted exec().
 */
#include "ui/sound/applypackform.hpp"

#include "platform/files.hpp"
#include "sound/extract.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/abcompare.hpp"
#include "ui/sound/changelist.hpp"
#include "ui/sound/duration.hpp"
#include "ui/sound/preparechoices.hpp"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace yp {

namespace {

// The order must match the captions handed to changelist::setUp. kGameReady is last because
// changelist treats the last column as the Game-Ready (reasons) column. kColumns counts the
// columns, five here.
enum Column { kSound, kOldLength, kNewLength, kDuration, kGameReady, kColumns };

} // namespace

// The English locale fixes the grouping to commas whatever the system's locale, e.g. 1234567 gives
// "1,234,567".
QString Tapplypack::lengthText(std::int64_t bytes) {
    // Grouped digits: lengths of whole sounds run to six or seven figures.
    return QLocale(QLocale::English).toString(qlonglong(bytes));
}

Tapplypack::Tapplypack(Dialogs& dialogs, const pack::ApplyPlan& plan, const QString& packFolder,
                       const QString& shownName, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), fastFilePath_(plan.fastFilePath), changes_(plan.changes) {
    setObjectName(QStringLiteral("applypack"));
    setWindowTitle(QStringLiteral("Apply Sound Pack"));
    setModal(true);

    const std::size_t n = plan.changes.size();
    intro = new QLabel(this);
    intro->setObjectName(QStringLiteral("intro"));
    intro->setWordWrap(true);
    // n picks the wording: 1 gives "1 sound", 3 gives "3 sounds".
    QString introText = QStringLiteral("Applying %1 replaces %2 of %3:")
                            .arg(packFolder, n == 1 ? QStringLiteral("1 sound") : QStringLiteral("%1 sounds").arg(n),
                                 shownName);
    // The unchanged sounds are mentioned only when there are any: 1 reads "1 more is", 2 reads "2
    // more are".
    if (plan.unchanged > 0)
        introText += QStringLiteral(" %1 more %2 already as in the pack.")
                         .arg(plan.unchanged)
                         .arg(plan.unchanged == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    intro->setText(introText);

    changelist = new QTreeWidget(this);
    changelist::setUp(changelist, {QStringLiteral("Sound"), QStringLiteral("Old Length"), QStringLiteral("New Length"),
                                   QStringLiteral("Duration"), QStringLiteral("Game-Ready")});
    for (const pack::PlannedChange& change : plan.changes) {
        auto* row = new QTreeWidgetItem(changelist);
        row->setText(kSound, fromGame(change.name));
        // The tooltip's internal name joins path and name with a backslash, or is the bare name
        // when the change has no path.
        const QString internal = change.path.empty() ? fromGame(change.name)
                                                     : fromGame(change.path) + QLatin1Char('\\') + fromGame(change.name);
        row->setToolTip(kSound, internal + QStringLiteral("\nfrom ") + fromPath(change.wavPath));
        row->setText(kOldLength, lengthText(change.oldLength));
        row->setText(kNewLength, lengthText(change.newLength));
        // How long the pack's sound plays, as it goes in.
        row->setText(kDuration, durationText(change.verdict.facts));
        row->setTextAlignment(kOldLength, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(kNewLength, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(kDuration, Qt::AlignRight | Qt::AlignVCenter);
        QStringList reasons;
        for (const std::string& reason : change.verdict.reasons) reasons << QString::fromStdString(reason);
        // showGameReady gives false for a row with reasons. Each such row raises unready_, which
        // later shows the convert box and makes accept() refuse OK while that box is cleared.
        if (!changelist::showGameReady(row, reasons)) ++unready_;
    }
    // Runs only after the loop, because it sizes each column to the rows' text.
    changelist::fitColumns(changelist);

    convertbox = new QCheckBox(QStringLiteral("&Convert sounds the game would not play"), this);
    convertbox->setObjectName(QStringLiteral("convertbox"));
    convertbox->setChecked(true);
    // Ticked by default and hidden when every row is game-ready; in that case convert() is false
    // whatever the box says.
    convertbox->setVisible(unready_ > 0);

    // Each sound's original is the sound it replaces.
    choices = new PrepareChoices(true, this);

    buttons = changelist::okCancel(this);
    // The convert box, the preparation choices and the buttons are stacked below the list in this
    // order, so the buttons come last.
    changelist::layOut(this, intro, changelist, {convertbox, choices, buttons});
    // Wide enough for the columns of a typical row; as tall as a dozen rows.
    changelist::fitDialog(this, changelist, 560, 900, 380);
}

void Tapplypack::enableComparing(SoundService& sound) {
    // sound_ stays null until this runs, and compare() returns at once while it is null.
    sound_ = &sound;
    changelist::offerComparing(changelist, buttons, QStringLiteral("Hear the selected sound against the pack's, switching between them"),
                               [this](int row) { compare(row); });
}

void Tapplypack::compare(int row) {
    // The row comes from the list's current index, which is -1 when no row is current; both that
    // and a row past changes_ are ignored.
    if (!sound_ || row < 0 || std::size_t(row) >= changes_.size()) return;
    const pack::PlannedChange& change = changes_[std::size_t(row)];
    guarded(dialogs_, this, [&] {
        // The old sound is read straight from the fast file, at the offset the listing gave and
        // oldLength bytes long.
        std::string original = extract::readSound(fastFilePath_, change.listed.offset, change.oldLength);
        // Its measure is the reference handed to prepareImage below, so the pack's sound is
        // prepared against the sound it replaces.
        const prepare::Measure reference = prepare::measureImage(original, false);
        // The pack's sound as it would go in: prepared as the boxes say (unconverted: a sound
        // the game would not play is heard as the pack holds it).
        prepare::Prepared replacement = prepare::prepareImage(files::readWholeFile(change.wavPath), choices->options(), &reference);
        // Side 0 (A) is the fast file's sound and side 1 (B) the prepared pack sound; both are
        // handed over with std::move.
        Tabcompare ab(*sound_, fromGame(change.name), ab::sideOf(std::move(original)), ab::sideOf(std::move(replacement.wav)), this);
        ab.exec();
    });
}

// False whenever no listed sound is unready, even though the hidden box starts ticked.
bool Tapplypack::convert() const { return unready_ > 0 && convertbox->isChecked(); }

prepare::Options Tapplypack::preparation() const { return choices->options(); }

void Tapplypack::accept() {
    // Returning without QDialog::accept keeps the dialog open. choices->remember() is skipped as
    // well, so the preparation choices are stored only on an accepted OK.
    if (unready_ > 0 && !convertbox->isChecked()) {
        const QString count = unready_ == 1 ? QStringLiteral("1 sound of the pack is not a sound the game plays")
                                            : QStringLiteral("%1 sounds of the pack are not sounds the game plays").arg(unready_);
        dialogs_.error(this, count + QStringLiteral(": tick \"Convert sounds the game would not play\" to put them in "
                                                     "converted, or Cancel. Nothing was written."));
        return;
    }
    choices->remember();
    QDialog::accept();
}

} // namespace yp
