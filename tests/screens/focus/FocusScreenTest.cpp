/*
 * Checks the focus screen through its widgets: adding and removing domains, the figures, the
 * autoplay switch and the keyboard order. Input travels from the sheet or a button to the store's
 * focus edits, and the screen redraws from what the store then holds; the tests therefore compare
 * the widgets with the active mode's policy, and for the switch with the state file too. A
 * starting policy has to be given to the fixture's constructor, since it is written before the
 * store starts.
 */
#include "FeatureScreens.h"

#include "core/edits/FocusEdits.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/screens/focus/AddDomainSheet.h"
#include "ui/screens/focus/FocusView.h"

#include <QLineEdit>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

struct FocusScreen : ScreenFixture {
    std::unique_ptr<FocusView> view;

    explicit FocusScreen(const FocusPolicy &policy = {})
    {
        PersistedState library = twoModeLibrary(harness.clock.now());
        library.modes[0].focusPolicy = policy;
        start(library);
        view = show(std::make_unique<FocusView>(store->libraryState(), store->focusEdits()));
    }

    // Looks up the active mode at every call, so a test sees the policy after its last edit or
    // undo.
    const FocusPolicy &policy() const { return store->activeMode().focusPolicy; }

    // The "Добавить домен" button of the allowed (0), blocked (1) or confirm-first (2) card.
    AddDomainSheet *openSheet(int card)
    {
        // The buttons come in the order of the cards, so card serves directly as the index. The
        // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
        const auto buttons = buttonsTitled(view.get(), QStringLiteral("Добавить домен"));
        EXPECT_EQ(buttons.size(), 3);
        buttons.at(card)->click();
        AddDomainSheet *sheet = view->sheet();
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    }

    void type(AddDomainSheet *sheet, const QString &text) { QTest::keyClicks(sheet->field(), text); }

    // Values in card order: allowed, blocked, confirm-first, then the daily limit.
    QStringList figureValues() const
    {
        QStringList values;
        for (const MetricCard *card : shown<MetricCard>(view.get()))
            values.append(card->valueText()->text());
        return values;
    }
};

} // namespace

TEST(FocusScreen, ReturnAddsTheStoresSpellingToTheCardsListAndClosesTheSheet)
{
    FocusScreen screen;
    // Closing may delete the sheet, so it is held by a guarded pointer, and the later check
    // accepts either a deleted or a hidden one.
    QPointer<AddDomainSheet> sheet = screen.openSheet(0);
    EXPECT_EQ(screen.view->editorKind(), FocusRuleKind::allowed);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    screen.type(sheet, QStringLiteral("HTTPS://WWW.Example.COM/a"));
    QTest::keyClick(sheet->field(), Qt::Key_Return);

    EXPECT_EQ(screen.policy().allowedDomains, QStringList { QStringLiteral("www.example.com") });
    EXPECT_TRUE(screen.policy().blockedDomains.isEmpty());
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_FALSE(screen.view->editorKind());
    EXPECT_TRUE(screen.view->newDomain().isEmpty());
    EXPECT_EQ(buttonsNamed(screen.view.get(), QStringLiteral("Удалить www.example.com")).size(), 1);
    EXPECT_EQ(screen.figureValues().front(), QStringLiteral("1"));
}

// The screen hands over what was typed; the store refuses, and the sheet is gone with its text.
TEST(FocusScreen, RefusedInputClosesAndClearsTheSheet)
{
    // One input has a space inside the name and the other is empty; both must get the same
    // refusal.
    for (const QString &typed : { QStringLiteral("exa mple.com"), QString() }) {
        SCOPED_TRACE(typed.toStdString());
        FocusScreen screen;
        QPointer<AddDomainSheet> sheet = screen.openSheet(1);
        screen.type(sheet, typed);
        sheet->addButton()->click();
        EXPECT_EQ(screen.store->toast(), QStringLiteral("Введите корректный домен"));
        EXPECT_TRUE(screen.policy().blockedDomains.isEmpty());
        EXPECT_TRUE(!sheet || !sheet->isVisible());
        EXPECT_TRUE(screen.view->newDomain().isEmpty());
        EXPECT_EQ(shown<QWidget>(screen.view.get()).contains(sheet.data()), false);
    }
}

// The draft lives in the view, not in the sheet, so it survives Escape and fills the next sheet
// opened from the same card. Cancel is the way to drop it.
TEST(FocusScreen, EscapeKeepsTheTextCancelClearsIt)
{
    FocusScreen screen;
    QPointer<AddDomainSheet> sheet = screen.openSheet(1);
    screen.type(sheet, QStringLiteral("news.example"));
    QTest::keyClick(sheet->field(), Qt::Key_Escape);
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_FALSE(screen.view->editorKind());
    EXPECT_EQ(screen.view->newDomain(), QStringLiteral("news.example"));

    sheet = screen.openSheet(1);
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("news.example"));
    sheet->cancelButton()->click();
    EXPECT_TRUE(screen.view->newDomain().isEmpty());
    EXPECT_TRUE(screen.policy().blockedDomains.isEmpty());

    // Opened from another card, the sheet is empty and adds to that card's list.
    sheet = screen.openSheet(0);
    EXPECT_TRUE(sheet->field()->text().isEmpty());
    screen.type(sheet, QStringLiteral("docs.example"));
    // The keypad's Enter is a different key from Return, and it goes to the sheet itself here, so
    // adding must not depend on the field receiving it.
    QTest::keyClick(sheet, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(screen.policy().allowedDomains, QStringList { QStringLiteral("docs.example") });
    EXPECT_TRUE(screen.policy().blockedDomains.isEmpty());
}

TEST(FocusScreen, RemovalTakesEveryEqualEntryOfThatCardOnly)
{
    FocusPolicy policy;
    policy.allowedDomains = { QStringLiteral("a.example"), QStringLiteral("b.example"), QStringLiteral("a.example") };
    policy.blockedDomains = { QStringLiteral("a.example") };
    FocusScreen screen(policy);
    const auto removes = buttonsNamed(screen.view.get(), QStringLiteral("Удалить a.example"));
    // Two of these buttons belong to the duplicate entries of the allowed card and the third to
    // the blocked card. One click on the first removes both duplicates, since removal goes by
    // value and not by row, and leaves one button.
    ASSERT_EQ(removes.size(), 3);
    removes.front()->click();
    EXPECT_EQ(screen.policy().allowedDomains, QStringList { QStringLiteral("b.example") });
    EXPECT_EQ(screen.policy().blockedDomains, QStringList { QStringLiteral("a.example") });
    EXPECT_EQ(buttonsNamed(screen.view.get(), QStringLiteral("Удалить a.example")).size(), 1);
    // Allowed and blocked still hold one entry each, so only the confirm-first card reads "Нет
    // правил".
    EXPECT_EQ(texts(screen.view.get()).count(QStringLiteral("Нет правил")), 1);
}

TEST(FocusScreen, FiguresCountWithPluralsAndShowTheLimit)
{
    // Russian plurals go by the last digits, with 11 to 14 as exceptions: 21 takes the form of 1,
    // while 11 and 111 take the form of 5.
    const struct {
        int count;
        QString phrase;
    } counts[] = {
        { 0, QStringLiteral("0 доменов") },
        { 1, QStringLiteral("1 домен") },
        { 2, QStringLiteral("2 домена") },
        { 5, QStringLiteral("5 доменов") },
        { 11, QStringLiteral("11 доменов") },
        { 21, QStringLiteral("21 домен") },
        { 111, QStringLiteral("111 доменов") },
    };
    // No limit and a limit of zero are different settings: the first reads "Выкл.", the second "0
    // мин".
    const std::optional<qint64> limits[] = { std::nullopt, 0, 90 };
    const QString limitTexts[] = { QStringLiteral("Выкл."), QStringLiteral("0 мин"), QStringLiteral("90 мин") };
    for (size_t index = 0; index < std::size(counts); ++index) {
        SCOPED_TRACE(counts[index].count);
        FocusPolicy policy;
        for (int domain = 0; domain < counts[index].count; ++domain)
            policy.confirmDomains.append(QStringLiteral("d%1.example").arg(domain));
        // Two cards get the same list and the blocked one stays empty, so the figures must read
        // number, 0, number.
        policy.allowedDomains = policy.confirmDomains;
        // The limits rotate with the index: counts 0, 5 and 111 have none, 1 and 11 have 0
        // minutes, 2 and 21 have 90.
        policy.dailyLimitMinutes = limits[index % 3];
        FocusScreen screen(policy);
        const QString number = QString::number(counts[index].count);
        EXPECT_EQ(screen.figureValues(), (QStringList { number, QStringLiteral("0"), number, limitTexts[index % 3] }));
        EXPECT_TRUE(showsText(screen.view.get(), counts[index].phrase + QStringLiteral(" в «Работа»")));
        EXPECT_TRUE(showsText(screen.view.get(), counts[index].phrase));
        // With domains only the blocked card is empty; with a count of 0 all three are.
        EXPECT_EQ(texts(screen.view.get()).count(QStringLiteral("Нет правил")), counts[index].count ? 1 : 3);
    }
}

// The switch writes only when flipped; otherwise it shows what the store holds.
TEST(FocusScreen, TheAutoplaySwitchFollowsTheStore)
{
    FocusScreen screen;
    QuorvelSwitch *autoplay = shown<QuorvelSwitch>(screen.view.get()).value(0);
    ASSERT_NE(autoplay, nullptr);
    EXPECT_FALSE(autoplay->isChecked());
    QTest::mouseClick(autoplay, Qt::LeftButton);
    EXPECT_TRUE(screen.policy().disableAutoplay);
    EXPECT_TRUE(autoplay->isChecked());
    // Flipping the switch has to reach the disk as well, with no separate save.
    EXPECT_TRUE(readStateFile().modes[0].focusPolicy.disableAutoplay);

    screen.store->undo();
    EXPECT_FALSE(autoplay->isChecked());
    // Redrawing set it quietly: nothing new reached the store.
    EXPECT_FALSE(screen.policy().disableAutoplay);
    EXPECT_FALSE(readStateFile().modes[0].focusPolicy.disableAutoplay);
}

// Rows drawn after a change take their place in reading order for the keyboard, before their
// card's add button and the switch.
TEST(FocusScreen, TabOrderFollowsReadingOrderAfterARedraw)
{
    FocusPolicy policy;
    policy.allowedDomains = { QStringLiteral("a.example") };
    FocusScreen screen(policy);
    // The edit goes straight to the store, so the new row comes from a redraw of a screen already
    // shown, after the other controls exist.
    screen.store->focusEdits().addDomain(QStringLiteral("b.example"), FocusRuleKind::blocked);
    const QList<QuorvelButton *> adds = buttonsTitled(screen.view.get(), QStringLiteral("Добавить домен"));
    // The confirm-first card has no rows, so its add button follows the blocked card's directly,
    // and the switch comes last.
    const QList<QWidget *> expected { buttonsNamed(screen.view.get(), QStringLiteral("Удалить a.example")).value(0),
        adds[0], buttonsNamed(screen.view.get(), QStringLiteral("Удалить b.example")).value(0), adds[1], adds[2],
        shown<QuorvelSwitch>(screen.view.get()).value(0) };
    // A missing button would be null here, and the walk below follows pointers starting from the
    // first one.
    ASSERT_FALSE(expected.contains(nullptr));
    QList<QWidget *> order;
    QWidget *each = expected.front();
    do {
        // Other widgets in the chain are passed over, but an expected control that Tab cannot
        // reach is left out too, so the comparison fails for it.
        if (expected.contains(each) && each->focusPolicy() & Qt::TabFocus)
            order.append(each);
        // The focus chain is a ring, so the walk comes back to its first widget and ends there.
        each = each->nextInFocusChain();
    } while (each != expected.front());
    EXPECT_EQ(order, expected);
}
