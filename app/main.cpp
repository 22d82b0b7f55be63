#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Yowlpad");
    QLabel label("Yowlpad");
    label.show();
    return app.exec();
}
