#pragma once

#include "model/Records.h"
#include "ui/design/BrandIconView.h"

#include <QWidget>

namespace Quorvel {

// A tab's logo on its 30-point tile, with a small dark badge on the bottom-trailing corner of the
// widget: the moon while the tab sleeps, or the pin while it is pinned, as the row asks. It follows
// its tab in place and repaints when a custom icon has been read.
class TabIcon : public QWidget {
    Q_OBJECT

public:
    enum class Badge { sleeping, pinned };

    // edge: the widget's side; the tile sits in its top-leading corner, the badge on the opposite one.
    TabIcon(Badge badge, int edge, QWidget *parent = nullptr);

    void setTab(const BrowserTab &tab);
    bool showsBadge() const { return m_badgeShown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Badge m_badge;
    BrandIconView::Content m_content;
    bool m_badgeShown = false;
};

} // namespace Quorvel
