/*
 * Presents the active mode at the top of the home page: its name and goal with a continue button
 * on the left, the tab to return to on the right. showMode() brings the widgets in line with the
 * mode and the selected browser, and remembers when the return tab was last active. refreshTime()
 * words that moment relative to a given time, so it can be called alone as time passes, without
 * passing the mode again. The continue button only emits a signal.
 */
#include "ui/screens/home/HomeHero.h"

#include "ui/screens/common/SymbolTile.h"
#include "model/BoundedText.h"
#include "model/RussianText.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"
#include "ui/screens/common/ElidedLabel.h"
#include "ui/screens/home/HomeFigures.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

HomeHero::HomeHero(QWidget *parent)
    : AuroraSurfaceCard(32, parent)
    , m_pills(new QHBoxLayout)
    , m_symbol(new SymbolTile(QString(), 26, 52, 14, this, SymbolTile::Look::inverse))
    , m_name(new TokenLabel(QString(), QuorvelType::sans(36, QFont::Medium), TokenLabel::Colour::primary))
    , m_goal(new TokenLabel(QString(), QuorvelType::sans(16, QFont::Normal), TokenLabel::Colour::secondary))
    , m_continue(new QuorvelButton(QStringLiteral("Продолжить с места остановки"), QuorvelButton::Kind::primary))
    , m_returnTitle(new ElidedLabel(QString(), QuorvelType::sans(18, QFont::Normal), TokenLabel::Colour::primary))
    , m_returnTime(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
{
    setObjectName(QStringLiteral("hero"));
    auto *row = new QHBoxLayout;
    row->setSpacing(32);
    contentLayout()->addLayout(row);

    auto *left = new QVBoxLayout;
    left->setSpacing(18);
    m_pills->setSpacing(8);
    m_pills->addWidget(new StatusPill(QStringLiteral("Активный режим"), QStringLiteral("circle.fill"), true));
    // The stretch takes the free width and keeps the pills at the left edge. It also stays behind
    // the browser's pill, which showMode() inserts before it.
    m_pills->addStretch(1);
    left->addLayout(m_pills);

    auto *identity = new QHBoxLayout;
    identity->setSpacing(15);
    identity->addWidget(m_symbol, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    m_name->setTracking(-0.8);
    m_name->setWordWrap(true);
    m_goal->setWordWrap(true);
    names->addWidget(m_name);
    names->addWidget(m_goal);
    identity->addLayout(names, 1);
    left->addLayout(identity);

    m_continue->setSymbol(QStringLiteral("arrow.right"));
    connect(m_continue, &QAbstractButton::clicked, this, &HomeHero::continueClicked);
    left->addWidget(m_continue, 0, Qt::AlignLeft);
    // The two sides share the width 3 to 2 when neither needs more: a row of 532 pixels, less the
    // spacing of 32, gives 300 to the left and 200 to the right.
    row->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    auto *eyebrow = new TokenLabel(
        QStringLiteral("ТОЧКА ВОЗВРАТА"), QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary);
    eyebrow->setTracking(0.8);
    eyebrow->setAlignment(Qt::AlignRight);
    m_returnTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_returnTime->setAlignment(Qt::AlignRight);
    // Equal stretches above and below centre the return point vertically beside the taller left
    // side.
    right->addStretch(1);
    right->addWidget(eyebrow);
    right->addWidget(m_returnTitle);
    right->addWidget(m_returnTime);
    right->addStretch(1);
    row->addLayout(right, 2);
}

void HomeHero::showMode(const WorkMode &active, const std::optional<BrowserConnection> &selected, const QDateTime &now)
{
    // The browser's pill comes and goes with the selected connection; it keeps its kind for life.
    const std::optional<BrowserKind> kind = selected ? std::optional(selected->kind) : std::nullopt;
    // Positive means that the browser is installed; whether its extension is connected plays no
    // part here.
    const bool positive = selected && selected->isInstalled;
    if (kind != m_browserKind) {
        // Deleting the pill also takes it out of the layout, and deleting null does nothing, so
        // the same line serves the first browser, a change of browser and the loss of the
        // selection.
        delete m_browser;
        m_browser = nullptr;
        if (kind) {
            m_browser = new BrowserStatusPill(*kind, positive);
            // Index 1 is the place right after the "Активный режим" pill.
            m_pills->insertWidget(1, m_browser);
            m_browser->show();
        }
        m_browserKind = kind;
    } else if (m_browser && positive != m_browserPositive) {
        m_browser->setPositive(positive);
    }
    m_browserPositive = positive;

    m_symbol->setSymbol(active.symbol);
    // A wrapped line, laid out for each width the layout asks about: no longer than an edit lets
    // a name be.
    const QString name = boundedText(active.name, modeNameLimit);
    if (m_name->text() != name)
        m_name->setText(name);
    if (m_goal->text() != active.sessionGoal)
        m_goal->setText(active.sessionGoal);
    // A hidden label takes no room in the layout, so a mode without a goal leaves no gap under its
    // name.
    m_goal->setVisible(!active.sessionGoal.isEmpty());

    const std::optional<BrowserTab> back = HomeFigures::returnTab(active);
    m_returnTitle->setFullText(back ? back->title : QStringLiteral("Нет сохранённой вкладки"));
    // The moment has to be stored before refreshTime() runs, since that method reads it. Without a
    // return tab it is cleared, so the time of the previous mode's tab cannot come back on a later
    // refresh.
    m_returnMoment = back ? std::optional(back->lastActiveAt) : std::nullopt;
    m_returnTime->setVisible(back.has_value());
    refreshTime(now);
}

void HomeHero::refreshTime(const QDateTime &now)
{
    const QString text = m_returnMoment ? RussianText::relativeTime(*m_returnMoment, now) : QString();
    // The wording often stays the same between two refreshes, and then the label is left alone.
    if (m_returnTime->text() != text)
        m_returnTime->setText(text);
}

} // namespace Quorvel
