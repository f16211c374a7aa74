/*
 * Compares pictures of painted controls at rest and under focus given for different reasons. Each
 * control is sized, shown and grabbed once without focus, and that picture is the reference for
 * every later grab, so nothing but the focus may change its look in between.
 */
#include "DesignFixture.h"

#include "ui/onboarding/OnboardingComponents.h"
#include "ui/screens/common/MenuTextButton.h"
#include "ui/screens/common/ScreenParts.h"
#include "ui/screens/inbox/InboxRows.h"
#include "ui/screens/session/SessionTabRow.h"
#include "ui/settings/SegmentedPicker.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace Quorvel;

namespace {

// The painted buttons of the screens, the settings and the wizard ring only for focus that came
// from the keyboard: a click, or the focus a window hands back when it becomes active, leaves them
// looking as they did, while Tab rings them.
TEST(ClickFocus, PaintedControlsRingOnlyForKeyboardFocus)
{
    DesignFixture fixture;
    QWidget *window = fixture.window.get();
    window->resize(480, 240);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    // Only an active window gives its child real keyboard focus; without this wait the hasFocus
    // checks below could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QWidget *const controls[] = {
        new MenuTextButton(QStringLiteral("Все режимы"), window),
        new RowMenuButton(RowMenuButton::Face::more, QStringLiteral("Ещё"), window),
        new SelectionBox(window),
        new TriageButton(window),
        new PickerSegment(QStringLiteral("Светлая"), window),
        new PlainSymbolButton(QStringLiteral("xmark"), QStringLiteral("Убрать"), window),
        new OnboardingChoiceCard(QStringLiteral("sparkles"), QStringLiteral("Настроить под меня"),
            QStringLiteral("Несколько вопросов, и режимы готовы."), false, window),
    };
    for (QWidget *control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        // The floor of 24 keeps a control with a small or empty size hint large enough to paint.
        // One whose height depends on its width, such as a card with wrapping text, is asked for
        // the height at the width just chosen.
        const int width = std::max(control->sizeHint().width(), 24);
        control->resize(width,
            control->hasHeightForWidth() ? control->heightForWidth(width) : std::max(control->sizeHint().height(), 24));
        control->show();
        const QImage rest = control->grab().toImage();
        for (const Qt::FocusReason reason : { Qt::MouseFocusReason, Qt::ActiveWindowFocusReason }) {
            control->setFocus(reason);
            ASSERT_TRUE(control->hasFocus());
            EXPECT_TRUE(control->grab().toImage() == rest) << "a ring after focus of reason " << reason;
            // Setting focus on a widget that already has it does nothing, so the next reason would
            // never reach the control.
            control->clearFocus();
        }
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_FALSE(control->grab().toImage() == rest) << "no ring under keyboard focus";
        control->clearFocus();
        // Every control sits at the window's origin, so each makes way before the next is shown.
        control->hide();
    }
}

} // namespace
