#include "ui/design/ShadowPicture.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quorvel {

namespace {

// One pass of a box blur of width 2 × half + 1 over the rows of an 8-bit picture (or over its
// columns when step is the row length), through a buffer.
void boxPass(uchar *bits, int lines, int length, qsizetype lineStride, qsizetype step, int half)
{
    std::vector<int> source(static_cast<std::size_t>(length));
    const int width = 2 * half + 1;
    for (int line = 0; line < lines; ++line) {
        uchar *first = bits + line * lineStride;
        for (int at = 0; at < length; ++at)
            source[std::size_t(at)] = first[at * step];
        int sum = 0;
        for (int at = -half; at <= half; ++at)
            sum += (at >= 0 && at < length) ? source[std::size_t(at)] : 0;
        for (int at = 0; at < length; ++at) {
            first[at * step] = uchar((sum + width / 2) / width);
            const int leaving = at - half;
            const int coming = at + half + 1;
            sum += (coming < length ? source[std::size_t(coming)] : 0)
                - (leaving >= 0 ? source[std::size_t(leaving)] : 0);
        }
    }
}

// Three box blurs come within a few per cent of a Gaussian of deviation sigma.
void blur(QImage &alpha, qreal sigma)
{
    if (sigma <= 0)
        return;
    const int half = std::max(1, qRound((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha.bits(), alpha.height(), alpha.width(), alpha.bytesPerLine(), 1, half);
        boxPass(alpha.bits(), alpha.width(), alpha.height(), 1, alpha.bytesPerLine(), half);
    }
}

} // namespace

qreal ShadowPicture::reach(qreal radius)
{
    // Two deviations: further out the shadows of this design stay below one step of 8-bit alpha.
    return std::max<qreal>(radius, 0);
}

void ShadowPicture::make(const QPainterPath &shape, const ShadowLook &look, qreal ratio)
{
    m_shape = shape;
    m_look = look;
    m_ratio = ratio;
    const qreal margin = reach(look.radius);
    const QRectF area = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    m_origin = area.topLeft();
    QImage alpha((area.size() * ratio).toSize(), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.translate(-m_origin);
        painter.fillPath(shape, Qt::black);
    }
    blur(alpha, look.radius / 2 * ratio);
    m_picture = QImage(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    QPainter painter(&m_picture);
    painter.drawImage(0, 0, alpha);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(m_picture.rect(), look.colour);
}

void ShadowPicture::paint(QPainter &painter, const QPainterPath &shape, const ShadowLook &look, qreal ratio)
{
    if (look.colour.alpha() == 0 || shape.isEmpty())
        return;
    if (m_picture.isNull() || !(look == m_look) || ratio != m_ratio || shape != m_shape)
        make(shape, look, ratio);
    painter.save();
    QPainterPath outside;
    outside.addRect(shape.boundingRect().adjusted(-1e4, -1e4, 1e4, 1e4));
    painter.setClipPath(outside.subtracted(shape), Qt::IntersectClip);
    painter.drawImage(m_origin + look.offset, m_picture);
    painter.restore();
}

} // namespace Quorvel
