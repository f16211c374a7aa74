/*
 * Shows one previewed mode as a card and turns the user's gestures into calls on the wizard.
 * Typing a name, pressing the cross or dropping a tab does not change the card directly: the
 * wizard is told, and the result comes back through show(). Each tab is a chip that acts as a drag
 * source and carries its identifier as text, which another card reads in dropEvent(). A flag
 * shared by the chips tells show() when a drag is under way, so that it sets replaced chips aside
 * instead of deleting them.
 */
#include "ui/onboarding/OnboardingReviewModeCard.h"

#include "ui/onboarding/OnboardingComponents.h"

#include "model/ModelCodec.h"
#include "model/RussianText.h"
#include "onboarding/OnboardingWizard.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/IconButton.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/BrandIconCatalog.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>

namespace Quorvel {

namespace {

// A tab as a capsule: logo, title and, where the tab can be moved, a grip. Dragging it carries the
// tab's identifier as text. Tab reaches it from the keyboard, so that a row wider than its card can
// be read to the end.
class TabChip : public QWidget {
public:
    // While a chip is being dragged the chips stay alive: the drop rebuilds the rows under it.
    static inline bool dragging = false;

    // Builds the chip once from the tab; nothing updates it later. When the row changes,
    // ReviewModeCard::show() makes new chips.
    TabChip(const BrowserTab &tab, bool draggable, QWidget *parent)
        : QWidget(parent)
        , m_tabID(tab.id)
        , m_draggable(draggable)
    {
        setFixedHeight(30);
        setFocusPolicy(Qt::TabFocus);
        setCursor(draggable ? Qt::OpenHandCursor : Qt::ArrowCursor);
        setAccessibleName(tab.title);
        // Tool tips can display rich text, so characters that look like markup in the address are
        // escaped.
        setToolTip(tab.url.toHtmlEscaped());
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(6);
        BrandIconView::Content logo;
        logo.serviceID = BrandIconCatalog::serviceID(tab);
        logo.fallbackSystemName = QStringLiteral("globe");
        logo.iconSize = 12;
        logo.containerSize = 22;
        logo.localIconPath = tab.customIconPath;
        row->addWidget(new BrandIconView(logo, this));
        auto *title
            = new TokenLabel(tab.title, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::primary, this);
        // A title containing tags is shown as the characters it holds, not rendered as markup.
        title->setTextFormat(Qt::PlainText);
        row->addWidget(title);
        // Keeps the title clear of the grip. These 16 and the right margin of 8 leave 24 free, and
        // the grip painted in paintEvent() starts 18 from the right edge.
        if (draggable)
            row->addSpacing(16);
    }
    const QUuid &tabID() const { return m_tabID; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        painter.fillPath(Outline::capsule().path(bounds, 0.5), tokens.backgroundPrimary);
        paintCardEdge(painter, bounds, Outline::capsule(), tokens.borderPrimary);
        if (hasFocus())
            paintFocusRing(painter, bounds, Outline::capsule(), tokens.borderStrong);
        if (m_draggable)
            SymbolImages::paint(painter, QRectF(width() - 18, (height() - 11) / 2.0, 11, 11),
                QStringLiteral("line.3.horizontal"), 9, QFont::Normal, tokens.textTertiary);
    }
    // The focus ring is drawn by paintEvent(), so gaining or losing focus has to ask for a
    // repaint.
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }
    // Only remembers the place. The drag starts in mouseMoveEvent(), so a plain click does
    // nothing.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressedAt = event->position().toPoint();
    }
    // Starts the drag once the pointer has gone far enough with the left button held. With a start
    // distance of 10, a press at (20, 10) and a move to (26, 14) gives 6 + 4 = 10, which is
    // enough.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_draggable || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setText(ReviewModeCard::dragText(m_tabID));
        drag->setMimeData(data);
        drag->setPixmap(grab());
        // The picture is of the whole chip, so the pressed point keeps it under the pointer just
        // where it was grabbed.
        drag->setHotSpot(m_pressedAt);
        // exec() returns only when the drag ends, and the drop is handled before that. The drop
        // can refresh the cards and take this chip out of its row, while the chip is still the
        // parent of the running drag. The flag therefore has to cover the whole call.
        dragging = true;
        drag->exec(Qt::MoveAction);
        dragging = false;
    }

private:
    QUuid m_tabID;
    bool m_draggable;
    // In the chip's own coordinates; serves both the distance check and the hot spot of the drag
    // picture.
    QPoint m_pressedAt;
};

// The rounded square with the mode's symbol. It holds just the symbol's name and draws it anew at
// each paint, so the colours follow the current palette.
class SymbolTile : public QWidget {
public:
    explicit SymbolTile(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(34, 34);
    }
    void setSymbol(const QString &name)
    {
        m_name = name;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        paintRoundedPanel(painter, QRectF(rect()), 9, tokens.backgroundTertiary, Qt::transparent, 0);
        SymbolImages::paint(painter, QRectF(rect()), m_name, 14, QFont::Medium, tokens.textPrimary);
    }

private:
    QString m_name;
};

} // namespace

// dropEvent() reads this text back with QUuid::fromString(), so the format has to remain one that
// it can parse.
QString ReviewModeCard::dragText(const QUuid &tabID)
{
    return formatUuid(tabID);
}

// Builds the frame only: symbol, name over detail, remove button, and the scrolling row under
// them. The texts and chips arrive with the first show(). The wizard is kept by reference and has
// to outlive the card.
ReviewModeCard::ReviewModeCard(OnboardingWizard &wizard, const QUuid &modeID, QWidget *parent)
    : QWidget(parent)
    , m_wizard(wizard)
    , m_modeID(modeID)
{
    // The card starts out editable, in step with the initial value of m_editable. show() touches
    // this setting only when the state changes, so the two have to agree here.
    setAcceptDrops(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *tile = new SymbolTile(this);
    tile->setObjectName(QStringLiteral("symbol"));
    header->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_name = new OnboardingLineEdit(QStringLiteral("Название режима"), this);
    m_name->setAccessibleName(QStringLiteral("Название режима"));
    m_name->setFont(QuorvelType::sans(13, QFont::Medium));
    m_name->setFixedHeight(30);
    // textEdited comes from typing only, so the name written by show() is not sent back to the
    // wizard.
    connect(m_name, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_wizard.renamePreviewMode(m_modeID, text); });
    texts->addWidget(m_name);
    m_detail = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this);
    texts->addWidget(m_detail);
    header->addLayout(texts, 1);
    m_remove = new IconButton(QStringLiteral("xmark"), QStringLiteral("Не создавать этот режим"), this);
    connect(m_remove, &QAbstractButton::clicked, this, [this] { m_wizard.removePreviewMode(m_modeID); });
    header->addWidget(m_remove, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_chipArea = new QScrollArea(this);
    m_chipArea->setFrameShape(QFrame::NoFrame);
    m_chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipArea->setWidgetResizable(true);
    // A chip is 30 high, and the strip adds 1 above and 1 below.
    m_chipArea->setFixedHeight(32);
    m_chipArea->viewport()->setAutoFillBackground(false);
    auto *strip = new QWidget;
    strip->setAutoFillBackground(false);
    // The layout has to be on the strip before setWidget(), or the scroll area would not show the
    // strip properly.
    m_chipRow = new QHBoxLayout(strip);
    m_chipRow->setContentsMargins(0, 1, 0, 1);
    m_chipRow->setSpacing(7);
    m_chipArea->setWidget(strip);
    // setWidget() turns background filling on for its widget. It is turned off again so that the
    // card's panel shows between the chips.
    strip->setAutoFillBackground(false);
    // The scroll bar stays hidden: the ordinary wheel moves the row sideways instead.
    m_chipArea->viewport()->installEventFilter(this);
    column->addWidget(m_chipArea);
}

// Watches two kinds of object: the chips, for keyboard focus, and the viewport, for the wheel.
bool ReviewModeCard::eventFilter(QObject *watched, QEvent *event)
{
    // A chip reached with Tab may lie outside the visible part; the row scrolls to it with 12 to
    // spare at the sides.
    if (event->type() == QEvent::FocusIn && watched->parent() == m_chipArea->widget()) {
        m_chipArea->ensureWidgetVisible(static_cast<QWidget *>(watched), 12, 0);
    } else if (event->type() == QEvent::Wheel && watched == m_chipArea->viewport()) {
        // A wheel that turns up and down scrolls the row while it can move that way; at either end
        // the page under the card scrolls as usual.
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint angle = wheel->angleDelta();
        // A mostly vertical turn such as (0, 120) is sent on as (120, 0). A mostly sideways one
        // such as (120, 30) keeps its usual handling.
        if (std::abs(angle.y()) > std::abs(angle.x())) {
            QScrollBar *bar = m_chipArea->horizontalScrollBar();
            // sendEvent() finishes before it returns, so comparing the value before and after
            // tells whether the row could still move.
            const int before = bar->value();
            QWheelEvent sideways(wheel->position(), wheel->globalPosition(), QPoint(wheel->pixelDelta().y(), 0),
                QPoint(angle.y(), 0), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                wheel->source());
            QCoreApplication::sendEvent(bar, &sideways);
            if (bar->value() != before) {
                wheel->accept();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The stretch that closes the row is a layout item without a widget and is skipped: three tabs
// make four items and three chips.
QList<QWidget *> ReviewModeCard::chips() const
{
    QList<QWidget *> found;
    for (int index = 0; index < m_chipRow->count(); ++index) {
        if (QWidget *chip = m_chipRow->itemAt(index)->widget())
            found.append(chip);
    }
    return found;
}

// Brings the card in line with the mode and may be called as often as needed. Symbol, name and
// figures are set on each call. The chips are rebuilt only when the identifiers, their order or
// the editable state differ, so that otherwise keyboard focus and the scroll position in the row
// survive.
void ReviewModeCard::show(const WorkMode &mode, bool removable, bool editable)
{
    // The lookup relies on the object name given in the constructor; the two have to match.
    findChild<SymbolTile *>(QStringLiteral("symbol"))->setSymbol(mode.symbol);
    if (editable != m_editable) {
        m_editable = editable;
        // A name that cannot be changed reads as plain text, in line with the detail under it.
        m_name->setReadOnly(!editable);
        m_name->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
        // The line edit keeps 2 pixels of its own before the text.
        m_name->setTextMargins(editable ? 12 : -2, 0, editable ? 12 : 0, 0);
        m_name->setCursor(editable ? Qt::IBeamCursor : Qt::ArrowCursor);
        setAcceptDrops(editable);
        m_shownTabs.clear(); // the chips show a grip only where they can be moved
    }
    m_name->show(mode.name);
    m_detail->setText(RussianText::tabs(mode.tabs.size()) + QStringLiteral(" · ") + title(mode.strategy)
        + QStringLiteral(" · сон через ") + QString::number(mode.memoryPolicy.sleepAfterMinutes)
        + QStringLiteral(" мин"));
    m_remove->setVisible(editable && removable);
    QList<QUuid> tabs;
    for (const BrowserTab &tab : mode.tabs)
        tabs.append(tab.id);
    // Chips set aside in a drag are deleted by the first call after it has ended, and stay hidden
    // until then.
    if (!TabChip::dragging) {
        for (QWidget *chip : std::as_const(m_retired))
            chip->deleteLater();
        m_retired.clear();
    }
    if (tabs != m_shownTabs) {
        // takeAt() hands over the layout item but not its widget, so each is disposed of
        // separately. The chip is hidden at once because its deletion comes later.
        while (QLayoutItem *item = m_chipRow->takeAt(0)) {
            if (QWidget *chip = item->widget()) {
                chip->hide();
                if (TabChip::dragging)
                    m_retired.append(chip);
                else
                    chip->deleteLater();
            }
            delete item;
        }
        m_shownTabs = tabs;
        // Added late, the chips would come last in the window's tab order: they follow the card's
        // own controls instead.
        QWidget *previous = m_remove;
        for (const BrowserTab &tab : mode.tabs) {
            auto *chip = new TabChip(tab, editable, m_chipArea->widget());
            // Lets eventFilter() see the chip gain focus.
            chip->installEventFilter(this);
            m_chipRow->addWidget(chip);
            setTabOrder(previous, chip);
            previous = chip;
        }
        // Keeps the chips together at the left when they are narrower than the card.
        m_chipRow->addStretch(1);
    }
    // A mode without tabs gives up the height of the row; the card itself still takes drops.
    m_chipArea->setVisible(!mode.tabs.isEmpty());
}

void ReviewModeCard::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    paintRoundedPanel(painter, QRectF(rect()), 12, tokens.backgroundSecondary, tokens.borderPrimary);
}

// Accepts text of whatever content. Whether it is an identifier is settled in dropEvent().
void ReviewModeCard::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_editable && event->mimeData()->hasText())
        event->acceptProposedAction();
}

void ReviewModeCard::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_editable && event->mimeData()->hasText())
        event->acceptProposedAction();
}

void ReviewModeCard::dropEvent(QDropEvent *event)
{
    // The first of the dropped texts names the tab; anything that is not an identifier is refused.
    const QStringList items = event->mimeData()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Empty text and text that is not an identifier both end as the null identifier, which the
    // next check refuses.
    const QUuid tabID = items.isEmpty() ? QUuid() : QUuid::fromString(items.front().trimmed());
    if (!m_editable || tabID.isNull()) {
        event->ignore();
        return;
    }
    // The drop is answered before the tab moves, because the move can rebuild the rows. Whether
    // the identifier belongs to a previewed tab is not checked here.
    event->acceptProposedAction();
    m_wizard.movePreviewTab(tabID, m_modeID);
}

} // namespace Quorvel
