#pragma once

#include "core/StoreParts.h"
#include "ui/design/ShadowPicture.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace Quorvel {

class Clock;
class CompactToolbarButton;
class FloatingToolbarView;
class Preferences;
class ToolbarSearchNotices;

// What the toolbar's views work with.
struct ToolbarViewContext {
    StoreParts store;
    Preferences &preferences;
    Clock &clock;
    ToolbarSearchNotices &notices;
    // Shows and activates the main window.
    std::function<void()> presentMainWindow;
};

// The panel's content: the full toolbar or its collapsed square ("toolbarCompact"), at the
// toolbar's scale ("toolbarScale", 0.85…1.15; a stored 0 reads as 0.85 here, while the panel's size
// takes it as 1.0), centred in the panel.
class FloatingToolbarRootView : public QWidget {
    Q_OBJECT

public:
    explicit FloatingToolbarRootView(ToolbarViewContext context, QWidget *parent = nullptr);
    ~FloatingToolbarRootView() override;

    // The full toolbar, or nothing while collapsed.
    FloatingToolbarView *toolbar() const;
    CompactToolbarButton *compactButton() const;
    qreal contentScale() const { return m_scale; }
    // Where the content lies, in this view's coordinates.
    QRect contentRect() const;
    // The shape the content fills, in this view's coordinates.
    QPainterPath outline() const;
    // The shadow the content casts: black at 17 % (the collapsed button 22 %), radius 16, falling 6
    // (7), at the content's scale.
    ShadowLook shadow() const;
    // A popup of the toolbar (the overflow menu) is open.
    bool holdsPopup() const;

Q_SIGNALS:
    void shapeChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeContent();
    QSizeF contentSize() const;

    ToolbarViewContext m_context;
    qreal m_scale = 1.0;
    bool m_isCompact = false;
    QPointer<FloatingToolbarView> m_toolbar;
    QPointer<CompactToolbarButton> m_compact;
};

} // namespace Quorvel
