/*
 * Sets up the game-directory dialog's frame: its object name, title and starting size.
 */
#include "app/avpdirdlgform.hpp"

namespace yp {

Tavpdirdlg::Tavpdirdlg(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("avpdirdlg"));
    setWindowTitle(QStringLiteral("Select AVP Directory"));
    resize(311, 195);
}

} // namespace yp
