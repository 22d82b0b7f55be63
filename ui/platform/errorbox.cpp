/*
 * Picks the box by the Error's dynamic type: IoError to the I/O box, Refused to a message through
 * refusalText, anything else to the error box.
 */
#include "ui/platform/errorbox.hpp"

#include "platform/files.hpp"
#include "ui/platform/dialogs.hpp"

namespace yp {

void showError(Dialogs& dialogs, QWidget* parent, const Error& e, MessageDecoder refusalText) {
    if (const auto* io = dynamic_cast<const IoError*>(&e)) dialogs.ioError(parent, *io);
    else if (dynamic_cast<const Refused*>(&e)) dialogs.message(parent, refusalText(e.what()));
    else dialogs.error(parent, fromPath(e.what()));
}

} // namespace yp
