// The main window's sound actions: playing the selected sound, extracting it to a WAV file,
// importing a WAV file over it, and turning any audio file into a WAV the game plays.
#include "platform/files.hpp"
#include "platform/soundservice.hpp"
#include "sound/extract.hpp"
#include "sound/convertedcopy.hpp"
#include "sound/importer.hpp"
#include "sound/incoming.hpp"
#include "ui/mainwindow/soundactions.hpp"

#include "ui/app/appcontext.hpp"
#include "ui/fastfile/openfastfile.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/convertaudio.hpp"
#include "ui/sound/preparechoices.hpp"
#include "ui/sound/propform.hpp"

#include <QFileInfo>
#include <QProgressBar>
#include <optional>
#include <string>
#include <vector>

namespace yp {

namespace {

// The bytes of a listed sound, read from the open fast file; a failed read is shown to the
// user and gives nothing.
std::optional<std::string> readListedSound(AppContext& ctx, QWidget* parent, const WavRec& rec) {
    std::optional<std::string> bytes;
    guarded(ctx.dialogs(), parent, [&] { bytes = extract::readSound(ctx.session().openPath(), rec.offset, rec.length); });
    return bytes;
}

} // namespace

SoundActions::SoundActions(AppContext& ctx, QWidget* window, Caption* status, QProgressBar* progressbar,
                           SoundList* wavlist, std::function<Tpropform*()> properties)
    : ctx_(ctx), window_(window), status_(status), progressbar_(progressbar), wavlist_(wavlist),
      properties_(std::move(properties)) {}

void SoundActions::play() {
    const WavRec* rec = ctx_.session().selectedRecord();
    if (!rec) {
        ctx_.dialogs().message(window_, QString::fromLatin1(importer::kNoWavSelected));
        return;
    }
    wavlist_->repaint();
    // Shown at once: reading a long sound takes a moment.
    status_->setText(QStringLiteral("Playing WAV"));
    status_->repaint();
    const auto read = readListedSound(ctx_, window_, *rec);
    if (!read) return;
    const std::string& image = *read;
    // The sound service keeps the image while it plays and stops the sound before it on its own.
    ctx_.sound().playMemory(std::vector<unsigned char>(image.begin(), image.end()));
    // The properties window moves its play position along the sound when it is the one drawn.
    if (Tpropform* props = properties_())
        props->soundStarted(ctx_.session().openPath(), *rec, ctx_.sound().playback().request);
    status_->setText(QStringLiteral("Ready"));
}

void SoundActions::extract() {
    const WavRec* rec = ctx_.session().selectedRecord();
    if (!rec) {
        ctx_.dialogs().message(window_, QString::fromLatin1(importer::kNoWavSelected));
        return;
    }
    if (!ctx_.session().isOpen()) {
        ctx_.dialogs().message(window_, QString::fromLatin1(importer::kNoFastFileOpen));
        return;
    }
    // The sound is read before the user is asked where to put it.
    const auto read = readListedSound(ctx_, window_, *rec);
    if (!read) return;
    const std::string& image = *read;

    FileDialogOptions options;
    options.title = QStringLiteral("Save Sound To File");
    options.fileName = fromGame(rec->name);
    options.filter = QStringLiteral("Sound (*.wav)|*.wav");
    options.defaultExt = QStringLiteral("wav");
    options.overwritePrompt = true;
    const std::optional<QString> chosen = ctx_.dialogs().saveFile(window_, options);
    if (!chosen) return;
    // A file being replaced keeps its old content unless the whole sound was written.
    guarded(ctx_.dialogs(), window_, [&] { files::atomicWrite(toPath(*chosen), image); });
}

void SoundActions::importOver() {
    importer::ImportHooks hooks;
    hooks.log = [this](const std::string& line) { ctx_.AppendLog(fromPath(line)); };
    hooks.askProceed = [this](const std::string& question) {
        return ctx_.dialogs().errorYesNo(window_, fromPath(question));
    };
    // The choices of how the sound is prepared sit under the file dialog's own controls, as
    // they were left the last time.
    PrepareChoices choices(true);
    hooks.chooseWav = [this, &choices]() -> std::optional<std::string> {
        FileDialogOptions options;
        options.title = QStringLiteral("Select Sound To Import");
        options.filter = QStringLiteral("Sound Files (*.wav)|*.wav");
        options.defaultExt = QStringLiteral("wav");
        options.extra = &choices;
        const std::optional<QString> chosen = ctx_.dialogs().openFile(window_, options);
        if (!chosen) return std::nullopt;
        choices.remember();
        return toPath(*chosen);
    };
    hooks.chosenPreparation = [&choices] { return choices.options(); };
    // A WAV the game would not play is named before anything of it is written; a converted one
    // goes in as the importer converted it, and its log line says what it became.
    hooks.onUnready = [this](const std::string& wavPath, const gameready::Verdict& verdict) {
        return askUnready(ctx_.dialogs(), window_, wavPath, verdict);
    };

    // The session lists the rebuilt file afresh once it is complete on disk; the window says
    // so around it, and COMMON.FFL between "reloading" and "reloaded".
    RelistHooks relist = openingHooks(ctx_, window_);
    const bool common = ctx_.session().isOpen() && ctx_.session().listing().kind == FastFileKind::Common;
    relist.before = [this, common] {
        status_->setText(QString::fromLatin1(Tmainform::kReloadingStatus));
        status_->repaint();
        if (common) ctx_.dialogs().message(window_, QString::fromLatin1(Tmainform::kReloadingMessage));
    };
    relist.after = [this, common] {
        if (!common) return;
        ctx_.dialogs().message(window_, QString::fromLatin1(Tmainform::kReloadedMessage));
        status_->setText(QStringLiteral("Ready"));
    };

    importer::ImportResult result;
    // On an error the fast file is as it was, and nothing of the import is left on disk.
    if (!guarded(ctx_.dialogs(), window_, [&] { result = ctx_.session().importWav(hooks, relist); })) return;

    switch (result.outcome) {
    case importer::ImportOutcome::NoWavSelected:
    case importer::ImportOutcome::NotAWav:
        ctx_.dialogs().message(window_, QString::fromLatin1(result.message.c_str()));
        return;
    case importer::ImportOutcome::NotWholeWav:
    case importer::ImportOutcome::NotGameReady:
        ctx_.dialogs().error(window_, fromPath(result.message));
        return;
    case importer::ImportOutcome::NoFastFileOpen:
        ctx_.dialogs().message(window_, QString::fromLatin1(result.message.c_str()));
        progressbar_->hide();
        return;
    case importer::ImportOutcome::BackupDeclined:
        return;
    case importer::ImportOutcome::Cancelled:
        progressbar_->hide();
        return;
    case importer::ImportOutcome::Imported:
        break;
    }
    progressbar_->hide();
}

// Action "Con&vert Audio...": any audio file into a WAV the game plays.
void SoundActions::convertAudio() {
    FileDialogOptions open;
    open.title = QStringLiteral("Convert Audio");
    open.filter = QStringLiteral("Audio Files (*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.aif;*.aiff)|"
                                 "*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.aif;*.aiff|All Files (*)|*");
    const std::optional<QString> input = ctx_.dialogs().openFile(window_, open);
    if (!input) return;

    const QFileInfo in(*input);
    FileDialogOptions save;
    save.title = QStringLiteral("Save Game-Ready WAV As");
    save.folder = in.absolutePath();
    save.fileName = in.completeBaseName() + QStringLiteral(".wav");
    save.filter = QStringLiteral("Sound (*.wav)|*.wav");
    save.defaultExt = QStringLiteral("wav");
    save.overwritePrompt = true;
    // The original a converted sound is matched to is the sound selected in the open fast file:
    // the one it is most likely made to replace.
    const WavRec* selected = ctx_.session().isOpen() ? ctx_.session().selectedRecord() : nullptr;
    PrepareChoices choices(selected != nullptr);
    if (selected) choices.setToolTip(QStringLiteral("The original: ") + fromGame(selected->name));
    save.extra = &choices;
    const std::optional<QString> output = ctx_.dialogs().saveFile(window_, save);
    if (!output) return;
    choices.remember();
    const prepare::Options wanted = choices.options();

    convert::Options options;
    options.fit = true;
    std::optional<convert::Plan> written;
    std::optional<prepare::Report> prepared;
    status_->setText(QStringLiteral("Converting"));
    status_->repaint();
    try {
        ConversionProgress progress(window_, toPath(*input));
        if (wanted.any()) {
            std::optional<prepare::Measure> reference;
            if (wanted.matchReference)
                reference = incoming::measureListedSound(ctx_.session().openPath(), selected->offset, selected->length,
                                                         selected->name);
            convert::PreparedConversion done = convert::convertPrepared(
                toPath(*input), toPath(*output), options, wanted, reference ? &*reference : nullptr, progress.callback());
            written = done.plan;
            prepared = done.report;
        } else {
            written = convert::convertFile(toPath(*input), toPath(*output), options, progress.callback());
        }
    } catch (const convert::Cancelled&) {
        // The user stopped it: nothing was written, and nothing needs saying.
    } catch (const Error& e) {
        status_->setText(QStringLiteral("Ready"));
        showError(ctx_.dialogs(), window_, e);
        return;
    }
    status_->setText(QStringLiteral("Ready"));
    if (!written) return;
    const QString what = describedPlan(*written);
    ctx_.AppendLog(QStringLiteral("Converted ") + *input + QStringLiteral(" To ") + *output + QStringLiteral(": ") + what);
    QString told = QStringLiteral("Wrote ") + *output + QStringLiteral(", a sound the game plays: ") + what;
    if (prepared) {
        const QString report = QString::fromStdString(prepared->text());
        ctx_.AppendLog(fromPath(incoming::preparedLogLine(toPath(*output), *prepared)));
        told += QStringLiteral("\nPrepared: ") + report;
    }
    ctx_.dialogs().message(window_, told);
}

} // namespace yp
