/*
 * Sets up the editor window's object name, its untitled title and its starting size.
 */
#include "editor/newfflform.hpp"

namespace yp {

Tnewffl::Tnewffl(AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("newffl"));
    setWindowTitle(QStringLiteral("Yowlpad Fastfile Editor - (Untitled.ffl)"));
    resize(556, 416);
}

} // namespace yp
