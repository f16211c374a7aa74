/*
 * Shows the links between application, native host, extension and browser as rows, and offers
 * buttons to refresh, request permission and run a self-test. Buttons call the connection store
 * and change nothing on the card; the store's signals then run redraw, which reads the state
 * afresh. Rows are compared as plain values and rebuilt only on a difference, while the buttons
 * and the status line are updated in place. The status line fades and slides in whenever its text
 * changes to something new.
 */
#include "ui/screens/connections/ConnectorDiagnosticsCard.h"

#include "connectors/NativeVersions.h"
#include "core/connections/StoreConnections.h"
#include "core/library/LibraryState.h"
#include "model/Enums.h"
#include "ui/design/AnimatedValue.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/ScreenParts.h"
#include "ui/screens/connections/ConnectionTexts.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// A small turning arc shown beside the self-test button while a check runs; still under reduce
// motion.
class BusyIndicator : public QWidget {
public:
    // The animation's values become the arc's angle. It is started and stopped by the show and
    // hide events, so callers just set the visibility.
    explicit BusyIndicator(QWidget *parent = nullptr)
        : QWidget(parent)
        , m_turn(new AnimatedValue(this, Timing::curve(0.9, 0, 0, 1, 1)))
    {
        setFixedSize(16, 16);
        connect(m_turn, &AnimatedValue::valueChanged, this, [this](qreal value) {
            m_angle = value;
            update();
        });
    }

protected:
    // 0 and 360 degrees draw the same arc, so restarting from 0 shows no jump.
    void showEvent(QShowEvent *) override { m_turn->repeat(0, 360, AnimatedValue::Repeat::restart, 0); }
    // Without the stop, the animation would go on asking for repaints of a hidden widget.
    void hideEvent(QHideEvent *) override { m_turn->stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Theme::paletteFor(this).textSecondary, 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the minus sign turns
        // the arc clockwise. At 90 degrees it starts at -1440 and spans 4320, three quarters of a
        // circle. The inset of 2 leaves room for the pen, which reaches 1 beyond the path.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), int(-m_angle * 16), 270 * 16);
    }

private:
    AnimatedValue *m_turn;
    qreal m_angle = 0;
};

QString extensionDetail(const ConnectorStatus &connector)
{
    // A compatibility problem takes precedence over the version, so an extension that reports both
    // shows the problem.
    if (!connector.compatibilityIssue.isEmpty())
        return connector.compatibilityIssue;
    if (!connector.extensionVersion.isEmpty()) {
        // The browser may be unknown even when the version is known; the text then says so instead
        // of naming one.
        const std::optional<BrowserKind> kind = connector.browserKind;
        return QStringLiteral("Версия ") + connector.extensionVersion + QStringLiteral(" · ")
            + (kind ? displayName(*kind) : QStringLiteral("браузер не определён"));
    }
    return QStringLiteral("Подключите расширение выбранного браузера");
}

} // namespace

ConnectorStatusLine::ConnectorStatusLine(QWidget *parent)
    : QWidget(parent)
    , m_label(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this))
    , m_fade(new QGraphicsOpacityEffect(this))
    , m_animation(new AnimatedValue(this, Timing::easeInOut(0.24), 1))
{
    m_label->setWordWrap(true);
    // The label takes ownership of the effect. It is applied to the label and not to this widget,
    // so the fade covers just the text.
    m_label->setGraphicsEffect(m_fade);
    connect(m_animation, &AnimatedValue::valueChanged, this, &ConnectorStatusLine::setEntrance);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    hide();
}

void ConnectorStatusLine::setStatus(const QString &text)
{
    // The card calls this on every redraw, often with the same text, and the early return keeps
    // the entrance from replaying. Visibility is tested relative to the parent, so a line on a
    // page that is not on screen still counts as shown.
    if (text == m_label->text() && isVisibleTo(parentWidget()) == !text.isEmpty())
        return;
    m_label->setText(text);
    // The colour follows from the wording: a message must begin with this exact word to appear in
    // red, so changing the prefix where messages are written changes the colour here.
    m_label->setColour(
        text.startsWith(QStringLiteral("Ошибка")) ? TokenLabel::Colour::red : TokenLabel::Colour::secondary);
    m_label->setToolTip(plainToolTip(text));
    setVisible(!text.isEmpty());
    updateGeometry();
    // Clearing the text hides the line at once, with no animation.
    if (text.isEmpty())
        return;
    // Running from 0 to 1 drives setEntrance, which applies each value to both opacity and
    // position.
    m_animation->animate(0, 1);
}

QString ConnectorStatusLine::status() const
{
    // A hidden line reports an empty status, whatever text its label still holds.
    return isVisibleTo(parentWidget()) ? m_label->text() : QString();
}

void ConnectorStatusLine::setEntrance(qreal entrance)
{
    m_entrance = entrance;
    m_fade->setOpacity(entrance);
    place();
}

int ConnectorStatusLine::heightForWidth(int width) const
{
    return m_label->heightForWidth(width);
}

QSize ConnectorStatusLine::sizeHint() const
{
    return m_label->sizeHint();
}

QSize ConnectorStatusLine::minimumSizeHint() const
{
    // The zero width lets a layout squeeze the line below its text's natural width, while one line
    // of text keeps its height.
    return QSize(0, m_label->fontMetrics().height());
}

void ConnectorStatusLine::resizeEvent(QResizeEvent *)
{
    // The label sits in no layout, so it must be placed again by hand whenever the size changes.
    place();
}

void ConnectorStatusLine::place()
{
    // The label starts one slide distance above its place and comes down: an entrance of 0.25
    // leaves it three quarters of the distance up, and 1 leaves no offset.
    const int offset = qRound(-ConnectorDiagnosticsCard::slideDistance * (1 - m_entrance));
    m_label->setGeometry(0, offset, width(), height());
}

ConnectorDiagnosticsCard::ConnectorDiagnosticsCard(
    LibraryState &library, StoreConnections &connections, QWidget *parent)
    : SurfaceCard(24, parent)
    , m_library(library)
    , m_connections(connections)
    , m_rows(new QVBoxLayout)
    , m_actions(new QHBoxLayout)
    , m_request(new QuorvelButton(QStringLiteral("Запросить разрешение"), QuorvelButton::Kind::secondary))
    , m_busy(new BusyIndicator)
    , m_selfTest(new QuorvelButton(QStringLiteral("Запустить проверку браузера"), QuorvelButton::Kind::primary))
    , m_status(new ConnectorStatusLine)
{
    setAccessibleName(QStringLiteral("Диагностика подключения"));
    QVBoxLayout *column = contentLayout();
    column->setSpacing(18);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(
        new SymbolGlyph(QStringLiteral("stethoscope"), 20, &QuorvelPalette::textPrimary), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new TokenLabel(
        QStringLiteral("Диагностика подключения"), QuorvelType::sans(22, QFont::Medium), TokenLabel::Colour::primary));
    auto *subtitle = new TokenLabel(
        QStringLiteral("Проверяет всю цепочку: приложение → Native Host → расширение → активный браузер."),
        QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_refresh = new QuorvelButton(QStringLiteral("Обновить"), QuorvelButton::Kind::secondary);
    header->addWidget(m_refresh, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new RowDivider(0));

    m_rows->setSpacing(0);
    column->addLayout(m_rows);

    m_actions->setSpacing(10);
    m_actions->addWidget(m_request);
    m_actions->addStretch(1);
    m_actions->addWidget(m_busy, 0, Qt::AlignVCenter);
    m_actions->addWidget(m_selfTest);
    column->addLayout(m_actions);
    column->addWidget(m_status);
    // The refresh button is created after the other two but stands above them, so creation order
    // would send Tab to it last.
    chainTabOrder({ m_refresh, m_request, m_selfTest });

    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_connections.refresh(); });
    connect(m_request, &QAbstractButton::clicked, this, [this] { m_connections.requestAutomationPermission(); });
    connect(m_selfTest, &QAbstractButton::clicked, this, [this] { m_connections.runConnectorSelfTest(); });

    connect(&m_library, &LibraryState::stateChanged, this, &ConnectorDiagnosticsCard::redraw);
    // The braces deduce a single type, so a signal with different arguments cannot join this list
    // and needs its own connect.
    for (const auto signal : { &StoreConnections::connectionsChanged,
             &StoreConnections::automationPermissionStatusChanged, &StoreConnections::connectorCheckStatusChanged,
             &StoreConnections::checkingConnectorChanged, &StoreConnections::connectorStatusChanged }) {
        connect(&m_connections, signal, this, &ConnectorDiagnosticsCard::redraw);
    }
    // Fills the rows and sets the buttons once, before any signal has arrived.
    redraw();
}

// Collects the state into plain values without touching a widget, which is what lets redraw
// compare the result with the rows already on screen. The order here is the order shown.
QList<ConnectorDiagnosticsCard::Row> ConnectorDiagnosticsCard::rows() const
{
    const ConnectorStatus connector = m_connections.connectorStatus();
    const AutomationPermissionStatus permission = m_connections.automationPermissionStatus();
    QList<Row> rows;
    // The running application is its own proof, so this row is ready in every case.
    rows.append({ QStringLiteral("app.badge.checkmark"), QStringLiteral("Приложение Quorvel"),
        QStringLiteral("Протокол ") + QString::number(NativeVersions::protocolVersion), true });
    // A library carried over from elsewhere may still select a browser Linux does not have; the rows
    // describe the connector every Linux browser uses all the same.
    rows.append({ QStringLiteral("terminal"), QStringLiteral("Native Host"),
        connector.hostVersion.isEmpty() ? QStringLiteral("Установите коннектор для локального обмена")
                                        : QStringLiteral("Версия ") + connector.hostVersion,
        connector.hostConnected });
    // The detail and the readiness come from separate fields, so a row can show a version and
    // still need attention.
    rows.append({ QStringLiteral("puzzlepiece.extension"), QStringLiteral("Расширение браузера"),
        extensionDetail(connector), connector.extensionConnected });
    // Linux browsers have no scripting channel: whatever drives the browser, the extension does.
    const bool extensionDrives
        = connector.extensionConnected && m_connections.connectedExtensionMatchesSelectedBrowser();
    // Either way of driving the browser makes the row ready: an unavailable permission still
    // counts as ready when the connected extension matches the selected browser. A connected
    // extension of another browser does not help.
    rows.append({ QStringLiteral("lock.shield"), ConnectionTexts::permissionRowTitle(),
        ConnectionTexts::permission(permission, extensionDrives), isGranted(permission) || extensionDrives });
    return rows;
}

// The widget is returned without a parent; adding it to the rows layout gives it one. It keeps
// nothing of the row it was built from, so a changed row means a new widget.
QWidget *ConnectorDiagnosticsCard::rowWidget(const Row &row)
{
    auto *widget = new QWidget;
    widget->setMinimumHeight(44);
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    auto *icon = new SymbolGlyph(row.icon, 15, row.ready ? &QuorvelPalette::green : &QuorvelPalette::textTertiary);
    auto *iconFrame = new QWidget;
    // The fixed width makes the titles of the rows start at the same position, however wide each
    // symbol is.
    iconFrame->setFixedWidth(24);
    auto *iconLayout = new QHBoxLayout(iconFrame);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(icon, 0, Qt::AlignCenter);
    line->addWidget(iconFrame, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TokenLabel(row.title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary));
    auto *detail = new TokenLabel(row.detail, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary);
    detail->setWordWrap(true);
    // At most two lines; the whole text stays in the tooltip.
    detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 2 + 2);
    detail->setToolTip(plainToolTip(row.detail));
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    line->addWidget(row.ready
            ? new StatusPill(QStringLiteral("Готово"), QStringLiteral("checkmark.circle.fill"), true)
            : new StatusPill(QStringLiteral("Требует внимания"), QStringLiteral("exclamationmark.circle"), false),
        0, Qt::AlignVCenter);
    return widget;
}

void ConnectorDiagnosticsCard::redraw()
{
    const QList<Row> current = rows();
    // redraw runs on many signals, and most of what they report may leave the rows alone. Skipping
    // equal rows avoids replacing widgets under the user's pointer; m_drawn makes the first call
    // build them regardless.
    if (!m_drawn || current != m_drawnRows) {
        m_drawn = true;
        m_drawnRows = current;
        // The old rows are hidden at once though deleted later, so they do not show through the
        // new ones added below.
        discardLayoutItems(m_rows);
        for (const Row &row : current)
            m_rows->addWidget(rowWidget(row));
    }

    // Only a permission that can be asked for gets the button; Linux has none, and no settings page.
    m_request->setVisible(ConnectionTexts::canBeRequested(m_connections.automationPermissionStatus()));
    const bool checking = m_connections.isCheckingConnector();
    m_selfTest->setText(checking ? QStringLiteral("Проверяем…") : QStringLiteral("Запустить проверку браузера"));
    // The self-test needs a connected extension, and disabling the button during a check keeps a
    // second click from starting another.
    m_selfTest->setEnabled(!checking && m_connections.connectorStatus().extensionConnected);
    // Showing the indicator also starts its animation, and hiding it stops it.
    m_busy->setVisible(checking);
    m_status->setStatus(m_connections.connectorCheckStatus());
}

} // namespace Quorvel
