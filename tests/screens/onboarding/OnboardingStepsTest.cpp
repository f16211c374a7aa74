#include "MovementFrames.h"
#include "WizardScreen.h"

#include "ConnectedStore.h"
#include "onboarding/OnboardingWindowCapture.h"
#include "ui/design/ButtonFeedback.h"
#include "ui/design/IconButton.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/Transition.h"
#include "ui/onboarding/OnboardingBackdrop.h"
#include "ui/onboarding/OnboardingBehaviorStep.h"
#include "ui/onboarding/OnboardingComponents.h"
#include "ui/onboarding/OnboardingProfileSteps.h"
#include "ui/onboarding/OnboardingReviewModeCard.h"
#include "ui/onboarding/OnboardingReviewStep.h"
#include "ui/onboarding/OnboardingServicesSection.h"
#include "ui/onboarding/OnboardingStepper.h"
#include "ui/onboarding/OnboardingWorkspaceStep.h"

#include <QAccessible>
#include <QComboBox>
#include <QDropEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

QStringList texts(QWidget *root)
{
    QStringList found;
    for (const TokenLabel *label : root->findChildren<TokenLabel *>()) {
        // A card's detail comes broken into its lines; what counts is that it shows whole.
        if (label->isVisibleTo(root))
            found.append(QString(label->text()).replace(u'\n', u' '));
    }
    return found;
}

} // namespace

TEST(OnboardingSteps, SetupOffersTheStoredLibraryAndExplainsTheClosedWindowPath)
{
    WizardScreen screen;
    screen.open(storedLibrary(QDateTime::currentDateTimeUtc()));
    ASSERT_EQ(screen.shell->state(), MainShellView::State::onboarding);
    auto *setup = screen.step<SetupMethodStep>();
    ASSERT_TRUE(setup);
    OnboardingChoiceCard *keep = setup->methodCard(OnboardingPath::keepExisting);
    EXPECT_TRUE(keep->isVisibleTo(setup));
    EXPECT_TRUE(texts(keep).contains(QStringLiteral("Не менять 3 режима, только обновить поведение.")));

    // No extension connected: the card stays in view, disabled, saying what opens it.
    OnboardingChoiceCard *windows = setup->methodCard(OnboardingPath::chooseWindows);
    EXPECT_TRUE(windows->isVisibleTo(setup));
    EXPECT_FALSE(windows->isEnabled());
    EXPECT_TRUE(texts(windows).contains(
        QStringLiteral("Станет доступно, когда в Google Chrome подключится расширение Quorvel.")));
    QTest::mouseClick(windows, Qt::LeftButton);
    EXPECT_EQ(screen.wizard().answers().path, OnboardingPath::automatic);

    // Selection is what assistive technology reads.
    OnboardingChoiceCard *automatic = setup->methodCard(OnboardingPath::automatic);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(automatic)->state().checked);
    QTest::mouseClick(keep, Qt::LeftButton);
    EXPECT_TRUE(keep->isChecked());
    EXPECT_FALSE(automatic->isChecked());
    EXPECT_FALSE(screen.view()->backButton()->isEnabled());

    // The installed browsers are tiles, the selected one marked.
    const QList<OnboardingPressable *> tiles = setup->browserTiles();
    ASSERT_EQ(tiles.size(), 5);
    EXPECT_TRUE(tiles[0]->isChecked());
    QTest::mouseClick(tiles[1], Qt::LeftButton);
    EXPECT_EQ(screen.wizard().answers().selectedBrowser, BrowserKind::brave);
}

// The window path through the browser's extension: the card opens while the selected browser's
// extension is connected and closes with it, and the workspace step lists that browser's windows.
TEST(OnboardingSteps, TheWindowPathOpensWithTheSelectedBrowsersExtension)
{
    WizardScreen screen;
    screen.open();
    screen.wizard().setSelectedBrowser(BrowserKind::chromium);
    auto *setup = screen.step<SetupMethodStep>();
    ASSERT_TRUE(setup);
    OnboardingChoiceCard *windows = setup->methodCard(OnboardingPath::chooseWindows);
    const QString closed = QStringLiteral("Станет доступно, когда в Chromium подключится расширение Quorvel.");
    EXPECT_FALSE(windows->isEnabled());
    EXPECT_TRUE(texts(windows).contains(closed));

    // The extension connects from Chromium, as the real one does through the host.
    AppStore &store = *screen.store;
    const QString token
        = QJsonDocument::fromJson(readFile(store.bridge().configurationFile())).object().value("token").toString();
    auto host = std::make_unique<ScriptedHost>(store.bridge().port());
    host->sendHello(token);
    const std::optional<QJsonObject> handshake = host->nextRequest();
    ASSERT_TRUE(handshake);
    host->reply(handshake->value("id").toString(), extensionHello("chromium", chromeAgent));
    ASSERT_TRUE(waitUntil([&] { return store.bridge().isExtensionConnected(); }));
    // The store asks at once for switches a previous run left open: there are none.
    if (const std::optional<QJsonObject> pending = host->nextRequest(2000))
        host->reply(pending->value("id").toString(), QJsonObject { { "transactions", QJsonArray() } });
    EXPECT_TRUE(windows->isEnabled());
    EXPECT_FALSE(texts(windows).contains(closed));
    QTest::mouseClick(windows, Qt::LeftButton);
    ASSERT_EQ(screen.wizard().answers().path, OnboardingPath::chooseWindows);

    screen.walkTo(3);
    auto *workspace = screen.step<WorkspaceStep>();
    ASSERT_TRUE(workspace);
    ASSERT_EQ(workspace->shownPath(), OnboardingPath::chooseWindows);
    ASSERT_TRUE(workspace->scanButton()->isEnabled());
    screen.shell->activateWindow();
    workspace->scanButton()->setFocus(Qt::TabFocusReason);
    workspace->scanButton()->click();
    // The keyboard stays in the step while the capture runs, not on the rail.
    EXPECT_TRUE(workspace->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == workspace);
    const QJsonArray listed {
        QJsonObject { { "windowID", "5" },
            { "tabs", QJsonArray { snapshotRow(QStringLiteral("https://a.example/"), QStringLiteral("50"), true) } } },
        QJsonObject { { "windowID", "6" },
            { "tabs",
                QJsonArray { snapshotRow(QStringLiteral("https://b.example/"), QStringLiteral("60"), true),
                    snapshotRow(QStringLiteral("https://c.example/"), QStringLiteral("61")) } } },
    };
    serve(*host, screen.harness.clock,
        { { QStringLiteral("browser.snapshot"), Answer::ok({ { "tabs", QJsonArray() }, { "windows", listed } }) } },
        [&] { return !screen.wizard().isScanning(); });
    ASSERT_EQ(screen.wizard().answers().windowDrafts.size(), 2);
    workspace = screen.step<WorkspaceStep>();
    ASSERT_TRUE(workspace && workspace->windowList());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return texts(workspace->windowList()).contains(QStringLiteral("2 вкладки · Страница")); }, 5000))
        << texts(workspace->windowList()).join(u'|').toStdString();
    // Once the windows are in, the keyboard is on the first one's tick.
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Сделать режимом"));
    EXPECT_TRUE(workspace->windowList()->isAncestorOf(QApplication::focusWidget()));

    // The extension goes: the captured rows stay, the card on the first step closes again.
    host->close();
    ASSERT_TRUE(waitUntil([&] { return !store.bridge().isExtensionConnected(); }));
    EXPECT_EQ(screen.wizard().captureUnavailableReason(), closed);
    EXPECT_EQ(screen.wizard().answers().windowDrafts.size(), 2);
}

TEST(OnboardingSteps, GoalsAndProfileHoldTheFooterBack)
{
    WizardScreen screen;
    screen.open();
    screen.walkTo(1);
    auto *goals = screen.step<GoalsStep>();
    ASSERT_TRUE(goals);
    for (const auto &[goal, card] : goals->cards()) {
        if (card->isChecked())
            QTest::mouseClick(card, Qt::LeftButton);
    }
    EXPECT_TRUE(screen.wizard().answers().goals.isEmpty());
    EXPECT_FALSE(screen.view()->primaryButton()->isEnabled());
    EXPECT_EQ(screen.view()->footerHint()->text(), QStringLiteral("0 из 8 задач выбрано"));
    QTest::mouseClick(goals->cards()[4].second, Qt::LeftButton);
    EXPECT_TRUE(screen.view()->primaryButton()->isEnabled());

    screen.next();
    auto *profile = screen.step<ProfileStep>();
    ASSERT_TRUE(profile);
    EXPECT_FALSE(profile->roleNameField()->isVisibleTo(profile));
    QTest::mouseClick(profile->roleCard(ProfessionalRole::other), Qt::LeftButton);
    EXPECT_TRUE(profile->roleNameField()->isVisibleTo(profile));
    EXPECT_FALSE(profile->specializationBlock()->isVisibleTo(profile));
    EXPECT_FALSE(screen.view()->primaryButton()->isEnabled());
    type(profile->roleNameEdit(), QStringLiteral("Юрист"));
    EXPECT_EQ(screen.wizard().answers().customRoleName, QStringLiteral("Юрист"));
    EXPECT_TRUE(screen.view()->primaryButton()->isEnabled());
    EXPECT_EQ(screen.view()->footerHint()->text(), QStringLiteral("Другая роль"));
}

TEST(OnboardingSteps, WorkspaceAutomaticScreen)
{
    WizardScreen screen;
    screen.open();
    screen.walkTo(3);
    auto *workspace = screen.step<WorkspaceStep>();
    ASSERT_TRUE(workspace);
    EXPECT_EQ(workspace->shownPath(), OnboardingPath::automatic);
    EXPECT_EQ(workspace->preview()->summary()->text(), QStringLiteral("4 · 10 вкладок"));
    EXPECT_EQ(workspace->preview()->shownCards(), 4);
    EXPECT_EQ(workspace->preview()->cardName(0), QStringLiteral("Разработка"));
    // The scan row cannot capture here and says why.
    EXPECT_FALSE(workspace->scanButton()->isEnabled());
    EXPECT_EQ(workspace->scanNote()->text(), ConnectorWindowCapture::connectorNeeded(BrowserKind::chrome));

    ServicesSection *services = workspace->services();
    // The magnifying glass lies inside the search field's box, before its text.
    const auto *glass = services->searchField()->findChild<SymbolGlyph *>();
    ASSERT_TRUE(glass);
    EXPECT_TRUE(services->searchField()->rect().contains(glass->geometry()));
    EXPECT_GE(services->searchField()->textMargins().left(), glass->geometry().right());
    EXPECT_EQ(services->logoButton()->symbol(), QStringLiteral("photo"));
    const qsizetype selected = screen.wizard().answers().selectedServiceIDs.size();
    type(services->searchField(), QStringLiteral("нет такого сервиса"));
    EXPECT_TRUE(services->serviceCards().isEmpty());
    EXPECT_TRUE(services->nothingFound()->isVisibleTo(services));
    EXPECT_EQ(screen.wizard().answers().selectedServiceIDs.size(), selected);
    services->searchField()->clear();
    type(services->searchField(), QStringLiteral(" "));
    EXPECT_FALSE(services->serviceCards().isEmpty());

    // A custom service: added once the address is valid; the preview counts its tab.
    EXPECT_FALSE(services->addButton()->isEnabled());
    type(services->customName(), QStringLiteral("Трекер"));
    type(services->customURL(), QStringLiteral("tracker.example"));
    EXPECT_FALSE(services->addButton()->isEnabled());
    services->customURL()->clear();
    type(services->customURL(), QStringLiteral("HTTPS://Tracker.Example/"));
    ASSERT_TRUE(services->addButton()->isEnabled());
    QTest::mouseClick(services->addButton(), Qt::LeftButton);
    ASSERT_EQ(screen.wizard().answers().customServices.size(), 1);
    EXPECT_EQ(screen.wizard().answers().customServices[0].url, QStringLiteral("https://tracker.example"));
    EXPECT_TRUE(services->customName()->text().isEmpty());
    EXPECT_TRUE(texts(services->customRows()).contains(QStringLiteral("https://tracker.example")));
    // The row lies on a panel of its own.
    QWidget *row = services->customRows()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).value(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->grab().toImage().pixelColor(6, row->height() / 2), QuorvelPalette::light().backgroundSecondary);
    EXPECT_EQ(workspace->preview()->summary()->text(), QStringLiteral("4 · 11 вкладок"));
    EXPECT_EQ(services->countLabel()->text(), QString::number(selected + 1) + QStringLiteral(" выбрано"));

    // Return breaks the line in the names editor and goes on from anywhere else.
    screen.wizard().setStructure(WorkspaceStructure::projects);
    QPlainTextEdit *names = workspace->namesEditor();
    ASSERT_TRUE(names->isVisibleTo(workspace));
    names->setFocus();
    type(names, QStringLiteral("Альфа"));
    QTest::keyClick(names, Qt::Key_Return);
    type(names, QStringLiteral("Бета"));
    EXPECT_EQ(screen.wizard().step(), 3);
    EXPECT_EQ(screen.wizard().customContextNames(), (QStringList { QStringLiteral("Альфа"), QStringLiteral("Бета") }));
    services->customName()->setFocus();
    QTest::keyClick(services->customName(), Qt::Key_Return);
    EXPECT_EQ(screen.wizard().step(), 4);
}

// The names stepper: − and + are buttons of a size a pointer hits, stopping at the bounds; with the
// keyboard focus the arrow keys step it.
TEST(OnboardingSteps, TheNamesStepperHasRealButtons)
{
    WizardScreen screen;
    screen.open();
    screen.walkTo(3);
    screen.wizard().setStructure(WorkspaceStructure::projects);
    auto *workspace = screen.step<WorkspaceStep>();
    ASSERT_TRUE(workspace);
    OnboardingStepper *stepper = workspace->namesStepper();
    ASSERT_TRUE(stepper && stepper->isVisibleTo(workspace));
    QAbstractButton *less = stepper->decrementButton();
    QAbstractButton *more = stepper->incrementButton();
    for (QAbstractButton *button : { less, more }) {
        EXPECT_GE(button->height(), 28) << button->accessibleName().toStdString();
        EXPECT_GE(button->width(), 28) << button->accessibleName().toStdString();
    }
    EXPECT_FALSE(less->geometry().intersects(more->geometry()));
    const auto count = [&] { return screen.wizard().answers().projectCount; };
    ASSERT_EQ(count(), 2);
    const auto clickNear = [](QAbstractButton *button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() - 3));
    };
    clickNear(more);
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(texts(workspace).contains(QStringLiteral("3 проекта")));
    clickNear(more);
    clickNear(more);
    EXPECT_EQ(count(), 4);
    EXPECT_FALSE(more->isEnabled()) << "the bound is 4 at the balanced depth";
    for (int press = 0; press < 5; ++press)
        clickNear(less);
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(less->isEnabled());

    stepper->setFocus();
    QTest::keyClick(stepper, Qt::Key_Up);
    QTest::keyClick(stepper, Qt::Key_Up);
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(count(), 2);
}

TEST(OnboardingSteps, WorkspaceWindowManualAndKeptScreens)
{
    // The window screen with a capture that works.
    WizardScreen screen;
    TableCapture capture;
    capture.answers.append(QList<ChromeWindowSnapshot> {
        { QStringLiteral("1"), 1, { webTab(QStringLiteral("A"), QStringLiteral("https://a.example/")) } },
        { QStringLiteral("2"), 1, { webTab(QStringLiteral("B"), QStringLiteral("https://b.example/")) } } });
    screen.services.capture = &capture;
    screen.open(storedLibrary(QDateTime::currentDateTimeUtc()));
    screen.wizard().setPath(OnboardingPath::chooseWindows);
    screen.walkTo(3);
    auto *windows = screen.step<WorkspaceStep>();
    ASSERT_EQ(windows->shownPath(), OnboardingPath::chooseWindows);
    EXPECT_FALSE(screen.view()->primaryButton()->isEnabled());
    QTest::mouseClick(windows->scanButton(), Qt::LeftButton);
    ASSERT_EQ(capture.captures, 1);
    ASSERT_EQ(screen.wizard().answers().windowDrafts.size(), 2);
    ASSERT_TRUE(windows->windowList()->isVisibleTo(windows));
    auto *name = windows->windowList()->findChild<QWidget *>(QStringLiteral("1"))->findChild<QLineEdit *>();
    name->selectAll();
    type(name, QStringLiteral("Почта"));
    EXPECT_EQ(screen.wizard().answers().windowDrafts[0].modeName, QStringLiteral("Почта"));
    EXPECT_EQ(screen.view()->footerHint()->text(), QStringLiteral("2 окон выбрано"));
    EXPECT_TRUE(screen.view()->primaryButton()->isEnabled());

    // Manual: structure and names only.
    screen.wizard().jump(0);
    screen.harness.clock.advance(OnboardingWizard::transitionLock);
    screen.wizard().setPath(OnboardingPath::manual);
    screen.wizard().jump(3);
    screen.harness.clock.advance(OnboardingWizard::transitionLock);
    auto *manual = screen.step<WorkspaceStep>();
    ASSERT_EQ(manual->shownPath(), OnboardingPath::manual);
    EXPECT_FALSE(manual->preview());
    EXPECT_TRUE(texts(manual).contains(QStringLiteral("Вкладки и автоматизации не будут добавлены")));

    // Keep-existing: the active modes, read only.
    screen.wizard().jump(0);
    screen.harness.clock.advance(OnboardingWizard::transitionLock);
    screen.wizard().setPath(OnboardingPath::keepExisting);
    screen.wizard().jump(3);
    screen.harness.clock.advance(OnboardingWizard::transitionLock);
    auto *kept = screen.step<WorkspaceStep>();
    ASSERT_EQ(kept->shownPath(), OnboardingPath::keepExisting);
    const QStringList shown = texts(kept);
    EXPECT_TRUE(shown.contains(QStringLiteral("Личное")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Архив")));
}

TEST(OnboardingSteps, BehaviourWritesItsPreferencesAtOnce)
{
    WizardScreen screen;
    screen.harness.preferences.setValue(PreferenceKeys::toolbarOpacity, 0.65);
    screen.open();
    screen.walkTo(4);
    auto *behavior = screen.step<BehaviorStep>();
    ASSERT_TRUE(behavior);
    // Showing writes nothing: the stored value outside the track is shown as it is and stays.
    EXPECT_EQ(behavior->opacityText()->text(), QStringLiteral("65%"));
    EXPECT_EQ(screen.harness.preferences.value(PreferenceKeys::toolbarOpacity), 0.65);
    EXPECT_FALSE(screen.harness.preferences.contains(PreferenceKeys::toolbarScale.key()));
    EXPECT_FALSE(behavior->routingRow()->isVisibleTo(behavior));

    behavior->scaleSlider()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(screen.harness.preferences.value(PreferenceKeys::toolbarScale), 1.15);
    EXPECT_EQ(behavior->scaleText()->text(), QStringLiteral("115%"));
    // The toolbar, another window, reads the file: it has the value within a moment.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QSettings(screen.harness.preferences.filePath(), QSettings::IniFormat)
                       .value("toolbarScale")
                       .toString()
                == QStringLiteral("1.15");
        },
        10000));
    behavior->opacitySlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    behavior->opacitySlider()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(screen.harness.preferences.value(PreferenceKeys::toolbarOpacity), 0.72);

    // "Тёмная" turns the wizard dark at once.
    ASSERT_FALSE(screen.theme.isDark());
    QTest::mouseClick(behavior->appearanceChoices()[2], Qt::LeftButton);
    EXPECT_EQ(screen.harness.preferences.value(PreferenceKeys::appearanceMode), QStringLiteral("Dark"));
    EXPECT_TRUE(screen.theme.isDark());
    EXPECT_EQ(Theme::paletteFor(screen.view()).backgroundPrimary, QuorvelPalette::dark().backgroundPrimary);
    EXPECT_TRUE(behavior->appearanceChoices()[2]->isChecked());

    // The toolbar switch hides its settings and keeps their values.
    QTest::mouseClick(behavior->toolbarRow(), Qt::LeftButton);
    EXPECT_FALSE(screen.harness.preferences.value(PreferenceKeys::toolbarEnabled));
    EXPECT_FALSE(behavior->toolbarDetails()->isVisibleTo(behavior));
    EXPECT_EQ(screen.harness.preferences.value(PreferenceKeys::toolbarScale), 1.15);

    // The wizard's own answers: the strategy picker.
    behavior->strategyPicker()->setCurrentIndex(0);
    emit behavior->strategyPicker()->activated(0);
    EXPECT_EQ(screen.wizard().answers().strategy, SwitchingStrategy::archive);
}

TEST(OnboardingSteps, ReviewRenamesRemovesAndTakesDrops)
{
    WizardScreen screen;
    screen.open();
    screen.walkTo(5);
    auto *review = screen.step<ReviewStep>();
    ASSERT_TRUE(review);
    QList<ReviewModeCard *> cards = review->modeCards();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(review->metricText(0), QStringLiteral("4"));
    EXPECT_EQ(review->metricText(3), QStringLiteral("30 мин"));

    cards[1]->nameField()->selectAll();
    type(cards[1]->nameField(), QStringLiteral("Справка"));
    EXPECT_EQ(screen.wizard().answers().previewModes[1].name, QStringLiteral("Справка"));

    // A chip's payload dropped on another card moves the tab there, last.
    const BrowserTab moved = screen.wizard().answers().previewModes[0].tabs.front();
    EXPECT_TRUE(drop(cards[3], ReviewModeCard::dragText(moved.id)));
    ASSERT_FALSE(screen.wizard().answers().previewModes[3].tabs.isEmpty());
    EXPECT_EQ(screen.wizard().answers().previewModes[3].tabs.back().id, moved.id);
    EXPECT_EQ(cards[3]->chips().size(), screen.wizard().answers().previewModes[3].tabs.size());

    const OnboardingDraft before = screen.wizard().answers();
    EXPECT_FALSE(drop(cards[2], QStringLiteral("не идентификатор")));
    EXPECT_EQ(screen.wizard().answers(), before);

    QTest::mouseClick(cards[0]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(screen.wizard().answers().previewModes.size(), 3);
    cards = review->modeCards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(review->metricText(0), QStringLiteral("3"));
    // The last mode cannot be dropped.
    QTest::mouseClick(cards[0]->removeButton(), Qt::LeftButton);
    QTest::mouseClick(review->modeCards()[0]->removeButton(), Qt::LeftButton);
    ASSERT_EQ(review->modeCards().size(), 1);
    EXPECT_FALSE(review->modeCards()[0]->removeButton()->isVisibleTo(review->modeCards()[0]));
}

// A mode with more tabs than its card can show: Tab walks through every chip and the row follows
// it; the ordinary wheel scrolls the row sideways, and at the row's end the page scrolls instead.
TEST(OnboardingSteps, ReviewChipsPastTheCardsEdgeAreReachable)
{
    WizardScreen screen;
    screen.open();
    screen.walkTo(5);
    auto *review = screen.step<ReviewStep>();
    ASSERT_TRUE(review);
    const QUuid first = screen.wizard().answers().previewModes.front().id;
    for (const WorkMode &mode : QList<WorkMode>(screen.wizard().answers().previewModes.mid(1))) {
        for (const BrowserTab &tab : mode.tabs)
            screen.wizard().movePreviewTab(tab.id, first);
    }
    ReviewModeCard *card = review->modeCards().front();
    QScrollBar *row = card->chipArea()->horizontalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->maximum() > 0; })) << "the chips fit the card";
    const QList<QWidget *> chips = card->chips();
    ASSERT_GE(chips.size(), 8);

    // Tab from the card's name and × reaches every chip in order, each one scrolled into view.
    card->nameField()->setFocus();
    QTest::keyClick(card->nameField(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), card->removeButton());
    QWidget *viewport = card->chipArea()->viewport();
    for (QWidget *chip : chips) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), chip) << "chip " << chips.indexOf(chip);
        const QRect shown(chip->mapTo(viewport, QPoint(0, 0)), chip->size());
        EXPECT_TRUE(viewport->rect().contains(shown)) << "chip " << chips.indexOf(chip);
    }
    EXPECT_EQ(row->value(), row->maximum());

    // The vertical wheel over the row moves it until its end, then the page.
    row->setValue(0);
    QScrollBar *page = screen.view()->contentArea()->verticalScrollBar();
    ASSERT_GT(page->maximum(), 0) << "the review fits the window";
    page->setValue(0);
    // As the desktop delivers it: to the chip under the pointer first, passed on to its parents.
    const auto wheelDown = [&] {
        const QPoint at = viewport->rect().center();
        QWidget *target = viewport->childAt(at) ? viewport->childAt(at) : viewport;
        const QPoint local = target->mapFrom(viewport, at);
        QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent() would take the mark of a spontaneous event away, and with it the propagation.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(target, &wheel);
    };
    wheelDown();
    EXPECT_GT(row->value(), 0);
    EXPECT_EQ(page->value(), 0);
    for (int turn = 0; turn < 100 && row->value() < row->maximum(); ++turn)
        wheelDown();
    ASSERT_EQ(row->value(), row->maximum());
    wheelDown();
    EXPECT_GT(page->value(), 0);
}

TEST(OnboardingSteps, KeyboardMovesThroughTheStepAndTheRail)
{
    WizardScreen screen;
    screen.open();
    auto *setup = screen.step<SetupMethodStep>();
    OnboardingChoiceCard *first = setup->methodCard(OnboardingPath::automatic);
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(),
        setup->methodCard(OnboardingPath::chooseWindows)->isEnabled()
            ? static_cast<QWidget *>(setup->methodCard(OnboardingPath::chooseWindows))
            : static_cast<QWidget *>(setup->methodCard(OnboardingPath::manual)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(screen.wizard().answers().path, OnboardingPath::manual);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(screen.wizard().step(), 1);
    screen.harness.clock.advance(OnboardingWizard::transitionLock);

    // The rail offers reached steps as buttons, the others not.
    QAbstractButton *zero = screen.view()->rail()->row(0);
    EXPECT_TRUE(zero->isEnabled());
    EXPECT_FALSE(screen.view()->rail()->row(1)->isEnabled());
    EXPECT_FALSE(screen.view()->rail()->row(2)->isEnabled());
    zero->setFocus();
    QTest::keyClick(zero, Qt::Key_Space);
    EXPECT_EQ(screen.wizard().step(), 0);
}

// Showing a restored draft writes nothing and shows its values as they are, out of range or not.
TEST(OnboardingSteps, ShowingARestoredDraftWritesNothing)
{
    WizardScreen screen;
    OnboardingDraft draft = OnboardingWizard::defaultAnswers();
    draft.step = 3;
    draft.furthestStep = 3;
    draft.monitorCount = 7;
    draft.structure = WorkspaceStructure::projects;
    draft.projectCount = 8;
    writeSealedState(twoModeLibrary(screen.harness.clock.now())); // the key the draft is sealed with
    QFile::remove(stateFilePath());
    OnboardingDraftRepository::create().save(draft);
    screen.harness.preferences.setValue(PreferenceKeys::onboardingDraftSchema, qint64(2));
    const QByteArray stored = readFile(draftPath());
    screen.open();
    ASSERT_EQ(screen.wizard().step(), 3);
    auto *workspace = screen.step<WorkspaceStep>();
    ASSERT_TRUE(workspace);
    EXPECT_TRUE(texts(workspace).contains(QStringLiteral("8 проектов")));
    EXPECT_EQ(readFile(draftPath()), stored);
    // The jump itself is saved; the shown values are not changed by it.
    screen.wizard().jump(2);
    screen.harness.clock.advance(OnboardingWizard::transitionLock);
    auto *spin = screen.view()->currentStep()->findChild<QSpinBox *>();
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->value(), 7);
    const OnboardingDraft saved = *OnboardingDraftRepository::create().load();
    EXPECT_EQ(saved.monitorCount, 7);
    EXPECT_EQ(saved.projectCount, 8);
}

// A step change runs on a spring of response 0.44 s and damping 0.88: as it starts the old step
// is still shown, then both are on their way (the new one from the trailing edge), and at its end
// the new step stands alone; at 0.2 s the spring is still moving. The real step is in its place from
// the start. Under reduced motion the steps only fade, over 0.2 s.
TEST(OnboardingSteps, AStepChangeRunsOnTheStepSpring)
{
    using namespace std::chrono_literals;
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        WizardScreen screen;
        screen.system.set(false, reduced);
        screen.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.shell.get()));
        screen.settleDraft();
        HeldClock clock;
        Transition::setEnabled(true);
        QWidget *area = screen.view()->contentArea()->viewport();
        QWidget *rail = screen.view()->rail();
        // The content area and, beside it, the rail, whose marks move on their own spring
        // (response 0.24 s, damping 1).
        const auto seen = [&] { return area->grab().toImage(); };
        const auto marks = [&] { return rail->grab().toImage(); };
        const QImage left = seen();
        const QImage railBefore = marks();
        // The draft of the first round opens the second one step further.
        const int from = screen.wizard().step();
        const QWidget *old = screen.view()->currentStep();

        screen.view()->primaryButton()->click();
        ASSERT_EQ(screen.wizard().step(), from + 1);
        EXPECT_NE(screen.view()->currentStep(), old) << "the new step is there at once";
        // The event loop turns once before the first frame, as it does in the application: the
        // step that left goes then, not when time moves.
        {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // The rail is pictured with each frame: as it starts, at 0.1 s, at 0.2 s, settled.
        QList<QImage> railFrames;
        expectSpringOrFade(left,
            framesOf(clock,
                [&] {
                    railFrames.append(marks());
                    return seen();
                }),
            reduced);
        ASSERT_EQ(railFrames.size(), 4);
        EXPECT_LT(pictureDistance(railFrames[0], railBefore), 0.1) << "the rail as it was";
        EXPECT_GT(pictureDistance(railFrames[1], railBefore), 0.05);
        EXPECT_GT(pictureDistance(railFrames[1], railFrames[3]), 0.05);
        Transition::setEnabled(false);
    }
}

// A change of the services brings new mode cards into the preview: half-way through the spring
// (response 0.34 s, damping 0.9) the old and the new cards both stand at 0.98 of their size, so the
// card's outline is not where it rests; then it is. Under reduced motion the cards change in place.
// The preview stands on its own at a fixed size, so nothing around it moves meanwhile.
TEST(OnboardingSteps, PreviewCardsGrowFromNinetySixHundredthsWhenTheServicesChange)
{
    using namespace std::chrono_literals;
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        WizardScreen screen;
        screen.system.set(false, reduced);
        screen.open();
        LivePreviewCard preview(screen.wizard());
        screen.theme.attach(&preview);
        preview.resize(760, 300);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        preview.refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget *card = preview.card(0);
        ASSERT_TRUE(card && card->isVisible());
        HeldClock clock;
        Transition::setEnabled(true);
        const QPoint edge(card->x(), card->y() + card->height() / 2);
        const auto seen = [&] { return preview.grab().toImage().pixelColor(edge); };
        const QColor rest = seen();
        const QColor fill = QuorvelPalette::light().backgroundSecondary;
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
        };
        ASSERT_FALSE(near(rest, fill)) << "the outline at rest";

        screen.wizard().toggleService(screen.wizard().filteredServices().front().id);
        preview.refresh();
        clock.advance(0ms);
        qreal halfWay = 0;
        while (Spring { 0.34, 0.9 }.position(halfWay) < 0.5)
            halfWay += 0.001;
        clock.advance(std::chrono::milliseconds(qRound(halfWay * 1000)));
        if (reduced)
            EXPECT_TRUE(near(seen(), rest));
        else
            EXPECT_TRUE(near(seen(), fill)) << "both pictures drawn smaller than the card";
        clock.advance(1500ms);
        EXPECT_TRUE(near(seen(), rest));
        Transition::setEnabled(false);
    }
}

// An answer card's hover fill comes in over 0.14 s on the ease-out curve (0.685 of the way at half
// time) and a press shrinks it to 0.985 and dims it to 0.88 on a spring of response 0.2 s and damping
// 0.82. Under reduced motion the hover is there at once and a press only dims.
TEST(OnboardingSteps, ACardEasesItsHoverAndSpringsItsPress)
{
    using namespace std::chrono_literals;
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        WizardScreen screen;
        screen.system.set(false, reduced);
        screen.open();
        screen.walkTo(1);
        auto *goals = screen.step<GoalsStep>();
        ASSERT_TRUE(goals);
        screen.settleDraft();
        HeldClock clock;
        OnboardingChoiceCard *card = goals->cards()[2].second;
        const ButtonFeedback &feedback = card->feedback();

        QEvent enter(QEvent::HoverEnter);
        QCoreApplication::sendEvent(card, &enter);
        clock.advance(0ms);
        clock.advance(70ms);
        EXPECT_NEAR(feedback.hoverLevel(), reduced ? 1.0 : 0.6846, 0.01);
        clock.advance(70ms);
        EXPECT_EQ(feedback.hoverLevel(), 1.0);

        emit card->pressed();
        clock.advance(0ms);
        clock.advance(100ms);
        const qreal pressed = reduced ? 1.0 : Spring { 0.2, 0.82 }.position(0.1);
        EXPECT_NEAR(feedback.scale(), reduced ? 1.0 : 1 - 0.015 * pressed, 0.001);
        clock.advance(1000ms);
        EXPECT_NEAR(feedback.scale(), reduced ? 1.0 : 0.985, 1e-9);
        EXPECT_NEAR(feedback.opacity(), 0.88, 1e-9);
        emit card->released();
        clock.advance(0ms);
        clock.advance(1000ms);
        EXPECT_EQ(feedback.scale(), 1.0);
    }
}

// The backdrop breathes in over 8 s on the ease-in-out curve and out again over the next 8, for
// ever: half-way in at 4 s, in at 8 s, half-way out at 12 s, at rest at 16 s; the picture changes
// with it. Under reduced motion it stays at rest.
TEST(OnboardingSteps, TheBackdropBreathesEverySixteenSeconds)
{
    using namespace std::chrono_literals;
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        WizardScreen screen;
        screen.system.set(false, reduced);
        screen.open();
        ManualClock &clock = screen.harness.clock;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.shell.get()));
        OnboardingView *view = screen.view();
        clock.advance(0ms);
        const QImage rest = view->grab().toImage();
        EXPECT_EQ(view->backdropPhase(), 0.0);
        const double expected[] = { 0.5, 1.0, 0.5, 0.0 };
        for (const double phase : expected) {
            clock.advance(4000ms);
            EXPECT_NEAR(view->backdropPhase(), reduced ? 0.0 : phase, 0.01);
            if (phase == 1.0) {
                const double moved = pictureDistance(view->grab().toImage(), rest);
                if (reduced)
                    EXPECT_EQ(moved, 0.0);
                else
                    EXPECT_GT(moved, 0.05);
            }
        }
    }
}

// Each shape of the backdrop is redrawn once it has moved two pixels, the glow (63 pixels in a
// breath) and the mist (23) each at its own pace, or when it comes back to rest; a redraw covers
// the places of the shapes that moved and nothing else.
TEST(OnboardingSteps, TheBackdropRedrawsAShapeOnlyOnceItHasMoved)
{
    using Phases = OnboardingBackdrop::Phases;
    const struct {
        const char *name;
        Phases drawn;
        qreal phase;
        Phases expected;
    } cases[] = {
        { "neither moved two pixels", { 0, 0 }, 0.03, { 0, 0 } },
        { "the glow moved, the mist not yet", { 0, 0 }, 0.04, { 0.04, 0 } },
        { "both moved", { 0.04, 0 }, 0.09, { 0.09, 0.09 } },
        { "backwards too", { 0.5, 0.5 }, 0.45, { 0.45, 0.5 } },
        { "back at rest, however little is left", { 0.01, 0.01 }, 0, { 0, 0 } },
        { "at rest already", { 0, 0 }, 0, { 0, 0 } },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(OnboardingBackdrop::follow(each.drawn, each.phase), each.expected);
    }

    const QRect page(0, 0, 1240, 820);
    const QRegion glow = OnboardingBackdrop::changed(page, { 0, 0 }, { 0.04, 0 });
    const QRegion mist = OnboardingBackdrop::changed(page, { 0.04, 0 }, { 0.04, 0.09 });
    EXPECT_TRUE(OnboardingBackdrop::changed(page, { 0.3, 0.2 }, { 0.3, 0.2 }).isEmpty());
    // The glow stands up right, the mist down left.
    EXPECT_TRUE(glow.contains(QPoint(1100, 60)));
    EXPECT_FALSE(glow.contains(QPoint(100, 760)));
    EXPECT_TRUE(mist.contains(QPoint(100, 760)));
    EXPECT_FALSE(mist.contains(QPoint(1100, 60)));
    EXPECT_EQ(OnboardingBackdrop::changed(page, { 0, 0 }, { 0.04, 0.09 }), glow + mist);
}

// Inside a step, a click on a goal, a role or the toolbar switch changes the step on that answer's
// spring: as it starts the step looks as before, when the spring is half-way it is
// between the two looks, once settled it shows the change. Under reduced motion the change shows at once.
TEST(OnboardingSteps, AnswersChangeTheStepOnTheirSprings)
{
    using namespace std::chrono_literals;
    const struct {
        const char *name;
        int step;
        std::function<QWidget *(OnboardingStep *)> target;
        Spring spring;
    } cases[] = {
        { "a goal", 1, [](OnboardingStep *step) { return static_cast<GoalsStep *>(step)->cards()[5].second; },
            { 0.2, 1.0 } },
        { "the role", 2,
            [](OnboardingStep *step) {
                // The wizard keeps its answers between the runs of a case: a role not chosen yet.
                const auto *profile = static_cast<ProfileStep *>(step);
                OnboardingChoiceCard *designer = profile->roleCard(ProfessionalRole::designer);
                return static_cast<QWidget *>(
                    designer->isChecked() ? profile->roleCard(ProfessionalRole::developer) : designer);
            },
            { 0.34, 0.88 } },
        { "the toolbar switch", 4, [](OnboardingStep *step) { return static_cast<BehaviorStep *>(step)->toolbarRow(); },
            { 0.24, 1.0 } },
    };
    for (const auto &each : cases) {
        for (const bool reduced : { false, true }) {
            SCOPED_TRACE(std::string(each.name) + (reduced ? ", reduced motion" : ", full motion"));
            WizardScreen screen;
            screen.system.set(false, reduced);
            screen.open();
            screen.walkTo(each.step);
            ASSERT_EQ(screen.wizard().step(), each.step);
            QWidget *target = each.target(screen.view()->currentStep());
            screen.view()->contentArea()->ensureWidgetVisible(target, 0, 120);
            screen.settleDraft();
            HeldClock clock;
            Transition::setEnabled(true);
            QWidget *area = screen.view()->contentArea()->viewport();
            const auto seen = [&] { return area->grab().toImage(); };
            clock.advance(0ms);
            const QImage before = seen();

            QTest::mouseClick(target, Qt::LeftButton);
            clock.advance(0ms);
            const QImage start = seen();
            qreal half = 0;
            while (each.spring.position(half) < 0.5)
                half += 0.001;
            clock.advance(std::chrono::milliseconds(qRound(half * 1000)));
            const QImage middle = seen();
            clock.advance(2000ms);
            const QImage after = seen();
            ASSERT_GT(pictureDistance(after, before), 0.05) << "the click changes the step";
            if (reduced) {
                EXPECT_LT(pictureDistance(start, after), 0.01);
            } else {
                // Nearer the old look than the new one as it starts.
                EXPECT_LT(pictureDistance(start, before), pictureDistance(start, after));
                EXPECT_GT(pictureDistance(middle, start), 0.02);
                EXPECT_GT(pictureDistance(middle, after), 0.02);
            }
            Transition::setEnabled(false);
        }
    }
}
