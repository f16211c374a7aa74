// Build step: renders the application's SVG icon as PNG files at the sizes desktops look up in the
// hicolor theme, as <output folder>/<size>x<size>/apps/<name>.png.
//
// usage: quorvel_icon_renderer <svg> <output folder> <name> <size>...

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    // No display is needed to paint into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: quorvel_icon_renderer <svg> <output folder> <name> <size>...\n");
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s is not an SVG image\n", qPrintable(arguments.at(1)));
        return 1;
    }
    for (const QString &text : arguments.mid(4)) {
        bool ok = false;
        const int edge = text.toInt(&ok);
        if (!ok || edge <= 0) {
            std::fprintf(stderr, "%s is not a size\n", qPrintable(text));
            return 2;
        }
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, edge, edge));
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(2)).arg(edge);
        const QString path = folder + u'/' + arguments.at(3) + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
