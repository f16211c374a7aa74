#pragma once

#include "ui/design/KeyboardFocus.h"
#include "ui/design/TokenLabel.h"
#include "ui/screens/common/ElidedLabel.h"

#include <QAbstractButton>
#include <QWidget>

class QLayout;
class QPainter;

namespace Quorvel {

class ButtonFeedback;

// Takes every item out of a layout that a screen fills anew on each draw. Widgets are hidden at
// once and deleted only when control is back in the event loop, so a button whose click led to
// the redraw, or a menu still returning, outlives the signal it is in.
void discardLayoutItems(QLayout *layout);

// Puts the widgets into the keyboard's tab order one after another, in the order given (reading
// order), skipping those that are gone. Screens call it after a redraw added controls, which Qt
// would otherwise put at the end of the window's order.
void chainTabOrder(const QList<QWidget *> &widgets);

// The hairline between the rows of a table card, indented from the leading edge.
class RowDivider : public QWidget {
    Q_OBJECT

public:
    explicit RowDivider(int leadingIndent, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_indent;
};

// The header row of a table card: upper-case column titles in 11 semibold, tracked, tertiary, on
// the tertiary fill, which follows the card's rounded top corners. Columns are added like the
// cells of the rows below, so titles and cells line up.
class TableHeaderRow : public QWidget {
    Q_OBJECT

public:
    TableHeaderRow(int height, qreal tracking, QWidget *parent = nullptr);

    // A title; width 0 takes the room the others leave, a negative width keeps the title's own.
    void addColumn(const QString &title, int width, Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_tracking;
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
    ButtonFeedback *m_feedback;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

} // namespace Quorvel
