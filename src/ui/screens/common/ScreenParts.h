#pragma once

#include "ui/design/TokenLabel.h"

#include <QAbstractButton>
#include <QWidget>

class QLayout;
class QPainter;

namespace Quorvel {

// Takes every item out of a layout that a screen fills anew on each draw. Widgets are hidden at
// once and deleted only when control is back in the event loop, so a button whose click led to
// the redraw, or a menu still returning, outlives the signal it is in.
void discardLayoutItems(QLayout *layout);

// A tooltip that shows the text exactly, markup and ampersands included.
QString plainToolTip(const QString &text);

// One line of data text (a title, an address): cut with an ellipsis where the room ends, the
// whole text in the tooltip.
class ElidedLabel : public TokenLabel {
    Q_OBJECT

public:
    ElidedLabel(const QString &text, const QFont &font, Colour colour, QWidget *parent = nullptr);

    QString fullText() const { return m_fullText; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
};

// The hairline between the rows of a table card, indented from the leading edge.
class RowDivider : public QWidget {
public:
    explicit RowDivider(int leadingIndent, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_indent;
};

// A bare symbol button (no fill at rest): secondary ink, primary on hover, a ring under keyboard
// focus. The help text is its tooltip and accessible name.
class PlainSymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    PlainSymbolButton(const QString &systemName, const QString &help, QWidget *parent = nullptr);

    QString systemName() const { return m_systemName; }
    QSize sizeHint() const override { return QSize(28, 28); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemName;
};

// Paints the keyboard-focus ring every custom control of the screens shares.
void paintFocusRing(QPainter &painter, const QRectF &box, qreal radius, const QWidget *widget);

} // namespace Quorvel
