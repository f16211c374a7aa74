// quorvel_test_window_grab <window id> [PNG file [X Y WIDTH HEIGHT]]: prints a hash of what another
// client's window shows (or the part of it given), so that a test can tell whether its content
// changed; saves the picture when asked to.

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    bool ok = false;
    const WId window = WId(app.arguments().value(1).toULongLong(&ok, 0));
    if (!ok || !app.primaryScreen())
        return 2;
    const QStringList arguments = app.arguments();
    int part[4] = { 0, 0, -1, -1 };
    if (arguments.size() == 7) {
        for (int index = 0; index < 4; ++index) {
            part[index] = arguments.at(3 + index).toInt(&ok);
            if (!ok)
                return 2;
        }
    } else if (arguments.size() > 3) {
        return 2;
    }
    const QImage image = app.primaryScreen()
                             ->grabWindow(window, part[0], part[1], part[2], part[3])
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return 1;
    if (arguments.size() > 2 && !image.save(arguments.at(2)))
        return 1;
    const QByteArray bytes(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    std::printf("%s\n", QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().constData());
    return 0;
}
