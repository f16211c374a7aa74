/*
 * Presents the wizard's answers as a final summary: a row of figures, a card for each previewed
 * mode and a closing panel. The constructor lays out the fixed parts, and refresh() fills them
 * from the answers, so the step shows placeholders until its first refresh. Edits made in a mode
 * card go to the wizard directly, and this step picks them up from the answers at the next
 * refresh. Cards are made anew only when the list of mode identifiers changes.
 */
#include "ui/onboarding/OnboardingReviewStep.h"

#include "ui/onboarding/OnboardingComponents.h"
#include "ui/onboarding/OnboardingReviewModeCard.h"

#include "onboarding/OnboardingWizard.h"
#include "ui/design/MetricCard.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// A symbol, a large figure and its label on a rounded panel. The figure is a public member so that
// ReviewStep can keep the pointer and write to it; the panel stays its owner.
class MetricPanel : public QWidget {
public:
    MetricPanel(const QString &symbol, const QString &label, QWidget *parent)
        : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(8);
        column->addWidget(new SymbolGlyph(symbol, 13, &QuorvelPalette::textSecondary, this));
        value = new NumericText(QStringLiteral("0"), QuorvelType::sans(22, QFont::Medium), this);
        column->addWidget(value);
        column->addWidget(
            new TokenLabel(label, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    NumericText *value;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        paintRoundedPanel(painter, QRectF(rect()), 12, tokens.backgroundSecondary, tokens.borderPrimary);
    }
};

// A line of the closing card: a small check in a dark circle, then the text.
QWidget *reviewLine(const QString &text, TokenLabel **label, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto *badge = new QWidget(row);
    badge->setFixedSize(20, 20);
    // Draws the badge from an event filter, which spares a widget class of its own. It is a child
    // of the badge and goes with it.
    struct Painter : QObject {
        using QObject::QObject;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Events other than painting pass through untouched. A paint event is answered with
            // true, so the plain widget's own handler does not run after it.
            if (event->type() != QEvent::Paint)
                return false;
            auto *widget = static_cast<QWidget *>(watched);
            const QuorvelPalette &tokens = Theme::paletteFor(widget);
            QPainter painter(widget);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tokens.backgroundInverse);
            painter.drawEllipse(QRectF(widget->rect()));
            SymbolImages::paint(
                painter, QRectF(widget->rect()), QStringLiteral("checkmark"), 9, QFont::Bold, tokens.textInverse);
            return true;
        }
    };
    badge->installEventFilter(new Painter(badge));
    line->addWidget(badge, 0, Qt::AlignVCenter);
    auto *words = new TokenLabel(text, QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary, row);
    words->setWordWrap(true);
    line->addWidget(words, 1);
    // A caller that will change the text later passes a place for the label; lines with a fixed
    // text pass null.
    if (label)
        *label = words;
    return row;
}

} // namespace

ReviewStep::ReviewStep(OnboardingWizard &wizard, QWidget *parent)
    : OnboardingStep(wizard, 20, parent)
{
    // The kept library is only shown: nothing here can be renamed or moved.
    column()->addWidget(new OnboardingStepTitle(QStringLiteral("Проверка"), QStringLiteral("Ваша конфигурация Quorvel"),
        wizard.previewIsEditable()
            ? QStringLiteral("Переименуйте режимы и проверьте состав. Сохранение произойдёт только после нажатия "
                             "«Начать работу».")
            : QStringLiteral("Текущая библиотека останется без изменений. Сохранение произойдёт только после "
                             "нажатия «Начать работу»."),
        this));
    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(10);
    // The order is fixed by refresh(), which writes to these figures by position: modes, tabs,
    // automations, minutes before sleep.
    const std::pair<const char16_t *, const char16_t *> figures[] = { { u"square.stack.3d.up", u"режимов" },
        { u"macwindow", u"стартовых вкладок" }, { u"bolt", u"автоматизаций" }, { u"memorychip", u"до сна" } };
    for (const auto &[symbol, label] : figures) {
        auto *panel = new MetricPanel(QString::fromUtf16(symbol), QString::fromUtf16(label), this);
        m_metrics.append(panel->value);
        metrics->addWidget(panel, 1);
    }
    column()->addLayout(metrics);

    m_modes = new QVBoxLayout;
    m_modes->setSpacing(9);
    m_modes->addWidget(onboardingCaption(QStringLiteral("РЕЖИМЫ"), this));
    column()->addLayout(m_modes);

    auto *closing = new SurfaceCard(24, this);
    closing->contentLayout()->setSpacing(12);
    // Left empty here, since the line names the chosen browser; refresh() writes it.
    closing->contentLayout()->addWidget(reviewLine(QString(), &m_browserLine, closing));
    closing->contentLayout()->addWidget(
        reviewLine(QStringLiteral("Перед первым реальным переключением Quorvel создаст снимок."), nullptr, closing));
    closing->contentLayout()->addWidget(reviewLine(
        QStringLiteral("Все ответы и адреса вкладок останутся локально на этом компьютере."), nullptr, closing));
    column()->addWidget(closing);
}

// An index out of range gives an empty string, because value() then returns a null pointer.
QString ReviewStep::metricText(int index) const
{
    return m_metrics.value(index) ? m_metrics[index]->text() : QString();
}

// Reads everything from the wizard's answers and changes nothing in them. Figures are rewritten
// each time, while the cards are reused where possible.
void ReviewStep::refresh()
{
    const OnboardingDraft &answers = wizard().answers();
    qsizetype tabs = 0;
    for (const WorkMode &mode : answers.previewModes)
        tabs += mode.tabs.size();
    m_metrics[0]->setText(QString::number(answers.previewModes.size()));
    m_metrics[1]->setText(QString::number(tabs));
    m_metrics[2]->setText(QString::number(answers.previewAutomations.size()));
    m_metrics[3]->setText(QString::number(answers.sleepAfterMinutes) + QStringLiteral(" мин"));
    m_browserLine->setText(
        displayName(answers.selectedBrowser) + QStringLiteral(" не изменится во время завершения онбординга."));

    // Identifiers and their order decide whether the cards still fit. Renaming a mode or moving a
    // tab leaves both alone, so the name field being typed in keeps its cursor and a chip being
    // dragged keeps its card. Dropping a mode changes the list and replaces the whole set of
    // cards.
    QList<QUuid> ids;
    for (const WorkMode &mode : answers.previewModes)
        ids.append(mode.id);
    if (ids != m_shown) {
        for (ReviewModeCard *card : std::as_const(m_cards)) {
            // The refresh can be the result of a click on a card's own remove button, so the card
            // is hidden now and deleted later, once that click has been handled. The caption above
            // the cards is not in m_cards and keeps its place in the layout.
            m_modes->removeWidget(card);
            card->hide();
            card->deleteLater();
        }
        m_cards.clear();
        m_shown = ids;
        for (const WorkMode &mode : answers.previewModes) {
            auto *card = new ReviewModeCard(wizard(), mode.id, this);
            m_modes->addWidget(card);
            m_cards.append(card);
        }
    }
    // m_cards follows the order of previewModes, as the check above ensures, so one index serves
    // both. With a single mode left the size is 1, the second argument is false, and that mode
    // cannot be removed.
    for (int index = 0; index < m_cards.size(); ++index)
        m_cards[index]->show(
            answers.previewModes[index], answers.previewModes.size() > 1, wizard().previewIsEditable());
}

} // namespace Quorvel
