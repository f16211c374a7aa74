#pragma once

#include "model/Enums.h"

#include <QWidget>

#include <optional>

namespace Quorvel {

struct QuorvelPalette;

// A tab's or a browser's logo, on a white tile or bare; a custom icon file comes first, then the
// shipped logo, then the fallback symbol. Decoration only: hidden from assistive technology.
class BrandIconView : public QWidget {
    Q_OBJECT

public:
    struct Content {
        std::optional<QString> serviceID;
        QString fallbackSystemName;
        qreal iconSize = 16;
        qreal containerSize = 24;
        bool showsContainer = true;
        std::optional<QString> localIconPath;
    };

    explicit BrandIconView(const Content &content, QWidget *parent = nullptr);
    BrandIconView(BrowserKind browser, qreal iconSize, qreal containerSize, QWidget *parent = nullptr);

    static Content browserContent(BrowserKind browser, qreal iconSize, qreal containerSize);
    static QString fallbackSystemName(BrowserKind browser);

    const Content &content() const { return m_content; }
    QSize sizeHint() const override;

    // Paints content centred in frame; shared with the rows and pills that draw logos inline. A
    // custom icon still being read draws as the logo or symbol meanwhile: callers that draw one
    // repaint on CustomIconCache::imageReady, as this view does.
    static void paint(QPainter &painter, const QRectF &frame, const Content &content, const QuorvelPalette &tokens);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Content m_content;
};

} // namespace Quorvel
