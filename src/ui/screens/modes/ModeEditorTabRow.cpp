/*
 * Shows one tab and sends what the user does with it to the model, naming the tab by its id. The
 * row does not apply the change to its own copy: the model emits a signal, the section syncs its
 * rows, and display() brings the new state back. Dropping a tab here and Alt with an arrow key
 * both end in the model's moveTab. Selection, the line above the row and the focus ring are
 * painted by the row itself.
 */
#include "ui/screens/modes/ModeEditorTabRow.h"

#include "model/BoundedText.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/IconButton.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/BrandIconCatalog.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/ElidedLabel.h"
#include "ui/screens/modes/DragHandle.h"
#include "ui/screens/modes/ModeEditorModel.h"

#include <QComboBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Used both to build the icon and to decide in display() whether it has changed, so the two cannot
// disagree on what a tab's icon is.
BrandIconView::Content editorIconContent(const BrowserTab &tab)
{
    return { BrandIconCatalog::serviceID(tab), QStringLiteral("globe"), 17, 30, true, tab.customIconPath };
}

} // namespace

ModeEditorTabRow::ModeEditorTabRow(ModeEditorModel &model, const BrowserTab &tab, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_tab(tab)
    , m_box(new IconButton(QStringLiteral("square"), QStringLiteral("Выбрать вкладку")))
    , m_handle(new DragHandle(tab.id, 18, QStringLiteral("Перетащите, чтобы изменить порядок")))
    , m_icon(new BrandIconView(editorIconContent(tab)))
    , m_title(new QLineEdit)
    , m_url(new ElidedLabel(tab.url, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
    , m_role(new QComboBox)
    , m_group(new QLineEdit)
    , m_chooseIcon(new IconButton(QStringLiteral("photo"), QStringLiteral("Выбрать собственную иконку")))
    , m_remove(new IconButton(QStringLiteral("trash"), QStringLiteral("Удалить вкладку")))
    , m_layout(new QHBoxLayout(this))
{
    // The row is a focus stop of its own, by Tab and by click; Space and the focus ring depend on
    // it.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMinimumHeight(60);
    // The row's buttons are bare symbols on the row, whose fill marks the selection.
    for (IconButton *button : { m_box, m_chooseIcon, m_remove })
        button->setPlain(true);
    setAccessibleName(boundedText(tab.title));

    // The fields hold at most the bound of shown text: a longer title or group that came with an
    // import shows its start (the draft keeps it whole until the field is edited).
    m_title->setMaxLength(int(shownTextLimit));
    m_group->setMaxLength(int(shownTextLimit));
    m_title->setFrame(false);
    // The title reads as text on the row until it is edited; the row's own fill shows through.
    m_title->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_title->setPlaceholderText(QStringLiteral("Название"));
    m_title->setAccessibleName(QStringLiteral("Название"));
    m_title->setFont(QuorvelType::sans(13, QFont::Medium));
    // The address is one line, cut at the card's edge rather than widening the row.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_url);

    m_role->setAccessibleName(QStringLiteral("Роль"));
    // The role travels as item data, so display() and the activated handler find it by value and
    // do not depend on the order of the entries.
    for (const EnumCase<TabRole> &role : enumCases<TabRole>())
        m_role->addItem(title(role.value), int(role.value));
    m_role->setFixedWidth(130);
    m_group->setPlaceholderText(QStringLiteral("Группа"));
    m_group->setAccessibleName(QStringLiteral("Группа"));
    m_group->setFixedWidth(110);

    m_layout->setContentsMargins(18, 8, 18, 8);
    m_layout->setSpacing(12);
    m_layout->addWidget(m_box);
    m_layout->addWidget(m_handle);
    m_layout->addWidget(m_icon);
    m_layout->addLayout(texts, 1);
    m_layout->addWidget(m_role);
    m_layout->addWidget(m_group);
    m_layout->addWidget(m_chooseIcon);
    m_layout->addWidget(m_remove);

    connect(m_box, &QAbstractButton::clicked, this, [this] { m_model.toggleSelection(m_tab.id); });
    // textEdited comes from the user's typing and not from setText. With textChanged, display()
    // showing the cut start of a long title would write that cut text into the draft.
    connect(
        m_title, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setTabTitle(m_tab.id, text); });
    // activated is likewise sent for a user's choice only, so setCurrentIndex in display() does
    // not call the model.
    connect(m_role, &QComboBox::activated, this,
        [this](int index) { m_model.setTabRole(m_tab.id, TabRole(m_role->itemData(index).toInt())); });
    connect(
        m_group, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setTabGroup(m_tab.id, text); });
    connect(m_chooseIcon, &QAbstractButton::clicked, this, [this] { m_model.chooseIcon(m_tab.id); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { m_model.removeTab(m_tab.id); });

    auto *up = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
    // The shortcut works while focus is on the row or in one of its fields. With the default
    // window context every row would claim the same keys, and Qt would treat them as ambiguous.
    up->setContext(Qt::WidgetWithChildrenShortcut);
    connect(up, &QShortcut::activated, this, [this] { moveWithNeighbour(true); });
    auto *down = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), this);
    down->setContext(Qt::WidgetWithChildrenShortcut);
    connect(down, &QShortcut::activated, this, [this] { moveWithNeighbour(false); });

    m_title->setCursorPosition(0);
    // Runs last because it writes to the controls set up above. The section calls display() again
    // with the real selection and position.
    display(tab, false, true);
}

void ModeEditorTabRow::display(const BrowserTab &tab, bool selected, bool first)
{
    m_tab = tab;
    // Only what differs is set, so a field being typed in keeps its cursor and selection.
    const QString title = limitedText(tab.title, shownTextLimit);
    // Compared with the cut title, not the stored one: a title over the limit would otherwise
    // differ on every call and be set again, moving the cursor.
    if (m_title->text() != title) {
        m_title->setText(title);
        // A long title shows its start, not its end, until someone edits it.
        if (!m_title->hasFocus())
            m_title->setCursorPosition(0);
    }
    if (m_url->fullText() != tab.url)
        m_url->setFullText(tab.url);
    // findData gives -1 for a role missing from the list, and the box then shows no choice.
    const int role = m_role->findData(int(tab.role));
    if (m_role->currentIndex() != role)
        m_role->setCurrentIndex(role);
    // The field shows the group as stored; spaces typed alone store none but stay in the field.
    const QString group = limitedText(tab.groupName.value_or(QString()), shownTextLimit);
    // With no group stored, a field holding two spaces is left alone, while one holding "Work" is
    // emptied. With a group stored, the texts must match exactly.
    if (tab.groupName ? m_group->text() != group : !m_group->text().trimmed().isEmpty())
        m_group->setText(group);
    const BrandIconView::Content content = editorIconContent(tab);
    if (m_icon->content().localIconPath != content.localIconPath || m_icon->content().serviceID != content.serviceID) {
        auto *icon = new BrandIconView(content);
        // replaceWidget hands back the old layout item, which the caller owns. Deleting the item
        // does not delete the widget in it, so the old icon is disposed of separately.
        delete m_layout->replaceWidget(m_icon, icon);
        m_icon->deleteLater();
        m_icon = icon;
    }
    // This is what keeps a protected tab from being removed by its row: the model's removeTab does
    // not check protection.
    m_remove->setEnabled(!tab.isProtected());
    m_box->setSystemName(selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"));
    m_box->setAccessibleName(selected ? QStringLiteral("Снять выбор") : QStringLiteral("Выбрать вкладку"));
    setAccessibleName(boundedText(tab.title));
    // These two flags affect only what paintEvent draws, so a repaint is asked for only when one
    // of them changes.
    if (selected != m_selected || first != m_first) {
        m_selected = selected;
        m_first = first;
        update();
    }
}

QList<QWidget *> ModeEditorTabRow::focusOrder() const
{
    // The row comes first as a stop of its own; the cast is needed because the method is const.
    // The grip is left out, since the keyboard moves a row with Alt and the arrow keys.
    return { const_cast<ModeEditorTabRow *>(this), m_box, m_title, m_role, m_group, m_chooseIcon, m_remove };
}

QString ModeEditorTabRow::urlText() const
{
    return m_url->fullText();
}

void ModeEditorTabRow::moveWithNeighbour(bool up)
{
    // The position is looked up in the draft at each press, since the row does not store it. In A
    // B C, moving B down puts C before B and gives A C B; moving B up puts B before A and gives B
    // A C. At either end the press does nothing.
    const QList<BrowserTab> &tabs = m_model.draft().tabs;
    qsizetype index = -1;
    for (qsizetype each = 0; each < tabs.size(); ++each) {
        if (tabs[each].id == m_tab.id) {
            index = each;
            break;
        }
    }
    if (index < 0)
        return;
    // Both directions go through the one move: before the previous tab, or the next tab before us.
    if (up && index > 0)
        m_model.moveTab(m_tab.id, tabs[index - 1].id);
    else if (!up && index + 1 < tabs.size())
        m_model.moveTab(tabs[index + 1].id, m_tab.id);
}

void ModeEditorTabRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    if (m_selected) {
        QColor fill = tokens.backgroundTertiary;
        // Scales the theme colour's own alpha instead of replacing it: an opaque fill becomes
        // 0.62, one at 0.5 becomes 0.31.
        fill.setAlphaF(fill.alphaF() * 0.62);
        painter.fillRect(rect(), fill);
    }
    // Each row draws the line above itself, so the first one has none and no line is left under
    // the last.
    if (!m_first)
        painter.fillRect(QRect(0, 0, width(), 1), tokens.borderPrimary);
    // Painted last, over the fill and the line. The ring is drawn inside the row's edges because
    // painting is clipped to the widget.
    if (m_focus->shows())
        paintFocusRing(
            painter, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), Outline::rounded(0), tokens.borderStrong);
}

void ModeEditorTabRow::keyPressEvent(QKeyEvent *event)
{
    // Only a plain Space toggles the tick. Other keys go to QWidget, which ignores them so that
    // they reach the parent.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        m_model.toggleSelection(m_tab.id);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModeEditorTabRow::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppedIdentifier(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ModeEditorTabRow::dragMoveEvent(QDragMoveEvent *event)
{
    // The same test as on entering, so a drag without a tab identifier is refused all the way
    // across the row.
    if (droppedIdentifier(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ModeEditorTabRow::dropEvent(QDropEvent *event)
{
    const std::optional<QUuid> source = droppedIdentifier(event->mimeData());
    if (!source) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The dropped tab lands directly above this row. A tab dropped on itself, or an identifier
    // that is not in this draft, changes nothing, because the model's move finds no valid pair.
    m_model.moveTab(*source, m_tab.id);
}

void ModeEditorTabRow::focusInEvent(QFocusEvent *event)
{
    // The focus ring is part of paintEvent, so gaining focus needs a repaint to show it, and
    // losing focus needs one to take it away.
    update();
    QWidget::focusInEvent(event);
}

void ModeEditorTabRow::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

} // namespace Quorvel
