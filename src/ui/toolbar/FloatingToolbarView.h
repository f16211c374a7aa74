#pragma once

#include "model/Records.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class QMenu;

namespace Quorvel {

class AnimatedValue;
class ClockTimer;
class ToolbarIconButton;
class ToolbarModeButton;
class ToolbarModeStrip;
class ToolbarProgressIndicator;
class ToolbarSearchField;
struct ToolbarViewContext;

// The full toolbar: brand, the mode buttons (or the search with its first three results), an
// overflow menu for the modes that do not fit, then search, pin, command palette and collapse.
// Drawn at scale: every length and font size is multiplied by it. Every mode button switches the
// browser through the store.
class FloatingToolbarView : public QWidget {
    Q_OBJECT

public:
    FloatingToolbarView(
        const ToolbarViewContext &context, qreal scale, std::function<void()> collapse, QWidget *parent = nullptr);
    ~FloatingToolbarView() override;

    // The shape the bar fills, in its own coordinates.
    QPainterPath outline() const;
    qreal scale() const { return m_scale; }

    bool isSearching() const { return m_searching; }
    QString query() const;
    int keyboardSelection() const { return m_keyboardSelection; }
    void beginSearch();
    void endSearch();
    void activateKeyboardSelection();

    // What is shown, for tests and the gallery.
    QList<ToolbarModeButton *> modeButtons() const;
    ToolbarIconButton *overflowButton() const { return m_overflowButton; }
    QMenu *overflowMenu() const { return m_menu; }
    ToolbarSearchField *searchField() const { return m_searchField; }
    ToolbarIconButton *searchButton() const { return m_searchButton; }
    ToolbarIconButton *pinButton() const { return m_pinButton; }
    ToolbarIconButton *paletteButton() const { return m_paletteButton; }
    ToolbarProgressIndicator *progressIndicator() const { return m_progress; }
    ToolbarIconButton *collapseButton() const { return m_collapseButton; }
    // The sliding highlight of the active mode, in the bar's coordinates; empty when the active
    // mode has no button.
    QRectF highlightRect() const;
    bool isHighlightMoving() const;
    // The background's opacity, 0…1.
    qreal backgroundOpacity() const { return m_opacity; }
    // The overflow menu is open.
    bool holdsPopup() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void readPreferences();
    void onStoreChanged();
    void rebuildModes();
    // Gives the mode buttons the room the row leaves them.
    void shareModeRoom();
    void rebuildResults();
    void updateSwitching();
    void resetSearch();
    void selectResult(int step);
    void fillOverflowMenu();
    void switchTo(const QUuid &modeID);
    ToolbarModeButton *addModeButton(QHBoxLayout *layout, const WorkMode &mode);
    ToolbarModeButton *activeButton() const;
    void placeHighlight(bool animated);
    void showHighlight();
    QString visibleSignature() const;
    // The widgets of the bar's row, left to right.
    QList<QWidget *> rowItems() const;

    const ToolbarViewContext &m_context;
    qreal m_scale;
    std::function<void()> m_collapse;

    ToolbarModeStrip *m_modes;
    QHBoxLayout *m_modesLayout;
    QWidget *m_searchRow;
    ToolbarModeStrip *m_results;
    QHBoxLayout *m_resultsLayout;
    ToolbarSearchField *m_searchField;
    ToolbarIconButton *m_closeSearchButton;
    ToolbarIconButton *m_overflowButton = nullptr;
    QMenu *m_menu;
    ToolbarIconButton *m_searchButton;
    ToolbarIconButton *m_pinButton;
    ToolbarIconButton *m_paletteButton;
    ToolbarProgressIndicator *m_progress;
    ToolbarIconButton *m_collapseButton;
    QList<ToolbarModeButton *> m_modeButtons;
    QList<ToolbarModeButton *> m_resultButtons;

    bool m_searching = false;
    int m_keyboardSelection = 0;
    std::unique_ptr<ClockTimer> m_focusRequest;

    QUuid m_activeModeID;
    QString m_signature;
    QRectF m_highlight;
    QRectF m_highlightFrom;
    QRectF m_highlightTo;
    AnimatedValue *m_highlightMotion = nullptr;

    qreal m_opacity = 0.96;
    QString m_motionStyle;
    double m_springiness = 0.45;
    bool m_soundFeedback = false;
    bool m_pinned = false;
};

} // namespace Quorvel
