/*
 * Shows or hides a card about the selected browser's missing extension, moving between the two
 * states with one progress value from 0 to 1. showBanner() stores the banner, fills the widgets
 * and starts the transition; each step reaches setProgress(), which sets the opacity and makes the
 * layout ask for the size again. The size methods scale the height by the same value. At the end
 * the opacity effect is removed, and the card is hidden if no banner is left.
 */
#include "ui/screens/home/HomeConnectorBanner.h"

#include "ui/design/AnimatedValue.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Quorvel {

HomeConnectorBanner::HomeConnectorBanner(QWidget *parent)
    : SurfaceCard(24, parent)
    , m_row(new QHBoxLayout)
    , m_detail(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
    , m_connect(new QuorvelButton(QString(), QuorvelButton::Kind::secondary))
    , m_transition(new AnimatedValue(this, Timing::easeOut(0.26)))
{
    setObjectName(QStringLiteral("banner"));
    m_row->setSpacing(14);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new TokenLabel(
        HomeFigures::connectorBannerTitle(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary));
    m_detail->setWordWrap(true);
    texts->addWidget(m_detail);
    m_row->addLayout(texts, 1);
    m_row->addWidget(m_connect);
    contentLayout()->addLayout(m_row);
    connect(m_connect, &QAbstractButton::clicked, this, [this] {
        // While the card fades out its button can still be clicked, but m_banner is already empty,
        // so such a click is dropped.
        if (m_banner)
            emit connectClicked(m_banner->kind);
    });

    // Under reduced motion the card still fades; only its growth into place stops.
    m_transition->setReducedTiming(m_transition->timing());
    connect(m_transition, &AnimatedValue::valueChanged, this, &HomeConnectorBanner::setProgress);
    connect(m_transition, &AnimatedValue::finished, this, [this] {
        // The banner is looked at when the transition ends, not when it starts, so one that came
        // back in the meantime stays visible.
        if (!m_banner)
            hide();
        setGraphicsEffect(nullptr);
    });
    hide();
}

void HomeConnectorBanner::showBanner(const std::optional<HomeFigures::ConnectorBanner> &banner, bool animated)
{
    if (banner == m_banner)
        return;
    const bool wasShown = m_banner.has_value();
    m_banner = banner;
    // Without a banner the old icon and texts are left in place, so the card keeps its content
    // while it fades out.
    if (banner) {
        if (!m_icon || m_icon->content().serviceID != BrandIconView::browserContent(banner->kind, 20, 38).serviceID) {
            auto *icon = new BrandIconView(banner->kind, 20, 38);
            if (m_icon) {
                // replaceWidget() hands back the old layout item, which the caller must delete;
                // the old widget is not deleted with it and needs its own delete.
                delete m_row->replaceWidget(m_icon, icon);
                delete m_icon;
            } else {
                m_row->insertWidget(0, icon, 0, Qt::AlignVCenter);
            }
            m_icon = icon;
            m_icon->show();
        }
        m_detail->setText(banner->detail);
        m_connect->setText(banner->connectTitle.value_or(QString()));
        m_connect->updateGeometry();
        m_connect->setVisible(banner->connectTitle.has_value());
    }
    // Going from one banner to another changes only the content, with no new transition.
    if (wasShown == banner.has_value())
        return;

    if (!animated) {
        m_transition->setValue(banner ? 1 : 0);
        setProgress(banner ? 1 : 0);
        setGraphicsEffect(nullptr);
        setVisible(banner.has_value());
        return;
    }
    auto *fade = new QGraphicsOpacityEffect(this);
    // Starting from the current progress lets a change of direction continue smoothly: a card that
    // has faded to 0.4 and is wanted again goes from 0.4 to 1.
    fade->setOpacity(m_progress);
    setGraphicsEffect(fade);
    show();
    m_transition->animate(m_progress, banner ? 1.0 : 0.0);
}

QSize HomeConnectorBanner::sizeHint() const
{
    QSize size = SurfaceCard::sizeHint();
    // Coming in from the top edge under full motion: the card grows into its place.
    if (m_progress < 1 && !Theme::reducesMotionFor(this))
        size.setHeight(qRound(size.height() * m_progress));
    return size;
}

QSize HomeConnectorBanner::minimumSizeHint() const
{
    QSize size = SurfaceCard::minimumSizeHint();
    // The minimum shrinks along with the hint; at full height it would keep the layout from giving
    // the card less. At progress 0.25 a height of 120 becomes 30.
    if (m_progress < 1 && !Theme::reducesMotionFor(this))
        size.setHeight(qRound(size.height() * m_progress));
    return size;
}

int HomeConnectorBanner::heightForWidth(int width) const
{
    const int height = SurfaceCard::heightForWidth(width);
    return m_progress < 1 && !Theme::reducesMotionFor(this) ? qRound(height * m_progress) : height;
}

void HomeConnectorBanner::setProgress(qreal progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect()))
        fade->setOpacity(m_progress);
    updateGeometry();
}

} // namespace Quorvel
