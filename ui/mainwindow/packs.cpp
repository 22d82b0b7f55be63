// The main window's sound-pack part: Extract All writes every sound of the open fast file
// into a folder with the manifest that applies it back; Apply Sound Pack shows what a folder of
// WAVs would change and puts every changed sound in at once.
#include "platform/files.hpp"
#include "sound/importer.hpp"
#include "sound/packapply.hpp"
#include "sound/packfolder.hpp"
#include "ui/mainwindow/packs.hpp"

#include "ui/app/appcontext.hpp"
#include "ui/fastfile/openfastfile.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/progress.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/applypackform.hpp"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace yp {

namespace {

// How many files or sounds a box names before it only counts the rest.
constexpr std::size_t kNamedInBox = 8;

QString sounds(std::size_t n) { return n == 1 ? QStringLiteral("1 sound") : QStringLiteral("%1 sounds").arg(n); }
// The same in a log line, whose words are capitalised.
QString soundsInLog(std::size_t n) { return n == 1 ? QStringLiteral("1 Sound") : QStringLiteral("%1 Sounds").arg(n); }

// The progress of a long pack operation, told in steps done of a total.
pack::PackProgress packProgress(WorkProgress& progress) {
    return [&progress](std::size_t done, std::size_t total) {
        return progress.advance(total == 0 ? 1.0 : double(std::min(done, total)) / double(total));
    };
}

// The folder chosen in the folder dialog, as a path on disk; nothing when cancelled.
std::optional<std::string> chooseFolder(Dialogs& dialogs, QWidget* parent, const QString& title) {
    const std::optional<QString> chosen = dialogs.folder(parent, title, QString());
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    return toPath(*chosen);
}

// The first few of `items`, one a line, then how many more: a box stays readable however many.
void appendSome(QStringList& lines, const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size() && i < kNamedInBox; ++i) lines << fromPath(items[i]);
    if (items.size() > kNamedInBox) lines << QStringLiteral("and %1 more").arg(items.size() - kNamedInBox);
}

QString replaceQuestion(const std::vector<std::string>& names, const std::string& dir) {
    QStringList lines;
    lines << QStringLiteral("%1 in %2 will be replaced:")
                 .arg(names.size() == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(names.size()),
                      fromPath(dir));
    appendSome(lines, names);
    lines << QString() << QStringLiteral("Replace them?");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

PackActions::PackActions(AppContext& ctx, QWidget* window, Caption* status)
    : ctx_(ctx), window_(window), status_(status) {}

void PackActions::extractAll() {
    if (!ctx_.session().isOpen()) {
        ctx_.dialogs().message(window_, QString::fromLatin1(importer::kNoFastFileOpen));
        return;
    }
    const std::optional<std::string> dir = chooseFolder(ctx_.dialogs(), window_, QStringLiteral("Extract All Sounds To"));
    if (!dir) return;

    const SessionListing& listing = ctx_.session().listing();
    const QString shown = fromPath(listing.shownName);
    // COMMON.FFL's empty records after its last sound have no file name, so they replace nothing.
    std::vector<std::string> replaced;
    if (!guarded(ctx_.dialogs(), window_, [&] { replaced = pack::filesToReplace(listing.wavrec, *dir); })) return;
    if (!replaced.empty() && !ctx_.dialogs().warningYesNo(window_, replaceQuestion(replaced, *dir))) return;

    pack::ExtractAllResult result;
    status_->setText(QStringLiteral("Extracting"));
    status_->repaint();
    const bool done = guarded(ctx_.dialogs(), window_, [&] {
        WorkProgress progress(window_, QStringLiteral("packprogress"), QStringLiteral("Extracting Sounds"),
                              QStringLiteral("Extracting the sounds of ") + shown + QStringLiteral("..."));
        result = ctx_.session().extractAll(*dir, packProgress(progress));
    });
    status_->setText(QStringLiteral("Ready"));
    if (!done) return;

    const std::size_t written = result.manifest.sounds.size();
    const QString where = fromPath(*dir);
    QStringList text;
    if (result.cancelled) {
        ctx_.AppendLog(QStringLiteral("Extract All Of ") + shown + QStringLiteral(" Stopped After ") + soundsInLog(written));
        text << QStringLiteral("Extract All stopped: %1 of %2 written to %3, listed in its %4.")
                    .arg(sounds(written), shown, where, QString::fromLatin1(pack::kManifestName));
    } else {
        ctx_.AppendLog(QStringLiteral("Extracted ") + soundsInLog(written) + QStringLiteral(" Of ") + shown +
                       QStringLiteral(" To ") + where);
        text << QStringLiteral("Extracted %1 of %2 to %3.").arg(sounds(written), shown, where);
    }
    if (!result.skipped.empty()) {
        text << QString() << QStringLiteral("Not written:");
        appendSome(text, result.skipped);
    }
    ctx_.dialogs().message(window_, text.join(QLatin1Char('\n')));
}

void PackActions::applyPack() {
    if (!ctx_.session().isOpen()) {
        ctx_.dialogs().message(window_, QString::fromLatin1(importer::kNoFastFileOpen));
        return;
    }
    const std::optional<std::string> dir = chooseFolder(ctx_.dialogs(), window_, QStringLiteral("Apply Sound Pack From"));
    if (!dir) return;
    const QString shown = fromPath(ctx_.session().listing().shownName);
    const QString where = fromPath(*dir);

    pack::ApplyPlan plan;
    if (!guarded(ctx_.dialogs(), window_, [&] { plan = ctx_.session().planPack(*dir); })) return;
    if (plan.changes.empty()) {
        ctx_.dialogs().message(window_, QStringLiteral("Nothing to apply: no sound in %1 differs from its sound in %2.")
                                         .arg(where, shown));
        return;
    }

    bool convert = false;
    prepare::Options preparation;
    {
        Tapplypack changes(ctx_.dialogs(), plan, where, shown, window_);
        changes.enableComparing(ctx_.sound());
        if (changes.exec() != QDialog::Accepted) return;
        convert = changes.convert();
        preparation = changes.preparation();
    }

    ctx_.AppendLog(QStringLiteral("Applying Sound Pack ") + where + QStringLiteral(" To ") + shown);
    const backup::LogSink log = [this](const std::string& line) { ctx_.AppendLog(fromPath(line)); };
    // The same question, in the same box, as the import asks when its backup fails.
    const backup::ProceedQuestion askProceed = [this](const std::string& question) {
        return ctx_.dialogs().errorYesNo(window_, fromPath(question));
    };
    // The session lists the rebuilt file afresh, as after an import.
    RelistHooks relist = openingHooks(ctx_, window_);
    relist.before = [this] {
        status_->setText(QString::fromLatin1(Tmainform::kReloadingStatus));
        status_->repaint();
    };
    pack::ApplyResult result;
    status_->setText(QStringLiteral("Applying Pack"));
    status_->repaint();
    const bool done = guarded(ctx_.dialogs(), window_, [&] {
        WorkProgress progress(window_, QStringLiteral("packprogress"), QStringLiteral("Applying Sound Pack"),
                              QStringLiteral("Applying ") + sounds(plan.changes.size()) + QStringLiteral(" to ") + shown +
                                  QStringLiteral("..."));
        result = ctx_.session().applyPack(plan, convert, log, askProceed, packProgress(progress), relist, preparation);
    });
    if (!done || result.outcome != pack::ApplyOutcome::Applied) {
        status_->setText(QStringLiteral("Ready"));
        if (done && result.outcome == pack::ApplyOutcome::Cancelled)
            ctx_.AppendLog(QStringLiteral("Apply Of ") + where + QStringLiteral(" Cancelled, ") + shown +
                           QStringLiteral(" Unchanged"));
        return;
    }

    status_->setText(QStringLiteral("Ready"));
    ctx_.AppendLog(QStringLiteral("Applied ") + soundsInLog(plan.changes.size()) + QStringLiteral(" To ") + shown);
    ctx_.dialogs().message(window_, QStringLiteral("Applied %1 to %2.").arg(sounds(plan.changes.size()), shown));
}

} // namespace yp
