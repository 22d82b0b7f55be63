// Sounds the game will not play, in the windows: the warning box that offers Convert, Use As
// Is and Cancel; the progress of a conversion; and the Action menu's Convert Audio, which turns
// any audio file into a WAV the game plays.
#include "sound/convertaudio_gui.hpp"

#include "app/appcontext_gui.hpp"
#include "app/displays_gui.hpp"
#include "app/mainform.hpp"
#include "platform/dialogs.hpp"
#include "platform/errorbox_gui.hpp"
#include "platform/files.hpp"
#include "platform/text_gui.hpp"
#include "sound/convertedcopy.hpp"

#include <QFileInfo>
#include <QStringList>
#include <optional>

namespace yp {

namespace {

// The buttons of the warning box, in the order askUnready reads the answer.
constexpr int kConvertButton = 0;
constexpr int kUseAsIsButton = 1;
// These indices must match the order of the labels in askUnready's button list, or an answer maps
// to the wrong choice.
constexpr int kCancelButton = 2;

} // namespace

// Gives the warning text: a line naming the file, one line per verdict reason (for example "24-bit
// samples; the game plays 8- or 16-bit PCM"), a blank line, then what Convert does.
QString unreadyText(const std::string& wavPath, const gameready::Verdict& verdict) {
    QStringList lines;
    lines << fromPath(files::fileName(wavPath)) + QStringLiteral(" is not a sound the game plays:");
    for (const std::string& reason : verdict.reasons) lines << QString::fromStdString(reason);
    lines << QString();
    lines << QStringLiteral("Convert makes a game-ready 16-bit PCM copy of it, lowering the quality only if "
                            "the sound would not fit the game's limit otherwise.");
    return lines.join(QLatin1Char('\n'));
}

// Maps the index warningChoice returns back to a choice; any index other than the first two
// becomes Cancel, so an unexpected answer neither converts nor uses the sound.
importer::UnreadyChoice askUnready(Dialogs& dialogs, QWidget* parent, const std::string& wavPath,
                                   const gameready::Verdict& verdict) {
    const QStringList buttons{QStringLiteral("&Convert"), QStringLiteral("&Use As Is"), QStringLiteral("Cancel")};
    switch (dialogs.warningChoice(parent, unreadyText(wavPath, verdict), buttons, kCancelButton)) {
    case kConvertButton:
        return importer::UnreadyChoice::Convert;
    case kUseAsIsButton:
        return importer::UnreadyChoice::UseAsIs;
    default:
        return importer::UnreadyChoice::Cancel;
    }
}

// Renders describePlan's text, such as "16-bit mono at 22,050 Hz, 3.2 s", as a QString for the log
// line and the message.
QString describedPlan(const convert::Plan& plan) { return QString::fromStdString(convert::describePlan(plan)); }

ConversionProgress::ConversionProgress(QWidget* parent, const std::string& inputPath)
    : progress_(parent, QStringLiteral("convertprogress"), QStringLiteral("Convert Audio"),
                QStringLiteral("Converting ") + fromPath(files::fileName(inputPath)) + QStringLiteral("...")) {}

// The lambda captures `this`, so it must not outlive this object; advance's result becomes the
// conversion's go-on flag, and false makes convertFile throw Cancelled.
convert::ProgressFn ConversionProgress::callback() {
    return [this](double fraction) { return progress_.advance(fraction); };
}

// Asks for an input and then an output; closing either dialog returns with nothing changed.
void Tmainform::ConvertAudio1Click() {
    FileDialogOptions open;
    open.title = QStringLiteral("Convert Audio");
    open.filter = QStringLiteral("Audio Files (*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.aif;*.aiff)|"
                                 "*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.aif;*.aiff|All Files (*)|*");
    const std::optional<QString> input = ctx_.dialogs().openFile(this, open);
    if (!input) return;

    const QFileInfo in(*input);
    FileDialogOptions save;
    save.title = QStringLiteral("Save Game-Ready WAV As");
    save.folder = in.absolutePath();
    // completeBaseName drops only the last extension: "roar.take2.flac" suggests "roar.take2.wav".
    save.fileName = in.completeBaseName() + QStringLiteral(".wav");
    save.filter = QStringLiteral("Sound (*.wav)|*.wav");
    save.defaultExt = QStringLiteral("wav");
    save.overwritePrompt = true;
    const std::optional<QString> output = ctx_.dialogs().saveFile(this, save);
    if (!output) return;

    convert::Options options;
    // With fit, a sound over the game's limit is written at lowered quality instead of being
    // refused with TooLong.
    options.fit = true;
    std::optional<convert::Plan> written;
    status->setText(QStringLiteral("Converting"));
    // Draws the status now, before the conversion takes this thread.
    status->repaint();
    try {
        // Declared inside the try block, so it is destroyed before any error box or the final
        // message appears.
        ConversionProgress progress(this, toPath(*input));
        written = convert::convertFile(toPath(*input), toPath(*output), options, progress.callback());
    } catch (const convert::Cancelled&) {
        // The user stopped it: nothing was written, and nothing needs saying.
    } catch (const Error& e) {
        status->setText(QStringLiteral("Ready"));
        showError(ctx_.dialogs(), this, e);
        return;
    }
    status->setText(QStringLiteral("Ready"));
    // `written` is empty only after a cancel, which needs no message.
    if (!written) return;
    const QString what = describedPlan(*written);
    ctx_.AppendLog(QStringLiteral("Converted ") + *input + QStringLiteral(" To ") + *output + QStringLiteral(": ") + what);
    ctx_.dialogs().message(this, QStringLiteral("Wrote ") + *output + QStringLiteral(", a sound the game plays: ") + what);
}

} // namespace yp
