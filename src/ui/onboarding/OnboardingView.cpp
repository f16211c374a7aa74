#include "ui/onboarding/OnboardingView.h"

#include "ui/onboarding/OnboardingComponents.h"
#include "ui/onboarding/OnboardingStep.h"

#include "core/library/LibraryState.h"
#include "model/Enums.h"
#include "onboarding/OnboardingWindowCapture.h"
#include "onboarding/OnboardingWizard.h"
#include "platform/Clock.h"
#include "ui/FileDialogPanelService.h"
#include "ui/design/Motion.h"
#include "ui/design/QuorvelAurora.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/Transition.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/shell/ReadingOrder.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <optional>

namespace Quorvel {

namespace {

// Step changes run on this spring.
constexpr Timing stepSpring { 0.44, 0.88 };

// Inside a step, a change of some answers moves the step's content on a spring of its own: the
// goals, the role, the workspace's structure and starter tabs, and the chosen services.
std::optional<Timing> answerSpring(const OnboardingDraft &was, const OnboardingDraft &now)
{
    if (was.goals != now.goals)
        return Timing { 0.2, 1.0 };
    if (was.role != now.role)
        return Timing { 0.34, 0.88 };
    if (was.structure != now.structure || was.includeStarterTabs != now.includeStarterTabs)
        return Timing { 0.26, 1.0 };
    if (was.selectedServiceIDs != now.selectedServiceIDs)
        return Timing { 0.34, 0.9 };
    return std::nullopt;
}
constexpr int contentWidth = 840;

// Whether the control holds focus that came from the keyboard, as its ring shows it.
bool showsKeyboardFocus(const QWidget *control)
{
    for (const QObject *child : control->children()) {
        if (const auto *focus = dynamic_cast<const KeyboardFocus *>(child))
            return focus->shows();
    }
    return false;
}

bool isPlainReturn(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A horizontal rule one pixel high or wide in the border colour.
class Rule : public QWidget {
public:
    explicit Rule(Qt::Orientation orientation, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::paletteFor(this).borderPrimary); }
};

} // namespace

// Holds the current step, at most 840 wide plus its padding, centred, and slides it sideways while
// a new step comes in.
class StepHost : public QWidget {
    Q_OBJECT

public:
    explicit StepHost(QWidget *parent = nullptr)
        : QWidget(parent)
        , m_column(new QVBoxLayout(this))
    {
        place();
    }

    void setStep(QWidget *step)
    {
        step->setMaximumWidth(contentWidth);
        m_column->addWidget(step);
        m_column->addStretch(1);
    }
    void clear() { clearLayout(m_column); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    // The block is centred across the area once the area is wider than the block.
    void place()
    {
        const int side = std::max(0, (width() - contentWidth - 2 * padding) / 2) + padding;
        m_column->setContentsMargins(side, 28, side, 28);
    }

    static constexpr int padding = 40;
    QVBoxLayout *m_column;
};

OnboardingView::OnboardingView(const ScreenContext &context, QWidget *parent)
    : OnboardingView(context, Services(), parent)
{
}

OnboardingView::OnboardingView(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    if (!services.capture) {
        m_ownCapture = std::make_unique<ConnectorWindowCapture>(
            context.store.bridge, context.store.requests, context.store.library.clock());
        services.capture = m_ownCapture.get();
    }
    if (!services.filePanels) {
        m_ownPanels = std::make_unique<FileDialogPanelService>(this);
        services.filePanels = m_ownPanels.get();
    }
    OnboardingWizard::Services rules { context.store, context.preferences, context.clock, *services.capture };
    rules.filePanels = services.filePanels;
    m_wizard = std::make_unique<OnboardingWizard>(std::move(rules));

    setAutoFillBackground(false);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    // Header.
    auto *header = new QWidget(this);
    header->setFixedHeight(barHeight - 1);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(28, 0, 28, 0);
    headerRow->setSpacing(8);
    headerRow->addWidget(
        new SymbolGlyph(QStringLiteral("square.stack.3d.up.fill"), 19, &QuorvelPalette::textPrimary, header));
    auto *wordmark = new TokenLabel(
        QStringLiteral("quorvel"), QuorvelType::system(26, QFont::Medium), TokenLabel::Colour::primary, header);
    wordmark->setTracking(-1);
    headerRow->addWidget(wordmark);
    headerRow->addStretch(1);
    headerRow->addWidget(new SymbolGlyph(QStringLiteral("lock.fill"), 11, &QuorvelPalette::textTertiary, header));
    headerRow->addWidget(new TokenLabel(QStringLiteral("Настройка хранится только на этом компьютере"),
        QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::tertiary, header));
    headerRow->addSpacing(14);
    m_counter = new TokenLabel(QString(), QuorvelType::mono(13), TokenLabel::Colour::secondary, header);
    headerRow->addWidget(m_counter);
    frame->addWidget(header);
    frame->addWidget(new Rule(Qt::Horizontal, this));

    // Rail and content.
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    m_rail = new OnboardingRail(OnboardingWizard::stepLabels(), this);
    connect(m_rail, &OnboardingRail::stepSelected, this, [this](int index) {
        const QScopedValueRollback keyboard(m_byKeyboard, m_byKeyboard || showsKeyboardFocus(m_rail->row(index)));
        m_wizard->jump(index);
    });
    row->addWidget(m_rail);
    row->addWidget(new Rule(Qt::Vertical, this));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The indicators stay hidden; the wheel, the keys and focus still scroll.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_host = new StepHost;
    m_scroll->setWidget(m_host);
    // The backdrop shows through the content area.
    m_host->setAutoFillBackground(false);
    row->addWidget(m_scroll, 1);
    frame->addLayout(row, 1);

    // Footer.
    frame->addWidget(new Rule(Qt::Horizontal, this));
    auto *footer = new QWidget(this);
    footer->setFixedHeight(barHeight - 1);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(28, 0, 28, 0);
    m_back = new QuorvelButton(QStringLiteral("Назад"), QuorvelButton::Kind::secondary, footer);
    m_hint = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::tertiary, footer);
    m_hint->setAlignment(Qt::AlignCenter);
    m_primary = new QuorvelButton(QStringLiteral("Продолжить"), QuorvelButton::Kind::primary, footer);
    footerRow->addWidget(m_back);
    footerRow->addStretch(1);
    footerRow->addWidget(m_hint);
    footerRow->addStretch(1);
    footerRow->addWidget(m_primary);
    frame->addWidget(footer);

    connect(m_back, &QAbstractButton::clicked, this, [this] {
        const QScopedValueRollback keyboard(m_byKeyboard, m_byKeyboard || showsKeyboardFocus(m_back));
        const QScopedValueRollback footer(m_stepButton, showsKeyboardFocus(m_back) ? m_back : nullptr);
        m_wizard->goBack(m_shownStep);
    });
    connect(m_primary, &QAbstractButton::clicked, this, &OnboardingView::pressPrimary);
    connect(m_wizard.get(), &OnboardingWizard::changed, this, &OnboardingView::refresh);
    connect(m_wizard.get(), &OnboardingWizard::stepChanged, this, [this](int step) { showStep(step, true); });
    // The draft is read after the first showing: its step stands in at once, without a move.
    connect(m_wizard.get(), &OnboardingWizard::draftRestored, this, [this] {
        if (m_shownStep >= 0)
            showStep(m_wizard->step(), false);
    });
}

OnboardingView::~OnboardingView() = default;

QSize OnboardingView::minimumSizeHint() const
{
    QSize wanted(preferredMinimumWidth, preferredMinimumHeight);
    // Never more than the screen can show, less the window's frame.
    if (const QScreen *display = screen()) {
        QSize room = display->availableGeometry().size();
        if (const QWidget *top = window(); top && top->isWindow())
            room -= top->frameGeometry().size() - top->size();
        wanted = wanted.boundedTo(room);
    }
    return wanted;
}

void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    breathe();
    if (m_shownStep < 0) {
        m_wizard->appear();
        showStep(m_wizard->step(), false);
        refresh();
    }
    fitIntoScreen();
}

void OnboardingView::hideEvent(QHideEvent *event)
{
    m_breath.reset();
    QWidget::hideEvent(event);
}

void OnboardingView::fitIntoScreen()
{
    QWidget *top = window();
    const QScreen *display = top ? top->screen() : nullptr;
    if (!top || !display)
        return;
    // The least size asked for may have changed with the frame, now that the window has one.
    updateGeometry();
    const QSize frame = top->frameGeometry().size() - top->size();
    const QSize room = display->availableGeometry().size() - frame;
    if (top->width() > room.width() || top->height() > room.height())
        top->resize(top->size().boundedTo(room));
}

void OnboardingView::showStep(int step, bool animated)
{
    const QPixmap outgoing = (animated && m_step) ? m_scroll->viewport()->grab() : QPixmap();
    // Hiding the old step hands its focus down the window's chain, round to the rail; whether the
    // wizard held the keyboard is read before that.
    const QWidget *focus = window()->focusWidget();
    const bool holdsFocus = !focus || focus == this || isAncestorOf(focus);
    m_host->clear();
    m_step = makeOnboardingStep(step, *m_wizard, m_context.preferences, m_context.globalKeys, m_host);
    m_host->setStep(m_step);
    // Shown now rather than when the event loop gets to it, so the step can be used at once.
    m_step->show();
    m_shownStep = step;
    m_shownAnswers = m_wizard->answers();
    m_scroll->verticalScrollBar()->setValue(0);
    refresh();
    if (holdsFocus && m_stepButton) {
        // "Назад" that brought the first step back has nothing more to go back to.
        QuorvelButton *footer = m_stepButton->isEnabled() ? m_stepButton : m_primary;
        footer->setFocus(Qt::OtherFocusReason);
    } else if (holdsFocus) {
        focusFirstControl();
    }
    if (!animated || !isVisible() || outgoing.isNull() || !Transition::isEnabled())
        return;

    // The real step stands in its place at once; pictures play the change above it: the old
    // content leaves towards the edge opposite the navigation edge while it fades, the new one
    // comes in from the navigation edge while it fades in, both on the step spring. Under reduced
    // motion both only fade.
    QWidget *viewport = m_scroll->viewport();
    m_host->layout()->activate();
    const qreal direction = m_wizard->navigationEdge() == OnboardingWizard::Edge::trailing ? 1 : -1;
    const QPointF travel(direction * viewport->width(), 0);
    const qreal ratio = devicePixelRatioF();
    QPixmap ground(viewport->size() * ratio);
    ground.setDevicePixelRatio(ratio);
    {
        QPainter painter(&ground);
        painter.translate(-QPointF(viewport->mapTo(this, QPoint(0, 0))));
        m_backdrop.paint(painter, rect(), m_drawn, isDark(), Theme::paletteFor(this));
    }
    Transition::play(viewport, viewport->rect(), ground,
        { Transition::Layer { outgoing, QPoint(0, 0), { -travel, 1, stepSpring }, Transition::Layer::Kind::leaving },
            Transition::Layer {
                m_host->grab(), m_host->pos(), { travel, 1, stepSpring }, Transition::Layer::Kind::entering } },
        m_host);
}

void OnboardingView::focusFirstControl()
{
    // The new step's first control takes over where the user was; its ring shows when the step was
    // changed from the keyboard, as it would after Tab, and not after a click.
    for (QWidget *control : tabStopsInReadingOrder(m_step)) {
        if (takesTabFocus(control)) {
            control->setFocus(m_byKeyboard ? Qt::OtherFocusReason : Qt::MouseFocusReason);
            return;
        }
    }
    m_step->setFocus(m_byKeyboard ? Qt::OtherFocusReason : Qt::MouseFocusReason);
}

void OnboardingView::refresh()
{
    const int step = m_wizard->step();
    m_counter->setText(
        QString::number(step + 1) + QStringLiteral(" / ") + QString::number(OnboardingWizard::stepLabels().size()));
    m_rail->show(step, m_wizard->furthestStep());
    // The short lock of a step change is the wizard's to keep (it ignores the moves meanwhile):
    // disabling the buttons for it would blink their faded look and throw their focus away.
    m_back->setEnabled(step > 0);
    // On the first step the button keeps its place but cannot be seen.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_back->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_back);
        m_back->setGraphicsEffect(effect);
    }
    effect->setOpacity(step == 0 ? 0 : 1);
    m_hint->setText(m_wizard->footerHint());
    if (step == OnboardingWizard::lastStep) {
        m_primary->setText(m_wizard->isFinishing() ? QStringLiteral("Сохраняем…") : QStringLiteral("Начать работу"));
        setButtonEnabled(m_primary, !m_wizard->isFinishing() && !m_wizard->answers().previewModes.isEmpty());
    } else {
        m_primary->setText(QStringLiteral("Продолжить"));
        setButtonEnabled(m_primary, m_wizard->canContinue());
    }
    m_primary->updateGeometry();
    if (!m_step)
        return;
    const std::optional<Timing> spring = answerSpring(m_shownAnswers, m_wizard->answers());
    m_shownAnswers = m_wizard->answers();
    const QList<QWidget *> items = m_step->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Played over the content area, which keeps its size while the step grows or shrinks.
    const Transition::Snapshot before = spring && !Theme::reducesMotionFor(this)
        ? Transition::Snapshot(m_scroll->viewport(), items)
        : Transition::Snapshot();
    m_step->refresh();
    if (!before.isEmpty())
        Transition::relayout(before, m_step->findChildren<QWidget *>(Qt::FindDirectChildrenOnly), { {}, 1, *spring });
}

void OnboardingView::pressPrimary()
{
    const QScopedValueRollback keyboard(m_byKeyboard, m_byKeyboard || showsKeyboardFocus(m_primary));
    const QScopedValueRollback footer(m_stepButton, showsKeyboardFocus(m_primary) ? m_primary : nullptr);
    if (m_shownStep != OnboardingWizard::lastStep) {
        m_wizard->advance(m_shownStep);
        return;
    }
    finishOrAsk();
}

OwnedTask<> OnboardingView::finishOrAsk()
{
    const OnboardingWizard::FinishOutcome outcome = co_await m_wizard->finish();
    if (outcome == OnboardingWizard::FinishOutcome::needsConfirmation)
        askBeforeReplacing();
}

void OnboardingView::askBeforeReplacing()
{
    if (m_dialog)
        return;
    auto *box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Заменить текущую библиотеку?"));
    box->setInformativeText(m_wizard->replacementQuestion());
    QPushButton *replace = box->addButton(QStringLiteral("Заменить"), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The long sentence reads as a paragraph, not as a narrow column.
    if (auto *detail = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        detail->setMinimumWidth(420);
    connect(box, &QMessageBox::finished, this, [this, box, replace] {
        if (box->clickedButton() == replace)
            m_wizard->finish(true);
    });
    m_dialog = box;
    box->open();
}

void OnboardingView::keyPressEvent(QKeyEvent *event)
{
    // Return reaches the wizard when the focused control let it through. A focused button answers
    // for itself, as everywhere in the application: Return on "Назад" goes back, on "Добавить" adds.
    // Anywhere else (a field, a card or a switch, which Space chooses, the page) it goes on, or
    // finishes; the names editor keeps it for its line breaks because it takes the key first.
    if (isPlainReturn(event)) {
        const QScopedValueRollback keyboard(m_byKeyboard, true);
        auto *button = qobject_cast<QAbstractButton *>(window()->focusWidget());
        if (button && isAncestorOf(button) && !button->isCheckable()) {
            if (button->isEnabled())
                button->click();
        } else if (m_primary->isEnabled()) {
            m_primary->click();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool OnboardingView::focusNextPrevChild(bool next)
{
    // Each step is made long after the frame, and Qt puts a new control last in the window's chain
    // and lets only one button of a choice row (appearance, motion) into it. Tab follows what the
    // wizard shows instead: the rail, the step, control by control, then the footer, and round.
    QWidget *focus = window()->focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus)))
        return QWidget::focusNextPrevChild(next);
    // The scrolling areas (the content, a card's row of chips) follow the control in them; they
    // draw no ring and are no stops of their own.
    QList<QWidget *> stops = tabStopsInReadingOrder(this);
    stops.removeIf([](const QWidget *stop) { return !takesTabFocus(stop) || qobject_cast<const QScrollArea *>(stop); });
    if (stops.isEmpty())
        return false;
    qsizetype at = stops.indexOf(focus);
    for (qsizetype index = 0; index < stops.size() && at < 0; ++index) {
        if (stops[index]->isAncestorOf(focus))
            at = index;
    }
    const qsizetype count = stops.size();
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : -1) + count) % count;
    QWidget *reached = stops[target];
    reached->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (m_host->isAncestorOf(reached))
        m_scroll->ensureWidgetVisible(reached);
    return true;
}

bool OnboardingView::event(QEvent *event)
{
    if (Theme::isLookChange(event)) {
        update();
        // Reduced motion may have been turned on or off.
        if (isVisible())
            breathe();
    }
    return QWidget::event(event);
}

bool OnboardingView::isDark() const
{
    return Theme::themeFor(this) && Theme::themeFor(this)->isDark();
}

void OnboardingView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    m_backdrop.paint(painter, rect(), m_drawn, isDark(), Theme::paletteFor(this));
}

namespace {

// One breath in and out.
constexpr std::chrono::milliseconds breathPeriod(16000);
// The moments the breathing is looked at, as an animation's frames would be.
constexpr std::chrono::milliseconds breathFrame(16);

// The curve goes up in the first half of a breath and back in the second.
qreal breathPhase(std::chrono::milliseconds sinceStart)
{
    static const QEasingCurve inOut = Motion::cubic(0.42, 0, 0.58, 1);
    const qreal t = qreal(sinceStart.count() % breathPeriod.count()) / qreal(breathPeriod.count());
    return inOut.valueForProgress(t < 0.5 ? 2 * t : 2 - 2 * t);
}

} // namespace

qreal OnboardingView::backdropPhase() const
{
    return m_breath ? breathPhase(m_context.clock.monotonic() - m_breathStart) : m_drawn.glow;
}

// The breathing runs while the wizard is shown and motion is not reduced: eased in and out over 8 s
// towards the breathed-in state, then as long back, for ever.
void OnboardingView::breathe()
{
    if (Theme::reducesMotionFor(this)) {
        m_breath.reset();
        followBreath(0);
        return;
    }
    if (!m_breath) {
        m_breathStart = m_context.clock.monotonic();
        breatheOn();
    }
}

// The drawing moves in steps of two pixels, a few times a second at most, so the breathing sleeps
// from one step to the next instead of waking on every frame of an animation to find that nothing
// is to be drawn.
void OnboardingView::breatheOn()
{
    const std::chrono::milliseconds now = m_context.clock.monotonic() - m_breathStart;
    followBreath(breathPhase(now));
    std::chrono::milliseconds next = (now / breathFrame + 1) * breathFrame;
    while (OnboardingBackdrop::follow(m_drawn, breathPhase(next)) == m_drawn && next - now < breathPeriod)
        next += breathFrame;
    m_breath = m_context.clock.singleShot(next - now, [this] { breatheOn(); });
}

void OnboardingView::followBreath(qreal phase)
{
    const OnboardingBackdrop::Phases next = OnboardingBackdrop::follow(m_drawn, phase);
    if (next == m_drawn)
        return;
    update(OnboardingBackdrop::changed(rect(), m_drawn, next));
    m_drawn = next;
}

} // namespace Quorvel

#include "OnboardingView.moc"
