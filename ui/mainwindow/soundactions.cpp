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
#include "ui/platform/rememberedplaces.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/convertaudio.hpp"
#include "ui/sound/preparechoices.hpp"
#include "ui/sound/propform.hpp"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>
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

// The last part of a sound's name ("hum.wav" of "sound\\Env\\hum.wav"): what a status line has room for.
QString shortName(const std::string& name) {
    const QString full = fromGame(name);
    return full.mid(std::max(full.lastIndexOf(QLatin1Char('\\')), full.lastIndexOf(QLatin1Char('/'))) + 1);
}

// How often the status looks whether the sound still plays.
constexpr int kPlayingPollMs = 100;

} // namespace

SoundActions::SoundActions(AppContext& ctx, QWidget* window, Caption* status, QProgressBar* progressbar,
                           SoundList* wavlist, std::function<Tpropform*()> properties)
    : ctx_(ctx), window_(window), status_(status), progressbar_(progressbar), wavlist_(wavlist),
      properties_(std::move(properties)), playing_(new QTimer(window)) {
    playing_->setInterval(kPlayingPollMs);
    QObject::connect(playing_, &QTimer::timeout, window, [this] { watchPlaying(); });
}

void SoundActions::play() {
    const WavRec* rec = ctx_.session().selectedRecord();
    if (!rec) {
        ctx_.dialogs().message(window_, QString::fromLatin1(importer::kNoWavSelected));
        return;
    }
    wavlist_->repaint();
    // Shown at once: reading a long sound takes a moment.
    playing_->stop();
    status_->setTextWithin(QStringLiteral("Playing ") + shortName(rec->name), Tmainform::kStatusWidth);
    status_->repaint();
    const auto read = readListedSound(ctx_, window_, *rec);
    if (!read) {
        status_->setText(QStringLiteral("Ready"));
        return;
    }
    const std::string& image = *read;
    // The sound service keeps the image while it plays and stops the sound before it on its own.
    ctx_.sound().playMemory(std::vector<unsigned char>(image.begin(), image.end()));
    playRequest_ = ctx_.sound().playback().request;
    // The properties window moves its play position along the sound when it is the one drawn.
    if (Tpropform* props = properties_())
        props->soundStarted(ctx_.session().openPath(), *rec, playRequest_);
    watchPlaying();
    if (status_->text() != QLatin1String("Ready")) playing_->start();
}

void SoundActions::watchPlaying() {
    const SoundService::Playback now = ctx_.sound().playback();
    // Over, stopped, never started, or another sound (an interface sound) took its place.
    if (now.request != playRequest_ || !now.progress) {
        playing_->stop();
        status_->setText(QStringLiteral("Ready"));
    }
}

void SoundActions::stop() {
    ctx_.sound().stop();
    playing_->stop();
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
    options.folder = rememberedFolder(PlaceKind::ExtractTargets, QDir::homePath());
    options.fileName = fromGame(rec->name);
    options.filter = QStringLiteral("Sound (*.wav)|*.wav");
    options.defaultExt = QStringLiteral("wav");
    options.overwritePrompt = true;
    const std::optional<QString> chosen = ctx_.dialogs().saveFile(window_, options);
    if (!chosen) return;
    // A file being replaced keeps its old content unless the whole sound was written.
    if (!guarded(ctx_.dialogs(), window_, [&] { files::atomicWrite(toPath(*chosen), image); })) return;
    rememberFileFolder(PlaceKind::ExtractTargets, *chosen);
    // Where it went: the file's name in the status (its whole path when pointed at), the whole
    // path in the log.
    const QString written = QDir::toNativeSeparators(QFileInfo(*chosen).absoluteFilePath());
    status_->setTextWithin(QStringLiteral("Extracted ") + QFileInfo(*chosen).fileName(), Tmainform::kStatusWidth);
    status_->setToolTip(written);
    ctx_.AppendLog(QStringLiteral("Extracted ") + fromGame(rec->name) + QStringLiteral(" To ") + written);
}

void SoundActions::importOver(std::optional<QString> wav) {
    importer::ImportHooks hooks;
    hooks.log = [this](const std::string& line) { ctx_.AppendLog(fromPath(line)); };
    hooks.askProceed = [this](const std::string& question) {
        return ctx_.dialogs().errorYesNo(window_, fromPath(question));
    };
    // The choices of how the sound is prepared sit under the file dialog's own controls, as
    // they were left the last time; a dropped WAV goes in with them as they were left.
    PrepareChoices choices(true);
    hooks.chooseWav = [this, &choices, wav]() -> std::optional<std::string> {
        if (wav) return toPath(*wav);
        FileDialogOptions options;
        options.title = QStringLiteral("Select Sound To Import");
        options.folder = rememberedFolder(PlaceKind::Wavs, QDir::homePath());
        options.filter = QStringLiteral("Sound Files (*.wav)|*.wav");
        options.defaultExt = QStringLiteral("wav");
        options.extra = &choices;
        const std::optional<QString> chosen = ctx_.dialogs().openFile(window_, options);
        if (!chosen) return std::nullopt;
        rememberFileFolder(PlaceKind::Wavs, *chosen);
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

    // The sound replaced is the one shown again once the rebuilt file is listed afresh.
    const std::optional<std::size_t> replaced = ctx_.session().selected();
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
    if (replaced && *replaced < std::size_t(wavlist_->count())) {
        wavlist_->setCurrentRow(int(*replaced));
        wavlist_->scrollTo(wavlist_->currentIndex());
        if (auto* main = qobject_cast<Tmainform*>(window_)) main->wavlistClick();
    }
}

// Action "Con&vert Audio...": any audio file into a WAV the game plays.
void SoundActions::convertAudio() {
    FileDialogOptions open;
    open.title = QStringLiteral("Convert Audio");
    open.folder = rememberedFolder(PlaceKind::ConvertInput, QDir::homePath());
    open.filter = QStringLiteral("Audio Files (*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.aif;*.aiff)|"
                                 "*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.aif;*.aiff|All Files (*)|*");
    const std::optional<QString> input = ctx_.dialogs().openFile(window_, open);
    if (!input) return;
    rememberFileFolder(PlaceKind::ConvertInput, *input);

    const QFileInfo in(*input);
    FileDialogOptions save;
    save.title = QStringLiteral("Save Game-Ready WAV As");
    // Where converted sounds went last; beside the input the first time.
    save.folder = rememberedFolder(PlaceKind::ConvertOutput, in.absolutePath());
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
    rememberFileFolder(PlaceKind::ConvertOutput, *output);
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
