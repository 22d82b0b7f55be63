#include "sound/replaceform.hpp"

namespace yp {

Treplaceform::Treplaceform(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("replaceform"));
    setWindowTitle(QStringLiteral("Select WAV To Replace"));
    resize(400, 320);
}

} // namespace yp
