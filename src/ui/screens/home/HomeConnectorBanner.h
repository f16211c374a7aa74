#pragma once

#include "ui/design/SurfaceCard.h"
#include "ui/screens/home/HomeFigures.h"

class QHBoxLayout;

namespace Quorvel {

class AnimatedValue;
class BrandIconView;
class QuorvelButton;
class TokenLabel;

// The card that says the browser works with limits until its extension is connected, with the
// button that installs the connector where that helps. It comes in from the top edge and fades,
// and leaves the same way (fades only, under reduce motion).
class HomeConnectorBanner : public SurfaceCard {
    Q_OBJECT

public:
    explicit HomeConnectorBanner(QWidget *parent = nullptr);

    // Nothing hides the banner.
    void showBanner(const std::optional<HomeFigures::ConnectorBanner> &banner, bool animated);
    const std::optional<HomeFigures::ConnectorBanner> &banner() const { return m_banner; }
    TokenLabel *detailLabel() const { return m_detail; }
    QuorvelButton *connectButton() const { return m_connect; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void connectClicked(Quorvel::BrowserKind kind);

private:
    void setProgress(qreal progress);

    std::optional<HomeFigures::ConnectorBanner> m_banner;
    QHBoxLayout *m_row;
    BrandIconView *m_icon = nullptr;
    TokenLabel *m_detail;
    QuorvelButton *m_connect;
    AnimatedValue *m_transition;
    qreal m_progress = 0;
};

} // namespace Quorvel
