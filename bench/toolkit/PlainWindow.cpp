// A plain Qt window with a label, of the main window's size: what the main window's resident
// memory is measured against (window.sh).
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("Orvalis");
    label.resize(1000, 650);
    label.show();
    return app.exec();
}
