#include "sound/propform.hpp"

namespace yp {

Tpropform::Tpropform(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("propform"));
    setWindowTitle(QStringLiteral("Wav Properties"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(220, 200);
}

} // namespace yp
