/*
 * Turns one mode's draft into a set of controls and turns every user action on them back into an
 * edit of that draft. The constructor builds the header and the cards first, then fills the
 * pickers, switches and steppers from the draft, so the two refresh functions can count on their
 * controls existing. From there data runs one way: a signal from the user reaches a lambda, which
 * changes the draft through the model's editDraft, and a full refresh follows only where one
 * change affects how other controls look. The draft reaches the library through save(), called
 * from the button or from Return.
 */
#include "ui/screens/modes/ModeEditorView.h"

#include "core/library/LibraryState.h"
#include "model/BoundedText.h"
#include "model/ModelCodec.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/SheetKeys.h"
#include "ui/screens/modes/AccentSwatch.h"
#include "ui/screens/modes/MinuteStepper.h"
#include "ui/screens/modes/ModeDraftRules.h"
#include "ui/screens/modes/ModeEditorModel.h"
#include "ui/screens/modes/ModeEditorTabSection.h"
#include "ui/screens/modes/ModeSymbolPicker.h"
#include "ui/screens/modes/ModeTree.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// A 1-pixel rule in the outline colour.
class Divider : public QWidget {
public:
    Divider()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The colour is looked up at each paint and not stored, so a theme change needs no more than a
    // repaint here.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::paletteFor(this).borderPrimary); }
};

// The editor's own scrolling column draws on the sheet's background.
class Column : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Theme::paletteFor(this).backgroundPrimary);
    }
};

// Made without a parent, like the other helpers' widgets: the layout that takes the label hands it
// to the card, which then owns it.
TokenLabel *cardHeading(const QString &text)
{
    auto *heading = new TokenLabel(text, QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary);
    heading->setTracking(0.7);
    return heading;
}

TokenLabel *explanation(const QString &text)
{
    auto *label = new TokenLabel(text, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary);
    label->setWordWrap(true);
    return label;
}

// A field holds at most maxLength characters: a longer text that came with an import shows cut
// (the draft keeps it whole until the field is edited), and typing stops there.
QLineEdit *textField(const QString &placeholder, const QString &text, qsizetype maxLength = shownTextLimit)
{
    // The text goes in before the caller connects to the field, so the cut version shown here does
    // not travel back into the draft. The placeholder doubles as the accessible name, because it
    // vanishes from view once the field is filled.
    auto *field = new QLineEdit;
    field->setMaxLength(int(maxLength));
    field->setText(limitedText(text, maxLength));
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFont(QuorvelType::sans(13, QFont::Normal));
    field->setMinimumHeight(30);
    return field;
}

// A field's name above it, so a filled field still says what it holds.
QWidget *captioned(const QString &caption, QWidget *control)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new TokenLabel(caption, QuorvelType::sans(12, QFont::Medium), TokenLabel::Colour::secondary));
    column->addWidget(control);
    return box;
}

QWidget *switchRow(const QString &text, QuorvelSwitch *control)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *label = new TokenLabel(text, QuorvelType::sans(13, QFont::Normal), TokenLabel::Colour::primary);
    label->setWordWrap(true);
    label->setBuddy(control);
    layout->addWidget(label, 1);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

QString limitLabel(qint64 minutes)
{
    return QStringLiteral("Лимит: ") + QString::number(minutes) + QStringLiteral(" мин в день");
}

QString sleepLabel(qint64 minutes)
{
    return QStringLiteral("Усыплять после ") + QString::number(minutes) + QStringLiteral(" мин");
}

// Depends only on whether there is a parent, not on which one, so it needs refreshing when the
// user picks an entry but not when the list of available parents is rebuilt.
QString parentText(const std::optional<QUuid> &parent)
{
    return parent ? QStringLiteral("Подрежим наследует структуру проекта визуально, но сохраняет собственные вкладки и "
                                   "политики.")
                  : QStringLiteral("Режим будет самостоятельным.");
}

} // namespace

// The model is a child of the dialog and goes away with it, and the unsaved draft goes too. The
// library is kept by reference and must outlive the sheet.
ModeEditorView::ModeEditorView(const StoreParts &store, const WorkMode &mode, QWidget *parent)
    : QDialog(parent)
    , m_library(store.library)
    , m_model(new ModeEditorModel(store.modes, store.exchange, store.notices, store.library.clock(), mode, this))
{
    setWindowTitle(QStringLiteral("Настройка режима"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(760, 680);
    resize(860, 760);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(new Divider);

    // Column and cards are assembled without a parent; setWidget() below passes the whole tree to
    // the scroll area.
    auto *column = new Column;
    auto *cards = new QVBoxLayout(column);
    cards->setContentsMargins(24, 24, 24, 24);
    cards->setSpacing(24);
    cards->addWidget(makeBasicsCard());
    cards->addWidget(makeFocusCard());
    cards->addWidget(makeMemoryCard());
    m_tabs = new ModeEditorTabSection(*m_model);
    cards->addWidget(m_tabs);
    cards->addStretch(1);

    // The column follows the width of the viewport, so long texts wrap and no sideways scrolling
    // is needed. The vertical bar is permanently shown, which keeps that width the same when added
    // tabs make the column taller.
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setWidget(column);
    layout->addWidget(m_scroll, 1);

    // Connected and called only after the cards exist, since refreshParents() fills the parent
    // picker and refreshFromDraft() dereferences controls from all three cards.
    connect(&m_library, &LibraryState::stateChanged, this, &ModeEditorView::refreshParents);
    connect(m_tabs, &ModeEditorTabSection::tabAdded, this, &ModeEditorView::keepAddFieldInView);
    refreshParents();
    refreshFromDraft();

    // The cards were put together before they joined the sheet, so their content took the look of
    // no theme (layouts polish widgets early); now that the sheet hangs under the window, every
    // part re-reads it.
    for (QWidget *child : findChildren<QWidget *>()) {
        // sendEvent() delivers at once and does not take ownership, so an event on the stack is
        // enough for each child. findChildren() searches the whole tree, not just direct children.
        QEvent change(Theme::changeEventType());
        QCoreApplication::sendEvent(child, &change);
    }
}

QWidget *ModeEditorView::makeHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new TokenLabel(
        QStringLiteral("Настройка режима"), QuorvelType::sans(28, QFont::Medium), TokenLabel::Colour::primary));
    titles->addWidget(new TokenLabel(QStringLiteral("Набор вкладок и глубокие параметры контекста"),
        QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary));
    row->addLayout(titles);
    row->addStretch(1);
    // A QPushButton inside a QDialog is auto-default unless told otherwise, so both flags have to
    // be cleared explicitly.
    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    // Return belongs to Сохранить wherever the focus is; the dialog decides, not the button.
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    m_cancel = cancel;
    m_save = new QuorvelButton(QStringLiteral("Сохранить"), QuorvelButton::Kind::primary);
    // The two stand side by side: one height.
    cancel->setMinimumHeight(m_save->sizeHint().height());
    // Strong focus lets the button be reached by Tab as well as by a click.
    m_save->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_save, &QAbstractButton::clicked, this, &ModeEditorView::save);
    return header;
}

QWidget *ModeEditorView::makeBasicsCard()
{
    // Read only for starting values. The lambdas below go through m_model each time and do not
    // hold on to this reference.
    const WorkMode &draft = m_model->draft();
    auto *card = new SurfaceCard(24);
    QVBoxLayout *column = card->contentLayout();
    column->setSpacing(16);
    column->addWidget(cardHeading(QStringLiteral("ОСНОВНОЕ")));

    // Name, goal and symbol get their values here and nowhere else: refreshFromDraft() leaves them
    // alone, so a refresh caused by another control cannot disturb the text being typed.
    m_name = textField(QStringLiteral("Название режима"), draft.name, modeNameLimit);
    m_goal = textField(QStringLiteral("Цель текущей сессии"), draft.sessionGoal);
    m_symbol = new ModeSymbolPicker(draft.symbol);
    column->addWidget(captioned(QStringLiteral("Название режима"), m_name));
    column->addWidget(captioned(QStringLiteral("Цель текущей сессии"), m_goal));
    // textEdited fires for the user's own edits and not for setText(), so an overlong imported
    // name stays whole in the draft until somebody really types.
    connect(m_name, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_model->editDraft([&](WorkMode &mode) { mode.name = text; }); });
    connect(m_goal, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_model->editDraft([&](WorkMode &mode) { mode.sessionGoal = text; }); });
    connect(m_symbol, &ModeSymbolPicker::symbolPicked, this,
        [this](const QString &name) { m_model->editDraft([&](WorkMode &mode) { mode.symbol = name; }); });

    // Each entry carries its enum value as an int. The lambda below casts it back, and
    // refreshFromDraft() finds the entry by the same int, so the order of the entries does not
    // matter.
    m_strategy = new QComboBox;
    m_strategy->setAccessibleName(QStringLiteral("Стратегия"));
    for (const EnumCase<SwitchingStrategy> &strategy : enumCases<SwitchingStrategy>())
        m_strategy->addItem(title(strategy.value), QVariant::fromValue(int(strategy.value)));
    m_strategy->setMinimumHeight(30);
    // activated is sent only for a choice by the user. The setCurrentIndex() in refreshFromDraft()
    // therefore does not write the draft again.
    connect(m_strategy, &QComboBox::activated, this, [this](int index) {
        const auto strategy = SwitchingStrategy(m_strategy->itemData(index).toInt());
        m_model->editDraft([&](WorkMode &mode) { mode.strategy = strategy; });
    });
    auto *symbolRow = new QHBoxLayout;
    symbolRow->setSpacing(12);
    symbolRow->addWidget(captioned(QStringLiteral("Значок"), m_symbol), 3);
    symbolRow->addWidget(captioned(QStringLiteral("Стратегия"), m_strategy), 2, Qt::AlignTop);
    column->addLayout(symbolRow);

    m_parent = new QComboBox;
    m_parent->setAccessibleName(QStringLiteral("Подрежим"));
    m_parent->setMinimumHeight(30);
    // The width comes from a fixed count of 24 characters instead of the longest entry, so a mode
    // with a long name cannot push the sheet wider.
    m_parent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_parent->setMinimumContentsLength(24);
    connect(m_parent, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_parent->itemData(index);
        // The top-level entry was added without data, so its variant is null and turns into an
        // empty optional; the other entries hold a mode's id.
        const std::optional<QUuid> parent = data.isNull() ? std::nullopt : std::optional<QUuid>(data.value<QUuid>());
        m_model->editDraft([&](WorkMode &mode) { mode.parentModeID = parent; });
        // Updated by hand because neither refresh function touches the explanation.
        m_parentExplanation->setText(parentText(parent));
    });
    column->addWidget(captioned(QStringLiteral("Подрежим"), m_parent));
    // The lambda above uses this label. It can be created after the connection because activated
    // needs a user, who cannot act before the constructor is done.
    m_parentExplanation = explanation(parentText(draft.parentModeID));
    column->addWidget(m_parentExplanation);

    auto *colours = new QHBoxLayout;
    colours->setSpacing(8);
    colours->addWidget(
        new TokenLabel(QStringLiteral("Цвет"), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary));
    for (const QString &hex : ModeDraftRules::accentSwatches()) {
        auto *swatch = new AccentSwatch(hex);
        m_swatches.append(swatch);
        colours->addWidget(swatch);
        // The colour is captured by value, as the loop variable is gone by the time of a click.
        // The refresh then moves the ring from the old swatch to the new one.
        connect(swatch, &QAbstractButton::clicked, this, [this, hex] {
            m_model->editDraft([&](WorkMode &mode) { mode.accentHex = hex; });
            refreshFromDraft();
        });
    }
    colours->addSpacing(8);
    auto *hint = explanation(QStringLiteral("Цвет используется для быстрого распознавания режима."));
    colours->addWidget(hint, 1);
    column->addLayout(colours);
    return card;
}

QWidget *ModeEditorView::makeFocusCard()
{
    auto *card = new SurfaceCard(24);
    QVBoxLayout *column = card->contentLayout();
    column->setSpacing(16);
    column->addWidget(cardHeading(QStringLiteral("ПОЛИТИКА ФОКУСА")));
    m_autoplay = new QuorvelSwitch(QStringLiteral("Отключать автовоспроизведение"));
    column->addWidget(switchRow(QStringLiteral("Отключать автовоспроизведение"), m_autoplay));
    // clicked carries the new state and is not emitted by setChecked(), so loading the switches
    // from the draft in refreshFromDraft() does not come back as an edit. The other switches rely
    // on the same thing.
    connect(m_autoplay, &QAbstractButton::clicked, this,
        [this](bool on) { m_model->editDraft([&](WorkMode &mode) { mode.focusPolicy.disableAutoplay = on; }); });

    m_limitSwitch = new QuorvelSwitch(QStringLiteral("Использовать дневной лимит"));
    column->addWidget(switchRow(QStringLiteral("Использовать дневной лимит"), m_limitSwitch));
    m_limit = new MinuteStepper(ModeDraftRules::dailyLimitRange, limitLabel);
    column->addWidget(m_limit);
    connect(m_limitSwitch, &QAbstractButton::clicked, this, [this](bool on) {
        // Switching on fills in the default only when no limit is set. Switching off discards the
        // number: a limit of 90 turned off and on again comes back as defaultDailyLimit, not as
        // 90.
        m_model->editDraft([&](WorkMode &mode) {
            if (!on)
                mode.focusPolicy.dailyLimitMinutes.reset();
            else if (!mode.focusPolicy.dailyLimitMinutes)
                mode.focusPolicy.dailyLimitMinutes = ModeDraftRules::defaultDailyLimit;
        });
        // Shows or hides the stepper to match the switch and loads the value just set.
        refreshFromDraft();
    });
    // The stepper is visible only while a limit exists, so a step replaces a number and does not
    // quietly turn the limit on.
    connect(m_limit, &MinuteStepper::stepped, this, [this](qint64 value) {
        m_model->editDraft([&](WorkMode &mode) { mode.focusPolicy.dailyLimitMinutes = value; });
    });
    column->addWidget(
        explanation(QStringLiteral("Списки разрешённых и ограниченных доменов редактируются в разделе «Фокус».")));
    return card;
}

QWidget *ModeEditorView::makeMemoryCard()
{
    auto *card = new SurfaceCard(24);
    QVBoxLayout *column = card->contentLayout();
    column->setSpacing(16);
    column->addWidget(cardHeading(QStringLiteral("ПАМЯТЬ И ПЕРЕКЛЮЧЕНИЕ")));
    // Unlike the daily limit, this delay is a plain number without an empty state, so its stepper
    // has no switch and stays visible.
    m_sleep = new MinuteStepper(ModeDraftRules::sleepDelayRange, sleepLabel);
    column->addWidget(m_sleep);
    connect(m_sleep, &MinuteStepper::stepped, this, [this](qint64 value) {
        m_model->editDraft([&](WorkMode &mode) { mode.memoryPolicy.sleepAfterMinutes = value; });
    });
    m_keepCore = new QuorvelSwitch(QStringLiteral("Сохранять основные вкладки активными"));
    column->addWidget(switchRow(QStringLiteral("Сохранять основные вкладки активными"), m_keepCore));
    connect(m_keepCore, &QAbstractButton::clicked, this,
        [this](bool on) { m_model->editDraft([&](WorkMode &mode) { mode.memoryPolicy.keepCoreActive = on; }); });
    m_archiveOnExit = new QuorvelSwitch(QStringLiteral("Архивировать сессию при выходе"));
    column->addWidget(switchRow(QStringLiteral("Архивировать сессию при выходе"), m_archiveOnExit));
    connect(m_archiveOnExit, &QAbstractButton::clicked, this,
        [this](bool on) { m_model->editDraft([&](WorkMode &mode) { mode.memoryPolicy.archiveOnExit = on; }); });
    return card;
}

void ModeEditorView::refreshParents()
{
    // Entries follow the library (a mode added or archived meanwhile); the choice stays the draft's.
    const WorkMode &draft = m_model->draft();
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // silent and lifts itself on return.
    const QSignalBlocker blocker(m_parent);
    m_parent->clear();
    m_parent->addItem(QStringLiteral("Верхний уровень"));
    // Index 0 is the top-level entry. A draft with a parent starts at -1, so if that parent is not
    // among the available modes the picker shows no choice instead of wrongly claiming the top
    // level.
    int current = draft.parentModeID ? -1 : 0;
    for (const WorkMode &mode : ModeTree::availableParents(draft, m_library.state().modes)) {
        m_parent->addItem(boundedText(mode.name), QVariant::fromValue(mode.id));
        // The entry just added is the last one. If the parent is the second available mode, the
        // picker holds three entries by then and current becomes 2.
        if (draft.parentModeID == mode.id)
            current = m_parent->count() - 1;
    }
    m_parent->setCurrentIndex(current);
}

// Brings the controls in line with the draft at construction and after a change that affects more
// than the control that was used. Calling it again is harmless to the draft, since it only reads
// it.
void ModeEditorView::refreshFromDraft()
{
    const WorkMode &draft = m_model->draft();
    m_strategy->setCurrentIndex(m_strategy->findData(int(draft.strategy)));
    // An accent that matches none of the swatches leaves all of them without a ring.
    for (AccentSwatch *swatch : m_swatches)
        swatch->setRinged(draft.accentHex == swatch->hex());
    m_autoplay->setChecked(draft.focusPolicy.disableAutoplay);
    const bool limited = draft.focusPolicy.dailyLimitMinutes.has_value();
    m_limitSwitch->setChecked(limited);
    m_limit->setVisible(limited);
    // The optional may be read only when it holds a value. Without a limit the hidden stepper
    // keeps whatever number it had.
    if (limited)
        m_limit->setValue(*draft.focusPolicy.dailyLimitMinutes);
    m_sleep->setValue(draft.memoryPolicy.sleepAfterMinutes);
    m_keepCore->setChecked(draft.memoryPolicy.keepCoreActive);
    m_archiveOnExit->setChecked(draft.memoryPolicy.archiveOnExit);
}

void ModeEditorView::keepAddFieldInView()
{
    // The new row pushes the field down once the column has been laid out again, which happens on
    // the next turn of the event loop; follow it there.
    QTimer::singleShot(0, this, [this] {
        // Carries out pending layout requests for all widgets now, so the scroll below works with
        // the field's new position. Without it the view could stop at the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The 24 pixels below and above the field equal the column's own margin.
        m_scroll->ensureWidgetVisible(m_tabs->addField(), 0, 24);
    });
}

// Shared by the button and Return. The model saves before accept() ends the dialog, so whoever
// listens for acceptance is told after the save.
void ModeEditorView::save()
{
    m_model->save();
    accept();
}

void ModeEditorView::keyPressEvent(QKeyEvent *event)
{
    // Return is Сохранить, unless a push button has the focus; fields with a button of their own
    // (adding a tab, applying a group) take Return before it comes here.
    if (SheetKeys::handleReturn(*this, event, [this] { save(); })) {
        // A handled Return stops here; passing it on would let QDialog look for a default button
        // as well. Other keys go to the base class, which is how Escape closes the sheet.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Shows through behind the header, which paints no background of its own, in the same colour as
// the scrolling column.
void ModeEditorView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::paletteFor(this).backgroundPrimary);
}

} // namespace Quorvel
