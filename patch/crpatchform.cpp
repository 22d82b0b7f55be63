/*
 * Builds the patch builder's dialog, giving it its object name, title and starting size.
 */
#include "patch/crpatchform.hpp"

namespace yp {

Tcrpatchform::Tcrpatchform(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("crpatchform"));
    setWindowTitle(QStringLiteral("Create Sound Patch"));
    resize(401, 384);
}

} // namespace yp
