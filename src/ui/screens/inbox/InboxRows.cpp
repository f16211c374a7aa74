/*
 * Draws and wires the rows of the inbox: a self-painted tick and ellipsis button, and two kinds of
 * row that lay their controls out around a CompactTabRow. Rows are created with an empty tab and
 * get their content through setTab(). The CompactTabRow holds the shown tab, and both rows read it
 * back from there. User actions leave as signals for the owner to act on; the rows change no inbox
 * data themselves.
 */
#include "ui/screens/inbox/InboxRows.h"

#include "model/BoundedText.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"
#include "ui/screens/common/CompactTabRow.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QtMath>

namespace Quorvel {

SelectionBox::SelectionBox(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Выбрать"));
}

void SelectionBox::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolImages::paint(painter, rect(),
        isChecked() ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), 15, QFont::Normal,
        tokens.textPrimary);
    if (m_focus->shows())
        paintFocusRing(painter, rect(), Outline::rounded(6), tokens.borderStrong);
}

void SelectionBox::keyPressEvent(QKeyEvent *event)
{
    // QAbstractButton answers Space itself; Return is added here. click() toggles the tick and
    // emits clicked just as the mouse does, so the row's selectionToggled follows either way.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool SelectionBox::event(QEvent *event)
{
    // The colours are looked up at paint time, so a look change needs only a repaint.
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

TriageButton::TriageButton(QWidget *parent)
    : QToolButton(parent)
{
    // The menu opens at once on a press, without a delay or a separate default action.
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Действия с вкладкой"));
    setToolTip(QStringLiteral("Действия с вкладкой"));
}

void TriageButton::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    painter.fillPath(ContinuousShape::roundedRect(box, 9), isDown() ? tokens.borderPrimary : tokens.backgroundTertiary);
    SymbolImages::paint(painter, box, QStringLiteral("ellipsis"), 13, QFont::Medium, tokens.textPrimary);
    if (m_focus->shows())
        paintFocusRing(painter, box, Outline::rounded(9), tokens.borderStrong);
}

void TriageButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // showMenu() returns only after the menu has closed.
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(event);
}

bool TriageButton::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QToolButton::event(event);
}

InboxRow::InboxRow(QWidget *parent)
    : DividedRow(68, 52, parent)
    , m_box(new SelectionBox)
    , m_row(new CompactTabRow(BrowserTab {}))
    , m_save(new QuorvelButton(QStringLiteral("Сохранить"), QuorvelButton::Kind::secondary))
    , m_menuButton(new TriageButton)
    , m_menu(new QMenu(m_menuButton))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(14);
    row->addWidget(m_box);
    row->addWidget(m_row, 1);
    row->addWidget(m_save);
    row->addWidget(m_menuButton);
    // setMenu() does not take ownership; the menu is freed with the button because it was created
    // as its child.
    m_menuButton->setMenu(m_menu);
    // The handlers read tab() at the moment of the click, so after setTab() they report the new
    // tab's id without being connected again.
    connect(m_box, &QAbstractButton::clicked, this, [this] { emit selectionToggled(tab().id); });
    connect(m_save, &QAbstractButton::clicked, this, [this] { emit saveClicked(tab().id); });
    // aboutToShow arrives before the menu appears, so entries added by a directly connected
    // receiver are part of this opening.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { emit menuRequested(this); });
}

void InboxRow::setTab(const BrowserTab &tab)
{
    // An equal tab changes nothing, so a refresh does not touch rows whose tab stayed the same.
    if (tab == m_row->tab())
        return;
    m_row->setTab(tab);
    m_box->setAccessibleName(QStringLiteral("Выбрать: ") + boundedText(tab.title));
}

const BrowserTab &InboxRow::tab() const
{
    return m_row->tab();
}

void InboxRow::setSelected(bool selected)
{
    // setChecked() does not emit clicked, so a tick set by the owner does not come back as
    // selectionToggled.
    m_box->setChecked(selected);
}

PostponedRow::PostponedRow(QWidget *parent)
    : DividedRow(64, 20, parent)
    , m_row(new CompactTabRow(BrowserTab {}))
    , m_resume(new QuorvelButton(QStringLiteral("Вернуть сейчас"), QuorvelButton::Kind::quiet))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(14);
    row->addWidget(m_row, 1);
    // The button goes inside the tab row, after the tab's own content, rather than into the outer
    // layout.
    m_row->addTrailingWidget(m_resume);
    connect(m_resume, &QAbstractButton::clicked, this, [this] { emit resumeClicked(tab().id); });
}

void PostponedRow::setTab(const BrowserTab &tab, const QString &returnTime)
{
    m_row->setTab(tab);
    // The return time is compared separately because its text can change while the tab stays
    // equal, for instance with the locale.
    if (m_row->trailingText() != returnTime)
        m_row->setTrailingText(returnTime);
}

const BrowserTab &PostponedRow::tab() const
{
    return m_row->tab();
}

} // namespace Quorvel
