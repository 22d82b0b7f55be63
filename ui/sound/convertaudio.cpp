// Sounds the game will not play, in the windows: the warning box that offers Convert, Use As
// Is and Cancel, and the progress of a conversion.
#include "ui/sound/convertaudio.hpp"

#include "platform/files.hpp"
#include "sound/convertedcopy.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"

#include <QFileInfo>
#include <QStringList>
#include <optional>

namespace yp {

namespace {

// The buttons of the warning box, in the order askUnready reads the answer.
constexpr int kConvertButton = 0;
// These indexes must follow the order of the buttons list askUnready builds: Convert, Use As Is,
// Cancel.
constexpr int kUseAsIsButton = 1;
// Also passed as warningChoice's fourth argument. Any answer other than 0 or 1 falls to the
// switch's default and reads as Cancel.
constexpr int kCancelButton = 2;

} // namespace

// One line for the file's name, one per reason, an empty line, then what Convert does, all joined
// with newlines.
QString unreadyText(const std::string& wavPath, const gameready::Verdict& verdict) {
    QStringList lines;
    lines << fromPath(files::fileName(wavPath)) + QStringLiteral(" is not a sound the game plays:");
    for (const std::string& reason : verdict.reasons) lines << QString::fromStdString(reason);
    lines << QString();
    lines << QStringLiteral("Convert makes a game-ready 16-bit PCM copy of it, lowering the quality only if "
                            "the sound would not fit the game's limit otherwise.");
    return lines.join(QLatin1Char('\n'));
}

importer::UnreadyChoice askUnready(Dialogs& dialogs, QWidget* parent, const std::string& wavPath,
                                   const gameready::Verdict& verdict) {
    const QStringList buttons{QStringLiteral("&Convert"), QStringLiteral("&Use As Is"), QStringLiteral("Cancel")};
    // The warning box's answer is the index of the button pressed, mapped to the importer's choice
    // below.
    switch (dialogs.warningChoice(parent, unreadyText(wavPath, verdict), buttons, kCancelButton)) {
    case kConvertButton:
        return importer::UnreadyChoice::Convert;
    case kUseAsIsButton:
        return importer::UnreadyChoice::UseAsIs;
    default:
        return importer::UnreadyChoice::Cancel;
    }
}

// Wraps convert::describePlan's UTF-8 text in a QString.
QString describedPlan(const convert::Plan& plan) { return QString::fromStdString(convert::describePlan(plan)); }

// The dialog's text names only the input file's name, not its folder.
ConversionProgress::ConversionProgress(QWidget* parent, const std::string& inputPath)
    : progress_(parent, QStringLiteral("convertprogress"), QStringLiteral("Convert Audio"),
                QStringLiteral("Converting ") + fromPath(files::fileName(inputPath)) + QStringLiteral("...")) {}

// The lambda captures this, so the callback must not outlive this object. advance's result is
// handed back to the converter, which uses it to decide whether to go on.
convert::ProgressFn ConversionProgress::callback() {
    return [this](double fraction) { return progress_.advance(fraction); };
}

} // namespace yp
