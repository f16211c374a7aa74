/*
 * Builds and updates the wizard's workspace page, which takes one of four forms depending on the
 * path the user chose. The constructor lays out only the widgets of that path, many with empty
 * texts, so the page is complete only after refresh() has run. Controls pass what the user does to
 * the wizard, and refresh() reads the wizard's answers back into the controls, which makes the
 * wizard the one source of what is shown. The m_showing flag is up during refresh(), so that text
 * written into the names editor is not reported as typing. Captured windows get one row each,
 * matched to their drafts by id.
 */
#include "ui/onboarding/OnboardingWorkspaceStep.h"

#include "ui/onboarding/OnboardingComponents.h"
#include "ui/onboarding/OnboardingServicesSection.h"
#include "ui/onboarding/OnboardingStepper.h"

#include "model/RussianText.h"
#include "onboarding/OnboardingWizard.h"
#include "ui/SessionLimits.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// A symbol on a rounded tile, as the window rows and the kept modes show them.
class WindowSymbolTile : public QWidget {
public:
    WindowSymbolTile(const QString &name, int edge, QWidget *parent)
        : QWidget(parent)
        , m_name(name)
    {
        // The corner radius and glyph size in paintEvent() are constants that don't follow edge,
        // so a tile of a very different size needs them adjusted too. Both uses in this step pass
        // 34.
        setFixedSize(edge, edge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The palette is looked up on each paint instead of being stored, so a repaint after a
        // theme change already has the new colours.
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        paintRoundedPanel(painter, QRectF(rect()), 9, tokens.backgroundTertiary, Qt::transparent, 0);
        SymbolImages::paint(painter, QRectF(rect()), m_name, 14, QFont::Medium, tokens.textPrimary);
    }

private:
    QString m_name;
};

// A rounded panel with an outline that follows the palette; the scan row and the window rows.
class OutlinedPanel : public QWidget {
public:
    explicit OutlinedPanel(QWidget *parent)
        : QWidget(parent)
    {
    }
    // Switches the fill and the outline together. Window rows get their value from the draft's
    // selection in refreshWindows().
    void setEmphasis(bool strong)
    {
        m_strong = strong;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        paintRoundedPanel(painter, QRectF(rect()), 12, m_strong ? tokens.backgroundSecondary : tokens.backgroundPrimary,
            m_strong ? tokens.borderStrong : tokens.borderPrimary);
    }

private:
    // Starts strong because the scan row never calls setEmphasis() and keeps this look for good.
    bool m_strong = true;
};

// The tick of a window row: a square that is filled while the window becomes a mode.
class WindowTick : public OnboardingPressable {
public:
    explicit WindowTick(QWidget *parent)
        : OnboardingPressable(parent)
    {
        setFixedSize(28, 28);
        setAccessibleName(QStringLiteral("Сделать режимом"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        // The base class prepares the painter and returns the area to draw in; both the glyph and
        // the focus ring are placed by that frame, so they stay aligned.
        const QRectF frame = beginPaint(painter);
        SymbolImages::paint(painter, frame,
            isChecked() ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), 17, QFont::Medium,
            isChecked() ? tokens.textPrimary : tokens.textTertiary);
        if (showsFocusRing()) {
            painter.setPen(QPen(tokens.textPrimary, 1, Qt::DashLine));
            // A pen one unit wide is centred on its path, so the half-unit inset keeps the whole
            // stroke inside the frame: across a frame from 0 to 28 the lines run at 0.5 and 27.5
            // and cover 0 to 1 and 27 to 28.
            painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
};

// The names editor keeps Return for its line breaks; the wizard's Return never sees it.
class NamesEditor : public QPlainTextEdit {
public:
    explicit NamesEditor(QWidget *parent)
        : QPlainTextEdit(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setFont(QuorvelType::sans(14, QFont::Normal));
        setFixedHeight(72);
        // Without this, Tab would insert a tab character into the names and a keyboard user could
        // not leave the editor with it.
        setTabChangesFocus(true);
        setAccessibleName(QStringLiteral("Названия"));
        // The viewport would otherwise fill its whole rectangle before paintEvent() runs, and that
        // colour would show in the corners outside the rounded panel.
        viewport()->setAutoFillBackground(false);
        // The panel is drawn on the viewport itself, so this margin is what keeps the text off its
        // outline.
        document()->setDocumentMargin(10);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner scope ends this painter before the base class opens its own on the same
            // viewport, since a paint device takes only one active painter at a time. The panel
            // goes first so that the text lands on top of it.
            const QuorvelPalette &tokens = Theme::paletteFor(this);
            QPainter painter(viewport());
            paintRoundedPanel(painter, QRectF(viewport()->rect()), 11, tokens.backgroundSecondary,
                hasFocus() ? tokens.borderStrong : tokens.borderPrimary);
        }
        QPlainTextEdit::paintEvent(event);
    }
};

} // namespace

// The path is read once, here. A later change of the answer does not rebuild this object, so
// another path needs a new step. Each builder sets only the pointers of its own widgets, and
// refresh() tells the forms apart by which of them are set.
WorkspaceStep::WorkspaceStep(OnboardingWizard &wizard, QWidget *parent)
    : OnboardingStep(wizard, 20, parent)
    , m_path(wizard.answers().path)
{
    switch (m_path) {
    case OnboardingPath::automatic:
        buildAutomatic();
        break;
    case OnboardingPath::chooseWindows:
        buildWindows();
        break;
    case OnboardingPath::manual:
        // Set before buildManual() only for this path; the other three keep the column spacing the
        // base class gave them.
        column()->setSpacing(22);
        buildManual();
        break;
    case OnboardingPath::keepExisting:
        buildExisting();
        break;
    }
}

// Shared by the automatic and the manual path. A click only tells the wizard; which card looks
// selected is decided in refresh() from the stored answer, so that the cards can't disagree with
// it.
void WorkspaceStep::addStructurePicker()
{
    auto *block = new QVBoxLayout;
    block->setSpacing(10);
    block->addWidget(onboardingCaption(QStringLiteral("КАК РАЗДЕЛИТЬ КОНТЕКСТЫ"), this));
    QGridLayout *cards = grid(2, 9);
    for (const EnumCase<WorkspaceStructure> &structure : enumCases<WorkspaceStructure>()) {
        auto *card = new OnboardingChoiceCard(
            symbol(structure.value), title(structure.value), detail(structure.value), true, this);
        // Copied so that the lambda holds the value itself; the loop's reference must not be used
        // once the loop has ended.
        const WorkspaceStructure value = structure.value;
        connect(card, &QAbstractButton::clicked, this, [this, value] { wizard().setStructure(value); });
        // The cell comes from the number of cards already stored, so the append has to follow this
        // line. The third card sees a size of 2 and goes to row 1, column 0; the fourth sees 3 and
        // goes to row 1, column 1.
        cards->addWidget(card, int(m_structures.size()) / 2, int(m_structures.size()) % 2);
        m_structures.append({ value, card });
    }
    block->addLayout(cards);
    column()->addLayout(block);
}

void WorkspaceStep::addNamesEditor()
{
    // One container holds the caption, the stepper, the editor and the hint, so refresh() can hide
    // them all at once for structures that take no names.
    m_namesBlock = new QWidget(this);
    auto *block = new QVBoxLayout(m_namesBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(8);
    auto *top = new QHBoxLayout;
    // The caption and the count label start empty because their wording depends on projects or
    // clients, which refresh() settles.
    m_namesCaption = onboardingCaption(QString(), m_namesBlock);
    top->addWidget(m_namesCaption);
    top->addStretch(1);
    m_countLabel
        = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, m_namesBlock);
    top->addWidget(m_countLabel);
    m_count = new OnboardingStepper(QStringLiteral("Количество"), m_namesBlock);
    // Only a step writes; showing a restored count above the bound leaves it as it is.
    connect(m_count, &OnboardingStepper::stepped, this, [this](int value) { wizard().setContextCount(value); });
    top->addWidget(m_count);
    block->addLayout(top);
    m_names = new NamesEditor(m_namesBlock);
    connect(m_names, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged is also emitted when refresh() calls setPlainText(). The check stops that
        // write from going back to the wizard as if the user had typed it.
        if (!m_showing)
            wizard().setCustomContextText(m_names->toPlainText());
    });
    block->addWidget(m_names);
    auto *hint
        = new TokenLabel(QStringLiteral("Необязательно: укажите реальные названия по одному в строке или оставьте "
                                        "поле пустым."),
            QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::tertiary, m_namesBlock);
    hint->setWordWrap(true);
    block->addWidget(hint);
    column()->addWidget(m_namesBlock);
}

// The fullest form: depth, structure, names, starter services, an optional scan of open windows
// and a preview. It is the only builder that sets m_starterTabs, m_services and m_preview, and
// refresh() relies on these three being set together.
void WorkspaceStep::buildAutomatic()
{
    column()->addWidget(new OnboardingStepTitle(QStringLiteral("Рабочая система"),
        QStringLiteral("Режимы и инструменты"),
        QStringLiteral("Выберите принцип организации и только те сервисы, которыми действительно пользуетесь."), this));

    auto *depth = new QVBoxLayout;
    depth->setSpacing(10);
    depth->addWidget(onboardingCaption(QStringLiteral("ГЛУБИНА СИСТЕМЫ"), this));
    auto *depthRow = new QHBoxLayout;
    depthRow->setSpacing(9);
    for (const EnumCase<OnboardingConfigurationDepth> &each : enumCases<OnboardingConfigurationDepth>()) {
        auto *card = new OnboardingChoiceCard(QString(), title(each.value), detail(each.value), true, this);
        const OnboardingConfigurationDepth value = each.value;
        connect(card, &QAbstractButton::clicked, this, [this, value] { wizard().setConfigurationDepth(value); });
        // The equal stretch makes the depth cards share the row's width whatever the length of
        // their texts.
        depthRow->addWidget(card, 1);
        m_depths.append({ value, card });
    }
    depth->addLayout(depthRow);
    column()->addLayout(depth);

    addStructurePicker();
    addNamesEditor();

    m_starterTabs = new OnboardingToggleRow(QStringLiteral("Добавить выбранные сервисы как стартовые вкладки"),
        QStringLiteral("Отключите, если нужны только пустые пространства с настроенными политиками."), this);
    connect(m_starterTabs, &OnboardingToggleRow::toggled, &wizard(), &OnboardingWizard::setIncludeStarterTabs);
    column()->addWidget(m_starterTabs);
    m_services = new ServicesSection(wizard(), this);
    column()->addWidget(m_services);

    // The scan row.
    auto *scan = new OutlinedPanel(this);
    auto *row = new QHBoxLayout(scan);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    // The browser is read while the page is built, so this icon stays as it is for the life of the
    // step.
    row->addWidget(new BrandIconView(wizard().answers().selectedBrowser, 20, 36, scan), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new TokenLabel(QStringLiteral("Учесть то, что уже открыто"), QuorvelType::sans(13, QFont::Medium),
        TokenLabel::Colour::primary, scan));
    // Only this path creates the subtitle. The window path has a scan button and a note as well,
    // so refresh() tests the subtitle to know that the button's wording and state are to be set
    // for this row.
    m_scanSubtitle
        = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, scan);
    m_scanSubtitle->setWordWrap(true);
    texts->addWidget(m_scanSubtitle);
    m_scanNote = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::tertiary, scan);
    m_scanNote->setWordWrap(true);
    texts->addWidget(m_scanNote);
    row->addLayout(texts, 1);
    m_scanButton = new QuorvelButton(QStringLiteral("Найти окна"), QuorvelButton::Kind::secondary, scan);
    connect(m_scanButton, &QAbstractButton::clicked, &wizard(), &OnboardingWizard::scanWindows);
    row->addWidget(m_scanButton, 0, Qt::AlignVCenter);
    column()->addWidget(scan);

    m_preview = new LivePreviewCard(wizard(), this);
    column()->addWidget(m_preview);
}

// Offers the structure and the names without services, a scan or a preview. With those pointers
// unset, refresh() passes over their blocks.
void WorkspaceStep::buildManual()
{
    column()->addWidget(
        new OnboardingStepTitle(QStringLiteral("Структура"), QStringLiteral("Какие пространства создать?"),
            QStringLiteral("Quorvel создаст пустые режимы, но применит выбранные вами политики памяти, фокуса и "
                           "переключения."),
            this));
    addStructurePicker();
    addNamesEditor();
    auto *card = new SurfaceCard(24, this);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The glyph is given a pointer to a palette member, not a colour, so the choice of token is
    // not tied to one palette.
    row->addWidget(new SymbolGlyph(QStringLiteral("checkmark.shield"), 13, &QuorvelPalette::textPrimary, card));
    row->addWidget(new TokenLabel(QStringLiteral("Вкладки и автоматизации не будут добавлены"),
                       QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary, card),
        1);
    card->contentLayout()->addLayout(row);
    column()->addWidget(card);
}

// Creates two alternatives in the same column: a card that invites a capture, and the list of
// captured windows. refreshWindows() shows exactly one of them, depending on whether there are
// drafts.
void WorkspaceStep::buildWindows()
{
    const BrowserKind browser = wizard().answers().selectedBrowser;
    column()->addWidget(new OnboardingStepTitle(displayName(browser), QStringLiteral("Выберите конкретные окна"),
        QStringLiteral("Можно переименовать каждый набор. Неотмеченные окна останутся полностью вне управления "
                       "Quorvel."),
        this));

    auto *empty = new SurfaceCard(28, this);
    m_emptyCard = empty;
    auto *centre = empty->contentLayout();
    centre->setSpacing(14);
    centre->addWidget(new BrandIconView(browser, 30, 52, empty), 0, Qt::AlignHCenter);
    auto *heading = new TokenLabel(QStringLiteral("Найдём открытые окна ") + displayName(browser),
        QuorvelType::sans(22, QFont::Medium), TokenLabel::Colour::primary, empty);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    centre->addWidget(heading);
    auto *promise
        = new TokenLabel(QStringLiteral("Quorvel только прочитает список окон и вкладок. В браузере ничего не "
                                        "изменится."),
            QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary, empty);
    promise->setAlignment(Qt::AlignCenter);
    promise->setWordWrap(true);
    centre->addWidget(promise);
    // Left without text because refreshWindows() words it, with the browser's name or as a running
    // search.
    m_scanButton = new QuorvelButton(QString(), QuorvelButton::Kind::primary, empty);
    connect(m_scanButton, &QAbstractButton::clicked, &wizard(), &OnboardingWizard::scanWindows);
    centre->addWidget(m_scanButton, 0, Qt::AlignHCenter);
    m_scanNote = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, empty);
    m_scanNote->setAlignment(Qt::AlignCenter);
    m_scanNote->setWordWrap(true);
    centre->addWidget(m_scanNote);
    column()->addWidget(empty);

    m_windowList = new QWidget(this);
    auto *list = new QVBoxLayout(m_windowList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(9);
    // The rows have a layout of their own inside the list, so that clearing it on a rebuild leaves
    // the button for a new scan below in place.
    m_windowRows = new QVBoxLayout;
    m_windowRows->setSpacing(9);
    list->addLayout(m_windowRows);
    auto *again = new QuorvelButton(QStringLiteral("Обновить список"), QuorvelButton::Kind::quiet, m_windowList);
    connect(again, &QAbstractButton::clicked, &wizard(), &OnboardingWizard::scanWindows);
    list->addWidget(again, 0, Qt::AlignLeft);
    column()->addWidget(m_windowList);
}

void WorkspaceStep::buildExisting()
{
    column()->addWidget(
        new OnboardingStepTitle(QStringLiteral("Текущая библиотека"), QStringLiteral("Сохраняем всё как есть"),
            // The toolbar is named only where the next step can switch it on.
            (SessionLimits::toolbarUnavailableReason().isEmpty()
                    ? QStringLiteral("Можно обновить тему и панель на следующем шаге.")
                    : QStringLiteral("Можно обновить тему на следующем шаге."))
                + QStringLiteral(" Режимы, вкладки, история и автоматизации не изменятся."),
            this));
    auto *card = new SurfaceCard(24, this);
    m_existingCard = card;
    // The empty layout also serves as a marker: refresh() fills it only while it holds no items,
    // so anything added here beforehand would keep the kept modes from appearing.
    m_existingRows = card->contentLayout();
    m_existingRows->setSpacing(10);
    column()->addWidget(card);
}

// Brings each control in line with the wizard's answers and can be run repeatedly. The flag set
// here is cleared on the last line, so an early return in between would leave it up, and the names
// editor would stop passing typed text to the wizard.
void WorkspaceStep::refresh()
{
    const OnboardingDraft &answers = wizard().answers();
    m_showing = true;
    for (const auto &[depth, card] : m_depths)
        card->setSelected(answers.configurationDepth == depth);
    for (const auto &[structure, card] : m_structures)
        card->setSelected(answers.structure == structure);
    if (m_namesBlock) {
        const bool projects = answers.structure == WorkspaceStructure::projects;
        m_namesBlock->setVisible(projects || answers.structure == WorkspaceStructure::clients);
        // For structures other than projects and clients this sets the client wording too, which
        // goes unseen because the block has just been hidden.
        m_namesCaption->setText(projects ? QStringLiteral("НАЗВАНИЯ ПРОЕКТОВ") : QStringLiteral("НАЗВАНИЯ КЛИЕНТОВ"));
        const int count = wizard().contextCount();
        m_countLabel->setText(projects ? RussianText::projects(count) : RussianText::clients(count));
        // The upper limit is raised to the count when a restored count exceeds the bound. With a
        // bound of 6 and a count of 9 the range is 1 to 9 and 9 is shown; with a count of 4 it is
        // 1 to 6.
        m_count->show(count, 1, std::max(wizard().contextCountBound(), count));
        // setPlainText() resets the cursor and the undo history, so it is called only when the
        // texts differ. A refresh during typing then leaves the editor alone as long as the stored
        // text matches.
        if (m_names->toPlainText() != answers.customContextText)
            m_names->setPlainText(answers.customContextText);
    }
    if (m_starterTabs) {
        m_starterTabs->show(answers.includeStarterTabs);
        m_services->setVisible(answers.includeStarterTabs);
        m_services->refresh();
        m_preview->refresh();
    }
    // An empty optional means that a capture can run; a value is the reason it can't, shown to the
    // user as it stands.
    const std::optional<QString> unavailable = wizard().captureUnavailableReason();
    if (m_scanSubtitle) {
        m_scanButton->setText(
            answers.windowDrafts.isEmpty() ? QStringLiteral("Найти окна") : QStringLiteral("Обновить"));
        // Disabled during a scan, so a second one can't be started from here, and for as long as a
        // capture is unavailable.
        setButtonEnabled(m_scanButton, !wizard().isScanning() && !unavailable);
        m_scanSubtitle->setText(answers.windowDrafts.isEmpty()
                ? QStringLiteral("Необязательно: распределим текущие вкладки по новым режимам.")
                : RussianText::tabs(wizard().capturedWebTabCount()) + QStringLiteral(" будет учтено"));
        m_scanNote->setText(unavailable.value_or(QString()));
        m_scanNote->setVisible(unavailable.has_value());
    }
    if (m_windowList)
        refreshWindows();
    // The rows are built once: after the first mode is added the count is no longer 0 and later
    // refreshes skip this. If there were no kept modes, the next refresh looks again.
    if (m_existingRows && m_existingRows->count() == 0) {
        for (const WorkMode &mode : wizard().keptModes()) {
            auto *row = new QHBoxLayout;
            row->setSpacing(12);
            row->addWidget(new WindowSymbolTile(mode.symbol, 34, m_existingCard));
            auto *name = new TokenLabel(
                mode.name, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary, m_existingCard);
            // Mode names are free text; as plain text, a name that contains markup is shown
            // literally instead of being interpreted.
            name->setTextFormat(Qt::PlainText);
            name->setWordWrap(true);
            row->addWidget(name, 1);
            row->addWidget(new TokenLabel(RussianText::tabs(mode.tabs.size()), QuorvelType::sans(12, QFont::Normal),
                TokenLabel::Colour::secondary, m_existingCard));
            m_existingRows->addLayout(row);
        }
    }
    m_showing = false;
}

// Works in a fixed order: take the keyboard off the scan button, switch between card and list,
// rebuild the rows if the windows changed, update each row, then hand the keyboard on. The last
// step needs the new rows to exist and the button's state to be settled.
void WorkspaceStep::refreshWindows()
{
    const OnboardingDraft &answers = wizard().answers();
    const std::optional<QString> unavailable = wizard().captureUnavailableReason();
    const bool empty = answers.windowDrafts.isEmpty();
    // The capture button is disabled while its capture runs and hidden once windows are in, which
    // would send the keyboard round to the rail, where the next Return goes back to the first step.
    // The step keeps it meanwhile and hands it to the first window, or back to the button.
    if (m_scanButton->hasFocus() && (wizard().isScanning() || !empty)) {
        // This has to come before the lines below hide or disable the button, because Qt moves the
        // focus away from a widget when that happens and the check above would then find nothing.
        m_keyboardAwaitsWindows = true;
        setFocus(Qt::OtherFocusReason);
    }
    m_emptyCard->setVisible(empty);
    m_windowList->setVisible(!empty);
    const QString browser = displayName(answers.selectedBrowser);
    m_scanButton->setText(wizard().isScanning() ? QStringLiteral("Ищем…") : QStringLiteral("Найти окна ") + browser);
    setButtonEnabled(m_scanButton, !wizard().isScanning() && !unavailable);
    // The reason a capture cannot work here, else the last capture's failure.
    const QString note = unavailable ? *unavailable : wizard().scanError().value_or(QString());
    m_scanNote->setText(note);
    m_scanNote->setVisible(!note.isEmpty());

    QStringList ids;
    for (const OnboardingWindowDraft &draft : answers.windowDrafts)
        ids.append(draft.id());
    // Rows are rebuilt only when the ids or their order differ. Ticking a window or typing a name
    // leaves the ids as they were, so the row being edited keeps its widget, focus and cursor.
    // Going from A, B to B, A or to A, B, C rebuilds them all.
    if (ids != m_shownWindows) {
        clearLayout(m_windowRows);
        m_shownWindows = ids;
        for (const OnboardingWindowDraft &draft : answers.windowDrafts) {
            auto *row = new OutlinedPanel(m_windowList);
            // The draft's id becomes the object name, by which the update pass and the keyboard
            // handover below find the row again.
            row->setObjectName(draft.id());
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(12, 12, 12, 12);
            line->setSpacing(12);
            auto *tick = new WindowTick(row);
            tick->setObjectName(QStringLiteral("tick"));
            // Both lambdas hold a copy of the id, because the draft is a reference into the
            // wizard's answers and may be gone by the time the user acts.
            const QString id = draft.id();
            connect(tick, &QAbstractButton::clicked, this,
                [this, id, tick] { wizard().setWindowSelected(id, !tick->isChecked()); });
            line->addWidget(tick);
            line->addWidget(new WindowSymbolTile(draft.symbol, 34, row));
            auto *texts = new QVBoxLayout;
            texts->setSpacing(4);
            auto *name = new OnboardingLineEdit(QStringLiteral("Название режима"), row);
            name->setObjectName(QStringLiteral("name"));
            name->setFont(QuorvelType::sans(13, QFont::Medium));
            name->setFixedHeight(30);
            // textEdited is emitted for the user's edits and not for text set by the program, so
            // this needs no check of m_showing.
            connect(name, &QLineEdit::textEdited, this,
                [this, id](const QString &text) { wizard().setWindowModeName(id, text); });
            texts->addWidget(name);
            auto *detail = new TokenLabel(
                RussianText::tabs(draft.snapshot.tabs.size()) + QStringLiteral(" · ") + draft.snapshot.title(),
                QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, row);
            // The title comes from the captured window, so it is shown literally even when it
            // looks like markup.
            detail->setTextFormat(Qt::PlainText);
            texts->addWidget(detail);
            line->addLayout(texts, 1);
            m_windowRows->addWidget(row);
        }
    }
    // Runs for new and kept rows alike, so selection and name are set in this one place and not
    // while a row is created.
    for (const OnboardingWindowDraft &draft : answers.windowDrafts) {
        auto *row = m_windowList->findChild<OutlinedPanel *>(draft.id());
        if (!row)
            continue;
        row->setEmphasis(draft.isSelected);
        // The results of these two lookups are used without a null check, so the object names tick
        // and name given above must stay the same as the ones searched for here.
        row->findChild<OnboardingPressable *>(QStringLiteral("tick"))->setSelected(draft.isSelected);
        row->findChild<OnboardingLineEdit *>(QStringLiteral("name"))->show(draft.modeName);
    }
    // Suppose Return started the scan: the refresh during it raises the flag and parks the focus
    // on the step. When the scan ends with two windows, the first window's tick gets the focus;
    // when it ends with none, the scan button gets it back.
    if (m_keyboardAwaitsWindows && !wizard().isScanning()) {
        m_keyboardAwaitsWindows = false;
        QWidget *next = m_scanButton;
        if (!empty) {
            auto *first = m_windowList->findChild<OutlinedPanel *>(answers.windowDrafts.first().id());
            next = first ? first->findChild<OnboardingPressable *>(QStringLiteral("tick")) : nullptr;
        }
        // The focus moves only if the step still has it; a user who has gone to another control
        // during the scan is not pulled back.
        if (next && hasFocus())
            next->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace Quorvel
