/*
 * Shows local statistics and advice about the user's tabs on the home page, and passes button
 * clicks on as signals without acting on them. HomeAnalyticsCard builds its figures once;
 * showInsights() then rewrites their texts from HomeFigures::insightValues(), pairing the two by
 * position. HomeAssistantCard keeps its rows through KeyedRows, keyed by recommendation id, and
 * showAdvice() fills them. To a screen reader an AdviceRow speaks as a whole: setRecommendation()
 * joins its texts into one accessible name, and a factory installed with the first row marks the
 * labels inside as invisible.
 */
#include "ui/screens/home/HomeAnalytics.h"

#include "ui/screens/common/SymbolTile.h"
#include "model/BoundedText.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/MetricCard.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/WrappingRowLayout.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"
#include "ui/screens/common/ElidedLabel.h"
#include "ui/screens/home/HomeFigures.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// The texts of an advice row are read through the row's own name, not once more on their own.
class ReadThroughRow : public QAccessibleWidget {
public:
    explicit ReadThroughRow(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::StaticText)
    {
    }

    QAccessible::State state() const override
    {
        // The flag is added to the widget's real state, so its other flags survive. On screen the
        // label stays visible.
        QAccessible::State hidden = QAccessibleWidget::state();
        hidden.invisible = true;
        return hidden;
    }
};

// Qt calls this with the object's class name and then those of its base classes. A null answer
// lets it go on to the interface it would otherwise use, which is what labels outside advice rows
// get.
QAccessibleInterface *adviceTextFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() || className != QLatin1String("Quorvel::TokenLabel"))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Only the direct parent is checked, so a label moved into a container inside the row would be
    // read twice: in the row's name and by itself.
    if (!qobject_cast<AdviceRow *>(widget->parentWidget()))
        return nullptr;
    return new ReadThroughRow(widget);
}

// The texts read one after another as sentences, each ending in one full stop.
QString sentences(const QStringList &texts)
{
    // "Закрыть вкладки", an empty text and "Готово!" give "Закрыть вкладки. Готово!". Skipping the
    // empty text avoids a stray space and keeps text.back() from being called without a character
    // to return.
    QString joined;
    for (const QString &text : texts) {
        if (text.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += QLatin1Char(' ');
        joined += text;
        if (!QStringLiteral(".!?…").contains(text.back()))
            joined += QLatin1Char('.');
    }
    return joined;
}

} // namespace

HomeAnalyticsCard::HomeAnalyticsCard(QWidget *parent)
    : SurfaceCard(24, parent)
    , m_duplicates(new QuorvelButton(QStringLiteral("Убрать дубли"), QuorvelButton::Kind::secondary))
    , m_stale(new QuorvelButton(QStringLiteral("На разбор"), QuorvelButton::Kind::secondary))
{
    setObjectName(QStringLiteral("analytics"));
    // The figures and buttons follow the heading on its line, or on lines of their own below it
    // where the window is narrow.
    auto *row = new WrappingRowLayout(18);
    contentLayout()->addLayout(row);

    auto *heading = new QWidget;
    auto *headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(0, 0, 0, 0);
    headingColumn->setSpacing(5);
    auto *title = new TokenLabel(
        QStringLiteral("Локальная аналитика"), QuorvelType::sans(22, QFont::Medium), TokenLabel::Colour::primary);
    title->setWordWrap(true);
    headingColumn->addWidget(title);
    auto *caption = new TokenLabel(QStringLiteral("Считается только на этом компьютере, без отправки URL и истории."),
        QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary);
    caption->setWordWrap(true);
    headingColumn->addWidget(caption);
    row->setLeadingWidget(heading);

    // One column for each entry of insightValues(), in the same order. showInsights() indexes both
    // lists by the entry's position, so this count must not fall below the number of entries.
    for (int index = 0; index < 4; ++index) {
        auto *figure = new QWidget;
        auto *column = new QVBoxLayout(figure);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(3);
        auto *value = new NumericText(QStringLiteral("0"), QuorvelType::sans(22, QFont::Medium));
        // Captions stay on one line; only today's, which names a mode, gives up width with "…".
        TokenLabel *label = nullptr;
        if (index == 0) {
            auto *elided
                = new ElidedLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary);
            elided->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            elided->setMaximumWidth(200);
            label = elided;
        } else {
            label = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary);
        }
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(value, 0, Qt::AlignRight);
        column->addWidget(label, 0, Qt::AlignRight);
        row->addTrailingWidget(figure);
        m_values.append(value);
        m_captions.append(label);
    }
    connect(m_duplicates, &QAbstractButton::clicked, this, &HomeAnalyticsCard::cleanDuplicatesClicked);
    connect(m_stale, &QAbstractButton::clicked, this, &HomeAnalyticsCard::reviewStaleClicked);
    row->addTrailingWidget(m_duplicates);
    row->addTrailingWidget(m_stale);
}

void HomeAnalyticsCard::showInsights(const QuorvelLocalInsights &insights)
{
    const QList<HomeFigures::InsightValue> shown = HomeFigures::insightValues(insights);
    for (qsizetype at = 0; at < shown.size(); ++at) {
        m_values[at]->setText(shown[at].value);
        if (auto *elided = qobject_cast<ElidedLabel *>(m_captions[at]))
            elided->setFullText(shown[at].caption);
        else if (m_captions[at]->text() != shown[at].caption)
            m_captions[at]->setText(shown[at].caption);
    }
    // Each button follows its own count: 0 duplicates and 3 stale tabs leave only the second one.
    m_duplicates->setVisible(insights.duplicateTabs >= 1);
    m_stale->setVisible(insights.staleTabs >= 1);
}

AdviceRow::AdviceRow(QWidget *parent)
    : QWidget(parent)
    , m_symbol(new SymbolTile(QString(), 16, 36, 10, this))
    , m_title(new TokenLabel(QString(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_detail(new TokenLabel(QString(), QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary))
    , m_explanation(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::tertiary))
    , m_action(new QuorvelButton(QString(), QuorvelButton::Kind::secondary))
{
    // A function-local static is initialised once, so later rows skip the installation. The comma
    // expression gives the call, which returns nothing, a value to store.
    static const bool factory = (QAccessible::installFactory(adviceTextFactory), true);
    Q_UNUSED(factory);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    for (TokenLabel *label : { m_title, m_detail, m_explanation }) {
        label->setWordWrap(true);
        texts->addWidget(label);
    }
    // The texts sit in a nested layout, not in a widget of their own, so the labels become direct
    // children of the row, as adviceTextFactory() requires.
    row->addLayout(texts, 1);
    row->addWidget(m_action, 0, Qt::AlignTop);
    // The action is read at the moment of the click, so a row that was given other advice since it
    // was built reports the current action.
    connect(m_action, &QAbstractButton::clicked, this, [this] { emit actionClicked(m_recommendation.action); });
}

void AdviceRow::setRecommendation(const QuorvelLocalRecommendation &recommendation)
{
    if (recommendation == m_recommendation)
        return;
    m_recommendation = recommendation;
    m_symbol->setSymbol(recommendation.symbol);
    m_title->setText(recommendation.title);
    m_detail->setText(recommendation.detail);
    m_explanation->setText(recommendation.explanation);
    m_action->setText(recommendation.actionTitle.value_or(QString()));
    // The new title may need another width, so the layout is told to ask the button for its size
    // again.
    m_action->updateGeometry();
    m_action->setVisible(recommendation.actionTitle.has_value());
    setAccessibleName(sentences(
        { boundedText(recommendation.title), boundedText(recommendation.detail), boundedText(recommendation.explanation) }));
}

// m_list has to stay declared before m_rows in the class: members are initialised in that order,
// and the rows take the layout pointer.
HomeAssistantCard::HomeAssistantCard(QWidget *parent)
    : SurfaceCard(24, parent)
    , m_list(new QVBoxLayout)
    , m_rows(m_list, [this] {
        // Connecting where the row is made ties it to the card once. Connecting on each update
        // instead would report one click several times.
        auto *row = new AdviceRow;
        connect(row, &AdviceRow::actionClicked, this, &HomeAssistantCard::actionClicked);
        return row;
    })
{
    setObjectName(QStringLiteral("assistant"));
    contentLayout()->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->addWidget(new SectionHeading(QStringLiteral("Локальный помощник"),
                          QStringLiteral("Рекомендации строятся на этом компьютере без чтения содержимого страниц")),
        1, Qt::AlignTop);
    header->addWidget(
        new StatusPill(QStringLiteral("Только на устройстве"), QStringLiteral("lock.shield"), true), 0, Qt::AlignTop);
    contentLayout()->addLayout(header);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(16);
    contentLayout()->addLayout(m_list);
}

bool HomeAssistantCard::showAdvice(const QList<QuorvelLocalRecommendation> &advice)
{
    // The keys follow the order of the advice, so the position given to the callback picks the
    // matching item. Changed texts under an unchanged id reach the row through
    // setRecommendation().
    QList<QString> keys;
    for (const QuorvelLocalRecommendation &item : advice)
        keys.append(item.id);
    return m_rows.sync(keys, [&](AdviceRow *row, qsizetype at) { row->setRecommendation(advice[at]); });
}

} // namespace Quorvel
