#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

// Writes what the X display shows to an image file: the lab's demo uses it under Xvfb.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: vemo-lab-screenshot FILE.png\n", stderr);
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "vemo-lab-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
