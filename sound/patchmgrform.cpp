/*
 * Sets up the Restore Fastfiles dialog: its object name, its title and a 300 by 260 size, and
 * keeps the given context.
 */
#include "sound/patchmgrform.hpp"

namespace yp {

Tpatchmgr::Tpatchmgr(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("patchmgr"));
    setWindowTitle(QStringLiteral("Restore Fastfiles"));
    resize(300, 260);
}

} // namespace yp
