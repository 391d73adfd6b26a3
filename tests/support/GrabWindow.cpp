// Saves the picture of one window of the X server as a PNG: grab-window WINDOW-ID FILE.
// The screenshots in docs/ are taken with it (scripts/screenshots.sh).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const WId window = WId(QByteArray(argv[1]).toULongLong());
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
    return !picture.isNull() && picture.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
