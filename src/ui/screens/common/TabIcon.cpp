/*
 * Paints a tab's icon and, when its state calls for it, a round badge over the corner. setTab
 * turns the tab into drawing content and a badge flag, and paintEvent works from those two alone,
 * so the tab itself is not kept. The shared icon cache triggers a repaint when an image for the
 * current path is ready.
 */
#include "ui/screens/common/TabIcon.h"

#include "ui/design/Theme.h"
#include "ui/design/assets/BrandIconCatalog.h"
#include "ui/design/assets/CustomIconCache.h"
#include "ui/design/assets/SymbolImages.h"

#include <QPainter>

namespace Quorvel {

namespace {

constexpr qreal iconSize = 17;
constexpr qreal containerSize = 30;
constexpr qreal badgeSize = 13;

BrandIconView::Content iconContent(const BrowserTab &tab)
{
    return { BrandIconCatalog::serviceID(tab), QStringLiteral("globe"), iconSize, containerSize, true,
        tab.customIconPath };
}

} // namespace

TabIcon::TabIcon(Badge badge, int edge, QWidget *parent)
    : QWidget(parent)
    , m_badge(badge)
    , m_content(iconContent(BrowserTab {}))
{
    setFixedSize(edge, edge);
    setFocusPolicy(Qt::NoFocus);
    // Clicks pass through to the widget beneath, so the icon does not block the row it sits in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&CustomIconCache::shared(), &CustomIconCache::imageReady, this, [this](const QString &path) {
        if (m_content.localIconPath == path)
            update();
    });
}

void TabIcon::setTab(const BrowserTab &tab)
{
    BrandIconView::Content content = iconContent(tab);
    const bool badge = m_badge == Badge::sleeping ? tab.isSleeping : tab.isPinned;
    // These three values are what can differ between tabs, since iconContent fills the other
    // fields with constants. A new field that varies must be compared here, or its change would
    // not be painted.
    if (content.serviceID == m_content.serviceID && content.localIconPath == m_content.localIconPath
        && badge == m_badgeShown)
        return;
    m_content = std::move(content);
    m_badgeShown = badge;
    update();
}

void TabIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    BrandIconView::paint(painter, QRectF(0, 0, containerSize, containerSize), m_content, tokens);
    if (!m_badgeShown)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    // The badge is placed from the widget's size, not the tile's: an edge of 34 puts it at 21 to
    // 34, overhanging the 30-wide tile by 4.
    const QRectF badge(width() - badgeSize, height() - badgeSize, badgeSize, badgeSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens.backgroundInverse);
    painter.drawEllipse(badge);
    SymbolImages::paint(painter, badge,
        m_badge == Badge::sleeping ? QStringLiteral("moon.fill") : QStringLiteral("pin.fill"), 7, QFont::Bold,
        tokens.textInverse);
}

} // namespace Quorvel
