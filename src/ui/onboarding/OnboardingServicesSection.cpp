/*
 * Contains two parts of the onboarding that work from the same wizard: the choice of services and
 * a preview of the modes they lead to. In the first, clicks and typing go straight to the wizard,
 * and refresh() copies its state back into the widgets, rebuilding the catalog grid or the list of
 * own services only when their identifiers change. The second asks the wizard for a trial build
 * and pours it into a fixed set of cards. When the services or the structure changed, it also
 * plays a transition from pictures of the old cards to the new ones.
 */
#include "ui/onboarding/OnboardingServicesSection.h"

#include "ui/onboarding/OnboardingComponents.h"

#include "model/BoundedText.h"
#include "model/RussianText.h"
#include "onboarding/OnboardingWizard.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/IconButton.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/Transition.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// One catalog service to tick: logo, name, and a check mark while chosen.
class ServiceCard : public OnboardingPressable {
public:
    ServiceCard(const OnboardingService &service, QWidget *parent)
        : OnboardingPressable(parent)
        , m_id(service.id)
    {
        setText(service.title);
        setAccessibleName(service.title);
        // refresh() finds out which service a card stands for by this name, so it has to be the
        // service's identifier.
        setObjectName(service.id);
        setFixedHeight(38);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(11, 0, 11, 0);
        row->setSpacing(9);
        BrandIconView::Content logo;
        logo.serviceID = service.id;
        logo.fallbackSystemName = service.symbol;
        logo.iconSize = 15;
        logo.containerSize = 26;
        auto *icon = new BrandIconView(logo, this);
        // The logo and the name let the mouse through, so that the card underneath receives the
        // click wherever it lands.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        auto *name
            = new TokenLabel(service.title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary, this);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Lets the name give way when the columns are narrow, instead of holding the card at the
        // full width of its text.
        name->setMinimumWidth(40);
        row->addWidget(name, 1);
        // Room for the check mark, which starts 20 from the right of the frame: this 12 and the
        // margin of 11 leave 23. It is kept when the card is not chosen too, so the name does not
        // shift.
        row->addSpacing(12);
    }
    const QString &id() const { return m_id; }
    QSize sizeHint() const override { return QSize(180, 38); }
    // Three cards side by side with two gaps of 8 need at least 3 × 120 + 16 = 376.
    QSize minimumSizeHint() const override { return QSize(120, 38); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        const QRectF frame = beginPaint(painter);
        const bool selected = isChecked();
        // The strong edge stands for either state, chosen or focused. The fill and the check mark
        // tell them apart.
        paintRoundedPanel(painter, frame, 10, selected ? tokens.backgroundTertiary : tokens.backgroundSecondary,
            selected || showsFocusRing() ? tokens.borderStrong : tokens.borderPrimary);
        if (selected)
            SymbolImages::paint(painter, QRectF(frame.right() - 20, (frame.height() - 12) / 2, 12, 12),
                QStringLiteral("checkmark"), 9, QFont::Bold, tokens.textPrimary);
    }

private:
    QString m_id;
};

// A service of the user's own, on a rounded panel of its own.
class CustomServiceRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 10), Theme::paletteFor(this).backgroundSecondary);
    }

    // The fill is taken from the palette at paint time, so a change of look has to request a
    // repaint.
    bool event(QEvent *event) override
    {
        if (Theme::isLookChange(event))
            update();
        return QWidget::event(event);
    }
};

// The placeholder doubles as the name for screen readers. A field whose placeholder is a sample
// value needs that name replaced by the caller.
QLineEdit *formField(const QString &placeholder, QWidget *parent)
{
    auto *field = new OnboardingLineEdit(placeholder, parent);
    field->setAccessibleName(placeholder);
    field->setFont(QuorvelType::sans(13, QFont::Normal));
    field->setFixedHeight(38);
    return field;
}

} // namespace

// Lays out search, catalog grid, own services and the form for adding one. The inputs are
// connected to the wizard directly and nothing is filled in here: the lists, the count and the
// state of the button come with refresh(). The wizard is kept by reference and has to outlive the
// section.
ServicesSection::ServicesSection(OnboardingWizard &wizard, QWidget *parent)
    : QWidget(parent)
    , m_wizard(wizard)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addWidget(onboardingCaption(QStringLiteral("ВАШИ ИНСТРУМЕНТЫ"), this));
    header->addStretch(1);
    m_count = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this);
    header->addWidget(m_count);
    column->addLayout(header);

    m_search = new OnboardingLineEdit(QStringLiteral("Найти сервис"), this);
    m_search->setFixedHeight(38);
    // The magnifying glass sits inside the field's box, 12 from its edge and 9 before the text.
    auto *glass = new SymbolGlyph(QStringLiteral("magnifyingglass"), 13, &QuorvelPalette::textSecondary, m_search);
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Reads the field's height, so the fixed height has to be set before. A glyph 16 high would be
    // placed at (38 - 16) / 2 = 11.
    glass->move(12, (m_search->height() - glass->height()) / 2);
    // With a glyph 16 wide the text would begin after a margin of 12 + 16 + 9 = 37, clear of the
    // glass.
    m_search->setTextMargins(12 + glass->width() + 9, 0, 12, 0);
    // textEdited reports typing only. When refresh() puts the wizard's text into the field, no
    // call goes back.
    connect(m_search, &QLineEdit::textEdited, &wizard, &OnboardingWizard::setServiceSearch);
    column->addWidget(m_search);

    m_grid = new QGridLayout;
    m_grid->setSpacing(8);
    // Equal stretch holds the three columns at the same width, so a search that finds one service
    // shows it in a third of the row and not across all of it.
    for (int each = 0; each < 3; ++each)
        m_grid->setColumnStretch(each, 1);
    column->addLayout(m_grid);
    m_nothing = new TokenLabel(QStringLiteral("Ничего не найдено. Попробуйте другое название."),
        QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary, this);
    m_nothing->setAlignment(Qt::AlignCenter);
    m_nothing->setContentsMargins(0, 18, 0, 18);
    column->addWidget(m_nothing);

    column->addSpacing(4);
    column->addWidget(onboardingCaption(QStringLiteral("СВОЙ СЕРВИС"), this));
    m_customRows = new QWidget(this);
    m_customLayout = new QVBoxLayout(m_customRows);
    m_customLayout->setContentsMargins(0, 0, 0, 0);
    m_customLayout->setSpacing(9);
    column->addWidget(m_customRows);

    auto *form = new QHBoxLayout;
    form->setSpacing(8);
    m_name = formField(QStringLiteral("Название"), this);
    m_name->setFixedWidth(150);
    m_url = formField(QStringLiteral("https://tracker.example.com"), this);
    // The placeholder is a sample address, so the accessible name from formField() is replaced
    // with one that says what to enter.
    m_url->setAccessibleName(QStringLiteral("Адрес"));
    m_logo = new QuorvelButton(QStringLiteral("Логотип"), QuorvelButton::Kind::secondary, this);
    m_logo->setSymbol(QStringLiteral("photo"));
    m_add = new QuorvelButton(QStringLiteral("Добавить"), QuorvelButton::Kind::primary, this);
    form->addWidget(m_name);
    form->addWidget(m_url, 1);
    form->addWidget(m_logo);
    form->addWidget(m_add);
    column->addLayout(form);
    m_error = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this);
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    connect(m_name, &QLineEdit::textEdited, &wizard, &OnboardingWizard::setCustomServiceName);
    connect(m_url, &QLineEdit::textEdited, &wizard, &OnboardingWizard::setCustomServiceURL);
    connect(m_logo, &QAbstractButton::clicked, &wizard, &OnboardingWizard::chooseCustomServiceIcon);
    connect(m_add, &QAbstractButton::clicked, &wizard, &OnboardingWizard::addCustomService);
}

// Collected from the grid itself, so the list matches what is laid out, in the order the cards
// were added.
QList<QAbstractButton *> ServicesSection::serviceCards() const
{
    QList<QAbstractButton *> cards;
    for (int index = 0; index < m_grid->count(); ++index) {
        if (auto *card = qobject_cast<QAbstractButton *>(m_grid->itemAt(index)->widget()))
            cards.append(card);
    }
    return cards;
}

// Carries the wizard's state into the widgets and can be repeated freely. Each list is compared
// with what was shown last and left standing if it is the same, so that ticking a service does not
// destroy the card that was just clicked.
void ServicesSection::refresh()
{
    const OnboardingDraft &answers = m_wizard.answers();
    m_count->setText(QString::number(m_wizard.chosenServiceCount()) + QStringLiteral(" выбрано"));
    // setText() moves the cursor to the end. While the user types, both texts are already equal
    // and the field is left alone.
    if (m_search->text() != m_wizard.serviceSearch())
        m_search->setText(m_wizard.serviceSearch());

    const QList<OnboardingService> services = m_wizard.filteredServices();
    QStringList ids;
    for (const OnboardingService &service : services)
        ids.append(service.id);
    // The order counts as well as the content, so the cards stay in the order the wizard returns
    // them.
    if (ids != m_shownServices) {
        clearLayout(m_grid);
        m_shownServices = ids;
        for (const OnboardingService &service : services) {
            auto *card = new ServiceCard(service, this);
            // The handler outlives the list it was made from, so it takes a copy of the identifier
            // and not a reference to the service.
            const QString id = service.id;
            connect(card, &QAbstractButton::clicked, this, [this, id] { m_wizard.toggleService(id); });
            // The count is read before the card is added and fills the grid row by row: the fifth
            // card has index 4 and goes to row 1, column 1.
            const int index = m_grid->count();
            m_grid->addWidget(card, index / 3, index % 3);
        }
    }
    // Runs for kept cards too, since a tick changes the selection but not the list. The cast holds
    // because only ServiceCard objects are put into this grid.
    for (QAbstractButton *card : serviceCards())
        static_cast<ServiceCard *>(card)->setSelected(answers.selectedServiceIDs.contains(card->objectName()));
    m_nothing->setVisible(services.isEmpty());

    QList<QUuid> custom;
    for (const CustomOnboardingService &service : answers.customServices)
        custom.append(service.id);
    // Only identifiers are compared, so a row is built once for its service and its texts are not
    // rewritten afterwards.
    if (custom != m_shownCustom) {
        clearLayout(m_customLayout);
        m_shownCustom = custom;
        for (const CustomOnboardingService &service : answers.customServices) {
            auto *row = new CustomServiceRow(m_customRows);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(10, 10, 10, 10);
            line->setSpacing(10);
            BrandIconView::Content logo;
            logo.fallbackSystemName = QStringLiteral("globe");
            logo.iconSize = 16;
            logo.containerSize = 28;
            logo.localIconPath = service.customIconPath;
            line->addWidget(new BrandIconView(logo, row));
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto *title
                = new TokenLabel(service.title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary, row);
            auto *address
                = new TokenLabel(service.url, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, row);
            // Both texts are the user's own entry and are shown character for character, without
            // being read as markup.
            title->setTextFormat(Qt::PlainText);
            address->setTextFormat(Qt::PlainText);
            texts->addWidget(title);
            texts->addWidget(address);
            line->addLayout(texts, 1);
            auto *remove = new IconButton(QStringLiteral("xmark"), QStringLiteral("Удалить свой сервис"), row);
            // Copied for the handler, as with the catalog cards above.
            const QUuid id = service.id;
            connect(remove, &QAbstractButton::clicked, this, [this, id] { m_wizard.removeCustomService(id); });
            line->addWidget(remove);
            m_customLayout->addWidget(row);
        }
    }
    // Hidden when empty, so that the layout does not leave a gap between the caption and the form.
    m_customRows->setVisible(!answers.customServices.isEmpty());

    // As with the search, a field is written only when the wizard's value differs from it, which
    // is how a value changed by the wizard reaches the form.
    if (m_name->text() != m_wizard.customServiceName())
        m_name->setText(m_wizard.customServiceName());
    if (m_url->text() != m_wizard.customServiceURL())
        m_url->setText(m_wizard.customServiceURL());
    // The button's own text tells whether a picture has been picked for the service being entered.
    m_logo->setText(m_wizard.customServiceIconPath() ? QStringLiteral("Выбран") : QStringLiteral("Логотип"));
    setButtonEnabled(m_add, m_wizard.canAddCustomService());
    m_error->setText(m_wizard.customServiceError().value_or(QString()));
    // Without an error the label is hidden and takes up no height.
    m_error->setVisible(m_wizard.customServiceError().has_value());
}

// Live preview.

namespace {

// New cards grow from 0.96 about their centres as the old ones shrink to it, both fading.
constexpr Movement cardChange { {}, 0.96, { 0.34, 0.9 } };

// One slot of the preview row. LivePreviewCard makes a fixed number of them and gives them new
// modes through show(), so a card outlives the mode it displays.
class PreviewModeCard : public QWidget {
public:
    explicit PreviewModeCard(QWidget *parent)
        : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(11, 11, 11, 11);
        column->setSpacing(7);
        m_symbol = new QWidget(this);
        m_symbol->setFixedSize(30, 30);
        // The symbol's widget has no class of its own; the card paints it in eventFilter().
        m_symbol->installEventFilter(this);
        m_name = new TokenLabel(QString(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary, this);
        m_name->setTextFormat(Qt::PlainText);
        // A long name could otherwise widen its card at the cost of its neighbours, which are
        // meant to share the row equally.
        m_name->setMinimumWidth(10);
        m_tabs = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this);
        column->addWidget(m_symbol);
        column->addWidget(m_name);
        column->addWidget(m_tabs);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    void show(const WorkMode &mode)
    {
        m_symbolName = mode.symbol;
        // One line: the full name stays readable in the tooltip.
        m_name->setText(mode.name);
        // Escaped because a tool tip may interpret markup, while the label above is set to plain
        // text.
        m_name->setToolTip(boundedText(mode.name).toHtmlEscaped());
        m_tabs->setText(RussianText::tabs(mode.tabs.size()));
        // The labels repaint themselves when their text changes. The symbol is drawn from
        // m_symbolName and has to be told.
        m_symbol->update();
    }
    QString name() const { return m_name->text(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true ends the handling of the paint event here, so that nothing is drawn over
        // the symbol.
        if (watched == m_symbol && event->type() == QEvent::Paint) {
            const QuorvelPalette &tokens = Theme::paletteFor(this);
            QPainter painter(m_symbol);
            paintRoundedPanel(painter, QRectF(m_symbol->rect()), 8, tokens.backgroundTertiary, Qt::transparent, 0);
            SymbolImages::paint(painter, QRectF(m_symbol->rect()), m_symbolName, 12, QFont::Medium, tokens.textPrimary);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        paintRoundedPanel(painter, QRectF(rect()), 11, tokens.backgroundSecondary, tokens.borderPrimary);
    }

private:
    QWidget *m_symbol;
    QString m_symbolName;
    TokenLabel *m_name;
    TokenLabel *m_tabs;
};

} // namespace

// Makes every card and line the preview can show, all without content. refresh() later fills as
// many as it needs and hides the others, so widgets are not created or destroyed while the user
// changes answers.
LivePreviewCard::LivePreviewCard(OnboardingWizard &wizard, QWidget *parent)
    : SurfaceCard(24, parent)
    , m_wizard(wizard)
{
    QVBoxLayout *column = contentLayout();
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(onboardingCaption(QStringLiteral("ЖИВОЙ ПРЕДПРОСМОТР"), this));
    titles->addWidget(new TokenLabel(QStringLiteral("Так будет выглядеть стартовая система"),
        QuorvelType::sans(22, QFont::Medium), TokenLabel::Colour::primary, this));
    header->addLayout(titles, 1);
    m_summary = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this);
    header->addWidget(m_summary, 0, Qt::AlignTop);
    column->addLayout(header);
    m_cards = new QHBoxLayout;
    m_cards->setSpacing(8);
    // Five is the limit of what is displayed. Further modes would still count in the summary,
    // which is taken from the whole result.
    for (int index = 0; index < 5; ++index) {
        auto *card = new PreviewModeCard(this);
        m_cardWidgets.append(card);
        m_cards->addWidget(card, 1);
    }
    column->addLayout(m_cards);
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(6);
    for (int index = 0; index < 3; ++index) {
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto *mark = new SymbolGlyph(QStringLiteral("sparkle"), 10, &QuorvelPalette::textSecondary, row);
        line->addWidget(mark, 0, Qt::AlignTop);
        auto *label
            = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, row);
        label->setWordWrap(true);
        line->addWidget(label, 1);
        m_lines->addWidget(row);
        // Only the label is kept. Its row, with the mark beside it, is reached as the label's
        // parent.
        m_lineLabels.append(label);
    }
    column->addLayout(m_lines);
}

// Asks whether a card would be visible if this widget were, so the count is right even before the
// window is on the screen.
int LivePreviewCard::shownCards() const
{
    return int(std::count_if(
        m_cardWidgets.cbegin(), m_cardWidgets.cend(), [this](QWidget *card) { return card->isVisibleTo(this); }));
}

// The index has to be that of an existing slot. A hidden slot still returns the name it was last
// given, so compare with shownCards() first.
QString LivePreviewCard::cardName(int index) const
{
    return static_cast<PreviewModeCard *>(m_cardWidgets.value(index))->name();
}

// Works in a strict order: picture the old cards, fill the slots with the new build, then play the
// change. The pictures have to come first because the same widgets are reused, and after show()
// the old content is gone.
void LivePreviewCard::refresh()
{
    const OnboardingDraft &before = m_wizard.answers();
    const std::pair<QSet<QString>, int> from { before.selectedServiceIDs, int(before.structure) };
    // The first refresh has nothing to compare with and does not count as a change. Later only the
    // chosen services and the structure matter: another role updates the texts at once, without a
    // transition.
    const bool renewed = m_shownFrom && *m_shownFrom != from;
    m_shownFrom = from;
    QList<Transition::Layer> leaving;
    // If the transition cannot or should not be played, the list stays empty and the new content
    // simply appears. That covers a hidden preview and a user who prefers reduced motion.
    if (renewed && Transition::isEnabled() && isVisible() && !Theme::reducesMotionFor(this)) {
        for (QWidget *card : m_cardWidgets) {
            if (card->isVisible())
                leaving.append(
                    { Transition::pictureOf(card), card->pos(), cardChange, Transition::Layer::Kind::leaving });
        }
    }

    const OnboardingBuildResult result = m_wizard.livePreview();
    qsizetype tabs = 0;
    for (const WorkMode &mode : result.modes)
        tabs += mode.tabs.size();
    m_summary->setText(QString::number(result.modes.size()) + QStringLiteral(" · ") + RussianText::tabs(tabs));
    for (int index = 0; index < m_cardWidgets.size(); ++index) {
        auto *card = static_cast<PreviewModeCard *>(m_cardWidgets[index]);
        // With three modes, slots 0 to 2 are filled and shown, and slots 3 and 4 are hidden with
        // their former content untouched.
        if (index < result.modes.size())
            card->show(result.modes[index]);
        card->setVisible(index < result.modes.size());
    }
    const OnboardingDraft &answers = m_wizard.answers();
    // Two lines are present in each case and a third joins them when windows were read from the
    // browser, which matches the three rows made in the constructor.
    QStringList lines { QStringLiteral("Роль «") + title(answers.role)
            + QStringLiteral("» определила профессиональные инструменты и названия."),
        title(answers.structure) + QStringLiteral(": сервисы распределяются по назначению, а не случайно.") };
    if (!answers.windowDrafts.isEmpty())
        lines.append(QStringLiteral("Открытые вкладки ") + displayName(answers.selectedBrowser)
            + QStringLiteral(" учтены по домену и заголовку."));
    for (int index = 0; index < m_lineLabels.size(); ++index) {
        // value() gives an empty string past the end of the list, so a missing third line needs no
        // check here.
        m_lineLabels[index]->setText(lines.value(index));
        // The whole row is hidden, not just the label, or its mark would remain without a text.
        m_lineLabels[index]->parentWidget()->setVisible(index < lines.size());
    }
    // An empty list means there is nothing to fade out: no change, no motion, or no card on show
    // before.
    if (!leaving.isEmpty())
        replaceCards(std::move(leaving));
}

// Expects the old cards as leaving layers and the slots already filled. It adds the new cards as
// entering layers and plays both over the region they cover together.
void LivePreviewCard::replaceCards(QList<Transition::Layer> layers)
{
    // Cards just shown or hidden get their new places only when the layout runs. It is run now,
    // because positions and pictures are taken right below.
    layout()->activate();
    QRect area;
    // A picture is stored in device pixels, but places are in logical ones. At a ratio of 2, a
    // picture 300 wide counts as 150.
    for (const Transition::Layer &layer : layers)
        area |= QRect(layer.place, layer.picture.deviceIndependentSize().toSize());
    for (QWidget *card : m_cardWidgets) {
        if (!card->isVisible())
            continue;
        layers.append({ Transition::pictureOf(card), card->pos(), cardChange, Transition::Layer::Kind::entering });
        // Old and new places are united, so the region is large enough for both when the number of
        // cards, and with it their width, changes.
        area |= card->geometry();
    }
    // The cards lie straight on the card's own fill.
    QPixmap backdrop(area.size() * devicePixelRatioF());
    // The pixmap was made in device pixels: a region of 500 × 90 at a ratio of 1.5 gives 750 ×
    // 135. Setting the ratio makes it cover 500 × 90 again when drawn, at full sharpness.
    backdrop.setDevicePixelRatio(devicePixelRatioF());
    backdrop.fill(Theme::paletteFor(this).backgroundSecondary);
    Transition::play(this, area, backdrop, std::move(layers), nullptr);
}

} // namespace Quorvel
