// Steps 0 to 2: how to build the system and which browser, the goals, the role and profile.

#include "ui/onboarding/OnboardingProfileSteps.h"

#include "ui/onboarding/OnboardingComponents.h"

#include "onboarding/OnboardingCatalog.h"
#include "onboarding/OnboardingWizard.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// A browser tile: logo, name and, when chosen, a check mark.
class BrowserTile : public OnboardingPressable {
    Q_OBJECT
public:
    // The logo and name are child widgets laid over the button, and paintEvent() draws the panel
    // and the check mark behind them. The tile keeps its kind so that refresh() can compare it
    // with the installed browsers and with the chosen one.
    BrowserTile(BrowserKind kind, QWidget *parent)
        : OnboardingPressable(parent)
        , m_kind(kind)
    {
        setText(displayName(kind));
        setAccessibleName(displayName(kind));
        setMinimumHeight(42);
        // With a fixed vertical policy the height comes from sizeHint(), 42, which matches the
        // minimum above; only the width stretches with the grid column.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 10, 0);
        row->setSpacing(9);
        auto *icon = new BrandIconView(kind, 17, 28, this);
        // The children cover much of the tile, so they let mouse events through and the button
        // itself gets the hover and the press.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *name = new TokenLabel(
            displayName(kind), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary, this);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        row->addWidget(name);
        row->addStretch(1);
        // Keeps the name clear of the check mark: 18 here plus the right margin of 10 make the 28
        // that paintEvent() steps back from the right edge.
        row->addSpacing(18);
    }
    BrowserKind kind() const { return m_kind; }
    QSize sizeHint() const override { return QSize(160, 42); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        // Must come before any drawing, since it scales and dims the painter for the press;
        // everything below is placed inside the rectangle it returns.
        const QRectF frame = beginPaint(painter);
        // The outline serves only as the keyboard focus ring; without focus it is transparent and
        // 0 wide, so selection shows through the fill and the check mark alone.
        paintRoundedPanel(painter, frame, 10, isChecked() ? tokens.backgroundTertiary : tokens.backgroundSecondary,
            showsFocusRing() ? tokens.borderStrong : Qt::transparent, showsFocusRing() ? 1 : 0);
        // The mark is an 18 by 18 square that ends 10 short of the right edge; in a frame 42 high
        // its top is at (42 - 18) / 2 = 12.
        if (isChecked())
            SymbolImages::paint(painter, QRectF(frame.right() - 28, (frame.height() - 18) / 2, 18, 18),
                QStringLiteral("checkmark.circle.fill"), 13, QFont::Normal, tokens.textPrimary);
    }

private:
    BrowserKind m_kind;
};

QWidget *planCard(QWidget *parent)
{
    auto *card = new SurfaceCard(24, parent);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    auto *tile = new SymbolGlyph(QStringLiteral("hand.raised.fill"), 17, &QuorvelPalette::textPrimary, card);
    tile->setFixedSize(38, 38);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new TokenLabel(QStringLiteral("Сначала план, потом изменения"),
        QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary, card));
    auto *detail = new TokenLabel(
        QStringLiteral("Во время вопросов Quorvel не открывает, не закрывает и не перемещает вкладки."),
        QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, card);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    // The stretch of 1 gives the texts all the width left beside the fixed 38 px tile, which is
    // the width the detail wraps to.
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

} // namespace

// Step 0.

SetupMethodStep::SetupMethodStep(OnboardingWizard &wizard, QWidget *parent)
    : OnboardingStep(wizard, 24, parent)
{
    column()->addWidget(new OnboardingStepTitle(QStringLiteral("Начнём с подхода"),
        QStringLiteral("Как собрать вашу систему?"),
        QStringLiteral("Умная настройка задаст несколько вопросов и создаст профильные режимы. Любой результат можно "
                       "поправить перед сохранением."),
        this));
    struct Method {
        OnboardingPath path;
        const char16_t *icon;
        const char16_t *title;
        const char16_t *detail;
    };
    // The order here is the order on screen, filled row by row. The last entry has an empty detail
    // because refresh() takes that text from the wizard.
    static const Method methods[] = {
        { OnboardingPath::automatic, u"wand.and.stars", u"Настроить под меня",
            u"Задачи → профессия → специализация → инструменты → готовые режимы." },
        { OnboardingPath::chooseWindows, u"checklist.checked", u"Выбрать окна браузера",
            u"Каждое отмеченное окно станет отдельным управляемым режимом." },
        { OnboardingPath::manual, u"slider.horizontal.3", u"Собрать вручную",
            u"Профиль поможет с политиками, но вкладки останутся пустыми." },
        { OnboardingPath::keepExisting, u"clock.arrow.circlepath", u"Сохранить библиотеку", u"" },
    };
    m_methods = grid(2, 12);
    for (const Method &method : methods) {
        auto *card = new OnboardingChoiceCard(QString::fromUtf16(method.icon), QString::fromUtf16(method.title),
            QString::fromUtf16(method.detail), false, this);
        // Copied into a local so that the click handler holds the value itself and not the loop's
        // reference.
        const OnboardingPath path = method.path;
        // A click only hands the path to the wizard. The card does not check itself; its mark
        // changes when refresh() reads the answers back.
        connect(card, &QAbstractButton::clicked, this, [this, path] { this->wizard().setPath(path); });
        m_cards.append({ path, card });
        // The count is read before the card is added, so it is the card's own index: the third
        // card sees 2 and lands in row 1, column 0.
        m_methods->addWidget(card, int(m_methods->count()) / 2, int(m_methods->count()) % 2);
    }
    column()->addLayout(m_methods);

    auto *browsers = new SurfaceCard(24, this);
    browsers->contentLayout()->setSpacing(12);
    browsers->contentLayout()->addWidget(new SectionHeading(QStringLiteral("Какой браузер настроить первым?"),
        QStringLiteral("После онбординга Quorvel сможет автоматически следовать за активным браузером."), browsers));
    // Stays empty here; refresh() fills it once it knows which browsers are installed.
    m_browserGrid = grid(4, 8);
    browsers->contentLayout()->addLayout(m_browserGrid);
    column()->addWidget(browsers);
    column()->addWidget(planCard(this));
}

// Brings the cards and tiles in line with the wizard's answers. It writes nothing back, so it can
// run again after each change.
void SetupMethodStep::refresh()
{
    const OnboardingDraft &answers = wizard().answers();
    const std::optional<QString> captureReason = wizard().captureUnavailableReason();
    for (const auto &[path, card] : m_cards) {
        card->setSelected(answers.path == path);
        if (path == OnboardingPath::keepExisting) {
            card->setVisible(wizard().offersKeepExisting());
            card->setDetail(wizard().keepExistingDetail());
        }
        if (path == OnboardingPath::chooseWindows) {
            // Without a way to read the browser's windows the card stays in view, with the reason.
            const bool open = !answers.windowDrafts.isEmpty() || !captureReason;
            card->setEnabled(open);
            card->setNote(open ? QString() : captureReason.value_or(QString()));
        }
    }
    const QList<BrowserKind> installed = wizard().installedBrowsers();
    QList<BrowserKind> shown;
    // The cast holds because the loop below puts nothing but BrowserTile objects into m_tiles; the
    // list itself knows just the base class.
    for (OnboardingPressable *tile : std::as_const(m_tiles))
        shown.append(static_cast<BrowserTile *>(tile)->kind());
    // Tiles are rebuilt only when the list differs in content or order. Otherwise the same widgets
    // stay, and with them their hover and keyboard focus.
    if (shown != installed) {
        clearLayout(m_browserGrid);
        // clearLayout() has deleted the widgets, so the old pointers must go before anything reads
        // m_tiles again. Emptying the list also restarts the grid positions at 0.
        m_tiles.clear();
        for (BrowserKind kind : installed) {
            auto *tile = new BrowserTile(kind, this);
            connect(tile, &QAbstractButton::clicked, this, [this, kind] { this->wizard().setSelectedBrowser(kind); });
            // Four tiles to a row: the fifth sees a size of 4 and goes to row 1, column 0. The
            // append has to follow, or each position would be one too far.
            m_browserGrid->addWidget(tile, int(m_tiles.size()) / 4, int(m_tiles.size()) % 4);
            m_tiles.append(tile);
        }
    }
    // Runs after a possible rebuild, so that new tiles get their selection as well.
    for (OnboardingPressable *tile : std::as_const(m_tiles))
        tile->setSelected(static_cast<BrowserTile *>(tile)->kind() == answers.selectedBrowser);
}

// Searches the cards in the order they were built and returns null for a path without one. The
// card still belongs to the step.
OnboardingChoiceCard *SetupMethodStep::methodCard(OnboardingPath path) const
{
    for (const auto &[each, card] : m_cards) {
        if (each == path)
            return card;
    }
    return nullptr;
}

// Step 1.

GoalsStep::GoalsStep(OnboardingWizard &wizard, QWidget *parent)
    : OnboardingStep(wizard, 22, parent)
{
    column()->addWidget(
        new OnboardingStepTitle(QStringLiteral("Результат"), QStringLiteral("Что Quorvel должен делать за вас?"),
            QStringLiteral("Выберите несколько задач. Ответы реально изменят память, фокус, автоматизации и состав "
                           "режимов."),
            this));
    QGridLayout *cards = grid(2, 10);
    // One card per enum case, in the order enumCases() gives them, so a new goal gets its card
    // without a change here.
    for (const EnumCase<OnboardingGoal> &goal : enumCases<OnboardingGoal>()) {
        auto *card = new OnboardingChoiceCard(symbol(goal.value), title(goal.value), detail(goal.value), true, this);
        const OnboardingGoal value = goal.value;
        // Goals are toggled, not set: a second click on the same card takes the goal out again.
        connect(card, &QAbstractButton::clicked, this, [this, value] { this->wizard().toggleGoal(value); });
        cards->addWidget(card, int(m_cards.size()) / 2, int(m_cards.size()) % 2);
        m_cards.append({ value, card });
    }
    column()->addLayout(cards);
}

// Each card is checked on its own against the set of goals, so several can be selected at once or
// none.
void GoalsStep::refresh()
{
    for (const auto &[goal, card] : m_cards)
        card->setSelected(wizard().answers().goals.contains(goal));
}

// Step 2.

ProfileStep::ProfileStep(OnboardingWizard &wizard, QWidget *parent)
    : OnboardingStep(wizard, 22, parent)
{
    column()->addWidget(new OnboardingStepTitle(QStringLiteral("Профиль"), QStringLiteral("Чем вы занимаетесь?"),
        QStringLiteral("Роль определяет названия режимов, рекомендуемые сервисы и структуру стартового пространства."),
        this));
    QGridLayout *roles = grid(3, 10);
    for (const EnumCase<ProfessionalRole> &role : enumCases<ProfessionalRole>()) {
        auto *card = new OnboardingChoiceCard(symbol(role.value), title(role.value), detail(role.value), true, this);
        const ProfessionalRole value = role.value;
        connect(card, &QAbstractButton::clicked, this, [this, value] { this->wizard().selectRole(value); });
        // Three roles to a row: the fifth sees a size of 4 and goes to row 1, column 1.
        roles->addWidget(card, int(m_roles.size()) / 3, int(m_roles.size()) % 3);
        m_roles.append({ value, card });
    }
    column()->addLayout(roles);

    // The caption and the grid share one widget so that refresh() can hide both together for a
    // role without specialisations.
    m_specializationBlock = new QWidget(this);
    auto *block = new QVBoxLayout(m_specializationBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(10);
    block->addWidget(onboardingCaption(QStringLiteral("СПЕЦИАЛИЗАЦИЯ"), m_specializationBlock));
    m_specializations = grid(3, 8);
    block->addLayout(m_specializations);
    column()->addWidget(m_specializationBlock);

    auto *details = new SurfaceCard(24, this);
    details->contentLayout()->setSpacing(14);
    m_roleName = new OnboardingLineEdit(QStringLiteral("Например, архитектор или юрист"), details);
    // The wrapper with the title is kept apart from the edit itself, because refresh() hides the
    // whole field, title included.
    m_roleNameField = onboardingTextField(QStringLiteral("Ваша роль"), m_roleName, details);
    details->contentLayout()->addWidget(m_roleNameField);
    m_specializationName = new OnboardingLineEdit(QStringLiteral("Необязательно — например, дизайн-системы"), details);
    details->contentLayout()->addWidget(
        onboardingTextField(QStringLiteral("Своя специализация или направление"), m_specializationName, details));
    // textEdited fires for the user's typing but not for text set by code, so the values refresh()
    // shows are not sent back to the wizard.
    connect(m_roleName, &QLineEdit::textEdited, &wizard, &OnboardingWizard::setCustomRoleName);
    connect(m_specializationName, &QLineEdit::textEdited, &wizard, &OnboardingWizard::setCustomSpecializationName);

    auto *day = new QHBoxLayout;
    day->setSpacing(18);
    auto *dayTexts = new QVBoxLayout;
    dayTexts->setSpacing(5);
    dayTexts->addWidget(new TokenLabel(QStringLiteral("Начало рабочего дня"), QuorvelType::sans(13, QFont::Medium),
        TokenLabel::Colour::primary, details));
    dayTexts->addWidget(new TokenLabel(QStringLiteral("Для мягкого предложения нужного режима"),
        QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, details));
    day->addLayout(dayTexts, 1);
    m_workday = new QComboBox(details);
    m_workday->setAccessibleName(QStringLiteral("Начало рабочего дня"));
    m_workday->setFixedWidth(150);
    // Each item carries its hour as data, and 0 stands for the flexible schedule. Both the handler
    // and refresh() work with this data, so the item texts can change freely.
    m_workday->addItem(QStringLiteral("Гибкий график"), 0);
    for (int hour : { 8, 9, 10, 11 })
        m_workday->addItem(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')), hour);
    // activated comes from a choice by the user, not from setCurrentIndex(), so restoring the hour
    // does not write it.
    connect(m_workday, &QComboBox::activated, this,
        [this](int index) { this->wizard().setWorkdayStartHour(m_workday->itemData(index).toInt()); });
    day->addWidget(m_workday);
    m_monitors = new QSpinBox(details);
    m_monitors->setAccessibleName(QStringLiteral("Мониторов"));
    m_monitors->setFont(QuorvelType::sans(13, QFont::Medium));
    m_monitors->setFixedWidth(150);
    // Set before valueChanged is connected: raising the minimum to 1 moves the spin box off its
    // initial 0, and that change must not reach the handler as an answer.
    m_monitors->setRange(1, 4);
    m_monitors->setPrefix(QStringLiteral("Мониторов: "));
    // Only a step by the user writes; showing a restored value outside 1…4 does not clamp it.
    connect(m_monitors, &QSpinBox::valueChanged, this, [this](int value) {
        // valueChanged also fires when code sets the value or the range, so refresh() raises
        // m_showing while it does either.
        if (!m_showing)
            this->wizard().setMonitorCount(value);
    });
    day->addWidget(m_monitors);
    details->contentLayout()->addLayout(day);
    column()->addWidget(details);
}

// Null when no card was built for the role; otherwise the card stays owned by the step.
OnboardingChoiceCard *ProfileStep::roleCard(ProfessionalRole role) const
{
    for (const auto &[each, card] : m_roles) {
        if (each == role)
            return card;
    }
    return nullptr;
}

void ProfileStep::refresh()
{
    const OnboardingDraft &answers = wizard().answers();
    for (const auto &[role, card] : m_roles)
        card->setSelected(answers.role == role);

    const QList<RoleSpecialization> specializations = OnboardingCatalog::specializations(answers.role);
    m_specializationBlock->setVisible(!specializations.isEmpty());
    // The tiles depend on the role alone, so they are rebuilt when it differs from the one they
    // were built for. Picking a specialisation within the same role leaves them in place.
    if (m_specializationRole != answers.role) {
        m_specializationRole = answers.role;
        clearLayout(m_specializations);
        // The tiles were just deleted with the layout's items; the list is emptied before the loop
        // below uses its size for positions.
        m_specializationCards.clear();
        for (const RoleSpecialization &specialization : specializations) {
            // The empty icon means no symbol tile: the text of a compact card starts at its
            // padding of 12 instead of 12 + 34 + 11 = 57.
            auto *tile = new OnboardingChoiceCard(QString(), specialization.title, specialization.detail, true, this);
            // The handler outlives the local list of specialisations, so it keeps its own copy of
            // the id.
            const QString id = specialization.id;
            connect(tile, &QAbstractButton::clicked, this, [this, id] { this->wizard().selectSpecialization(id); });
            m_specializations->addWidget(
                tile, int(m_specializationCards.size()) / 3, int(m_specializationCards.size()) % 3);
            m_specializationCards.append({ id, tile });
        }
    }
    for (const auto &[id, tile] : m_specializationCards)
        tile->setSelected(answers.specializationID == id);

    // The typed name is asked for only when the role is other; hiding the field does not clear
    // what was entered.
    m_roleNameField->setVisible(answers.role == ProfessionalRole::other);
    m_roleName->show(answers.customRoleName);
    m_specializationName->show(answers.customSpecializationName);

    m_showing = true;
    // Finds the item by its hour: 9 gives index 2. An hour that is not offered, such as 7, gives
    // -1, and the box then shows no choice instead of a wrong one.
    const int hourIndex = m_workday->findData(int(answers.workdayStartHour));
    {
        // Silences the combo box while its index is set; the inner scope ends the silence before
        // the spin box is touched.
        const QSignalBlocker blocker(m_workday);
        m_workday->setCurrentIndex(hourIndex);
    }
    // A restored count outside 1…4 is shown as it is; the next step brings it back into range.
    const int monitors = int(std::clamp<qint64>(answers.monitorCount, -99, 99));
    // The range goes first, because setValue() clamps to it. A count of 6 widens it to 1…6, 0
    // gives 0…4 and 2 leaves 1…4. If the draft later holds 5, the next refresh narrows the range
    // to 1…5. The earlier clamp keeps the number within int, so 250 shows as 99.
    m_monitors->setRange(std::min(1, monitors), std::max(4, monitors));
    m_monitors->setValue(monitors);
    // Lowered only after both calls, since setRange() alone can already change the value and fire
    // valueChanged.
    m_showing = false;
}

} // namespace Quorvel

#include "OnboardingProfileSteps.moc"
