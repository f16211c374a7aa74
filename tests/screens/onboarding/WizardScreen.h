#pragma once

#include <QTest>

#include <gtest/gtest.h>

// The wizard in the real shell over a real store in the test's temporary HOME, under a theme.

#include "ShellFixture.h"
#include "WizardFixture.h"

#include "core/services/UpdateService.h"
#include "onboarding/OnboardingWizard.h"
#include "ui/design/QuorvelButton.h"
#include "ui/onboarding/OnboardingComponents.h"
#include "ui/onboarding/OnboardingStep.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/shell/MainShellView.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace QuorvelTest {

struct WizardScreen : ShellFixture {
    Quorvel::UpdateService updates;
    std::unique_ptr<Quorvel::AppStore> store;
    std::unique_ptr<Quorvel::MainShellView> shell;
    Quorvel::OnboardingView::Services services;
    // Whether the session has the mode keys; left out, they are taken as working.
    const Quorvel::GlobalKeys *globalKeys = nullptr;

    // Shows the shell over the given stored library, or the first-run one.
    void open(std::optional<Quorvel::PersistedState> library = std::nullopt, QSize size = QSize(1240, 820))
    {
        if (library)
            writeSealedState(*library);
        store = harness.bootstrapped();
        shell = std::make_unique<Quorvel::MainShellView>(*store, harness.preferences, harness.clock);
        theme.attach(shell.get());
        const Quorvel::ScreenContext context { *store, harness.preferences, harness.clock, theme, updates, {},
            globalKeys };
        shell->setOnboardingFactory([this, context] { return new Quorvel::OnboardingView(context, services); });
        shell->resize(size);
        shell->show();
        QCoreApplication::processEvents();
        // The stored draft is read away from the interface thread; the wizard is shown once it is in.
        if (view()) {
            EXPECT_TRUE(wizard().hasAppeared());
            settleDraft();
        }
    }

    // Lets the draft's reading and writing end and their answers reach the wizard, without running
    // the event loop: a movement must not start on the real clock before a test holds its own.
    void settleDraft()
    {
        // A restored draft may be written back at once (a browser corrected), hence a few rounds.
        for (int round = 0; round < 5 && wizard().isDraftBusy(); ++round) {
            Quorvel::OnboardingDraftWorker::finishPending(std::chrono::seconds(10));
            QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        }
        EXPECT_FALSE(wizard().isDraftBusy());
        // A draft that came late put its step in place just now: let it lay out before it is
        // looked at, as the next turn of the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    Quorvel::OnboardingView *view() const { return qobject_cast<Quorvel::OnboardingView *>(shell->onboardingPage()); }
    Quorvel::OnboardingWizard &wizard() const { return view()->wizard(); }
    template<typename Step> Step *step() const { return qobject_cast<Step *>(view()->currentStep()); }

    // Presses the footer's main button and lets the step change end.
    void next()
    {
        view()->primaryButton()->click();
        harness.clock.advance(Quorvel::OnboardingWizard::transitionLock);
    }
    void walkTo(int target)
    {
        while (wizard().step() < target) {
            const int before = wizard().step();
            next();
            if (wizard().step() == before)
                return;
        }
    }
};

// Types text as key presses that carry it (QTest's key clicks know only ASCII).
inline void type(QWidget *widget, const QString &text)
{
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// A drop as the desktop delivers it: the card is entered first (which makes it the drop target),
// then dropped on. Whether the drop was taken.
inline bool drop(QWidget *card, const QString &text)
{
    QMimeData payload;
    payload.setText(text);
    QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &enter);
    QDropEvent dropped(QPointF(20, 20), Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &dropped);
    return dropped.isAccepted();
}

// Three active modes and one archived one, with an inbox tab and a history event of their own.
inline Quorvel::PersistedState storedLibrary(const QDateTime &now)
{
    Quorvel::PersistedState library = twoModeLibrary(now);
    for (int extra = 0; extra < 2; ++extra) {
        Quorvel::WorkMode mode = library.modes[1];
        mode.id = QUuid::createUuid();
        mode.name = extra ? QStringLiteral("Архив") : QStringLiteral("Личное");
        mode.isArchived = extra == 1;
        library.modes.append(mode);
    }
    Quorvel::BrowserTab waiting = webTab(QStringLiteral("Входящая"), QStringLiteral("https://inbox.example/"));
    library.inbox.append(waiting);
    Quorvel::HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = Quorvel::HistoryEventKind::modeChanged;
    event.title = QStringLiteral("Прежнее событие");
    event.createdAt = now;
    library.history.append(event);
    return library;
}

} // namespace QuorvelTest
