/*
 * Builds the about dialog: names it, titles it and gives it its starting size.
 */
#include "info/aboutform.hpp"

namespace yp {

Tabout::Tabout(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("About Yowlpad"));
    resize(678, 482);
}

} // namespace yp
