#pragma once
// The filter box over the sound list: what is typed narrows the list to the sounds whose name
// holds it; Escape empties it.
#include <QLineEdit>
#include <functional>

namespace yp {

class FilterBox : public QLineEdit {
    Q_OBJECT
public:
    FilterBox(const QString& name, QWidget* parent, const QRect& place);
    // The Down arrow: the user goes on into the list below.
    std::function<void()> onDown;


protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace yp
