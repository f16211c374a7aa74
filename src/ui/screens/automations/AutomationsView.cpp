/*
 * Lists the automation rules and passes the user's changes to the engine. Data flows one way: a
 * row's signal reaches toggle() or remove(), which call the engine, and the library's stateChanged
 * brings reload(), which renews the count and syncs the rows by rule id. The page keeps no rule
 * list of its own and reads the library's state each time. New rules come from an editor dialog,
 * which gets the same library and engine.
 */
#include "ui/screens/automations/AutomationsView.h"

#include "core/library/LibraryState.h"
#include "core/runtime/AutomationEngine.h"
#include "model/RussianText.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/automations/AutomationRow.h"
#include "ui/screens/automations/RuleMenuButton.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Counts only the rules that are switched on; the total is not shown.
QString activeText(const QList<AutomationRule> &rules)
{
    const auto on
        = std::count_if(rules.cbegin(), rules.cend(), [](const AutomationRule &rule) { return rule.enabled; });
    return QStringLiteral("Активно: ") + RussianText::rules(on);
}

SurfaceCard *noticeCard()
{
    auto *card = new SurfaceCard(24);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(
        new SymbolGlyph(QStringLiteral("bell.badge"), 20, &QuorvelPalette::textPrimary), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new TokenLabel(QStringLiteral("Автоматическое переключение контекста всегда заметно"),
        QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary);
    auto *detail = new TokenLabel(
        QStringLiteral("Правила времени и встреч предлагают переключение, но не меняют браузер незаметно."),
        QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary);
    title->setWordWrap(true);
    detail->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

} // namespace

// m_list has to stay declared before m_rows, since members are initialised in declaration order
// and the rows take their layout from the card.
AutomationsView::AutomationsView(
    LibraryState &library, AutomationEngine &automations, const IdleTime *idleTime, QWidget *parent)
    : FeaturePage(QStringLiteral("Автоматизации"),
        QStringLiteral("Понятные правила, которые помогают без неожиданных действий."), parent)
    , m_library(library)
    , m_automations(automations)
    , m_idleTime(idleTime)
    , m_pill(new StatusPill(activeText(library.state().automations), QStringLiteral("bolt.fill"), true))
    , m_newRule(new QuorvelButton(QStringLiteral("Новое правило"), QuorvelButton::Kind::primary))
    , m_list(new SurfaceCard(0))
    , m_rows(m_list->contentLayout(), [this] { return makeRow(); })
{
    m_newRule->setSymbol(QStringLiteral("plus"));
    auto *header = new QHBoxLayout;
    header->addWidget(m_pill, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_newRule, 0, Qt::AlignVCenter);
    m_list->setAccessibleName(QStringLiteral("Правила"));

    QVBoxLayout *content = contentLayout();
    content->setSpacing(20);
    content->addLayout(header);
    content->addWidget(m_list);
    content->addWidget(noticeCard());

    connect(m_newRule, &QAbstractButton::clicked, this, &AutomationsView::openEditor);
    // The first fill is made by hand, as the signal tells only of later changes.
    reload();
    connect(&m_library, &LibraryState::stateChanged, this, &AutomationsView::reload);
}

void AutomationsView::openEditor()
{
    // A closed editor lingers, hidden, until its deletion comes round; a click meanwhile is for a
    // fresh one, which takes its place here while the old one goes by itself.
    if (m_editor && m_editor->isVisible())
        return;
    // The page is the editor's parent, and m_editor is a QPointer, so it turns null once the
    // dialog is deleted and the visibility test above never meets a dangling pointer.
    m_editor = new AutomationEditorView(m_library, m_automations, this, m_idleTime);
    m_editor->open();
}

AutomationRow *AutomationsView::makeRow()
{
    auto *row = new AutomationRow(m_list);
    // The row is passed along with the id because toggle() may have to put its switch back.
    connect(row, &AutomationRow::toggleRequested, this, [this, row](const QUuid &ruleID) { toggle(row, ruleID); });
    connect(row, &AutomationRow::deleteRequested, this, &AutomationsView::remove);
    return row;
}

void AutomationsView::reload()
{
    const QList<AutomationRule> &rules = m_library.state().automations;
    m_pill->setTitle(activeText(rules));
    // The keys are in the same order as the rules, so the index given to the callback below also
    // finds the rule.
    QList<QUuid> keys;
    keys.reserve(rules.size());
    for (const AutomationRule &rule : rules)
        keys.append(rule.id);
    // Every row but the last gets a divider: of three rules, indexes 0 and 1 have one and index 2
    // has none. A row's divider can therefore change when a neighbour is added or removed, even if
    // its own rule did not.
    m_rows.sync(
        keys, [&](AutomationRow *row, qsizetype index) { row->present(rules[index], index < rules.size() - 1); });
}

void AutomationsView::toggle(AutomationRow *row, const QUuid &ruleID)
{
    // If the engine publishes during the call, reload() runs inside it and the row may be gone on
    // return; the guard then reads null.
    QPointer<AutomationRow> guard = row;
    m_automations.toggle(ruleID);
    if (!guard)
        return;
    // The switch moved by itself when clicked; it shows the stored value again, also when the rule
    // has gone meanwhile and nothing was published.
    const QList<AutomationRule> &rules = m_library.state().automations;
    const auto found
        = std::find_if(rules.cbegin(), rules.cend(), [&](const AutomationRule &rule) { return rule.id == ruleID; });
    // For a rule no longer in the library, the value the row was last given stands in.
    const bool stored = found != rules.cend() ? found->enabled : guard->rule().enabled;
    // setChecked() does not emit clicked(), so correcting the switch cannot start another toggle.
    if (guard->enabledSwitch()->isChecked() != stored)
        guard->enabledSwitch()->setChecked(stored);
}

void AutomationsView::remove(const QUuid &ruleID)
{
    // The row is left alone here; it goes when the library publishes a list without the rule.
    m_automations.remove(ruleID);
}

} // namespace Quorvel
