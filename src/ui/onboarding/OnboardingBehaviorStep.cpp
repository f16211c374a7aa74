/*
 * Builds the wizard page that asks how modes switch and sleep and how the app looks. Its controls
 * write to two places: the strategy, sleep, shared tabs and distraction controls call setters of
 * the wizard, while the routing switch and the look, motion and toolbar controls are bound
 * straight to Preferences. The constructor makes the widgets and connections once; refresh() then
 * copies the wizard's answers into the first kind. That copying must not pass for a user's choice,
 * so it goes through calls that do not set off the handlers.
 */
#include "ui/onboarding/OnboardingBehaviorStep.h"

#include "ui/onboarding/OnboardingComponents.h"

#include "onboarding/OnboardingMotionStyle.h"
#include "onboarding/OnboardingWizard.h"
#include "platform/GlobalKeys.h"
#include "platform/Preferences.h"
#include "ui/PreferenceBinding.h"
#include "ui/SessionLimits.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/Transition.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace Quorvel {

namespace {

// The sliders are continuous: a thousandth of the range per position.
constexpr double sliderStep = 0.001;

// One text-valued choice: symbol, title and the selection mark, filling its share of the row.
class ChoiceButton : public OnboardingPressable {
public:
    // value is the text that the preference binding pairs with this button. The title is what the
    // user sees, and serves as the accessible name too because the button paints itself.
    ChoiceButton(const QString &value, const QString &title, const QString &icon, QWidget *parent)
        : OnboardingPressable(parent)
        , value(value)
        , m_icon(icon)
    {
        setText(title);
        setAccessibleName(title);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The 80 covers the 38 pixels before the title and the 34 after it that paintEvent()
        // reserves, with 8 to spare.
        return QSize(QFontMetrics(QuorvelType::sans(13, QFont::Medium)).horizontalAdvance(text()) + 80, 44);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    const QString value;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        // beginPaint() puts the press feedback's transform on the painter, so everything after it
        // is drawn in the frame it returns and moves together.
        const QRectF frame = beginPaint(painter);
        const bool selected = isChecked();
        paintRoundedPanel(painter, frame, 11, selected ? tokens.backgroundTertiary : tokens.backgroundPrimary,
            selected ? tokens.borderStrong : tokens.borderPrimary);
        // The chosen card has the strong outline already: the ring is drawn inside it, on either.
        if (showsFocusRing()) {
            painter.setPen(QPen(tokens.textPrimary, 1, Qt::DashLine));
            painter.drawPath(ContinuousShape::roundedRect(frame.adjusted(3, 3, -3, -3), 9));
        }
        const qreal middle = frame.height() / 2;
        SymbolImages::paint(painter, QRectF(12, middle - 9, 18, 18), m_icon, 13, QFont::Normal, tokens.textPrimary);
        painter.setFont(QuorvelType::sans(13, QFont::Medium));
        painter.setPen(tokens.textPrimary);
        // The title stops 34 pixels before the right edge and the mark starts 30 before it, which
        // leaves 4 between them.
        painter.drawText(
            QRectF(38, 0, frame.width() - 38 - 34, frame.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        SymbolImages::paint(painter, QRectF(frame.width() - 30, middle - 9, 18, 18),
            selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 13, QFont::Normal,
            selected ? tokens.textPrimary : tokens.textTertiary);
    }

    // Qt lets only the last focused button of a group into the Tab chain; the wizard's answer cards
    // are each a stop of their own (Space chooses, as on every other step), so the group's
    // bookkeeping of the focus policy is left out.
    void focusInEvent(QFocusEvent *event) override { QWidget::focusInEvent(event); }

private:
    QString m_icon;
};

// Makes a captioned card and returns its outer widget, which the caller has to place. The layout
// inside the card comes back through content, and widgets added to it become children of the card,
// whatever parent they were made with.
QWidget *group(const QString &title, QVBoxLayout **content, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(11);
    column->addWidget(onboardingCaption(title, box));
    class Card : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            const QuorvelPalette &tokens = Theme::paletteFor(this);
            QColor fill = tokens.backgroundSecondary;
            fill.setAlphaF(0.58);
            QPainter painter(this);
            paintRoundedPanel(painter, QRectF(rect()), 14, fill, tokens.borderPrimary);
        }
    };
    auto *card = new Card(box);
    *content = new QVBoxLayout(card);
    (*content)->setContentsMargins(14, 14, 14, 14);
    (*content)->setSpacing(12);
    column->addWidget(card);
    return box;
}

// Puts the title and its explanation on the left and the caller's picker on the right. The
// returned layout has no parent until the caller adds it to another layout, which then owns it.
QLayout *pickerRow(const QString &title, const QString &detail, QComboBox *picker, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new TokenLabel(title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary, parent));
    auto *words = new TokenLabel(detail, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, parent);
    words->setWordWrap(true);
    texts->addWidget(words);
    row->addLayout(texts, 1);
    picker->setAccessibleName(title);
    row->addWidget(picker, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

BehaviorStep::BehaviorStep(OnboardingWizard &wizard, Preferences &preferences, const GlobalKeys *keys, QWidget *parent)
    : OnboardingStep(wizard, 22, parent)
    , m_preferences(preferences)
{
    column()->addWidget(
        new OnboardingStepTitle(QStringLiteral("Тонкая настройка"), QStringLiteral("Как Quorvel должен работать?"),
            QStringLiteral("Настройте переключение, память, фокус, внешний вид и характер анимаций."), this));

    QVBoxLayout *switching = nullptr;
    column()->addWidget(group(QStringLiteral("ПЕРЕКЛЮЧЕНИЕ И ПАМЯТЬ"), &switching, this));
    m_strategy = new QComboBox(this);
    m_strategy->setFixedWidth(160);
    // Each item carries its enum value as data, so both the handler below and refresh() go by the
    // value and not by the position in the list.
    for (const EnumCase<SwitchingStrategy> &each : enumCases<SwitchingStrategy>())
        m_strategy->addItem(title(each.value), int(each.value));
    // activated is sent for a user's choice and not for setCurrentIndex(), so refresh() does not
    // write the answer back to the wizard.
    connect(m_strategy, &QComboBox::activated, this,
        [this](int index) { this->wizard().setStrategy(SwitchingStrategy(m_strategy->itemData(index).toInt())); });
    switching->addLayout(pickerRow(
        QStringLiteral("Стратегия"), QStringLiteral("Что делать с фоновым набором вкладок."), m_strategy, this));
    m_sleep = new QComboBox(this);
    m_sleep->setFixedWidth(130);
    const std::pair<int, const char16_t *> sleeps[]
        = { { 15, u"15 минут" }, { 30, u"30 минут" }, { 60, u"1 час" }, { 120, u"2 часа" } };
    for (const auto &[minutes, text] : sleeps)
        m_sleep->addItem(QString::fromUtf16(text), minutes);
    connect(m_sleep, &QComboBox::activated, this,
        [this](int index) { this->wizard().setSleepAfterMinutes(m_sleep->itemData(index).toInt()); });
    switching->addLayout(pickerRow(QStringLiteral("Усыплять через"),
        QStringLiteral("Основные и глобальные вкладки останутся активными."), m_sleep, this));
    m_globalTabs = new OnboardingToggleRow(QStringLiteral("Общие вкладки между режимами"),
        QStringLiteral("Почта, календарь и командные чаты не закрываются при переключении."), this);
    // refresh() sets this row and the next through show(), which blocks the signal, so only a
    // user's change reaches the wizard.
    connect(m_globalTabs, &OnboardingToggleRow::toggled, &wizard, &OnboardingWizard::setKeepGlobalTabs);
    switching->addWidget(m_globalTabs);
    m_distractions = new OnboardingToggleRow(QStringLiteral("Подтверждать отвлекающие сайты"),
        QStringLiteral("В рабочих режимах YouTube, Reddit и X потребуют дополнительного действия."), this);
    connect(m_distractions, &OnboardingToggleRow::toggled, &wizard, &OnboardingWizard::setConfirmDistractions);
    switching->addWidget(m_distractions);
    m_routing = new OnboardingToggleRow(QStringLiteral("Подтверждать автоматическую маршрутизацию"),
        QStringLiteral("Спрашивать перед переносом ссылки в другой режим."), this);
    // Unlike the two rows above, this one is bound to Preferences and is not among the wizard's
    // answers; refresh() decides only whether it is visible.
    PreferenceBinding::bindSwitch(m_routing->toggle(), preferences, PreferenceKeys::confirmAutomaticSwitches);
    switching->addWidget(m_routing);
    // The modes' keys Ctrl+Alt+1…9 are given without a question; where the session has none, the
    // step says so before the user counts on them.
    m_hotKeysNote = new QWidget(this);
    auto *note = new QVBoxLayout(m_hotKeysNote);
    note->setContentsMargins(0, 0, 0, 0);
    note->setSpacing(3);
    note->addWidget(new TokenLabel(QStringLiteral("Глобальные сочетания клавиш"), QuorvelType::sans(13, QFont::Medium),
        TokenLabel::Colour::primary, m_hotKeysNote));
    auto *why = new TokenLabel(SessionLimits::hotKeysUnavailableReason()
            + QStringLiteral(" Команды режимов будут в настройках, в разделе «Горячие клавиши»."),
        QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, m_hotKeysNote);
    why->setWordWrap(true);
    note->addWidget(why);
    switching->addWidget(m_hotKeysNote);
    // This first result stands for good when keys is null, as there is no signal to follow.
    // Otherwise the note follows availabilityChanged for as long as it exists: it is the context
    // object of the connection, so destroying it ends the updates.
    m_hotKeysNote->setVisible(SessionLimits::hotKeysUnavailable(keys));
    if (keys) {
        connect(keys, &GlobalKeys::availabilityChanged, m_hotKeysNote,
            [this, keys] { m_hotKeysNote->setVisible(SessionLimits::hotKeysUnavailable(keys)); });
    }

    QVBoxLayout *look = nullptr;
    column()->addWidget(group(QStringLiteral("ВНЕШНИЙ ВИД"), &look, this));
    auto *appearance = new QHBoxLayout;
    appearance->setSpacing(8);
    const std::tuple<const char16_t *, const char16_t *, const char16_t *> schemes[]
        = { { u"System", u"Как в системе", u"circle.lefthalf.filled" }, { u"Light", u"Светлая", u"sun.max" },
              { u"Dark", u"Тёмная", u"moon" } };
    QList<std::pair<QAbstractButton *, QString>> appearanceButtons;
    for (const auto &[value, text, icon] : schemes) {
        auto *choice
            = new ChoiceButton(QString::fromUtf16(value), QString::fromUtf16(text), QString::fromUtf16(icon), this);
        appearance->addWidget(choice, 1);
        m_appearance.append(choice);
        appearanceButtons.append({ choice, choice->value });
    }
    // The group is separate from the motion one below: choices exclude each other only within
    // their own group.
    PreferenceBinding::bindButtonGroup(
        new QButtonGroup(this), preferences, PreferenceKeys::appearanceMode, appearanceButtons);
    look->addLayout(appearance);
    auto *motion = new QHBoxLayout;
    motion->setSpacing(8);
    QList<std::pair<QAbstractButton *, QString>> motionButtons;
    for (const EnumCase<OnboardingMotionStyle> &style : enumCases<OnboardingMotionStyle>()) {
        // The cards follow enumCases(), so a style added there gets a card without a change here,
        // given its text, title and symbol.
        auto *choice = new ChoiceButton(enumText(style.value), title(style.value), symbol(style.value), this);
        motion->addWidget(choice, 1);
        m_motion.append(choice);
        motionButtons.append({ choice, choice->value });
    }
    PreferenceBinding::bindButtonGroup(new QButtonGroup(this), preferences, PreferenceKeys::motionStyle, motionButtons);
    look->addLayout(motion);

    QVBoxLayout *toolbar = nullptr;
    column()->addWidget(group(QStringLiteral("ПАНЕЛЬ В БРАУЗЕРЕ"), &toolbar, this));
    // An empty reason means that the session can show the toolbar. Otherwise the reason takes the
    // place of the row's explanation and the constructor returns early below.
    const QString toolbarUnavailable = SessionLimits::toolbarUnavailableReason();
    m_toolbar = new OnboardingToggleRow(QStringLiteral("Показывать панель у нижней границы"),
        toolbarUnavailable.isEmpty()
            ? QStringLiteral("Появляется, когда курсор подходит к низу окна активного браузера.")
            : toolbarUnavailable,
        this);
    toolbar->addWidget(m_toolbar);
    // The toolbar's settings share one container so that its switch can show or hide them with a
    // single call.
    m_toolbarDetails = new QWidget(this);
    auto *details = new QVBoxLayout(m_toolbarDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(12);
    m_compact = new OnboardingToggleRow(QStringLiteral("Компактный вид"),
        QStringLiteral("Показывать одну кнопку вместо полного списка режимов."), m_toolbarDetails);
    PreferenceBinding::bindSwitch(m_compact->toggle(), preferences, PreferenceKeys::toolbarCompact);
    details->addWidget(m_compact);
    // Builds one labelled slider and hands the slider and its value label back through the
    // pointers, which is how the members get set. It captures by reference, so it must not be used
    // beyond the constructor.
    const auto sliderRow = [&](const QString &title, QSlider **slider, TokenLabel **text,
                               const PreferenceKey<double> &key, double low, double high) {
        const SliderScale scale(low, high, sliderStep);
        auto *row = new QHBoxLayout;
        row->setSpacing(14);
        auto *label = new TokenLabel(
            title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary, m_toolbarDetails);
        label->setFixedWidth(110);
        row->addWidget(label);
        *slider = new QSlider(Qt::Horizontal, m_toolbarDetails);
        (*slider)->setAccessibleName(title);
        // The slider takes the width left between a title and a value label of fixed widths, so
        // the two tracks line up and do not move when the number gains or loses a digit.
        row->addWidget(*slider, 1);
        *text = new TokenLabel(QString(), QuorvelType::mono(13), TokenLabel::Colour::secondary, m_toolbarDetails);
        (*text)->setFixedWidth(48);
        (*text)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(*text);
        // The label shows the stored value, also one outside the track, which stays as it is.
        TokenLabel *shown = *text;
        // The callback captures the label pointer by value, because sliderRow's own parameters are
        // gone when a later change calls it.
        PreferenceBinding::bindSlider(
            *slider, preferences, key, scale, [shown](double value) { shown->setText(percentLabel(value)); });
        details->addLayout(row);
    };
    sliderRow(QStringLiteral("Прозрачность"), &m_opacity, &m_opacityText, PreferenceKeys::toolbarOpacity, 0.72, 1.0);
    sliderRow(QStringLiteral("Размер"), &m_scale, &m_scaleText, PreferenceKeys::toolbarScale, 0.85, 1.15);
    toolbar->addWidget(m_toolbarDetails);
    if (!toolbarUnavailable.isEmpty()) {
        // Off, disabled and without its settings: the stored values wait for a session that can.
        m_toolbar->show(false);
        // show() blocks the switch's signal, and the return comes before the switch is bound, so
        // the off state shown here does not reach the stored toolbarEnabled value.
        m_toolbar->setEnabled(false);
        m_toolbarDetails->setVisible(false);
        return;
    }
    // Turning the toolbar off hides its settings and keeps their values.
    PreferenceBinding::bindSwitch(m_toolbar->toggle(), preferences, PreferenceKeys::toolbarEnabled, [this](bool on) {
        // The settings come and go on a spring (response 0.24 s, damping 1), the cards below
        // moving with them; at once under reduced motion.
        const QList<QWidget *> items = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        // The snapshot has to come before setVisible(), while the widgets are still in their old
        // places. isHidden() == on holds only when the visibility really changes: with on true and
        // the details already shown it is false, and nothing is animated. isHidden() tells
        // explicit hiding apart from a page that is merely not on screen.
        const Transition::Snapshot before = m_toolbarDetails->isHidden() == on && !Theme::reducesMotionFor(this)
            ? Transition::Snapshot(stage(), items)
            : Transition::Snapshot();
        m_toolbarDetails->setVisible(on);
        if (!before.isEmpty())
            Transition::relayout(before, items, { {}, 1, { 0.24, 1.0 } });
    });
}

// Copies the wizard's answers into the controls. Those bound to preferences are left alone, except
// for the routing row's visibility.
void BehaviorStep::refresh()
{
    const OnboardingDraft &answers = wizard().answers();
    m_strategy->setCurrentIndex(m_strategy->findData(int(answers.strategy)));
    // A restored value outside the four choices leaves the picker without a choice.
    m_sleep->setCurrentIndex(m_sleep->findData(int(answers.sleepAfterMinutes)));
    m_globalTabs->show(answers.keepGlobalTabs);
    m_distractions->show(answers.confirmDistractions);
    // Only the row is hidden when routing is not among the goals; its preference keeps the value
    // it had.
    m_routing->setVisible(answers.goals.contains(OnboardingGoal::routing));
}

} // namespace Quorvel
