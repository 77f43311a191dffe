// Renders the program's SVG icon to the PNG sizes of the hicolor icon theme, for desktops and menus that do
// not draw SVG. Usage: tutelio-icon <icon.svg> <output folder> <size>... ; writes <folder>/<size>x<size>.png.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "uso: tutelio-icon <icona.svg> <cartella> <lato>...\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "tutelio-icon: icona non leggibile: %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int side = QByteArray(argv[i]).toInt();
        if (side <= 0 || side > 1024) {
            std::fprintf(stderr, "tutelio-icon: lato non valido: %s\n", argv[i]);
            return 2;
        }
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QString path = QStringLiteral("%1/%2x%2.png").arg(folder).arg(side);
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "tutelio-icon: impossibile scrivere %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
