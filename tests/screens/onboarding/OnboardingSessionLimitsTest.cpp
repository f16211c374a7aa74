// The steps as the desktop session allows them: the toolbar offered and named only where it can
// appear, and a word about the mode keys where the session has none.

#include "ScopedEnvironment.h"
#include "SessionKeys.h"
#include "WizardScreen.h"

#include "platform/Preferences.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/TokenLabel.h"
#include "ui/onboarding/OnboardingBehaviorStep.h"
#include "ui/onboarding/OnboardingComponents.h"
#include "ui/onboarding/OnboardingWorkspaceStep.h"

using namespace Quorvel;
using namespace QuorvelTest;

TEST(OnboardingSessionLimits, TheBehaviourStepSaysWhatTheSessionCannotDo)
{
    const ScopedEnvironment wayland("XDG_SESSION_TYPE", "wayland");
    SessionKeys keys;
    WizardScreen screen;
    screen.globalKeys = &keys;
    screen.harness.preferences.setValue(PreferenceKeys::toolbarEnabled, true);
    screen.open();
    screen.walkTo(4);
    auto *behavior = screen.step<BehaviorStep>();
    ASSERT_TRUE(behavior);

    // The toolbar: off, disabled, with the reason, its settings out of sight; clicking changes nothing.
    EXPECT_FALSE(behavior->toolbarRow()->isEnabled());
    EXPECT_FALSE(behavior->toolbarRow()->toggle()->isChecked());
    EXPECT_FALSE(behavior->toolbarDetails()->isVisibleTo(behavior));
    QStringList rowTexts;
    for (const TokenLabel *label : behavior->toolbarRow()->findChildren<TokenLabel *>())
        rowTexts.append(label->text());
    EXPECT_TRUE(rowTexts.join(u'\n').contains(QStringLiteral("Недоступна в сеансе Wayland")))
        << rowTexts.join(u'\n').toStdString();
    QTest::mouseClick(behavior->toolbarRow(), Qt::LeftButton);
    EXPECT_TRUE(screen.harness.preferences.value(PreferenceKeys::toolbarEnabled)) << "kept for another session";

    // The keys: nothing said while the desktop is asked, the note once it has none, gone if it has.
    EXPECT_FALSE(behavior->hotKeysNote()->isVisibleTo(behavior));
    keys.answer(GlobalKeys::Availability::unavailable);
    EXPECT_TRUE(behavior->hotKeysNote()->isVisibleTo(behavior));
    keys.answer(GlobalKeys::Availability::available);
    EXPECT_FALSE(behavior->hotKeysNote()->isVisibleTo(behavior));
}

// Keeping the library, the workspace step points to the next one for what can still change: the
// toolbar only in a session where the next step offers it.
TEST(OnboardingSessionLimits, KeepingTheLibraryNamesTheToolbarOnlyWhereItCanAppear)
{
    const struct {
        const char *session;
        bool toolbarNamed;
    } cases[] = { { "x11", true }, { "wayland", false } };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.session);
        const ScopedEnvironment session("XDG_SESSION_TYPE", each.session);
        WizardScreen screen;
        screen.open(storedLibrary(QDateTime::currentDateTimeUtc()));
        screen.wizard().setPath(OnboardingPath::keepExisting);
        screen.walkTo(4);
        screen.wizard().jump(3);
        QCoreApplication::processEvents();
        auto *workspace = screen.step<WorkspaceStep>();
        ASSERT_TRUE(workspace);
        QString hint;
        for (const TokenLabel *label : workspace->findChildren<TokenLabel *>()) {
            if (label->text().contains(QStringLiteral("на следующем шаге")))
                hint = label->text();
        }
        ASSERT_FALSE(hint.isEmpty());
        EXPECT_EQ(hint.contains(QStringLiteral("панель")), each.toolbarNamed) << hint.toStdString();
    }
}
