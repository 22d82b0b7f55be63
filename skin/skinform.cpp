/*
 * Builds the skin selector dialog, setting its object name, title and starting size.
 */
#include "skin/skinform.hpp"

namespace yp {

TSkinform::TSkinform(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("SkinForm"));
    setWindowTitle(QStringLiteral("Skin Selector:"));
    resize(427, 253);
}

} // namespace yp
