/*
 * Shows either the full toolbar or its compact button, centred in the panel, and describes the
 * outline and shadow of what is shown. Clicks only write the compact preference; its change signal
 * then leads to rebuild, which replaces the child. A library change or a resize keeps the child
 * and merely places it again. Sizes and shapes derive from m_scale and m_isCompact, which rebuild
 * reads before anything else.
 */
#include "ui/toolbar/FloatingToolbarRootView.h"

#include "core/library/LibraryState.h"
#include "platform/Preferences.h"
#include "ui/design/ContinuousShape.h"
#include "ui/toolbar/FloatingToolbarView.h"
#include "ui/toolbar/ToolbarButtons.h"
#include "ui/toolbar/ToolbarGeometry.h"
#include "ui/toolbar/ToolbarModeLists.h"
#include "ui/toolbar/ToolbarSettings.h"

#include <algorithm>

namespace Quorvel {

FloatingToolbarRootView::FloatingToolbarRootView(ToolbarViewContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    connect(&m_context.preferences, &Preferences::valueChanged, this, [this](const QString &key) {
        if (key == PreferenceKeys::toolbarCompact.key() || key == PreferenceKeys::toolbarScale.key())
            rebuild();
    });
    // Connected before a toolbar exists, and Qt runs slots in order of connection: on a library
    // change the bar first gets its new width, then rebuilds its buttons within it.
    connect(&m_context.store.library, &LibraryState::stateChanged, this, &FloatingToolbarRootView::placeContent);
    rebuild();
}

FloatingToolbarRootView::~FloatingToolbarRootView() = default;

FloatingToolbarView *FloatingToolbarRootView::toolbar() const
{
    return m_toolbar;
}

CompactToolbarButton *FloatingToolbarRootView::compactButton() const
{
    return m_compact;
}

void FloatingToolbarRootView::rebuild()
{
    // A stored 0 (or anything unreadable) reads as the smallest scale here.
    m_scale = std::clamp(toolbarNumber(m_context.preferences, PreferenceKeys::toolbarScale), 0.85, 1.15);
    m_isCompact = toolbarFlag(m_context.preferences, PreferenceKeys::toolbarCompact);
    delete m_toolbar;
    delete m_compact;
    if (m_isCompact) {
        m_compact = new CompactToolbarButton(m_scale, this);
        connect(m_compact, &QAbstractButton::clicked, this,
            [this] { m_context.preferences.setValue(PreferenceKeys::toolbarCompact, false); });
        m_compact->show();
    } else {
        // The toolbar stores a reference to the context, so it is handed the member and not a
        // temporary.
        m_toolbar = new FloatingToolbarView(
            m_context, m_scale, [this] { m_context.preferences.setValue(PreferenceKeys::toolbarCompact, true); }, this);
        m_toolbar->show();
    }
    placeContent();
}

QSizeF FloatingToolbarRootView::contentSize() const
{
    const qsizetype modes = ToolbarModeLists::availableModes(m_context.store.library.state().modes).size();
    return ToolbarGeometry::toolbarSize(m_isCompact, modes, m_scale);
}

QRect FloatingToolbarRootView::contentRect() const
{
    // Never wider than the panel: over a narrow window the bar gives up width.
    const QSizeF size = contentSize().boundedTo(QSizeF(width(), height()));
    // Content of 600 by 52 in a 700 by 60 panel starts at (50, 4); a panel 400 wide cuts the width
    // to 400 and x becomes 0.
    const QPointF origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    return QRect(qRound(origin.x()), qRound(origin.y()), qRound(size.width()), qRound(size.height()));
}

void FloatingToolbarRootView::placeContent()
{
    const QRect content = contentRect();
    if (m_toolbar && m_toolbar->geometry() != content)
        m_toolbar->setGeometry(content);
    if (m_compact && m_compact->geometry() != content)
        m_compact->setGeometry(content);
    // Sent even when no geometry changed: a new scale or collapsed state can alter the outline or
    // shadow alone.
    emit shapeChanged();
}

QPainterPath FloatingToolbarRootView::outline() const
{
    const QRectF content = QRectF(contentRect());
    if (m_isCompact) {
        // The square takes only its centre from the content rectangle: at scale 0.85 its edge is
        // 45.9 and its corners 12.75.
        const qreal edge = 54 * m_scale;
        return ContinuousShape::roundedRect(
            QRectF(content.center() - QPointF(edge / 2, edge / 2), QSizeF(edge, edge)), 15 * m_scale);
    }
    return ContinuousShape::roundedRect(content, 16 * m_scale);
}

ShadowLook FloatingToolbarRootView::shadow() const
{
    QColor shade(Qt::black);
    shade.setAlphaF(m_isCompact ? 0.22f : 0.17f);
    return { shade, 16 * m_scale, QPointF(0, (m_isCompact ? 7 : 6) * m_scale) };
}

bool FloatingToolbarRootView::holdsPopup() const
{
    return m_toolbar && m_toolbar->holdsPopup();
}

void FloatingToolbarRootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

} // namespace Quorvel
