#include "WizardScreen.h"

#include "storage/FilePanelService.h"
#include "ui/design/IconButton.h"
#include "ui/design/KeyboardFocus.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/onboarding/OnboardingBehaviorStep.h"
#include "ui/onboarding/OnboardingProfileSteps.h"
#include "ui/onboarding/OnboardingReviewModeCard.h"
#include "ui/onboarding/OnboardingReviewStep.h"
#include "ui/onboarding/OnboardingServicesSection.h"
#include "ui/onboarding/OnboardingWorkspaceStep.h"
#include "ui/shell/ShellNotices.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Whether the control draws its focus ring, which only focus from the keyboard shows.
bool showsRing(const QWidget *control)
{
    for (const QObject *child : control->children()) {
        if (const auto *focus = dynamic_cast<const KeyboardFocus *>(child))
            return focus->shows();
    }
    return false;
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// Focus as Tab puts it, then Return.
void pressReturnOn(QWidget *control)
{
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus()) << control->metaObject()->className();
    QTest::keyClick(control, Qt::Key_Return);
}

qreal footerOpacity(QWidget *button)
{
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(button->graphicsEffect());
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

} // namespace

// Return presses the focused button, as everywhere in the application; it goes on only from a field,
// a card that Space chooses, or the page.
TEST(OnboardingKeyboard, ReturnPressesTheFocusedButton)
{
    WizardScreen screen;
    ScriptedFilePanelService panels;
    TableCapture capture;
    capture.answers.append(QList<ChromeWindowSnapshot> {
        { QStringLiteral("1"), 1, { webTab(QStringLiteral("A"), QStringLiteral("https://a.example/")) } } });
    screen.services.capture = &capture;
    screen.services.filePanels = &panels;
    screen.open();
    const auto settle = [&] { screen.harness.clock.advance(OnboardingWizard::transitionLock); };
    screen.walkTo(2);

    pressReturnOn(screen.view()->backButton());
    EXPECT_EQ(screen.wizard().step(), 1) << "\"Назад\" goes back";
    settle();
    pressReturnOn(screen.view()->rail()->row(0));
    EXPECT_EQ(screen.wizard().step(), 0) << "a reached rail row jumps to its step";
    settle();
    pressReturnOn(screen.view()->primaryButton());
    EXPECT_EQ(screen.wizard().step(), 1);
    settle();

    screen.walkTo(3);
    auto *workspace = screen.step<WorkspaceStep>();
    ASSERT_TRUE(workspace);
    ServicesSection *services = workspace->services();
    type(services->customName(), QStringLiteral("CRM"));
    type(services->customURL(), QStringLiteral("https://crm.example.com"));
    ASSERT_TRUE(services->addButton()->isEnabled());
    pressReturnOn(services->addButton());
    EXPECT_EQ(screen.wizard().step(), 3);
    ASSERT_EQ(screen.wizard().answers().customServices.size(), 1) << "\"Добавить\" adds";
    EXPECT_EQ(screen.wizard().answers().customServices[0].title, QStringLiteral("CRM"));

    pressReturnOn(services->logoButton());
    EXPECT_EQ(screen.wizard().step(), 3);
    EXPECT_EQ(panels.shownPanels.size(), 1) << "\"Логотип\" asks for a picture";

    ASSERT_TRUE(workspace->scanButton()->isEnabled());
    pressReturnOn(workspace->scanButton());
    EXPECT_EQ(screen.wizard().step(), 3);
    EXPECT_EQ(capture.captures, 1) << "\"Найти окна\" looks for the windows";

    // A field goes on.
    pressReturnOn(services->searchField());
    EXPECT_EQ(screen.wizard().step(), 4);
    settle();

    // On the last step a focused × drops its mode and does not finish.
    screen.walkTo(5);
    auto *review = screen.step<ReviewStep>();
    ASSERT_TRUE(review);
    const qsizetype modes = screen.wizard().answers().previewModes.size();
    ASSERT_GT(modes, 1);
    pressReturnOn(review->modeCards().front()->removeButton());
    EXPECT_EQ(screen.wizard().answers().previewModes.size(), modes - 1);
    EXPECT_FALSE(screen.wizard().isFinishing());
    EXPECT_EQ(screen.harness.preferences.value(PreferenceKeys::onboardingVersion), 0);
}

// After a step change, by the keyboard or by the pointer, focus stands on the new step's first
// control, never on the rail; its ring shows after the keyboard only. A footer button pressed from
// the keyboard keeps the keyboard instead, so that pressing it again goes on the same way. The
// footer keeps its look while the step moves.
TEST(OnboardingKeyboard, AStepChangeFocusesTheNewStepsFirstControlOrTheFooterButtonThatMadeIt)
{
    WizardScreen screen;
    screen.open();
    QuorvelButton *back = screen.view()->backButton();
    QuorvelButton *primary = screen.view()->primaryButton();
    const auto settle = [&] { screen.harness.clock.advance(OnboardingWizard::transitionLock); };
    const auto expectInStep = [&](const char *how) {
        SCOPED_TRACE(how);
        QWidget *focus = focused();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(screen.view()->currentStep()->isAncestorOf(focus)) << focus->metaObject()->className();
        EXPECT_FALSE(screen.view()->rail()->isAncestorOf(focus));
    };

    // Return on a card of the first step (Space chooses it).
    auto *setup = screen.step<SetupMethodStep>();
    ASSERT_TRUE(setup);
    pressReturnOn(setup->methodCard(OnboardingPath::automatic));
    ASSERT_EQ(screen.wizard().step(), 1);
    ASSERT_TRUE(screen.wizard().isTransitioning());
    EXPECT_TRUE(primary->isEnabled());
    EXPECT_TRUE(back->isEnabled());
    EXPECT_EQ(footerOpacity(primary), 1.0);
    EXPECT_EQ(footerOpacity(back), 1.0);
    auto *goals = screen.step<GoalsStep>();
    ASSERT_TRUE(goals);
    EXPECT_EQ(focused(), goals->cards().front().second);
    EXPECT_TRUE(showsRing(focused()));
    settle();

    // "Продолжить" clicked.
    QTest::mouseClick(primary, Qt::LeftButton);
    ASSERT_EQ(screen.wizard().step(), 2);
    expectInStep("after a click on \"Продолжить\"");
    EXPECT_FALSE(showsRing(focused()));
    EXPECT_EQ(footerOpacity(primary), 1.0);
    settle();

    // "Назад" from the keyboard, then a rail row clicked.
    pressReturnOn(back);
    ASSERT_EQ(screen.wizard().step(), 1);
    EXPECT_EQ(focused(), back);
    EXPECT_TRUE(showsRing(focused()));
    settle();
    QTest::mouseClick(screen.view()->rail()->row(0), Qt::LeftButton);
    ASSERT_EQ(screen.wizard().step(), 0);
    EXPECT_EQ(focused(), screen.step<SetupMethodStep>()->methodCard(OnboardingPath::automatic));
    EXPECT_FALSE(showsRing(focused()));
    settle();

    // Space on a focused "Продолжить" (the button clicks itself) up to the behaviour step, and
    // Space again goes on.
    screen.walkTo(3);
    primary->setFocus(Qt::TabFocusReason);
    QTest::keyClick(primary, Qt::Key_Space);
    ASSERT_EQ(screen.wizard().step(), 4);
    EXPECT_EQ(focused(), primary);
    EXPECT_TRUE(showsRing(focused()));
    settle();
    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_EQ(screen.wizard().step(), 5);
}

// "Назад" pressed again and again from the keyboard walks back step by step and never chooses
// anything on the way (a goal card under the keyboard would toggle); on the first step, where there
// is no going back, the keyboard moves to "Продолжить".
TEST(OnboardingKeyboard, SpaceOnBackGoesBackStepByStep)
{
    WizardScreen screen;
    screen.open();
    screen.walkTo(3);
    const OnboardingDraft before = screen.wizard().answers();
    QuorvelButton *back = screen.view()->backButton();
    screen.harness.clock.advance(OnboardingWizard::transitionLock);
    back->setFocus(Qt::TabFocusReason);
    for (const int step : { 2, 1, 0 }) {
        QTest::keyClick(focused(), Qt::Key_Space);
        ASSERT_EQ(screen.wizard().step(), step);
        screen.harness.clock.advance(OnboardingWizard::transitionLock);
    }
    EXPECT_EQ(focused(), screen.view()->primaryButton());
    EXPECT_TRUE(showsRing(focused()));
    EXPECT_EQ(screen.wizard().answers().goals, before.goals);
    EXPECT_EQ(screen.wizard().answers().path, before.path);
}

// Tab reaches every control of the behaviour step in the order it shows them, the appearance and
// motion choices included, then leaves for the footer.
TEST(OnboardingKeyboard, TabWalksTheBehaviourStep)
{
    WizardScreen screen;
    screen.open();
    screen.walkTo(4);
    auto *behaviour = screen.step<BehaviorStep>();
    ASSERT_TRUE(behaviour);
    QList<QWidget *> expected { behaviour->strategyPicker(), behaviour->sleepPicker() };
    QList<QWidget *> walked;
    QWidget *start = behaviour->strategyPicker();
    start->setFocus(Qt::TabFocusReason);
    for (int press = 0; press < 40 && behaviour->isAncestorOf(focused()); ++press) {
        walked.append(focused());
        QTest::keyClick(focused(), Qt::Key_Tab);
    }
    EXPECT_FALSE(behaviour->isAncestorOf(focused())) << "Tab leaves the step";
    const auto at = [&](const QWidget *control) { return walked.indexOf(const_cast<QWidget *>(control)); };
    EXPECT_EQ(at(behaviour->strategyPicker()), 0);
    EXPECT_EQ(at(behaviour->sleepPicker()), 1);
    qsizetype previous = at(behaviour->sleepPicker());
    for (const QList<OnboardingPressable *> &row : { behaviour->appearanceChoices(), behaviour->motionChoices() }) {
        for (OnboardingPressable *choice : row) {
            SCOPED_TRACE(choice->text().toStdString());
            EXPECT_GT(at(choice), previous);
            previous = std::max(previous, at(choice));
        }
    }
    EXPECT_GT(at(behaviour->toolbarRow()->toggle()), previous);
    EXPECT_GT(at(behaviour->scaleSlider()), at(behaviour->opacitySlider()));
    for (QWidget *control : walked)
        EXPECT_EQ(walked.count(control), 1) << control->metaObject()->className();
}

// The window holds the wizard at its least size; at that size the keep path's closing message stands
// on one line in its one-line capsule.
TEST(OnboardingWindow, TheWizardKeepsItsLeastSizeAndTheClosingMessageFits)
{
    WizardScreen screen;
    screen.open(storedLibrary(QDateTime::currentDateTimeUtc()));
    QCoreApplication::sendPostedEvents(screen.shell.get(), QEvent::LayoutRequest);
    const QSize least = screen.view()->minimumSizeHint();
    EXPECT_EQ(screen.shell->minimumSizeHint(), least);
    screen.shell->resize(QSize(600, 400));
    EXPECT_EQ(screen.shell->size(), least);

    screen.wizard().setPath(OnboardingPath::keepExisting);
    screen.walkTo(5);
    screen.view()->primaryButton()->click();
    // The completion awaits the library's save on the store's writer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.shell->state() == MainShellView::State::working; }));
    ASSERT_EQ(screen.store->toast(), QStringLiteral("Текущая библиотека сохранена"));
    ToastView *toast = screen.shell->toastView();
    auto *label = toast->findChild<QLabel *>();
    ASSERT_TRUE(label);
    toast->layout()->activate();
    const int line = label->fontMetrics().height();
    EXPECT_EQ(label->heightForWidth(label->width()), line) << "the text breaks at " << label->width();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_EQ(toast->height(), line + 20);
}
