#pragma once
// What the windows share about sounds the game will not play: the warning box that offers to
// convert such a sound, and the progress of a conversion with a way to cancel it.
#include "sound/convert.hpp"
#include "sound/gameready.hpp"
#include "sound/importer.hpp"
#include "ui/platform/progress.hpp"

#include <QString>
#include <string>

class QWidget;

namespace yp {

class Dialogs;

// The warning box's text: the file's name, "is not a sound the game plays:", one line per
// reason, then what Convert would do.
QString unreadyText(const std::string& wavPath, const gameready::Verdict& verdict);

// Asks what to do with a WAV the game will not play: Convert, Use As Is or Cancel (also what
// Escape or closing the box answers).
importer::UnreadyChoice askUnready(Dialogs& dialogs, QWidget* parent, const std::string& wavPath,
                                   const gameready::Verdict& verdict);

// How a conversion reads in a message or a log line: "<plan described>".
QString describedPlan(const convert::Plan& plan);

// A progress dialog for converting `inputPath`, shown only once a conversion takes long
// enough to be waited for; its Cancel stops the conversion at the next block.
class ConversionProgress {
public:
    ConversionProgress(QWidget* parent, const std::string& inputPath);
    ConversionProgress(const ConversionProgress&) = delete;
    ConversionProgress& operator=(const ConversionProgress&) = delete;

    // The callback to hand to the converter: shows the fraction done, and says whether to go on.
    convert::ProgressFn callback();

private:
    WorkProgress progress_;
};

} // namespace yp
