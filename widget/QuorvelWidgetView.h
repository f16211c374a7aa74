#pragma once

#include "QuorvelWidgetEntry.h"
#include "WidgetFamily.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QWidget>

namespace Quorvel {

// Where each piece of the widget lands: the view paints exactly this, and tests read it.
struct WidgetViewLayout {
    struct Text {
        QString text;
        QFont font;
        QRectF rect;
    };
    struct Symbol {
        QString name;
        qreal pointSize;
        QFont::Weight weight;
        QRectF rect;
    };
    QList<Text> texts;
    QList<Symbol> symbols;
    QList<QRectF> bars; // redacted pieces
};

// The widget's face: brand row, the active mode's name and its counters on the aurora, in the
// small or the medium size. One accessible element that names the mode and both counts.
class QuorvelWidgetView : public QWidget {
    Q_OBJECT

public:
    enum class Presentation {
        entry, // the entry's texts
        redacted, // no summary could be read: bars in place of the placeholder's texts
    };

    explicit QuorvelWidgetView(QWidget *parent = nullptr);

    void setFamily(WidgetFamily family);
    WidgetFamily family() const { return m_family; }
    void setEntry(const QuorvelWidgetEntry &entry, Presentation presentation);
    const QuorvelWidgetEntry &entry() const { return m_entry; }
    Presentation presentation() const { return m_presentation; }

    WidgetViewLayout layoutFor(const QRectF &rect) const;
    static QString accessibleNameFor(const QuorvelWidgetEntry &entry);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateAccessibleName();

    WidgetFamily m_family = WidgetFamily::small;
    QuorvelWidgetEntry m_entry;
    Presentation m_presentation = Presentation::redacted;
};

} // namespace Quorvel
