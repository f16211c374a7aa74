/*
 * Shows one mode as a row of the list and reports what the user does with it. The constructor
 * builds the child widgets once, and display() pours a Shown into them, so a row can be given new
 * content without being rebuilt. The copy kept in m_shown later tells paintEvent() whether to draw
 * the selection and dropEvent() which mode was the target. Keys, focus and drops leave as signals;
 * the row itself moves nothing.
 */
#include "ui/screens/modes/ModeListRow.h"

#include "model/BoundedText.h"
#include "ui/design/ButtonFeedback.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/modes/DragHandle.h"
#include "ui/screens/modes/ModeSymbolView.h"
#include "ui/screens/modes/ModeTree.h"

#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int rowPadding = 12;
constexpr int indentPerLevel = 18;
constexpr qreal archivedOpacity = 0.66;

// The active mode's 6-pixel dot.
class ActiveDot : public QWidget {
public:
    ActiveDot() { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::paletteFor(this).textPrimary);
        painter.drawEllipse(rect());
    }
};

} // namespace

ModeListRow::ModeListRow(const Shown &shown, QWidget *parent)
    : QAbstractButton(parent)
    , m_shown(shown)
    , m_layout(new QHBoxLayout(this))
    , m_handle(new DragHandle(shown.mode.id, 16, QStringLiteral("Перетащите режим")))
    , m_symbol(new ModeSymbolView(shown.mode.symbol, { QSize(24, 24), 13, QFont::Normal }))
    , m_name(new TokenLabel(QString(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_badge(
          new TokenLabel(QStringLiteral("АРХИВ"), QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary))
    , m_subtitle(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
    , m_dot(new ActiveDot)
    , m_fade(new QGraphicsOpacityEffect(this))
    , m_press(new ButtonFeedback(this, Timing::instant(), ButtonFeedback::interactive))
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    // Names and subtitles wrap rather than being cut: the list is narrow, but it can grow down.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The height of wrapped text depends on the width, and layouts ask for it only when the policy
    // carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_name->setWordWrap(true);
    m_subtitle->setWordWrap(true);

    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    nameLine->addWidget(m_name, 1);
    nameLine->addWidget(m_badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addLayout(nameLine);
    texts->addWidget(m_subtitle);

    m_layout->setSpacing(11);
    m_layout->addWidget(m_handle);
    m_layout->addWidget(m_symbol);
    m_layout->addLayout(texts, 1);
    m_layout->addWidget(m_dot);
    setGraphicsEffect(m_fade);
    // Comes last because it touches every child and the opacity effect. The name and subtitle are
    // empty until then.
    display(shown);
}

void ModeListRow::display(const Shown &shown)
{
    m_shown = shown;
    // The handle has to follow the row's content, or a drag would carry the id of the mode shown
    // before.
    m_handle->setID(shown.mode.id);
    m_symbol->setName(shown.mode.symbol);
    m_name->setText(shown.mode.name);
    m_subtitle->setText(shown.subtitle);
    m_badge->setVisible(shown.mode.isArchived);
    // Rows of other modes give the dot's place to their names: the list is narrow.
    m_dot->setVisible(shown.isActive);
    // Depth shows as a wider left margin: a row at depth 2 gets 12 + 2 * 18 = 48 pixels, provided
    // maximumDepth is at least 2. Deeper rows stop at that cap, so the text keeps its room.
    m_layout->setContentsMargins(rowPadding + std::min(shown.depth, ModeTree::maximumDepth) * indentPerLevel,
        rowPadding, rowPadding, rowPadding);
    m_fade->setOpacity(shown.mode.isArchived ? archivedOpacity : 1.0);
    // The fade costs an offscreen pass; rows at full strength draw directly.
    m_fade->setEnabled(shown.mode.isArchived);
    // Puts into words what is otherwise only visible as a badge or a dot, so a screen reader gets
    // it too.
    QString description = boundedText(shown.mode.name) + QStringLiteral(", ") + shown.subtitle;
    if (shown.mode.isArchived)
        description += QStringLiteral(", в архиве");
    if (shown.isActive)
        description += QStringLiteral(", активный");
    setAccessibleName(description);
    // The selection is painted by the row itself and not by a child, so a change of it needs an
    // explicit repaint.
    update();
}

bool ModeListRow::showsArchiveBadge() const
{
    // isHidden() reflects the row's own setVisible() call. isVisible() would also be false
    // whenever the list around the row is not on screen.
    return !m_badge->isHidden();
}

bool ModeListRow::showsActiveDot() const
{
    return !m_dot->isHidden();
}

qreal ModeListRow::opacity() const
{
    // A disabled effect does not act on the row, whatever opacity it stores.
    return m_fade->isEnabled() ? m_fade->opacity() : 1.0;
}

void ModeListRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the selection and the focus ring move together with the
    // press.
    m_press->transform(painter, rect());
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    const QPainterPath shape = ContinuousShape::roundedRect(rect(), 9);
    if (m_shown.isSelected)
        painter.fillPath(shape, tokens.backgroundTertiary);
    if (m_focus->shows())
        paintFocusRing(painter, rect(), Outline::rounded(9), tokens.borderStrong);
}

void ModeListRow::keyPressEvent(QKeyEvent *event)
{
    const bool alt = event->modifiers() == Qt::AltModifier;
    // Modifiers are compared as a whole, so Shift+Return or Ctrl+Up fall through to the base
    // class. The keypad flag counts as plain because the keypad's Enter carries it.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && (alt || plain)) {
        const int offset = event->key() == Qt::Key_Up ? -1 : 1;
        if (alt)
            emit moveRequested(offset);
        else
            emit focusStepRequested(offset);
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        // Goes through the same clicked signal as the mouse, so listeners need only one path.
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ModeListRow::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    emit focusEntered();
}

void ModeListRow::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppedIdentifier(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ModeListRow::dragMoveEvent(QDragMoveEvent *event)
{
    // Checked again on each move, since Qt delivers a drop only where the latest move was
    // accepted.
    if (droppedIdentifier(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ModeListRow::dropEvent(QDropEvent *event)
{
    const std::optional<QUuid> dropped = droppedIdentifier(event->mimeData());
    if (!dropped) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Sends the dragged id first, then this row's. Dropping a row onto itself is not filtered out
    // here, so both ids can be equal.
    emit rowDropped(*dropped, m_shown.mode.id);
}

} // namespace Quorvel
