/*
 * Draws a logo centred in a frame, trying one source after another until one has an image. The
 * static paint does all the drawing from a Content value, and the widget adds only its size,
 * repainting and accessibility. Icon files come from a shared cache that announces when an image
 * is ready, so an early paint may show the logo or symbol and a later one the file.
 */
#include "ui/design/BrandIconView.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/QuorvelPalette.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/BrandIconCatalog.h"
#include "ui/design/assets/BrandIconImageCache.h"
#include "ui/design/assets/CustomIconCache.h"
#include "ui/design/assets/SymbolImages.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QtMath>

namespace Quorvel {

namespace {

// Logos are decoration beside text that says the same: assistive technology passes over them.
class DecorationAccessible : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        // The widget's real state is kept and only invisible is added, so the view still shows on
        // screen.
        QAccessible::State hidden = QAccessibleWidget::state();
        hidden.invisible = true;
        return hidden;
    }
};

QAccessibleInterface *decorationFactory(const QString &className, QObject *object)
{
    // The name must match the meta-object's, namespace included; renaming the class without this
    // string would silently bring back the ordinary accessible object. Null for other classes lets
    // Qt look further.
    if (className == QLatin1String("Quorvel::BrandIconView") && object && object->isWidgetType())
        return new DecorationAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

BrandIconView::BrandIconView(const Content &content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    // A local static runs its initialiser once per process, so further views do not install the
    // factory again. The comma expression only supplies a value to store.
    static const bool factoryInstalled = (QAccessible::installFactory(decorationFactory), true);
    Q_UNUSED(factoryInstalled);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    if (m_content.localIconPath) {
        // The cache is shared, so its signal also reports other views' files; the path comparison
        // keeps those from repainting this one. With this as context, the connection ends with the
        // view.
        connect(&CustomIconCache::shared(), &CustomIconCache::imageReady, this, [this](const QString &path) {
            if (path == m_content.localIconPath)
                update();
        });
    }
}

BrandIconView::BrandIconView(BrowserKind browser, qreal iconSize, qreal containerSize, QWidget *parent)
    : BrandIconView(browserContent(browser, iconSize, containerSize), parent)
{
}

BrandIconView::Content BrandIconView::browserContent(BrowserKind browser, qreal iconSize, qreal containerSize)
{
    // Browsers get the white tile and no icon file, so paint goes straight to the shipped logo and
    // then the symbol.
    return { BrandIconCatalog::browserServiceID(browser), fallbackSystemName(browser), iconSize, containerSize, true,
        std::nullopt };
}

QString BrandIconView::fallbackSystemName(BrowserKind browser)
{
    switch (browser) {
    case BrowserKind::chrome:
    case BrowserKind::chromium:
        return QStringLiteral("circle.hexagongrid");
    case BrowserKind::brave:
        return QStringLiteral("shield.lefthalf.filled");
    case BrowserKind::edge:
        return QStringLiteral("wave.3.right");
    case BrowserKind::safari:
        return QStringLiteral("safari");
    case BrowserKind::firefox:
        return QStringLiteral("flame");
    }
    // Reached by a value outside the listed kinds, so the symbol name is not empty.
    return QStringLiteral("globe");
}

QSize BrandIconView::sizeHint() const
{
    // Rounded up so that a fractional tile is not cut off: 22.5 asks for 23 pixels.
    const int edge = qCeil(m_content.containerSize);
    return QSize(edge, edge);
}

void BrandIconView::paint(QPainter &painter, const QRectF &frame, const Content &content, const QuorvelPalette &tokens)
{
    // Each way out below must restore the painter, since rows and pills go on drawing with it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(frame.center().x() - content.containerSize / 2, frame.center().y() - content.containerSize / 2,
        content.containerSize, content.containerSize);
    if (content.showsContainer) {
        // A quarter of the tile but at least 7: a 24 tile would give 6 and gets 7, a 40 tile gets
        // 10. The two meet at 28.
        const qreal radius = qMax(content.containerSize * 0.25, 7.0);
        painter.fillPath(ContinuousShape::roundedRect(tile, radius), TileColours::fill());
        paintCardEdge(painter, tile, Outline::rounded(radius), TileColours::outline());
    }
    const QRectF icon(tile.center().x() - content.iconSize / 2, tile.center().y() - content.iconSize / 2,
        content.iconSize, content.iconSize);

    if (content.localIconPath) {
        const QImage custom = CustomIconCache::shared().image(*content.localIconPath);
        // A null image means there is nothing to draw from the file now, so control falls through
        // to the logo.
        if (!custom.isNull()) {
            QSizeF size = custom.size();
            // Fits the image inside the icon square without stretching: 200×100 in a 16 square
            // becomes 16×8, centred with 4 above and below.
            size.scale(icon.size(), Qt::KeepAspectRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(icon.center().x() - size.width() / 2, icon.center().y() - size.height() / 2,
                                  size.width(), size.height()),
                custom);
            painter.restore();
            return;
        }
    }
    if (content.serviceID) {
        if (const BrandLogo *logo = BrandIconImageCache::shared().logo(*content.serviceID)) {
            logo->paint(painter, icon);
            painter.restore();
            return;
        }
    }
    // On the tile the symbol sits on white in every appearance, so it takes the light palette's ink.
    const QColor ink = content.showsContainer ? QuorvelPalette::light().textPrimary : tokens.textPrimary;
    // The symbol is drawn smaller than a logo would be: an icon size of 16 gives 11.52.
    SymbolImages::paint(painter, icon, content.fallbackSystemName, content.iconSize * 0.72, QFont::Medium, ink);
    painter.restore();
}

void BrandIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The palette is looked up on each paint, so a repaint after a theme change uses the new
    // colours.
    paint(painter, rect(), m_content, Theme::paletteFor(this));
}

} // namespace Quorvel
