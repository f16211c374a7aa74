/*
 * Shows one automation rule and turns clicks into signals that carry the rule's id. The
 * constructor builds the layout once, and present() then fills it, comparing the new rule with the
 * stored copy and touching only the parts that differ. The row changes no rule itself: it emits a
 * request and waits for the next present(). The delete action works on an id of its own, separate
 * from the shown rule, so an update under an open menu cannot redirect it.
 */
#include "ui/screens/automations/AutomationRow.h"

#include "model/BoundedText.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/automations/RuleMenuButton.h"
#include "ui/screens/common/SymbolTile.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int automationTileEdge = 36;
constexpr int automationRowInset = 20;
constexpr int automationRowSpacing = 16;

} // namespace

AutomationRow::AutomationRow(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_tile(new SymbolTile(QString(), 15, automationTileEdge, 10))
    , m_title(new TokenLabel(QString(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_detail(new TokenLabel(QString(), QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary))
    , m_approval(new StatusPill(QStringLiteral("Сначала спрашивает"), QStringLiteral("hand.raised"), false))
    , m_switch(new QuorvelSwitch(QString()))
    , m_more(new RuleMenuButton(QStringLiteral("Действия с правилом")))
    , m_menu(new QMenu(m_more))
{
    m_title->setWordWrap(true);
    m_detail->setWordWrap(true);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);

    m_layout->setSpacing(automationRowSpacing);
    m_layout->addWidget(m_tile, 0, Qt::AlignVCenter);
    m_layout->addLayout(texts, 1);
    m_layout->addWidget(m_approval, 0, Qt::AlignVCenter);
    m_layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_layout->addWidget(m_more, 0, Qt::AlignVCenter);
    // The pill stays hidden until present() brings a rule that asks first.
    m_approval->hide();

    QAction *remove = m_menu->addAction(QStringLiteral("Удалить"));
    remove->setObjectName(QStringLiteral("delete"));
    m_more->setMenu(m_menu);
    // The id is fixed as the menu opens. If present() hands over another rule before the user
    // picks "Удалить", the request still names the rule the menu was opened for.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { m_menuRuleID = m_rule.id; });
    connect(remove, &QAction::triggered, this, [this] { Q_EMIT deleteRequested(m_menuRuleID); });
    // Only the user's click counts; setting the switch from the store says nothing.
    connect(m_switch, &QAbstractButton::clicked, this, [this] { Q_EMIT toggleRequested(m_rule.id); });
    applyDensity();
}

void AutomationRow::present(const AutomationRule &rule, bool divider)
{
    // The first call has to fill everything: m_rule is then default-built, and a field that
    // happens to equal its default would otherwise be skipped.
    if (!m_presented || rule.trigger != m_rule.trigger)
        m_tile->setSymbol(symbol(rule.trigger));
    if (!m_presented || rule.title != m_rule.title) {
        m_title->setText(rule.title);
        m_switch->setAccessibleName(boundedText(rule.title));
        m_more->setAccessibleName(
            QStringLiteral("Действия с правилом «") + boundedText(rule.title) + QStringLiteral("»"));
    }
    if (!m_presented || rule.detail != m_rule.detail)
        m_detail->setText(rule.detail);
    if (!m_presented || rule.requiresApproval != m_rule.requiresApproval)
        m_approval->setVisible(rule.requiresApproval);
    // Compared with the switch itself and not with m_rule, because a click moves the switch before
    // any new rule arrives.
    if (m_switch->isChecked() != rule.enabled)
        m_switch->setChecked(rule.enabled);
    m_rule = rule;
    m_presented = true;
    // While the menu is closed the delete action follows the shown rule; an open menu keeps its
    // own.
    if (!isMenuOpen())
        m_menuRuleID = rule.id;
    if (divider != m_divider) {
        m_divider = divider;
        update();
    }
}

bool AutomationRow::isMenuOpen() const
{
    return m_menu->isVisible();
}

QList<QWidget *> AutomationRow::focusChain() const
{
    return { m_switch, m_more };
}

int AutomationRow::textInset() const
{
    // Where the texts begin: left margin, tile and one gap, so 20 + 36 + 16 = 72 when the padding
    // factor is 1.
    return m_layout->contentsMargins().left() + automationTileEdge + automationRowSpacing;
}

void AutomationRow::applyDensity()
{
    const int inset = qRound(automationRowInset * paddingFactor(Theme::densityFor(this)));
    m_layout->setContentsMargins(inset, inset, inset, inset);
}

bool AutomationRow::event(QEvent *event)
{
    // Margins depend on the density and the divider on the palette, so a look change renews both.
    if (Theme::isLookChange(event)) {
        applyDensity();
        update();
    }
    return QWidget::event(event);
}

void AutomationRow::paintEvent(QPaintEvent *)
{
    if (!m_divider)
        return;
    // One pixel along the bottom edge, from the start of the texts to the right end.
    QPainter painter(this);
    painter.fillRect(QRect(textInset(), height() - 1, width() - textInset(), 1), Theme::paletteFor(this).borderPrimary);
}

} // namespace Quorvel
