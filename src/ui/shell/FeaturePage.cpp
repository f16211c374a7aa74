#include "ui/shell/FeaturePage.h"

#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/shell/ReadingOrder.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// The page's own surface, so that it shows the theme's primary background behind the content.
class PageSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::paletteFor(this).backgroundPrimary);
    }
};

} // namespace

FeaturePage::FeaturePage(const QString &title, const QString &subtitle, QWidget *parent)
    : QScrollArea(parent)
    , m_page(new PageSurface)
    , m_column(new QVBoxLayout(m_page))
    , m_content(new QVBoxLayout)
    , m_title(new TokenLabel(title, QuorvelType::sans(36, QFont::Medium), TokenLabel::Colour::primary))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(title);

    m_title->setTracking(-0.7);
    m_title->setWordWrap(true);
    m_subtitle = new TokenLabel(subtitle, QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary);
    m_subtitle->setWordWrap(true);
    m_subtitle->setVisible(!subtitle.isEmpty());
    auto *header = new QVBoxLayout;
    header->setSpacing(10);
    header->addWidget(m_title);
    header->addWidget(m_subtitle);

    m_column->addLayout(header);
    m_column->addLayout(m_content);
    m_column->addStretch(1);
    // The page is as tall as its content at the viewport's width (height for width). Left to its
    // minimum size hint, the scroll area would also keep the height wrapped texts take at their
    // narrowest, and leave empty space below the content.
    m_page->setMinimumHeight(1);
    setWidget(m_page);
    applyDensity();
}

QString FeaturePage::title() const
{
    return m_title->text();
}

QString FeaturePage::subtitle() const
{
    return m_subtitle->text();
}

void FeaturePage::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

bool FeaturePage::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        applyDensity();
    // The page is built before it joins a window, so its content took the look of no theme; only
    // the page itself hears that it has a parent now.
    if (event->type() == QEvent::ParentChange) {
        for (QWidget *child : findChildren<QWidget *>()) {
            QEvent change(Theme::changeEventType());
            QCoreApplication::sendEvent(child, &change);
        }
    }
    return QScrollArea::event(event);
}

bool FeaturePage::focusNextPrevChild(bool next)
{
    // The screens' lists add, drop and move rows as the store publishes, and Qt puts a new control
    // last in the window's focus chain: Tab takes the order from what the page shows instead, at
    // the moment it is pressed, and keeping the chain in order costs nothing on a publication.
    QWidget *focus = window()->focusWidget();
    if (!m_page || !focus || (focus != this && !m_page->isAncestorOf(focus)))
        return QScrollArea::focusNextPrevChild(next);
    const QList<QWidget *> stops = tabStopsInReadingOrder(m_page);
    qsizetype at = -1;
    for (qsizetype index = 0; index < stops.size() && at < 0; ++index) {
        if (stops[index] == focus || stops[index]->isAncestorOf(focus))
            at = index;
    }
    const qsizetype step = next ? 1 : -1;
    // From the page itself (a stop of its own, for scrolling by keys) Tab goes to its first control.
    qsizetype index = at >= 0 ? at + step : (next ? 0 : -1);
    for (; index >= 0 && index < stops.size(); index += step) {
        if (takesTabFocus(stops[index])) {
            stops[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            ensureWidgetVisible(stops[index]);
            return true;
        }
    }
    if (!next && focus != this && takesTabFocus(this)) {
        setFocus(Qt::BacktabFocusReason);
        return true;
    }
    // Past the page's last control, or back from the page: on to what the window has around it.
    QWidget *around = next ? nextInFocusChain() : previousInFocusChain();
    while (around != this) {
        if (!isAncestorOf(around) && takesTabFocus(around)) {
            around->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        around = next ? around->nextInFocusChain() : around->previousInFocusChain();
    }
    return false;
}

void FeaturePage::applyDensity()
{
    const qreal factor = paddingFactor(Theme::densityFor(this));
    const auto scaled = [factor](qreal points) { return qRound(points * factor); };
    m_column->setSpacing(scaled(32));
    m_column->setContentsMargins(scaled(32), scaled(42), scaled(32), scaled(48));
}

} // namespace Quorvel
