#include "ui/screens/modes/ModeEditorTabSection.h"

#include "model/RussianText.h"
#include "ui/design/ButtonFlowLayout.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/Transition.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/modes/ModeEditorModel.h"
#include "ui/screens/modes/ModeEditorTabRow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace Quorvel {

namespace {

// Parts the selection's actions from the two that are always there, while they share a line; at
// the start of a line of their own there is nothing to part them from, and it keeps its room
// unpainted (taking the room away could bring them back onto the line).
class VerticalRule : public QWidget {
public:
    VerticalRule(QWidget *lineMate)
        : m_lineMate(lineMate)
    {
        setFixedSize(1, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QRect mine(mapTo(window(), QPoint()), size());
        const QRect mate(m_lineMate->mapTo(window(), QPoint()), m_lineMate->size());
        if (mine.top() < mate.bottom() && mine.bottom() > mate.top())
            QPainter(this).fillRect(rect(), Theme::paletteFor(this).borderPrimary);
    }

private:
    QWidget *m_lineMate;
};

QString escapedAction(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The selection's bar comes and goes over 0.2 s ease-in-out, the list below moving with it.
constexpr Movement barChange { {}, 1, Timing::easeInOut(0.2) };

} // namespace

ModeEditorTabSection::ModeEditorTabSection(ModeEditorModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_count(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
    , m_selectAll(new QuorvelButton(QStringLiteral("Выбрать все"), QuorvelButton::Kind::quiet))
    , m_clean(new QuorvelButton(QStringLiteral("Очистить дубликаты и метки"), QuorvelButton::Kind::secondary))
    , m_selectionBar(new QWidget)
    , m_groupField(new QLineEdit)
    , m_applyGroup(new QuorvelButton(QStringLiteral("Применить группу"), QuorvelButton::Kind::secondary))
    , m_roleButton(new QuorvelButton(QStringLiteral("Изменить роль"), QuorvelButton::Kind::secondary))
    , m_roleMenu(new QMenu(this))
    , m_deleteSelected(new QuorvelButton(QStringLiteral("Удалить выбранные"), QuorvelButton::Kind::destructive))
    , m_list(new SurfaceCard(0))
    , m_rowsLayout(new QVBoxLayout)
    , m_empty(new EmptyState(QStringLiteral("rectangle.stack.badge.plus"), QStringLiteral("Вкладок пока нет"),
          QStringLiteral("Добавьте URL ниже или сохраните текущее окно браузера.")))
    , m_rows(
          m_rowsLayout, [this](qsizetype index) { return new ModeEditorTabRow(m_model, m_model.draft().tabs[index]); })
    , m_addField(new QLineEdit)
    , m_addButton(new QuorvelButton(QStringLiteral("Добавить вкладку"), QuorvelButton::Kind::secondary))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *heading = new QHBoxLayout;
    heading->addWidget(new SectionHeading(QStringLiteral("Вкладки режима"),
                           QStringLiteral("Порядок здесь станет порядком вкладок в выбранном браузере.")),
        1);
    heading->addWidget(m_count, 0, Qt::AlignVCenter);
    column->addLayout(heading);

    // The selection's actions follow the two that are always there on one line where the sheet is
    // wide enough, and go on to a line of their own, together, where it is not: the bar never makes
    // the sheet wider than it is.
    auto *bar = new QWidget;
    auto *flow = new ButtonFlowLayout(10, bar);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(m_selectAll);
    flow->addWidget(m_clean);
    flow->addWidget(m_selectionBar);
    column->addWidget(bar);
    auto *selectionRow = new QHBoxLayout(m_selectionBar);
    selectionRow->setContentsMargins(0, 0, 0, 0);
    selectionRow->setSpacing(10);
    m_groupField->setPlaceholderText(QStringLiteral("Группа / подрежим"));
    m_groupField->setAccessibleName(QStringLiteral("Группа / подрежим"));
    m_groupField->setFixedWidth(160);
    m_groupField->setMinimumHeight(30);
    m_rule = new VerticalRule(m_clean);
    selectionRow->addWidget(m_rule);
    selectionRow->addWidget(m_groupField);
    selectionRow->addWidget(m_applyGroup);
    selectionRow->addWidget(m_roleButton);
    selectionRow->addWidget(m_deleteSelected);

    for (const EnumCase<TabRole> &role : enumCases<TabRole>()) {
        QAction *action = m_roleMenu->addAction(escapedAction(title(role.value)));
        const TabRole value = role.value;
        connect(action, &QAction::triggered, this, [this, value] { m_model.applyRole(value); });
    }

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_list->contentLayout()->addLayout(m_rowsLayout);
    m_list->contentLayout()->addWidget(m_empty);
    column->addWidget(m_list);

    auto *add = new QHBoxLayout;
    add->setSpacing(10);
    m_addField->setPlaceholderText(QStringLiteral("https://example.com"));
    m_addField->setAccessibleName(QStringLiteral("Адрес новой вкладки"));
    m_addField->setMinimumHeight(30);
    add->addWidget(m_addField, 1);
    add->addWidget(m_addButton);
    column->addLayout(add);

    connect(m_selectAll, &QAbstractButton::clicked, &m_model, &ModeEditorModel::selectAll);
    connect(m_clean, &QAbstractButton::clicked, &m_model, &ModeEditorModel::normalizeTabs);
    connect(m_groupField, &QLineEdit::textChanged, &m_model, &ModeEditorModel::setBulkGroupName);
    connect(m_applyGroup, &QAbstractButton::clicked, &m_model, &ModeEditorModel::applyGroupToSelection);
    connect(m_roleButton, &QAbstractButton::clicked, this,
        [this] { m_roleMenu->popup(m_roleButton->mapToGlobal(QPoint(0, m_roleButton->height() + 4))); });
    connect(m_deleteSelected, &QAbstractButton::clicked, &m_model, &ModeEditorModel::deleteSelection);
    connect(m_addField, &QLineEdit::textChanged, &m_model, &ModeEditorModel::setNewTabURL);
    // Return in these two fields runs their own button and never reaches the sheet's Сохранить.
    m_addField->installEventFilter(this);
    m_groupField->installEventFilter(this);
    connect(m_addButton, &QAbstractButton::clicked, this, &ModeEditorTabSection::addFromField);
    connect(&m_model, &ModeEditorModel::newTabURLChanged, this, [this] {
        if (m_addField->text() != m_model.newTabURL())
            m_addField->setText(m_model.newTabURL());
        m_addButton->setEnabled(m_model.canAddTab());
    });
    connect(&m_model, &ModeEditorModel::tabsChanged, this, &ModeEditorTabSection::sync);
    connect(&m_model, &ModeEditorModel::selectionChanged, this, &ModeEditorTabSection::sync);

    m_addButton->setEnabled(false);
    sync();
}

bool ModeEditorTabSection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_addField || watched == m_groupField)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_groupField)
                m_model.applyGroupToSelection();
            else
                addFromField();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ModeEditorTabSection::addFromField()
{
    if (!m_model.canAddTab())
        return;
    m_model.addTab();
    // The next address goes straight in, whether the tab came from the button or from Return.
    m_addField->setFocus(Qt::OtherFocusReason);
    emit tabAdded();
}

QList<ModeEditorTabRow *> ModeEditorTabSection::rows() const
{
    return m_rows.widgets();
}

void ModeEditorTabSection::sync()
{
    const QList<BrowserTab> &tabs = m_model.draft().tabs;
    const QSet<QUuid> &selected = m_model.selectedTabIDs();
    const QList<QWidget *> moving { m_selectionBar, m_list, m_addField, m_addButton };
    const Transition::Snapshot before = m_selectionBar->isHidden() != selected.isEmpty()
        ? Transition::Snapshot(this, moving)
        : Transition::Snapshot();
    // Rows are kept by tab and only moved, never rebuilt, so whatever is being typed survives.
    QList<QUuid> keys;
    keys.reserve(tabs.size());
    for (const BrowserTab &tab : tabs)
        keys.append(tab.id);
    m_rows.sync(keys, [&](ModeEditorTabRow *row, qsizetype index) {
        row->display(tabs[index], selected.contains(tabs[index].id), index == 0);
    });
    // Tabbing reads the sheet top to bottom: the bar, every row in list order, then the add field.
    QWidget *previous = m_deleteSelected;
    for (ModeEditorTabRow *row : rows()) {
        for (QWidget *control : row->focusOrder()) {
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
    QWidget::setTabOrder(previous, m_addField);
    QWidget::setTabOrder(m_addField, m_addButton);

    m_empty->setVisible(tabs.isEmpty());
    m_count->setText(RussianText::tabs(tabs.size()));
    m_selectionBar->setVisible(!selected.isEmpty());
    m_deleteSelected->setEnabled(!m_model.selectionHasProtectedTab());
    if (!before.isEmpty())
        Transition::relayout(before, moving, barChange);
}

} // namespace Quorvel
