// The yardstick for the login check: a Qt Widgets program that only constructs its application
// object and exits.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
