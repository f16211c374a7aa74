#pragma once

#include "ui/design/SurfaceCard.h"

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QVBoxLayout;

namespace Quorvel {

class AnimatedValue;
class LibraryState;
class QuorvelButton;
class StoreConnections;
class TokenLabel;

// The self-test's status under the diagnostics rows: it fades in while sliding down from above
// over 0.24 s whenever the text changes (at once under reduce motion). A text that begins with
// "Ошибка" is red.
class ConnectorStatusLine : public QWidget {
    Q_OBJECT

public:
    explicit ConnectorStatusLine(QWidget *parent = nullptr);

    void setStatus(const QString &text);
    QString status() const;
    TokenLabel *label() const { return m_label; }

    qreal entrance() const { return m_entrance; }
    void setEntrance(qreal entrance);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    TokenLabel *m_label;
    QGraphicsOpacityEffect *m_fade;
    AnimatedValue *m_animation;
    qreal m_entrance = 1;
};

// The last card of the connections screen: the chain from the application to the selected
// browser as one row per link, the permission actions, and the browser self-test.
class ConnectorDiagnosticsCard : public SurfaceCard {
    Q_OBJECT

public:
    static constexpr qreal slideDistance = 8;

    ConnectorDiagnosticsCard(LibraryState &library, StoreConnections &connections, QWidget *parent = nullptr);

    QuorvelButton *refreshButton() const { return m_refresh; }
    QuorvelButton *selfTestButton() const { return m_selfTest; }
    ConnectorStatusLine *statusLine() const { return m_status; }

private:
    struct Row {
        QString icon;
        QString title;
        QString detail;
        bool ready = false;
        bool operator==(const Row &) const = default;
    };

    QList<Row> rows() const;
    QWidget *rowWidget(const Row &row);
    void redraw();

    LibraryState &m_library;
    StoreConnections &m_connections;
    QVBoxLayout *m_rows;
    QHBoxLayout *m_actions;
    QuorvelButton *m_refresh = nullptr;
    QuorvelButton *m_request;
    QWidget *m_busy;
    QuorvelButton *m_selfTest;
    ConnectorStatusLine *m_status;
    QList<Row> m_drawnRows;
    bool m_drawn = false;
};

} // namespace Quorvel
