/*
 * Draws the active mode's focus policy as four figures, three domain lists and an autoplay switch.
 * Data runs in a circle: a click calls FocusEdits, the library's stateChanged signal runs
 * redraw(), and redraw() reads the policy afresh and hands each list to fillRows(), which rebuilds
 * just the lists that changed. Adding a domain goes through a sheet, whose text and target list
 * are held here so that the text can outlive the sheet. The constructor must have built all cards
 * before its first redraw().
 */
#include "ui/screens/focus/FocusView.h"

#include "core/edits/FocusEdits.h"
#include "core/library/LibraryState.h"
#include "model/BoundedText.h"
#include "model/RussianText.h"
#include "ui/design/AdaptiveGridLayout.h"
#include "ui/design/MetricCard.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/ScreenParts.h"
#include "ui/screens/focus/AddDomainSheet.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Quorvel {

FocusView::FocusView(LibraryState &library, FocusEdits &focus, QWidget *parent)
    : FeaturePage(QStringLiteral("Фокус"),
        QStringLiteral("Границы внимания для каждого режима, а не тотальная блокировка."), parent)
    , m_library(library)
    , m_focus(focus)
    , m_lists { { { FocusRuleKind::allowed, QStringLiteral("checkmark"), nullptr, nullptr, {}, {}, false },
          { FocusRuleKind::blocked, QStringLiteral("xmark"), nullptr, nullptr, {}, {}, false },
          { FocusRuleKind::confirm, QStringLiteral("questionmark"), nullptr, nullptr, {}, {}, false } } }
{
    // Side by side while they fit, two by two in a narrow window.
    auto *figures = new AdaptiveGridLayout(140, AdaptiveGridLayout::unbounded, 16);
    figures->setMaximumColumns(4);
    figures->setBalanced(true);
    const std::array<std::pair<QString, QString>, 4> captions { {
        { QStringLiteral("Разрешено"), QString() },
        { QStringLiteral("Заблокировано"), QStringLiteral("не открываются и во фреймах") },
        { QStringLiteral("С подтверждением"), QString() },
        { QStringLiteral("Дневной лимит"), QStringLiteral("настраивается в параметрах режима") },
    } };
    // The position gives each figure its meaning: redraw() writes allowed to 0, blocked to 1,
    // confirm to 2 and the daily limit to 3, so a reordered caption would stand over the wrong
    // number.
    for (size_t index = 0; index < captions.size(); ++index) {
        m_figures[index] = new MetricCard(captions[index].first, QStringLiteral("0"), captions[index].second);
        figures->addWidget(m_figures[index]);
    }
    contentLayout()->addLayout(figures);

    // The three lists share the row; where they cannot each show their heading, the third goes below.
    auto *lists = new AdaptiveGridLayout(200, AdaptiveGridLayout::unbounded, 16);
    lists->setMaximumColumns(3);
    const std::array<QString, 3> titles { QStringLiteral("Разрешённые сайты"), QStringLiteral("Заблокированные сайты"),
        QStringLiteral("С подтверждением") };
    // Titles match m_lists by position. The cards are passed by reference because buildListCard()
    // stores the row layout and the add button in them, and redraw() uses both.
    for (size_t index = 0; index < m_lists.size(); ++index)
        lists->addWidget(buildListCard(m_lists[index], titles[index]));
    contentLayout()->addLayout(lists);

    auto *autoplayCard = new SurfaceCard(24);
    auto *autoplayRow = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    texts->addWidget(new TokenLabel(QStringLiteral("Отключить автовоспроизведение"),
        QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary));
    auto *detail = new TokenLabel(QStringLiteral("Применяется сценарий браузерного коннектора для этого режима."),
        QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    autoplayRow->addLayout(texts, 1);
    m_autoplay = new QuorvelSwitch(QStringLiteral("Отключить автовоспроизведение"));
    autoplayRow->addWidget(m_autoplay, 0, Qt::AlignVCenter);
    autoplayCard->contentLayout()->addLayout(autoplayRow);
    contentLayout()->addWidget(autoplayCard);
    // Only the user's flip reaches the store; the switch then shows whatever the store holds.
    connect(m_autoplay, &QAbstractButton::clicked, this, [this](bool checked) {
        // The switch has already flipped itself when clicked arrives, so redraw() is called even
        // if the store did not change, to bring the switch back to the stored value. setChecked()
        // does not emit clicked, so this cannot loop.
        m_focus.setAutoplayDisabled(checked);
        redraw();
    });

    connect(&m_library, &LibraryState::stateChanged, this, &FocusView::redraw);
    redraw();
}

QWidget *FocusView::buildListCard(ListCard &card, const QString &title)
{
    auto *surface = new SurfaceCard(24);
    surface->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    QVBoxLayout *column = surface->contentLayout();
    column->setSpacing(14);
    // The heading has to contain a TokenLabel, since the one found is used directly.
    auto *heading = new SectionHeading(title, std::nullopt);
    // Alone on its line, the title breaks between words in a narrow card rather than widening it.
    heading->findChild<TokenLabel *>()->setWordWrap(true);
    column->addWidget(heading);
    card.rows = new QVBoxLayout;
    card.rows->setSpacing(6);
    column->addLayout(card.rows);
    auto *add = new QuorvelButton(QStringLiteral("Добавить домен"), QuorvelButton::Kind::secondary);
    add->setAccessibleDescription(title);
    column->addWidget(add, 0, Qt::AlignLeft);
    card.add = add;
    const FocusRuleKind kind = card.kind;
    connect(add, &QAbstractButton::clicked, this, [this, kind] { openSheet(kind); });
    return surface;
}

void FocusView::redraw()
{
    const WorkMode &mode = m_library.activeMode();
    const FocusPolicy &policy = mode.focusPolicy;
    const auto count = [](const QStringList &list) { return QString::number(list.size()); };
    m_figures[0]->setValue(count(policy.allowedDomains));
    // The allowed and confirm details depend on the count and are set on each draw; the other two
    // figures keep the details from the constructor.
    m_figures[0]->setDetail(RussianText::domains(policy.allowedDomains.size()) + QStringLiteral(" в «")
        + boundedText(mode.name) + QStringLiteral("»"));
    m_figures[1]->setValue(count(policy.blockedDomains));
    m_figures[2]->setValue(count(policy.confirmDomains));
    m_figures[2]->setDetail(RussianText::domains(policy.confirmDomains.size()));
    // An unset limit reads "Выкл."; a set one shows its number, so 45 gives "45 мин" and 0 would
    // still give "0 мин".
    m_figures[3]->setValue(policy.dailyLimitMinutes
            ? QString::number(*policy.dailyLimitMinutes) + QStringLiteral(" мин")
            : QStringLiteral("Выкл."));
    for (ListCard &card : m_lists)
        fillRows(card, policy.domains(card.kind));
    m_autoplay->setChecked(policy.disableAutoplay);
    // Runs after fillRows(), which may have replaced the remove buttons. Focus goes through one
    // card's remove buttons, then its add button, then the next card, and ends at the switch: with
    // two allowed domains and the other lists empty that is two removes, three adds and the
    // switch, six stops.
    QList<QWidget *> order;
    for (const ListCard &card : m_lists)
        order << card.removes << card.add;
    order << m_autoplay;
    chainTabOrder(order);
}

void FocusView::fillRows(ListCard &card, const QStringList &domains)
{
    // An unchanged list keeps its row widgets, and with them the keyboard focus, when something
    // else in the library changes. The drawn flag covers the first call: shown starts empty, so an
    // empty list would otherwise count as already drawn and "Нет правил" would not appear.
    if (card.drawn && card.shown == domains)
        return;
    card.drawn = true;
    card.shown = domains;
    discardLayoutItems(card.rows);
    // These pointers belong to the rows just discarded, and redraw() would chain them into the tab
    // order.
    card.removes.clear();
    if (domains.isEmpty()) {
        card.rows->addWidget(new TokenLabel(
            QStringLiteral("Нет правил"), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::tertiary));
        return;
    }
    const FocusRuleKind kind = card.kind;
    for (const QString &domain : domains) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new SymbolGlyph(card.icon, 12, &QuorvelPalette::textSecondary), 0, Qt::AlignVCenter);
        line->addWidget(new ElidedLabel(domain, QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::primary), 1);
        auto *remove = new PlainSymbolButton(QStringLiteral("xmark"), QStringLiteral("Удалить ") + domain);
        line->addWidget(remove, 0, Qt::AlignVCenter);
        card.removes.append(remove);
        // The row removes the domain exactly as stored, from its own card's list.
        connect(remove, &QAbstractButton::clicked, this, [this, domain, kind] { m_focus.removeDomain(domain, kind); });
        card.rows->addWidget(row);
    }
}

void FocusView::openSheet(FocusRuleKind kind)
{
    // One sheet at a time: a second request is ignored and leaves the open sheet's target list as
    // it was.
    if (m_sheet)
        return;
    // The target list is chosen anew for each sheet, but the text is shared by all three lists. If
    // "example.com" is typed for the allowed list and the sheet dismissed with Escape, opening the
    // blocked list's sheet shows "example.com" again, and adding it then blocks it.
    m_editorKind = kind;
    m_sheet = new AddDomainSheet(m_newDomain, this);
    connect(m_sheet, &AddDomainSheet::textEdited, this, [this](const QString &text) { m_newDomain = text; });
    connect(m_sheet, &AddDomainSheet::addRequested, this, [this] {
        // The kind was set when the sheet opened and is cleared by each way of closing. The text
        // is dropped after the call whatever the store made of it, so the next sheet starts empty.
        if (m_editorKind)
            m_focus.addDomain(m_newDomain, *m_editorKind);
        m_newDomain.clear();
        m_editorKind.reset();
    });
    connect(m_sheet, &AddDomainSheet::cancelRequested, this, [this] {
        m_newDomain.clear();
        m_editorKind.reset();
    });
    // Closed another way: the text stays for the next opening.
    connect(m_sheet, &AddDomainSheet::dismissed, this, [this] { m_editorKind.reset(); });
    // The sheet deletes itself later; a new one may open as soon as this one has closed.
    connect(m_sheet, &QDialog::finished, this, [this] { m_sheet.clear(); });
    // open() returns at once, so the answer arrives through the connections above, which have to
    // be in place by now.
    m_sheet->open();
    m_sheet->field()->setFocus();
}

} // namespace Quorvel
