#pragma once
// Building the dialogs' push buttons the one way they all want: named for tests and style
// sheets, at a fixed place, and never the default button, so Enter in a list or a box does not
// press a button the user did not choose.
#include <QPushButton>
#include <QRect>
#include <QString>

namespace yp {

inline QPushButton* dialogButton(const QString& text, QWidget* parent, const char* name, const QRect& place) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    return b;
}

} // namespace yp
