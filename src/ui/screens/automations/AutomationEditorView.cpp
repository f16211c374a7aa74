/*
 * Builds a modal form for one new automation rule and hands the finished rule to the engine. The
 * trigger picker decides which of three field groups is visible, while fields() reads the widgets
 * of all three whatever is shown; create() and showTriggerParameters() both take their values from
 * it. The target picker follows the library: each stateChanged runs reloadModes(), which edits the
 * list in place and restores the choice. The constructor fills both pickers before connecting
 * signals, then calls showTriggerParameters() itself to set the first size.
 */
#include "ui/screens/automations/AutomationEditorView.h"

#include "core/library/LibraryState.h"
#include "core/runtime/AutomationEngine.h"
#include "model/BoundedText.h"
#include "model/ModelCodec.h"
#include "platform/IdleTime.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/automations/StepSpinBox.h"
#include "ui/screens/common/SheetKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSet>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Minimum height shared by the line edits, pickers and steppers, so that controls of different
// kinds look alike.
constexpr int fieldHeight = 30;

// The field has no parent yet; it gets one when the layout holding it is installed on a widget.
QLineEdit *textField(const QString &placeholder)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setFont(QuorvelType::sans(13, QFont::Normal));
    field->setClearButtonEnabled(false);
    field->setMinimumHeight(fieldHeight);
    return field;
}

// The two pickers as labelled pop-ups, their labels in one column.
QGridLayout *pickerRows(const QList<std::pair<QString, QComboBox *>> &pickers)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // Spare width goes to the pickers, leaving the label column as wide as its longest label.
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto &[title, picker] : pickers) {
        auto *label = new TokenLabel(title, QuorvelType::sans(13, QFont::Normal), TokenLabel::Colour::primary);
        label->setBuddy(picker);
        picker->setAccessibleName(title);
        picker->setFont(QuorvelType::sans(13, QFont::Normal));
        // The size hint comes from a fixed count of characters instead of the longest item, so a
        // long mode name cannot push the picker past the sheet's fixed width.
        picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        picker->setMinimumContentsLength(12);
        picker->setMinimumHeight(fieldHeight);
        grid->addWidget(label, row, 0, Qt::AlignVCenter);
        grid->addWidget(picker, row, 1);
        ++row;
    }
    return grid;
}

// Brings the items of a picker to the choices given (data, text) in place: items that stay keep
// their row, so what is chosen and what the open list highlights stay where they are.
void syncChoices(QComboBox *picker, const QList<std::pair<QString, QString>> &choices)
{
    // The data strings serve as keys and must be unique, since findData() returns just the first
    // match.
    QSet<QString> wanted;
    for (const auto &choice : choices)
        wanted.insert(choice.first);
    // Removal runs from the end so that the rows still to be visited keep their numbers.
    for (int at = picker->count() - 1; at >= 0; --at) {
        if (!wanted.contains(picker->itemData(at).toString()))
            picker->removeItem(at);
    }
    // After each pass the rows up to this one match the choices. With rows A, B and choices B, A:
    // at 0, B is found at 1, removed and inserted at 0; at 1, A is already in place and at most
    // its text changes.
    for (int at = 0; at < choices.size(); ++at) {
        const auto &[data, text] = choices[at];
        const int found = picker->findData(data);
        if (found != at) {
            // A row found elsewhere lies further down, as the rows before this one already match,
            // so removing it does not shift the insertion point. If it was the current row the
            // selection is lost, and the caller has to restore it.
            if (found >= 0)
                picker->removeItem(found);
            picker->insertItem(at, text, data);
        } else if (picker->itemText(at) != text) {
            picker->setItemText(at, text);
        }
    }
}

// Installing the layout makes the group the parent of its fields, so hiding the group hides them
// together. Zero margins keep them flush with the fields outside a group.
QWidget *fieldGroup(QLayout *layout)
{
    auto *group = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    group->setLayout(layout);
    return group;
}

} // namespace

AutomationEditorView::AutomationEditorView(
    LibraryState &library, AutomationEngine &automations, QWidget *parent, const IdleTime *idleTime)
    : QDialog(parent)
    , m_library(library)
    , m_automations(automations)
    , m_title(textField(QStringLiteral("Название")))
    , m_trigger(new QComboBox)
    , m_target(new QComboBox)
    , m_domain(textField(QStringLiteral("Домен, например github.com")))
    , m_path(textField(QStringLiteral("Путь содержит, например /pull/ (необязательно)")))
    , m_source(textField(QStringLiteral("Ссылка открыта с домена (необязательно)")))
    , m_cancel(new QuorvelButton(QStringLiteral("Отмена"), QuorvelButton::Kind::secondary))
    , m_create(new QuorvelButton(QStringLiteral("Создать"), QuorvelButton::Kind::primary))
{
    // The starting values come from a default-constructed rule, so the form and the model share
    // one set of defaults.
    const AutomationRuleFields start;
    m_hour = new StepSpinBox(0, 23, 1, int(start.hour));
    m_minute = new StepSpinBox(0, 59, 5, int(start.minute));
    m_idle = new StepSpinBox(5, 240, 5, int(start.idleMinutes));
    m_approval = new QCheckBox(QStringLiteral("Запрашивать подтверждение"));

    setWindowTitle(QStringLiteral("Новое правило"));
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once accepted or rejected, so it must be created on the heap and
    // callers must not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(fixedWidth);

    m_title->setAccessibleName(QStringLiteral("Название"));
    m_domain->setAccessibleName(QStringLiteral("Домен"));
    m_path->setAccessibleName(QStringLiteral("Путь содержит"));
    m_source->setAccessibleName(QStringLiteral("Ссылка открыта с домена"));

    // Each item carries the enum's text as data, which fields() turns back into the enum; the
    // visible label can change freely. The first item added becomes the current one, so the form
    // opens on the domain trigger.
    m_trigger->addItem(QStringLiteral("Домен"), enumText(AutomationTrigger::domain));
    m_trigger->addItem(QStringLiteral("Время"), enumText(AutomationTrigger::time));
    m_trigger->addItem(QStringLiteral("Бездействие"), enumText(AutomationTrigger::idle));
    reloadModes();

    m_hour->setPrefix(QStringLiteral("Час: "));
    m_hour->setAccessibleName(QStringLiteral("Час"));
    m_minute->setPrefix(QStringLiteral("Минуты: "));
    m_minute->setAccessibleName(QStringLiteral("Минуты"));
    m_idle->setPrefix(QStringLiteral("После "));
    m_idle->setSuffix(QStringLiteral(" мин"));
    m_idle->setAccessibleName(QStringLiteral("Минут без действий"));
    for (StepSpinBox *stepper : { m_hour, m_minute, m_idle }) {
        stepper->setFont(QuorvelType::sans(13, QFont::Normal));
        stepper->setMinimumHeight(fieldHeight);
    }
    m_approval->setChecked(start.requiresApproval);
    m_approval->setFont(QuorvelType::sans(13, QFont::Normal));

    auto *domainLayout = new QVBoxLayout;
    domainLayout->setSpacing(10);
    domainLayout->addWidget(m_domain);
    domainLayout->addWidget(m_path);
    domainLayout->addWidget(m_source);
    m_domainFields = fieldGroup(domainLayout);
    auto *timeLayout = new QHBoxLayout;
    timeLayout->setSpacing(12);
    timeLayout->addWidget(m_hour);
    timeLayout->addWidget(m_minute);
    timeLayout->addStretch(1);
    m_timeFields = fieldGroup(timeLayout);
    auto *idleRow = new QHBoxLayout;
    idleRow->addWidget(m_idle);
    idleRow->addStretch(1);
    auto *idleLayout = new QVBoxLayout;
    idleLayout->setSpacing(10);
    idleLayout->addLayout(idleRow);
    // The note needs an idle source object that reports having no source; with a null pointer
    // nothing is known and no note appears. The idle trigger can be chosen either way.
    if (idleTime && !idleTime->hasSource()) {
        auto *note = new TokenLabel(QStringLiteral("В этом сеансе рабочий стол не сообщает время бездействия, поэтому "
                                                   "правила бездействия здесь не сработают."),
            QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary);
        note->setWordWrap(true);
        m_idleUnavailable = note;
        idleLayout->addWidget(note);
    }
    m_idleFields = fieldGroup(idleLayout);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);

    // Installing this layout on the dialog gives the widgets made without a parent their owner.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);
    column->addWidget(new TokenLabel(
        QStringLiteral("Новое правило"), QuorvelType::sans(28, QFont::Medium), TokenLabel::Colour::primary));
    column->addWidget(m_title);
    column->addLayout(
        pickerRows({ { QStringLiteral("Триггер"), m_trigger }, { QStringLiteral("Целевой режим"), m_target } }));
    column->addWidget(m_domainFields);
    column->addWidget(m_timeFields);
    column->addWidget(m_idleFields);
    column->addWidget(m_approval);
    column->addLayout(buttons);

    // Reading order; the hidden trigger fields drop out of the chain by themselves.
    QWidget *chain[] = { m_title, m_trigger, m_target, m_domain, m_path, m_source, m_hour, m_minute, m_idle, m_approval,
        m_cancel, m_create };
    // Tab order needs both widgets in the same window, so this has to follow the layouts that
    // parent them.
    for (size_t index = 1; index < std::size(chain); ++index)
        setTabOrder(chain[index - 1], chain[index]);

    // Connected after the pickers are filled: adding the first trigger would otherwise call
    // showTriggerParameters() before the field groups exist.
    connect(m_trigger, &QComboBox::currentIndexChanged, this, &AutomationEditorView::showTriggerParameters);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_create, &QAbstractButton::clicked, this, &AutomationEditorView::create);
    // The connection ends with the dialog, but the library and the engine are held by reference
    // and must outlive it.
    connect(&m_library, &LibraryState::stateChanged, this, &AutomationEditorView::reloadModes);
    showTriggerParameters();
    m_title->setFocus();
}

AutomationRuleFields AutomationEditorView::fields() const
{
    AutomationRuleFields fields;
    fields.title = m_title->text();
    // Data that names no known trigger falls back to the domain trigger.
    fields.trigger
        = enumFromText<AutomationTrigger>(m_trigger->currentData().toString()).value_or(AutomationTrigger::domain);
    // The "not chosen" row carries empty data, in which case targetModeID keeps its default value.
    const QString target = m_target->currentData().toString();
    if (!target.isEmpty())
        fields.targetModeID = QUuid::fromString(target);
    // Text is passed on as typed, including what was entered for a trigger that is now hidden.
    fields.domain = m_domain->text();
    fields.urlPathContains = m_path->text();
    fields.sourceDomain = m_source->text();
    fields.hour = m_hour->value();
    fields.minute = m_minute->value();
    fields.idleMinutes = m_idle->value();
    fields.requiresApproval = m_approval->isChecked();
    return fields;
}

void AutomationEditorView::showTriggerParameters()
{
    const AutomationTrigger trigger = fields().trigger;
    // Groups are hidden and not cleared, so switching the trigger away and back keeps what was
    // typed.
    m_domainFields->setVisible(trigger == AutomationTrigger::domain);
    m_timeFields->setVisible(trigger == AutomationTrigger::time);
    m_idleFields->setVisible(trigger == AutomationTrigger::idle);
    // The sheet fits what the trigger asks for, at its fixed width.
    layout()->activate();
    // The wrapped idle note makes the height depend on the width, so the height is asked for at
    // the fixed width; without such a widget the plain size hint is enough. The layout was
    // activated first so that the new visibility counts.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(fixedWidth)
                                                     : layout()->totalSizeHint().height();
    setFixedHeight(height);
}

void AutomationEditorView::reloadModes()
{
    // The first row is there even when the library has no active modes, so the picker is never
    // empty and row 0 is a valid fallback.
    QList<std::pair<QString, QString>> choices { { QString(), QStringLiteral("Не выбран") } };
    for (const WorkMode &mode : m_library.state().modes) {
        if (!mode.isArchived)
            choices.append({ formatUuid(mode.id), boundedText(mode.name) });
    }
    // The modes as the library holds them now, item by item: the chosen one stays chosen while it
    // is offered, and the highlight of the open list stays on its mode when the store publishes.
    const QString chosen = m_target->currentData().toString();
    // Removing and reinserting rows can move the current index for a moment; the picker's signals
    // stay blocked so listeners do not see those steps.
    const QSignalBlocker quiet(m_target);
    syncChoices(m_target, choices);
    // When the chosen mode was archived or deleted, its row is gone and Qt has moved to another
    // one. findData() then gives -1 and qMax turns it into row 0, "not chosen", so the rule does
    // not end up aimed at a neighbouring mode. A mode that merely moved is found at its new row.
    if (m_target->currentData().toString() != chosen || m_target->currentIndex() < 0)
        m_target->setCurrentIndex(qMax(0, m_target->findData(chosen)));
}

void AutomationEditorView::create()
{
    // The rule is complete, with a fresh id, before the engine gets it, so a library change set
    // off by add() cannot alter it through reloadModes().
    const AutomationRule rule = makeAutomationRule(fields(), QUuid::createUuid());
    m_automations.add(rule);
    accept();
}

void AutomationEditorView::keyPressEvent(QKeyEvent *event)
{
    // Return creates, as the default button, unless a push button has the focus; Escape cancels.
    if (SheetKeys::handleReturn(*this, event, [this] { m_create->click(); })) {
        // A handled Return stops here; passed on, QDialog could press a default button as well.
        event->accept();
        return;
    }
    // QDialog turns Escape into reject(), the same end as the cancel button.
    QDialog::keyPressEvent(event);
}

void AutomationEditorView::paintEvent(QPaintEvent *)
{
    // The colour is looked up at each paint instead of being stored, so a changed theme shows at
    // the next repaint. Child widgets draw over this fill.
    QPainter painter(this);
    painter.fillRect(rect(), Theme::paletteFor(this).backgroundPrimary);
}

} // namespace Quorvel
