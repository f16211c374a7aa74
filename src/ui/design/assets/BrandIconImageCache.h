#pragma once

#include <QCache>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QSvgRenderer;

namespace Quorvel {

// A decoded logo: vector artwork stays vector so it is sharp at every size.
class BrandLogo {
public:
    static std::unique_ptr<BrandLogo> load(const QString &path);
    ~BrandLogo();

    // Drawn as large as fits target, keeping its proportions, centred.
    void paint(QPainter &painter, const QRectF &target) const;

private:
    BrandLogo() = default;

    std::unique_ptr<QSvgRenderer> m_svg;
    QImage m_image;
};

// Logos by service identifier, each decoded once and shared by every row that shows it. Interface
// thread only. Failed look-ups are not remembered: a logo that appears later is found.
class BrandIconImageCache {
public:
    static BrandIconImageCache &shared();
    explicit BrandIconImageCache(const QString &root);

    const BrandLogo *logo(const QString &serviceID);

private:
    QString m_root;
    QCache<QString, BrandLogo> m_cache;
};

} // namespace Quorvel
