#pragma once

#include <QColor>
#include <QImage>

namespace QuorvelTest {

// How far apart two equally sized pictures are, as the mean difference of their channels (0 to
// 255): a movement's frames are told apart by it without depending on single pixels.
inline double pictureDistance(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue());
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace QuorvelTest
