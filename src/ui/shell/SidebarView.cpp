/*
 * Draws the main window's left column by hand and turns clicks in it into signals or, for the
 * palette button, into a call on the notices object. Data flows one way: when the library emits
 * stateChanged, refresh reads the inbox size and the active mode and pushes them into the rows and
 * the card, which keep copies and paint from those. A click on a row only emits destinationChosen;
 * the highlight moves when setSelection is called. The size hints and the paint code spell out the
 * same paddings separately, so a change to one needs the same change in the other.
 */
#include "ui/shell/SidebarView.h"

#include "ui/shell/ShellMetrics.h"

#include "core/StoreParts.h"
#include "core/library/LibraryState.h"
#include "model/BoundedText.h"
#include "model/RussianText.h"
#include "ui/design/ButtonFeedback.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/IconButton.h"
#include "ui/design/Keycap.h"
#include "ui/design/Motion.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// The button has no parent yet; it gets one when the layout holding it joins the sidebar's column.
IconButton *keycapButton(const QString &keys, const QString &help)
{
    auto *button = new IconButton(QString(), help);
    button->setKeycap(keys);
    return button;
}

// Return and Enter press the sidebar's buttons as the space bar does.
bool clickOnReturn(QAbstractButton *button, QEvent *event)
{
    // Returning true marks the key press as handled, so it neither reaches QAbstractButton nor
    // travels on to the parent widget. The other event types and keys return false and take the
    // usual path.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    button->click();
    return true;
}

// Qt takes pixel sizes as whole numbers, so a fractional size is rounded. Zero tracking leaves the
// font's own letter spacing untouched.
QFont systemFont(qreal size, QFont::Weight weight, qreal tracking = 0)
{
    QFont font;
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// A symbol drawn in the system-font size, as a fixed-size label.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(const QString &name, qreal pointSize, QFont::Weight weight, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_name(name)
        , m_pointSize(pointSize)
        , m_weight(weight)
    {
        // Rounded up, so a fractional edge still fits inside the widget and the symbol is not cut
        // off.
        const int edge = qCeil(SymbolImages::edgeForPointSize(pointSize));
        setFixedSize(edge, edge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SymbolImages::paint(painter, rect(), m_name, m_pointSize, m_weight, Theme::paletteFor(this).textPrimary);
    }

private:
    QString m_name;
    qreal m_pointSize;
    QFont::Weight m_weight;
};

// "Настройки" with its gear, full width, left-aligned, no fill.
class SettingsButton : public QAbstractButton {
public:
    explicit SettingsButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(QStringLiteral("Настройки"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFont(QuorvelType::sans(13, QFont::Medium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    bool event(QEvent *event) override { return clickOnReturn(this, event) || QAbstractButton::event(event); }

    QSize sizeHint() const override
    {
        // Left padding, 18 px icon, gap, text, right padding: a text 70 px wide gives 14 + 18 + 8
        // + 70 + 14 = 124. The height comes to 38, the same as a destination row.
        return QSize(14 + 18 + 8 + fontMetrics().horizontalAdvance(text()) + 14, 10 + 18 + 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.fillPath(ContinuousShape::roundedRect(rect(), 9), tokens.backgroundTertiary);
        if (m_focus->shows())
            paintFocusRing(painter, rect(), Outline::rounded(9), tokens.textSecondary);
        SymbolImages::paint(painter, QRectF(14, (height() - 18) / 2.0, 18, 18), QStringLiteral("gearshape"), 13,
            QFont::Medium, tokens.textPrimary);
        painter.setFont(font());
        painter.setPen(tokens.textPrimary);
        // The text starts at 14 + 18 + 8 = 40, just past the icon and its gap, and stops 14 short
        // of the right edge, matching sizeHint.
        painter.drawText(
            QRectF(14 + 18 + 8, 0, width() - 14 - 18 - 8 - 14, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

} // namespace

SidebarItem::SidebarItem(AppDestination item, QWidget *parent)
    : QAbstractButton(parent)
    , m_item(item)
    , m_feedback(new ButtonFeedback(this, Timing::easeOut(0.12), ButtonFeedback::interactive))
{
    setText(title(item));
    setAccessibleName(text());
    // Makes Qt send hover events and repaint the row when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFont(QuorvelType::sans(13, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(38);
}

QSize SidebarItem::sizeHint() const
{
    // The badge is not counted here, so a new inbox count never changes the layout; paintEvent
    // takes the badge's room out of the title instead.
    return QSize(12 + 18 + 11 + fontMetrics().horizontalAdvance(text()) + 12, 38);
}

void SidebarItem::setSelected(bool selected)
{
    // Rows start unselected, so a row that has never been selected returns here and does not
    // become checkable.
    if (m_selected == selected)
        return;
    m_selected = selected;
    // Assistive technology hears the selected row as checked.
    setCheckable(true);
    // Qt ignores setChecked on a button that is not checkable, so the call above has to come
    // first.
    setChecked(selected);
    update();
}

void SidebarItem::setInboxCount(qsizetype count)
{
    if (m_inboxCount == count)
        return;
    m_inboxCount = count;
    update();
}

bool SidebarItem::event(QEvent *event)
{
    if (clickOnReturn(this, event))
        return true;
    // The colours and fonts of the row are looked up during painting, so a repaint is enough to
    // take on a new look. The event still goes on to the base class.
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

bool SidebarItem::isHovered() const
{
    return m_feedback->isHovered();
}

void SidebarItem::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so that the fill, ring, symbol and texts all move together
    // under the press effect.
    m_feedback->transform(painter, rect());
    const QPainterPath shape = ContinuousShape::roundedRect(rect(), 9);
    // A selected row is filled outright and bypasses the hover fade, so pointing at it does not
    // alter its fill.
    if (m_selected)
        painter.fillPath(shape, tokens.backgroundTertiary);
    else
        m_feedback->fill(painter, shape, Qt::transparent, tokens.backgroundTertiary);
    if (m_focus->shows())
        paintFocusRing(painter, rect(), Outline::rounded(9), tokens.textSecondary);
    const QColor ink = m_selected ? tokens.textPrimary : tokens.textSecondary;
    SymbolImages::paint(painter, QRectF(12, 0, 18, height()), symbol(m_item), 14, QFont::Medium, ink);

    // The right limit of the title, moved left when a badge is drawn. In an inbox row 240 wide
    // with a badge 14 wide, it starts at 228, the badge covers 214 to 228, and the limit drops to
    // 203. The title box then runs from 41 to 203, 162 wide. A count of zero is drawn as "0".
    qreal right = width() - 12;
    if (m_item == AppDestination::inbox) {
        const QFont badgeFont = QuorvelType::sans(12, QFont::Normal);
        const QString badge = QString::number(m_inboxCount);
        const qreal badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(badge);
        painter.setFont(badgeFont);
        painter.setPen(tokens.textSecondary);
        painter.drawText(QRectF(right - badgeWidth, 0, badgeWidth, height()), Qt::AlignRight | Qt::AlignVCenter, badge);
        right -= badgeWidth + 11;
    }
    painter.setFont(font());
    painter.setPen(ink);
    const QRectF titleBox(12 + 18 + 11, 0, right - (12 + 18 + 11), height());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, titleBox.width()));
}

ActiveModeCard::ActiveModeCard(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed once, from font metrics alone, so later names and tab counts cannot
    // change it; long texts are elided in paintEvent.
    setFixedHeight(sizeHint().height());
}

QSize ActiveModeCard::sizeHint() const
{
    const qreal caption = QFontMetricsF(QuorvelType::sans(11, QFont::DemiBold)).height();
    const qreal name = QFontMetricsF(QuorvelType::sans(13, QFont::Medium)).height();
    const qreal phrase = QFontMetricsF(QuorvelType::sans(12, QFont::Normal)).height();
    // The row is as tall as its higher part, the 28 px tile or the two text lines with 2 px
    // between them. With lines of 16 and 15 that is max(28, 33) = 33; a caption of 14 then makes
    // the card 16 + 14 + 12 + 33 + 16 = 91 high.
    const qreal row = qMax<qreal>(28, name + 2 + phrase);
    return QSize(ShellMetrics::sidebarWidth - 24, qCeil(16 + caption + 12 + row + 16));
}

// This overload hides QWidget::show(), so a call without arguments does not compile on an
// ActiveModeCard. It fills in the content and does not touch visibility.
void ActiveModeCard::show(const QString &symbol, const QString &name, const QString &tabsText)
{
    m_symbol = symbol;
    // The bounded name is the one stored, so the painted text, the accessible name and the tooltip
    // all use it.
    m_name = boundedText(name);
    m_tabsText = tabsText;
    setAccessibleName(QStringLiteral("АКТИВНЫЙ КОНТЕКСТ: ") + m_name);
    // Tooltips are rich text when they look like it; a mode name is the user's own text.
    setToolTip(m_name.toHtmlEscaped());
    update();
}

void ActiveModeCard::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Outline outline = Outline::rounded(12.5);
    painter.fillPath(outline.path(rect(), 0.5), tokens.backgroundPrimary);
    paintCardEdge(painter, rect(), outline, tokens.borderPrimary);

    QFont caption = QuorvelType::sans(11, QFont::DemiBold);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    const qreal captionHeight = QFontMetricsF(caption).height();
    painter.setFont(caption);
    painter.setPen(tokens.textTertiary);
    painter.drawText(QRectF(16, 16, width() - 32, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("АКТИВНЫЙ КОНТЕКСТ"));

    const qreal rowTop = 16 + captionHeight + 12;
    // Works back from the fixed height to the row height in sizeHint. For the card 91 high with a
    // caption of 14, rowTop is 42 and the row is 91 - 16 - 42 = 33. Any pixel fraction gained by
    // rounding up there lands in this row.
    const qreal rowHeight = height() - 16 - rowTop;
    const QRectF tile(16, rowTop + (rowHeight - 28) / 2, 28, 28);
    painter.fillPath(ContinuousShape::roundedRect(tile, 8), tokens.backgroundTertiary);
    SymbolImages::paint(painter, tile, m_symbol, 13, QFont::Medium, tokens.textPrimary);

    const qreal dot = 6;
    const qreal textLeft = tile.right() + 10;
    // What is left between the tile and the dot, with a 10 px gap on both sides. The text starts
    // at 16 + 28 + 10 = 54, so a card 216 wide leaves 216 - 16 - 6 - 10 - 54 = 130.
    const qreal textWidth = width() - 16 - dot - 10 - textLeft;
    const QFont nameFont = QuorvelType::sans(13, QFont::Medium);
    const QFont phraseFont = QuorvelType::sans(12, QFont::Normal);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal phraseHeight = QFontMetricsF(phraseFont).height();
    const qreal textTop = rowTop + (rowHeight - nameHeight - 2 - phraseHeight) / 2;
    painter.setFont(nameFont);
    painter.setPen(tokens.textPrimary);
    painter.drawText(QRectF(textLeft, textTop, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(nameFont).elidedText(m_name, Qt::ElideRight, textWidth));
    painter.setFont(phraseFont);
    painter.setPen(tokens.textSecondary);
    painter.drawText(QRectF(textLeft, textTop + nameHeight + 2, textWidth, phraseHeight),
        Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(phraseFont).elidedText(m_tabsText, Qt::ElideRight, textWidth));

    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens.textPrimary);
    painter.drawEllipse(QRectF(width() - 16 - dot, rowTop + (rowHeight - dot) / 2, dot, dot));
}

SidebarView::SidebarView(LibraryState &library, ScreenNotices &notices, QWidget *parent)
    : QWidget(parent)
    , m_library(library)
    , m_notices(notices)
    , m_card(new ActiveModeCard)
    , m_paletteButton(keycapButton(Keycap::paletteKeys(), Keycap::paletteHelp()))
    , m_settingsButton(new SettingsButton)
{
    setFixedWidth(ShellMetrics::sidebarWidth);

    // Passing this installs the column as the view's layout. The sub-layouts added to it below
    // hand their widgets to the view, which then owns the widgets created without a parent.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 28);
    header->setSpacing(8);
    header->addWidget(new SymbolLabel(QStringLiteral("square.stack.3d.up.fill"), 19, QFont::DemiBold));
    auto *wordmark
        = new TokenLabel(QStringLiteral("quorvel"), systemFont(26, QFont::Medium), TokenLabel::Colour::primary);
    wordmark->setTracking(-1);
    header->addWidget(wordmark);
    header->addStretch(1);
    header->addWidget(m_paletteButton);
    column->addLayout(header);

    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(10, 0, 10, 0);
    rows->setSpacing(3);
    for (const AppDestination destination : allDestinations()) {
        auto *item = new SidebarItem(destination);
        // The destination is captured by value, because the loop variable is gone by the time of a
        // click.
        connect(item, &QAbstractButton::clicked, this, [this, destination] { emit destinationChosen(destination); });
        rows->addWidget(item);
        m_items.append(item);
    }
    column->addLayout(rows);
    // The stretch takes the spare height and pushes the card and settings button to the bottom.
    // The fixed 20 px after it keep a gap under the rows even when no height is spare.
    column->addStretch(1);
    column->addSpacing(20);

    auto *cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(12, 0, 12, 12);
    cardRow->addWidget(m_card);
    column->addLayout(cardRow);

    auto *settingsRow = new QHBoxLayout;
    settingsRow->setContentsMargins(10, 0, 10, 14);
    settingsRow->addWidget(m_settingsButton);
    column->addLayout(settingsRow);

    connect(m_paletteButton, &QAbstractButton::clicked, this, [this] { m_notices.setCommandPalettePresented(true); });
    connect(m_settingsButton, &QAbstractButton::clicked, this, &SidebarView::settingsRequested);
    connect(&m_library, &LibraryState::stateChanged, this, &SidebarView::refresh);
    // Shows the state the library already holds, since the signal only reports later changes. It
    // comes last because refresh needs the rows and the card.
    refresh();
}

void SidebarView::setSelection(AppDestination destination)
{
    // Visits every row, so the old selection is cleared in the same pass that sets the new one. A
    // destination without a row leaves nothing selected.
    for (SidebarItem *item : std::as_const(m_items))
        item->setSelected(item->item() == destination);
}

void SidebarView::refresh()
{
    const qsizetype inbox = m_library.state().inbox.size();
    // Every row receives the count, though only the inbox row paints it, so no search for that row
    // is needed.
    for (SidebarItem *item : std::as_const(m_items))
        item->setInboxCount(inbox);
    const WorkMode &mode = m_library.activeMode();
    m_card->show(mode.symbol, mode.name, RussianText::tabs(mode.tabs.size()));
}

void SidebarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::paletteFor(this).backgroundSecondary);
}

} // namespace Quorvel
