#pragma once

#include "model/Records.h"

#include <QAbstractButton>
#include <QColor>

namespace Quorvel {

// colour with its opacity multiplied by alpha, for the toolbar's fills and strokes.
QColor withAlpha(QColor colour, qreal alpha);
class AnimatedValue;
class ButtonFeedback;

// The toolbar's buttons draw themselves at the toolbar's scale: every length and font size below
// is multiplied by scale.

// A symbol button: the search, pin, palette, collapse and close buttons (plain, the symbol on
// nothing), and the overflow menu's label (on a tertiary tile). help is its tooltip and its
// accessible name.
class ToolbarIconButton : public QAbstractButton {
    Q_OBJECT

public:
    ToolbarIconButton(const QString &symbol, const QString &help, QSizeF size, qreal scale, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    QString symbol() const { return m_symbol; }
    // Draws these keys on a key outline in place of the symbol.
    void setKeycap(const QString &keys);
    QString keycap() const { return m_keycap; }
    void setHelp(const QString &help);
    // The overflow menu's tile behind the symbol.
    void setTiled(bool tiled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_symbol;
    QString m_keycap;
    QSizeF m_size;
    qreal m_scale;
    bool m_tiled = false;
    ButtonFeedback *m_feedback;
};

// One mode: its symbol and its name on one line, as wide as the row lets it be (122 until the row
// says, and in the search's results). The active mode's highlight is
// drawn by the row beneath it (so that it can slide between buttons); the button adds the short
// bar under the label. Hovered or selected by the keyboard, a faint tile, which the pointer brings
// in and out over 0.14 s ease-out.
class ToolbarModeButton : public QAbstractButton {
    Q_OBJECT

public:
    ToolbarModeButton(const WorkMode &mode, qreal scale, QWidget *parent = nullptr);

    // The mode it was made from, its name cut to what the button shows.
    const WorkMode &mode() const { return m_mode; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isKeyboardSelected() const { return m_keyboardSelected; }
    void setKeyboardSelected(bool selected);
    const ButtonFeedback &feedback() const { return *m_feedback; }
    // The name as drawn: elided to the room the button has.
    QString shownName() const;
    // Symbol and whole name.
    qreal naturalWidth() const;
    // The most the row gives this button; its name is cut only beyond it.
    void setWidthCap(qreal cap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The width a button has before the row shares out its room, and always in the search's results.
    static constexpr qreal maximumWidth = 122;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF labelRect() const;

    WorkMode m_mode;
    qreal m_scale;
    qreal m_widthCap;
    bool m_active = false;
    bool m_keyboardSelected = false;
    ButtonFeedback *m_feedback;
};

// The collapsed toolbar: one square that expands it again.
class CompactToolbarButton : public QAbstractButton {
    Q_OBJECT

public:
    CompactToolbarButton(qreal scale, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    qreal m_scale;
    ButtonFeedback *m_feedback;
};

// A small spinning arc while a switch runs (a still one under reduced motion).
class ToolbarProgressIndicator : public QWidget {
    Q_OBJECT

public:
    ToolbarProgressIndicator(qreal scale, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_scale;
    qreal m_angle = 0;
    AnimatedValue *m_spin;
};

} // namespace Quorvel
