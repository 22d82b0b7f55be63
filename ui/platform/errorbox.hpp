#pragma once
// The one place where the windows turn an Error from an engine into a message box: a failed
// disk operation goes to the I/O error box, bytes that are not what they claim to the error
// box, and a rule saying no to a plain message box. Each keeps its text exactly as thrown.
#include "platform/error.hpp"
#include "ui/platform/text.hpp"

#include <QString>
#include <string>
#include <utility>

class QWidget;

namespace yp {

class Dialogs;

// How a refusal's message becomes a box's text. Most quote files on disk (UTF-8); a refusal of
// a name as a fast file will hold it quotes single-byte game text, and reads as fromGame.
// A FormatError names the file whose bytes are wrong, so it always reads as a path.
using MessageDecoder = QString (*)(const std::string&);

void showError(Dialogs& dialogs, QWidget* parent, const Error& e, MessageDecoder refusalText = fromPath);

// Runs `step`; when it throws an Error, shows it and returns false. A window's handler calls
// this around the engine call and stops when it returns false.
template <class Step>
bool guarded(Dialogs& dialogs, QWidget* parent, Step&& step, MessageDecoder refusalText = fromPath) {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const Error& e) {
        showError(dialogs, parent, e, refusalText);
        return false;
    }
}

} // namespace yp
