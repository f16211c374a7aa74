/*
 * Shows one history event as a row: a symbol tile, wrapped title and detail, the time and at most
 * one visible control. A row is meant to be reused: present() compares the new event with the last
 * one and touches just the parts that differ, since a text change costs a new layout. Control
 * buttons are made on first need and then hidden or shown. A click leaves as a signal with the tab
 * or snapshot id, and an open restore menu keeps the id it opened with even if the row is given
 * another event.
 */
#include "ui/screens/history/HistoryRow.h"

#include "ui/design/QuorvelButton.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/MenuTextButton.h"
#include "ui/screens/common/SymbolTile.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <array>

namespace Quorvel {

namespace {

constexpr int tileEdge = 34;
constexpr int rowInset = 20;
constexpr int rowSpacing = 16;

} // namespace

// A wrapped label that remembers its heights for the last few widths asked. Qt lays out the
// whole journal again whenever a row comes or goes and asks every label, at its natural width and
// at the width it gets; without the memory each asking shapes the text anew, which made one new
// event at the top cost a good part of the first build.
class HistoryRow::WrappedLabel : public TokenLabel {
public:
    WrappedLabel(const QFont &font, Colour colour)
        : TokenLabel(QString(), font, colour)
    {
        setWordWrap(true);
        setTextInteractionFlags(Qt::NoTextInteraction);
    }

    // Text has to change through here: a plain setText() would leave the old text's heights in
    // memory. Forgetting comes first so that a height asked for during setText() is not an old
    // one.
    void setPlainText(const QString &text)
    {
        forget();
        setText(text);
    }

    int heightForWidth(int width) const override
    {
        // The four slots are filled in turn, and a fifth width overwrites the oldest. Asked for
        // 300, 500, 300 and 500, the label measures twice and answers the last two from memory. An
        // unused slot has width -1, which matches no real width.
        for (const Remembered &each : m_remembered) {
            if (each.width == width)
                return each.height;
        }
        const int height = TokenLabel::heightForWidth(width);
        m_remembered[m_next] = { width, height };
        m_next = (m_next + 1) % m_remembered.size();
        return height;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        // A new font or new margins change the height at the same width, so the memory is emptied
        // before the base class reacts.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange)
            forget();
        TokenLabel::changeEvent(event);
    }

private:
    struct Remembered {
        int width = -1;
        int height = 0;
    };

    void forget() { m_remembered.fill({}); }

    mutable std::array<Remembered, 4> m_remembered {};
    mutable size_t m_next = 0;
};

HistoryRow::HistoryRow(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_trailing(new QVBoxLayout)
    , m_tile(new SymbolTile(QString(), 14, tileEdge, 9))
    , m_title(new WrappedLabel(QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_detail(new WrappedLabel(QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary))
    , m_time(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::tertiary))
{
    m_time->setAlignment(Qt::AlignRight | Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    texts->addStretch(1);

    m_trailing->setSpacing(8);
    m_trailing->setContentsMargins(0, 0, 0, 0);
    m_trailing->addWidget(m_time, 0, Qt::AlignRight | Qt::AlignTop);
    // The time is item 0 and this stretch item 1, so a button inserted at 1 lands under the time
    // and the stretch keeps both at the top.
    m_trailing->addStretch(1);

    m_layout->setSpacing(rowSpacing);
    m_layout->addWidget(m_tile, 0, Qt::AlignTop);
    m_layout->addLayout(texts, 1);
    m_layout->addLayout(m_trailing, 0);
    applyDensity();
}

void HistoryRow::present(const HistoryEvent &event, Control control, bool divider, const QString &time)
{
    // These comparisons need the previous event, so m_event is assigned after them. m_presented
    // forces the first fill, when an event may happen to equal the default one and the tile would
    // stay without a symbol.
    if (!m_presented || event.kind != m_event.kind)
        m_tile->setSymbol(symbol(event.kind));
    if (!m_presented || event.title != m_event.title)
        m_title->setPlainText(event.title);
    if (!m_presented || event.detail != m_event.detail)
        m_detail->setPlainText(event.detail);
    m_event = event;
    m_presented = true;
    setTime(time);
    // Follows the assignment of m_event, so a button that becomes visible already acts on the new
    // event.
    if (control != m_control)
        applyControl(control);
    if (divider != m_divider) {
        m_divider = divider;
        update();
    }
    // The menu acts on what the event offered when it opened.
    if (!isMenuOpen())
        m_menuSnapshotID = m_event.snapshotID.value_or(QUuid());
}

void HistoryRow::setTime(const QString &time)
{
    if (m_time->text() != time)
        m_time->setText(time);
}

TokenLabel *HistoryRow::titleLabel() const
{
    return m_title;
}

QString HistoryRow::titleText() const
{
    return m_title->text();
}

QString HistoryRow::detailText() const
{
    return m_detail->text();
}

QString HistoryRow::timeText() const
{
    return m_time->text();
}

bool HistoryRow::isMenuOpen() const
{
    return m_menu && m_menu->isVisible();
}

QWidget *HistoryRow::focusTarget() const
{
    switch (m_control) {
    case Control::bringBack:
        return m_bringBack;
    case Control::restore:
        return m_restore;
    case Control::none:
        break;
    }
    return nullptr;
}

// Includes a button that is hidden at the moment; focusTarget() gives the one in use.
QList<QWidget *> HistoryRow::controls() const
{
    QList<QWidget *> made;
    if (m_bringBack)
        made.append(m_bringBack);
    if (m_restore)
        made.append(m_restore);
    return made;
}

void HistoryRow::applyControl(Control control)
{
    // A button that is no longer wanted is hidden, not deleted. A row going from bringBack to
    // restore and back makes each button once and shows one at a time.
    m_control = control;
    if (control == Control::bringBack)
        ensureBringBack();
    if (control == Control::restore)
        ensureRestore();
    if (m_bringBack)
        m_bringBack->setVisible(control == Control::bringBack);
    if (m_restore)
        m_restore->setVisible(control == Control::restore);
}

void HistoryRow::ensureBringBack()
{
    if (m_bringBack)
        return;
    m_bringBack = new QuorvelButton(QStringLiteral("Вернуть"), QuorvelButton::Kind::secondary, this);
    m_trailing->insertWidget(1, m_bringBack, 0, Qt::AlignRight | Qt::AlignTop);
    connect(m_bringBack, &QAbstractButton::clicked, this, [this] {
        // The id is read at the click, not when the button was made, so a reused row brings back
        // its current event's tab; without an id nothing is emitted.
        if (m_control == Control::bringBack && m_event.closedTabID)
            Q_EMIT bringBackRequested(*m_event.closedTabID);
    });
}

void HistoryRow::ensureRestore()
{
    if (m_restore)
        return;
    m_restore = new MenuTextButton(QStringLiteral("Восстановить"), this);
    // The menu belongs to its button: a row is never deleted while its menu is open.
    m_menu = new QMenu(m_restore);
    QAction *full = m_menu->addAction(QStringLiteral("Восстановить полностью"));
    QAction *partial = m_menu->addAction(QStringLiteral("Выбрать вкладки…"));
    // Takes the id just before the menu becomes visible; from then on present() leaves it alone,
    // so the choice applies to the snapshot the user opened the menu for. An event without a
    // snapshot gives a null id, and both actions then do nothing.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { m_menuSnapshotID = m_event.snapshotID.value_or(QUuid()); });
    connect(full, &QAction::triggered, this, [this] {
        if (!m_menuSnapshotID.isNull())
            Q_EMIT fullRestoreRequested(m_menuSnapshotID);
    });
    connect(partial, &QAction::triggered, this, [this] {
        if (!m_menuSnapshotID.isNull())
            Q_EMIT partialRestoreRequested(m_menuSnapshotID);
    });
    m_restore->setMenu(m_menu);
    m_trailing->insertWidget(1, m_restore, 0, Qt::AlignRight | Qt::AlignTop);
}

int HistoryRow::textInset() const
{
    // The x where the texts begin: with a margin of 20 it is 20 + 34 + 16 = 70. Reading the margin
    // from the layout keeps it right after a density change.
    return m_layout->contentsMargins().left() + tileEdge + rowSpacing;
}

void HistoryRow::applyDensity()
{
    // The factor scales the outer margins alone; 0.8 would turn 20 into 16, while the tile and the
    // gaps keep their size.
    const int inset = qRound(rowInset * paddingFactor(Theme::densityFor(this)));
    m_layout->setContentsMargins(inset, inset, inset, inset);
}

bool HistoryRow::event(QEvent *event)
{
    // The divider's colour and left end both depend on the look, hence the repaint besides the new
    // margins.
    if (Theme::isLookChange(event)) {
        applyDensity();
        update();
    }
    return QWidget::event(event);
}

void HistoryRow::paintEvent(QPaintEvent *)
{
    if (!m_divider)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(textInset(), height() - 1, width() - textInset(), 1), Theme::paletteFor(this).borderPrimary);
}

} // namespace Quorvel
