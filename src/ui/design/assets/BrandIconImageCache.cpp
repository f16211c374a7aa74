/*
 * Turns a service identifier into a logo that can be painted. BrandIconImageCache::logo() looks in
 * its cache first, then has BrandIconCatalog find a file under the root and BrandLogo::load()
 * decode it. A BrandLogo holds either an SVG renderer or a raster image, and paint() chooses its
 * branch by whether the renderer is set.
 */
#include "ui/design/assets/BrandIconImageCache.h"

#include "ui/design/assets/BrandIconCatalog.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace Quorvel {

std::unique_ptr<BrandLogo> BrandLogo::load(const QString &path)
{
    std::unique_ptr<BrandLogo> logo(new BrandLogo);
    if (path.endsWith(QLatin1String(".svg"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        logo->m_svg = std::make_unique<QSvgRenderer>(file.readAll());
        if (!logo->m_svg->isValid())
            return nullptr;
        logo->m_svg->setAspectRatioMode(Qt::KeepAspectRatio);
        return logo;
    }
    QImageReader reader(path);
    logo->m_image = reader.read();
    if (logo->m_image.isNull())
        return nullptr;
    return logo;
}

// Defined here, where QSvgRenderer is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
BrandLogo::~BrandLogo() = default;

void BrandLogo::paint(QPainter &painter, const QRectF &target) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_svg) {
        m_svg->render(&painter, target);
    } else {
        // A 64x32 image in a 20x20 target scales to 20x10 and starts 5 below the target's top.
        QSizeF size = m_image.deviceIndependentSize();
        size.scale(target.size(), Qt::KeepAspectRatio);
        const QRectF fitted(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2,
            size.width(), size.height());
        painter.drawImage(fitted, m_image);
    }
    painter.restore();
}

BrandIconImageCache &BrandIconImageCache::shared()
{
    static BrandIconImageCache cache(BrandIconCatalog::defaultRoot());
    return cache;
}

BrandIconImageCache::BrandIconImageCache(const QString &root)
    : m_root(root)
{
}

const BrandLogo *BrandIconImageCache::logo(const QString &serviceID)
{
    if (BrandLogo *hit = m_cache.object(serviceID))
        return hit;
    const std::optional<QString> path = BrandIconCatalog::resourcePath(serviceID, m_root);
    if (!path)
        return nullptr;
    std::unique_ptr<BrandLogo> loaded = BrandLogo::load(*path);
    if (!loaded)
        return nullptr;
    BrandLogo *logo = loaded.release();
    // The cache owns the logo from here and may delete it when later inserts push it out, so
    // callers use the pointer at once and don't store it.
    m_cache.insert(serviceID, logo);
    return logo;
}

} // namespace Quorvel
