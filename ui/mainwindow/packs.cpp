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
#include "ui/platform/rememberedplaces.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/applypackform.hpp"

#include <QDir>
#include <QFileInfo>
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

// The folder chosen in the folder dialog, opened at `initial`, as a path on disk; nothing when
// cancelled.
std::optional<std::string> chooseFolder(Dialogs& dialogs, QWidget* parent, const QString& title,
                                        const QString& initial) {
    const std::optional<QString> chosen = dialogs.folder(parent, title, initial);
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    return toPath(*chosen);
}

// `path` with its links resolved as far as it exists: a folder still to be made is judged by
// where its nearest existing parent really is.
QString resolved(const QString& path) {
    QString rest;
    QFileInfo at(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    while (!at.exists() && !at.isRoot()) {
        rest = QLatin1Char('/') + at.fileName() + rest;
        at = QFileInfo(at.absolutePath());
    }
    const QString real = at.canonicalFilePath();
    return QDir::cleanPath((real.isEmpty() ? at.absoluteFilePath() : real) + rest);
}

bool inside(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString p = resolved(path);
    const QString f = resolved(folder);
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

// The folders of the system itself: sounds written there are lost among its files, or
// mistakenly written by a user who typed a path.
bool systemFolder(const QString& path) {
    static const char* const kSystem[] = {"/bin", "/boot", "/dev", "/etc", "/lib", "/lib32", "/lib64", "/libx32",
                                          "/opt", "/proc", "/root", "/run", "/sbin", "/srv", "/sys", "/usr", "/var"};
    const QString p = resolved(path);
    if (p == QLatin1String("/") || p == QLatin1String("/home")) return true;
    for (const char* folder : kSystem)
        if (inside(p, QString::fromLatin1(folder))) return true;
    return false;
}

// Where Extract All proposes to write: a new folder named after the fast file, in the folder
// extracted to last (else the user's home), and never among the game's files.
QString proposedTarget(const QString& fastFileName, const QString& gameFolder) {
    QString base = rememberedFolder(PlaceKind::ExtractTargets, QDir::homePath());
    if (inside(base, gameFolder) || systemFolder(base)) base = QDir::homePath();
    QString name = QFileInfo(fastFileName).completeBaseName();
    if (name.isEmpty()) name = QStringLiteral("Sounds");
    return QDir(base).filePath(name);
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
    const SessionListing& listing = ctx_.session().listing();
    const QString shown = fromPath(listing.shownName);
    const QString gameFolder = fromPath(ctx_.session().gameDirectory());
    const std::optional<std::string> dir = chooseFolder(ctx_.dialogs(), window_, QStringLiteral("Extract All Sounds To"),
                                                        proposedTarget(shown, gameFolder));
    if (!dir) return;
    const QString target = fromPath(*dir);
    // A typed path can land anywhere: the game's own folder and the system's are asked about first.
    if (inside(target, gameFolder) &&
        !ctx_.dialogs().warningYesNo(window_, QStringLiteral("%1 is inside the game's folder %2: the sounds and "
                                                             "their pack.json would lie among the game's own files."
                                                             "\n\nExtract there anyway?")
                                                  .arg(target, gameFolder)))
        return;
    if (systemFolder(target) &&
        !ctx_.dialogs().warningYesNo(window_, QStringLiteral("%1 is a folder of the system, not of yours: the sounds "
                                                             "and their pack.json would lie among its files."
                                                             "\n\nExtract there anyway?")
                                                  .arg(target)))
        return;
    // COMMON.FFL's empty records after its last sound have no file name, so they replace nothing.
    std::vector<std::string> replaced;
    if (!guarded(ctx_.dialogs(), window_, [&] { replaced = pack::filesToReplace(listing.wavrec, *dir); })) return;
    if (!replaced.empty() && !ctx_.dialogs().warningYesNo(window_, replaceQuestion(replaced, *dir))) return;

    pack::ExtractAllResult result;
    status_->setText(QStringLiteral("Extracting"));
    status_->repaint();
    const bool done = guarded(ctx_.dialogs(), window_, [&] {
        WorkProgress progress(window_, QStringLiteral("packprogress"), QStringLiteral("Extracting Sounds"),
                              QStringLiteral("Extracting the sounds of ") + shown + QStringLiteral(" to ") + target +
                                  QStringLiteral("..."));
        result = ctx_.session().extractAll(*dir, packProgress(progress));
    });
    status_->setText(QStringLiteral("Ready"));
    if (!done) return;
    // The next Extract All proposes a new folder beside this one.
    rememberFolder(PlaceKind::ExtractTargets, QFileInfo(QDir::cleanPath(target)).absolutePath());
    if (!result.cancelled) {
        status_->setTextWithin(QStringLiteral("Extracted to ") + QFileInfo(QDir::cleanPath(target)).fileName(),
                               Tmainform::kStatusWidth);
        status_->setToolTip(target);
    }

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
    const std::optional<std::string> dir = chooseFolder(ctx_.dialogs(), window_, QStringLiteral("Apply Sound Pack From"),
                                                        rememberedFolder(PlaceKind::Packs, QDir::homePath()));
    if (!dir) return;
    // The folder the pack lies in: the next pack is most likely beside it.
    rememberFolder(PlaceKind::Packs, QFileInfo(QDir::cleanPath(fromPath(*dir))).absolutePath());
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

void PackActions::relist(const QStringList& paths) {
    RelistHooks relist = openingHooks(ctx_, window_);
    relist.before = [this] {
        status_->setText(QString::fromLatin1(Tmainform::kReloadingStatus));
        status_->repaint();
    };
    relist.after = [this] { status_->setText(QStringLiteral("Ready")); };
    for (const QString& path : paths) ctx_.session().relistAfterWrite(toPath(path), relist);
}

} // namespace yp
