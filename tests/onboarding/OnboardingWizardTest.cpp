/*
 * Takes the wizard through its whole life against a store with a fixture's clock, preferences and
 * files: moving between steps, saving and restoring the draft, answering, editing the review and
 * finishing. Steps run from 0 to 5, and a step change holds a lock until the fixture settles, so
 * the tests settle between moves unless the lock is what they check. Leaving step 4 builds the
 * preview, the review edits it, and finishing hands it to the store. Draft writes end later than
 * the calls that cause them, so a test settles the draft file before it reads raw bytes or saves a
 * draft of its own.
 */
#include "QStringPrinter.h"
#include "WizardFixture.h"

#include "connectors/BrowserWindowSwitcher.h"
#include "onboarding/OnboardingCatalog.h"
#include "platform/AtomicFile.h"
#include "storage/CustomIconStore.h"
#include "storage/FilePanelService.h"

#include "FileMode.h"
#include "core/connections/StoreConnections.h"
#include "core/edits/ModeEdits.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

using Wizard = OnboardingWizard;

// Goes forward with the footer's Continue until `target` is reached, and does nothing when the
// wizard is already there. Each step on the way must allow continuing. On the keep-existing path
// step 0 leads straight to 4, so a target between them ends at 4. A failed assertion leaves only
// this helper; the calling test goes on.
void walk(WizardFixture &fixture, Wizard &wizard, int target)
{
    while (wizard.step() < target) {
        const int before = wizard.step();
        wizard.advance(before);
        // Ends the step change and with it the lock; without this the next `advance` would be
        // ignored and the loop would report a stuck step.
        fixture.settle();
        ASSERT_NE(wizard.step(), before) << "stuck on step " << before;
    }
}

} // namespace

// Part of the navigation: the lock, the "from" step, the keep-existing skip and the rail.
TEST(OnboardingWizard, Navigation)
{
    WizardFixture fixture(twoModeLibrary(QDateTime::currentDateTimeUtc()));
    auto wizard = fixture.make();

    // A double press on step 1 moves one step: the second carries the old step or meets the lock.
    walk(fixture, *wizard, 1);
    wizard->advance(1);
    // The first call moved the wizard to 2, so this one carries an old step. The next call names
    // the right step but meets the lock. One step is made in all.
    wizard->advance(1);
    wizard->advance(2);
    EXPECT_EQ(wizard->step(), 2);
    EXPECT_TRUE(wizard->isTransitioning());
    fixture.settle();
    EXPECT_FALSE(wizard->isTransitioning());
    // The lock is gone by now, so this call is refused for its step alone: it says 1 while the
    // wizard stands on 2.
    wizard->advance(1);
    EXPECT_EQ(wizard->step(), 2);

    // Going back never lowers the furthest step; the rail offers only reached steps.
    walk(fixture, *wizard, 4);
    for (int back = 4; back > 1; --back) {
        wizard->goBack(back);
        fixture.settle();
    }
    EXPECT_EQ(wizard->step(), 1);
    EXPECT_EQ(wizard->furthestStep(), 4);
    EXPECT_EQ(wizard->navigationEdge(), Wizard::Edge::leading);
    // Three jumps that must do nothing: 5 lies beyond the furthest step 4, 1 is the current step,
    // and -1 is out of range.
    wizard->jump(5);
    wizard->jump(1);
    wizard->jump(-1);
    EXPECT_EQ(wizard->step(), 1);
    wizard->jump(4);
    EXPECT_EQ(wizard->step(), 4);
    // The edge tells which side the new step comes in from: `trailing` after moving forward,
    // `leading` after moving back.
    EXPECT_EQ(wizard->navigationEdge(), Wizard::Edge::trailing);
    wizard->jump(2); // locked
    EXPECT_EQ(wizard->step(), 4);
    fixture.settle();

    // Continue from the behaviour step builds the preview; a jump to the review builds it anew.
    wizard->advance(4);
    fixture.settle();
    EXPECT_EQ(wizard->step(), 5);
    ASSERT_FALSE(wizard->answers().previewModes.isEmpty());
    // A new build gives its modes new IDs, so comparing this one later tells a rebuilt preview
    // from a kept one.
    const QUuid first = wizard->answers().previewModes.front().id;
    // Step 5 is the last: Continue does nothing there, and the review is left by other means. In
    // the same way `goBack(0)` below stays on the first step.
    wizard->advance(5);
    EXPECT_EQ(wizard->step(), 5);
    wizard->jump(0);
    fixture.settle();
    EXPECT_EQ(wizard->step(), 0);
    EXPECT_EQ(wizard->furthestStep(), 5);
    wizard->goBack(0);
    EXPECT_EQ(wizard->step(), 0);
    wizard->jump(5);
    // Checked before settling: the new preview is already in the answers when `jump` returns,
    // while the step change is still running.
    EXPECT_NE(wizard->answers().previewModes.front().id, first);
    fixture.settle();

    // The keep-existing path skips steps 1 to 3 with the footer, both ways.
    wizard->jump(0);
    fixture.settle();
    wizard->setPath(OnboardingPath::keepExisting);
    wizard->advance(0);
    fixture.settle();
    EXPECT_EQ(wizard->step(), 4);
    wizard->goBack(4);
    fixture.settle();
    EXPECT_EQ(wizard->step(), 0);
    wizard->advance(0);
    fixture.settle();
    wizard->advance(4);
    // On this path the preview is the store's own modes, compared whole, so their IDs are kept as
    // well. No assignments go with it, since nothing was generated.
    EXPECT_EQ(wizard->answers().previewModes, fixture.store->state().modes);
    EXPECT_TRUE(wizard->answers().previewAssignments.isEmpty());
}

TEST(OnboardingWizard, KeepExistingIsOfferedOnlyForAStoredLibrary)
{
    WizardFixture fresh;
    auto wizard = fresh.make();
    EXPECT_FALSE(wizard->offersKeepExisting());
    // A fresh store has no library to keep, so the choice is refused and the path stays on its
    // default.
    wizard->setPath(OnboardingPath::keepExisting);
    EXPECT_EQ(wizard->answers().path, OnboardingPath::automatic);

    PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc());
    // Makes four modes: the two of the library, an active copy and an archived copy, each copy
    // under an ID of its own. The text below counts 3, leaving out the archived one.
    library.modes.append(library.modes[1]);
    library.modes.back().id = QUuid::createUuid();
    library.modes.append(library.modes[1]);
    library.modes.back().id = QUuid::createUuid();
    library.modes.back().isArchived = true;
    WizardFixture stored(library);
    auto keeping = stored.make();
    EXPECT_TRUE(keeping->offersKeepExisting());
    EXPECT_EQ(keeping->keepExistingDetail(), QStringLiteral("Не менять 3 режима, только обновить поведение."));
}

// The appearance: reset once per schema, restore afterwards, never show a draft failure.
TEST(OnboardingWizard, DraftCycle)
{
    WizardFixture fixture;
    // An old draft on disk while the schema key is still 0: deleted, and the reset answers (the
    // project names text empty) written at once.
    fixture.harness.preferences.remove(PreferenceKeys::onboardingDraftSchema);
    // The role differs from the default, so a draft that was wrongly restored would show as
    // `student` below.
    OnboardingDraft old = Wizard::defaultAnswers();
    old.role = ProfessionalRole::student;
    OnboardingDraftRepository::create().save(old);
    auto first = fixture.make();
    EXPECT_EQ(first->answers().role, ProfessionalRole::developer);
    EXPECT_TRUE(first->answers().customContextText.isEmpty());
    // Raising the key is what makes the reset happen once: the wizards made further down in this
    // test find 2 and restore the draft.
    EXPECT_EQ(fixture.harness.preferences.value(PreferenceKeys::onboardingDraftSchema), 2);
    ASSERT_TRUE(fixture.storedDraft());
    EXPECT_EQ(fixture.storedDraft()->role, ProfessionalRole::developer);
    EXPECT_TRUE(fixture.storedDraft()->customContextText.isEmpty());

    // A goal tap comes back in the next wizard, and restoring writes nothing.
    first->toggleGoal(OnboardingGoal::focus);
    first.reset();
    fixture.settleDraftFile();
    // The wizard is already gone and its write has landed, so these bytes are final. The same
    // bytes are expected after the second wizard has appeared and settled.
    const QByteArray written = readFile(draftPath());
    auto second = fixture.make();
    EXPECT_TRUE(second->answers().goals.contains(OnboardingGoal::focus));
    fixture.settleDraftFile();
    EXPECT_EQ(readFile(draftPath()), written);
    // A fresh wizard that finds nothing keeps its own defaults, the two project names among them.
    QFile::remove(draftPath());
    // With the schema key at 2 there is no reset, and with no file there is nothing to restore.
    // That is why the two names appear here, while the reset above left the text empty.
    EXPECT_EQ(fixture.make()->answers().customContextText, QStringLiteral("Основной проект\nВторой проект"));

    struct Row {
        const char *name;
        qint64 schema, step, furthest;
        int expectedStep, expectedFurthest;
    };
    // The step is brought into 0 to 5 and the furthest step is raised to at least the step: 9 with
    // 2 becomes 5 and 5, and 3 with 1 becomes 3 and 3. A draft of another schema is not taken, so
    // its 4 and 4 give 0 and 0.
    const Row rows[] = {
        { "step above the last", 2, 9, 2, 5, 5 },
        { "negative step", 2, -3, 0, 0, 0 },
        { "furthest below the step", 2, 3, 1, 3, 3 },
        { "another schema is ignored", 1, 4, 4, 0, 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        OnboardingDraft draft = Wizard::defaultAnswers();
        draft.schemaVersion = row.schema;
        draft.step = row.step;
        draft.furthestStep = row.furthest;
        // The wizard of the row before may still be writing. Settling first keeps its draft from
        // landing over the one saved for this row.
        fixture.settleDraftFile();
        OnboardingDraftRepository::create().save(draft);
        auto restored = fixture.make();
        EXPECT_EQ(restored->step(), row.expectedStep);
        EXPECT_EQ(restored->furthestStep(), row.expectedFurthest);
        // Holds for the row with the other schema too: a draft that is ignored at this point is
        // not deleted.
        EXPECT_TRUE(QFile::exists(draftPath()));
    }

    // A file that does not open is kept; the wizard shows its defaults.
    AtomicFile::write(draftPath(), QByteArray("QUORVELDRAFT1") + QByteArray(40, 'x'));
    auto damaged = fixture.make();
    EXPECT_EQ(damaged->answers().goals, Wizard::defaultAnswers().goals);
    fixture.settleDraftFile();
    // Showing the defaults must not write them: the unreadable file keeps its exact bytes even
    // after pending draft work has finished.
    EXPECT_EQ(readFile(draftPath()), QByteArray("QUORVELDRAFT1") + QByteArray(40, 'x'));
}

TEST(OnboardingWizard, TheBrowserIsCorrectedToAnInstalledOne)
{
    WizardFixture fixture;
    fixture.harness.installed = { BrowserKind::edge, BrowserKind::firefox };
    // The list of browsers is found while the store starts, so a changed list needs a newly
    // started store.
    fixture.store = fixture.harness.bootstrapped();
    // Chrome, the default, is not among the installed browsers, so the selection moves to Edge.
    EXPECT_EQ(fixture.make()->answers().selectedBrowser, BrowserKind::edge);

    fixture.harness.installed = {};
    fixture.store = fixture.harness.bootstrapped();
    // With nothing installed there is nothing to correct to, so the selection is left as the draft
    // has it.
    auto none = fixture.make();
    EXPECT_EQ(none->answers().selectedBrowser, BrowserKind::edge); // the restored draft's
    EXPECT_TRUE(none->installedBrowsers().isEmpty());

    // Safari has no Linux build: even a discovery that reported it would not get it offered.
    fixture.harness.installed = { BrowserKind::safari, BrowserKind::firefox };
    fixture.store = fixture.harness.bootstrapped();
    EXPECT_EQ(fixture.make()->installedBrowsers(), QList<BrowserKind> { BrowserKind::firefox });
}

// The wizard is shown before the store has found the browsers (it looks for them on another
// thread): the first list that arrives still corrects the default, and the library gets the
// browser that is installed.
TEST(OnboardingWizard, TheBrowserIsCorrectedWhenTheBrowsersAreFoundAfterTheWizardIsShown)
{
    WizardFixture fixture;
    fixture.harness.installed = { BrowserKind::firefox, BrowserKind::chromium };
    fixture.store = fixture.harness.make();
    fixture.store->bootstrap();
    // Made without appearing, so that the test can call `appear` itself while the store is still
    // looking for browsers.
    auto wizard = fixture.make(false);
    wizard->appear();
    // The test means something only if the list is still empty here; an early answer from the
    // store stops it instead of letting it pass for the wrong reason.
    ASSERT_TRUE(wizard->installedBrowsers().isEmpty()) << "the store answered before the wizard was shown";
    EXPECT_EQ(wizard->answers().selectedBrowser, BrowserKind::chrome);
    ASSERT_TRUE(waitUntil([&] { return !fixture.store->browserConnections().isRefreshing(); }));
    // Chromium is taken although Firefox comes first in the installed list, so the correction does
    // not go by the order of that list.
    EXPECT_EQ(wizard->answers().selectedBrowser, BrowserKind::chromium);
    fixture.settle(*wizard);
    EXPECT_EQ(fixture.storedDraft()->selectedBrowser, BrowserKind::chromium);

    // A browser the user picked that is installed stays picked when the list comes again.
    wizard->setSelectedBrowser(BrowserKind::firefox);
    // Repeats the search with the same browsers. The correction that replaced Chrome must not run
    // over a choice that is valid.
    fixture.store->browserConnections().refresh();
    ASSERT_TRUE(waitUntil([&] { return !fixture.store->browserConnections().isRefreshing(); }));
    EXPECT_EQ(wizard->answers().selectedBrowser, BrowserKind::firefox);

    walk(fixture, *wizard, 5);
    ASSERT_EQ(QCoro::waitFor(wizard->finish()), Wizard::FinishOutcome::completed);
    // Read from the state file, so the user's choice has passed from the wizard through the store
    // to disk.
    EXPECT_EQ(readStateFile().selectedBrowser, BrowserKind::firefox);
}

TEST(OnboardingWizard, FooterHintAndContinue)
{
    WizardFixture fixture;
    auto wizard = fixture.make();
    // One footer state: the step to walk to, a change made beforehand, and the hint and Continue
    // state expected there. An empty `prepare` leaves the defaults.
    struct Row {
        const char *name;
        int step;
        std::function<void(Wizard &)> prepare;
        QString hint;
        bool canContinue;
    };
    const Row rows[] = {
        { "setup", 0, {}, QStringLiteral("Выберите подход к настройке"), true },
        { "three goals", 1, {}, QStringLiteral("3 из 8 задач выбрано"), true },
        { "no goal", 1,
            [](Wizard &w) {
                // A copy, because `toggleGoal` changes the set in the answers while the loop runs
                // over it. Toggling each selected goal once leaves none.
                const QSet<OnboardingGoal> goals = w.answers().goals;
                for (OnboardingGoal goal : goals)
                    w.toggleGoal(goal);
            },
            QStringLiteral("0 из 8 задач выбрано"), false },
        { "role with specialisation", 2, {}, QStringLiteral("Разработчик · Frontend"), true },
        { "other role, blank name", 2,
            [](Wizard &w) {
                w.selectRole(ProfessionalRole::other);
                // Spaces and a line break count as no name, so the step stays closed for the role
                // that needs one.
                w.setCustomRoleName(QStringLiteral("  \n"));
            },
            QStringLiteral("Другая роль"), false },
        { "other role, named", 2,
            [](Wizard &w) {
                w.selectRole(ProfessionalRole::other);
                w.setCustomRoleName(QStringLiteral("Юрист"));
            },
            QStringLiteral("Другая роль"), true },
        { "starter tabs", 3, {},
            QString::number(Wizard::defaultAnswers().selectedServiceIDs.size())
                + QStringLiteral(" инструментов выбрано"),
            true },
        { "starter tabs and a service of one's own", 3,
            [](Wizard &w) {
                // The form takes the service only with a name and a valid address. Once added, it
                // counts towards the hint together with the selected catalogue services, hence the
                // `+ 1`.
                w.setCustomServiceName(QStringLiteral("CRM"));
                w.setCustomServiceURL(QStringLiteral("https://crm.example.com"));
                w.addCustomService();
            },
            QString::number(Wizard::defaultAnswers().selectedServiceIDs.size() + 1)
                + QStringLiteral(" инструментов выбрано"),
            true },
        { "no starter tabs", 3, [](Wizard &w) { w.setIncludeStarterTabs(false); },
            QStringLiteral("Будут созданы пустые режимы"), true },
        { "behaviour", 4, {}, QStringLiteral("Параметры можно изменить позже"), true },
        { "review", 5, [](Wizard &w) { w.setSelectedBrowser(BrowserKind::safari); },
            QStringLiteral("Safari изменится только при первом переключении"), true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto w = fixture.make(false);
        // The change is made at step 0, before the walk. It may therefore block only the step
        // under test: blocking an earlier one would leave the walk stuck on the way.
        if (row.prepare)
            row.prepare(*w);
        walk(fixture, *w, row.step);
        EXPECT_EQ(w->footerHint(), row.hint);
        EXPECT_EQ(w->canContinue(), row.canContinue);
    }

    // The window path counts ticked windows without agreement, and needs one with a name.
    fixture.capture.answers.append(QList<ChromeWindowSnapshot> {
        { QStringLiteral("1"), 1, { webTab(QStringLiteral("A"), QStringLiteral("https://a.example/")) } },
        { QStringLiteral("2"), 1, { webTab(QStringLiteral("B"), QStringLiteral("https://b.example/")) } },
        { QStringLiteral("3"), 1, { webTab(QStringLiteral("C"), QStringLiteral("https://c.example/")) } } });
    walk(fixture, *wizard, 3);
    wizard->setPath(OnboardingPath::chooseWindows);
    wizard->scanWindows();
    // All three windows come ticked from the scan; unticking the third leaves the 2 that the hint
    // counts.
    wizard->setWindowSelected(QStringLiteral("3"), false);
    EXPECT_EQ(wizard->footerHint(), QStringLiteral("2 окон выбрано"));
    wizard->setWindowModeName(QStringLiteral("1"), QStringLiteral(" "));
    EXPECT_TRUE(wizard->canContinue());
    // Window 1 already has a blank name and now window 2 has none. Window 3 still has its name but
    // is not ticked, so it does not help and Continue closes.
    wizard->setWindowModeName(QStringLiteral("2"), QString());
    EXPECT_FALSE(wizard->canContinue());
}

TEST(OnboardingWizard, ContextNamesAreOnePerLine)
{
    WizardFixture fixture;
    auto wizard = fixture.make();
    // Names are trimmed and blank lines dropped, so a Windows line end does not add an empty name.
    // The second row goes through the other line separators one by one. Equal names are both kept,
    // and text of nothing but whitespace gives an empty list.
    const std::pair<QString, QStringList> rows[] = {
        { QStringLiteral("Альфа\r\n\n  Бета  \n"), { QStringLiteral("Альфа"), QStringLiteral("Бета") } },
        { QStringLiteral("А\rБ\u2028В\u2029Г\u0085Д\vЕ\fЖ"),
            { QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"), QStringLiteral("Г"), QStringLiteral("Д"),
                QStringLiteral("Е"), QStringLiteral("Ж") } },
        { QStringLiteral("Дубль\nДубль"), { QStringLiteral("Дубль"), QStringLiteral("Дубль") } },
        { QStringLiteral(" \t \n\n"), {} },
    };
    for (const auto &[text, names] : rows) {
        wizard->setCustomContextText(text);
        EXPECT_EQ(wizard->customContextNames(), names) << text.toStdString();
        // The build request must carry the same names as the form shows; parsing the text
        // differently in the two places would fail here.
        EXPECT_EQ(wizard->buildRequest().customContextNames, names);
    }
}

TEST(OnboardingWizard, CustomServiceAddresses)
{
    WizardFixture fixture;
    auto wizard = fixture.make();
    // A valid address has an http or https scheme and a host; a bare `example.com` is not
    // completed. What is accepted comes back normalised: surrounding spaces, the default port 80,
    // the tracking parameter and a lone trailing slash go, and scheme and host become lower case.
    const std::pair<QString, std::optional<QString>> rows[] = {
        { QStringLiteral("example.com"), std::nullopt },
        { QStringLiteral("HTTPS://Example.COM/"), QStringLiteral("https://example.com") },
        { QStringLiteral("  http://tool.example:80/path?utm_source=x  "), QStringLiteral("http://tool.example/path") },
        { QStringLiteral("ftp://files.example/"), std::nullopt },
        { QStringLiteral("https://"), std::nullopt },
        { QStringLiteral("mailto:someone@example.com"), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const auto &[typed, valid] : rows) {
        SCOPED_TRACE(typed.toStdString());
        wizard->setCustomServiceURL(typed);
        const std::optional<QUrl> url = wizard->validCustomServiceURL();
        EXPECT_EQ(url.has_value(), valid.has_value());
        // The check above does not stop the test, so both values are tested before they are
        // dereferenced.
        if (url && valid) {
            EXPECT_EQ(url->toString(), *valid);
        }
    }

    // A blank name keeps the form closed; a valid add stores the trimmed name and empties the form.
    wizard->setCustomServiceURL(QStringLiteral("HTTPS://Example.COM/"));
    wizard->setCustomServiceName(QStringLiteral("   "));
    EXPECT_FALSE(wizard->canAddCustomService());
    wizard->setCustomServiceName(QStringLiteral("  Трекер "));
    ASSERT_TRUE(wizard->canAddCustomService());
    wizard->addCustomService();
    // The same name and address once more. Services are not merged by content: the second gets an
    // ID of its own, which lets the removal below take one and leave its twin.
    wizard->setCustomServiceName(QStringLiteral("Трекер"));
    wizard->setCustomServiceURL(QStringLiteral("https://example.com"));
    wizard->addCustomService();
    const QList<CustomOnboardingService> added = wizard->answers().customServices;
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0].title, QStringLiteral("Трекер"));
    // The stored address is the normalised one, not the text typed in the form.
    EXPECT_EQ(added[0].url, QStringLiteral("https://example.com"));
    EXPECT_NE(added[0].id, added[1].id);
    EXPECT_TRUE(wizard->customServiceName().isEmpty());
    EXPECT_TRUE(wizard->customServiceURL().isEmpty());
    wizard->removeCustomService(added[0].id);
    ASSERT_EQ(wizard->answers().customServices.size(), 1);
    EXPECT_EQ(wizard->answers().customServices[0].id, added[1].id);
    EXPECT_EQ(fixture.storedDraft()->customServices, wizard->answers().customServices);
}

// The logo goes through the image panel and the icon store: a private copy under a fresh name; a
// pipe is refused at once and the message shows under the form.
TEST(OnboardingWizard, CustomServiceLogo)
{
    WizardFixture fixture;
    ScriptedFilePanelService panels;
    auto wizard = fixture.make(true, &panels);
    QTemporaryDir pictures;
    const QString picture = pictures.filePath(QStringLiteral("Logo.PNG"));
    // Only the eight bytes of the PNG signature and some filler, not a complete picture. The copy
    // is compared byte for byte below.
    AtomicFile::write(picture, QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(64, 'p'));
    const QString pipe = pictures.filePath(QStringLiteral("pipe.png"));
    // A pipe without a writer: opening it for reading in the ordinary way blocks until one comes,
    // which would hang the wizard on a picked file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // One answer for each time the panel is opened, in order: a picture, a cancelled panel, then
    // the pipe.
    panels.answers = { picture, std::nullopt, pipe };

    wizard->chooseCustomServiceIcon();
    ASSERT_TRUE(wizard->customServiceIconPath());
    const QString copy = *wizard->customServiceIconPath();
    const QFileInfo info(copy);
    EXPECT_EQ(info.absolutePath(), CustomIconStore::defaultFolder());
    // The name holds a UUID in upper case, so two logos with the same file name do not collide.
    // The extension is in lower case although the picked file ends in `.PNG`.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^onboarding-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.png$"))
                    .match(info.fileName())
                    .hasMatch())
        << info.fileName().toStdString();
    // The copy can be read and written by its owner alone, and its folder opened by the owner
    // alone.
    EXPECT_EQ(modeOf(copy), mode_t(0600));
    EXPECT_EQ(modeOf(info.absolutePath()), mode_t(0700));
    EXPECT_EQ(readFile(copy), readFile(picture));
    ASSERT_EQ(panels.shownPanels.size(), 1);
    EXPECT_EQ(panels.shownPanels[0].document, FilePanelSettings::Document::image);

    wizard->chooseCustomServiceIcon(); // cancelled: nothing changes
    EXPECT_EQ(wizard->customServiceIconPath(), copy);
    EXPECT_FALSE(wizard->customServiceError());

    wizard->chooseCustomServiceIcon(); // a pipe: refused without waiting for a writer
    EXPECT_EQ(wizard->customServiceIconPath(), copy);
    ASSERT_TRUE(wizard->customServiceError());
    EXPECT_TRUE(wizard->customServiceError()->startsWith(QStringLiteral("Не удалось сохранить логотип: ")));
    // The two messages are kept apart: a logo that fails must not show up as a failed window scan.
    EXPECT_FALSE(wizard->scanError());

    wizard->setCustomServiceName(QStringLiteral("Трекер"));
    wizard->setCustomServiceURL(QStringLiteral("https://tracker.example"));
    wizard->addCustomService();
    EXPECT_EQ(wizard->answers().customServices.back().customIconPath, copy);
    // The path went to the added service and the form is emptied, so the next service does not
    // inherit this logo.
    EXPECT_FALSE(wizard->customServiceIconPath());
}

TEST(OnboardingWizard, ServicesAndRoles)
{
    WizardFixture fixture;
    auto wizard = fixture.make();
    // The search text is trimmed and compared without regard to case: this finds titles containing
    // `git`.
    wizard->setServiceSearch(QStringLiteral("  GIT  "));
    const QList<OnboardingService> found = wizard->filteredServices();
    ASSERT_FALSE(found.isEmpty());
    for (const OnboardingService &service : found)
        EXPECT_TRUE(service.title.toLower().contains(QStringLiteral("git")));
    const qsizetype selected = wizard->answers().selectedServiceIDs.size();
    wizard->setServiceSearch(QStringLiteral("нет такого сервиса"));
    EXPECT_TRUE(wizard->filteredServices().isEmpty());
    // The search only filters what is shown; services already selected stay selected even when
    // none of them matches.
    EXPECT_EQ(wizard->answers().selectedServiceIDs.size(), selected);

    // Tapping the selected role again discards a hand-picked specialisation and services.
    const QString second = OnboardingCatalog::specializations(ProfessionalRole::developer)[1].id;
    // Both this choice and the toggled service differ from the role's defaults, so the checks
    // after selecting the role again can see them reset.
    wizard->selectSpecialization(second);
    wizard->toggleService(found.front().id);
    wizard->selectRole(ProfessionalRole::developer);
    EXPECT_EQ(wizard->answers().specializationID, QStringLiteral("frontend"));
    EXPECT_EQ(wizard->answers().selectedServiceIDs,
        OnboardingCatalog::defaultServiceIDs(ProfessionalRole::developer, QStringLiteral("frontend")));
    wizard->setCustomRoleName(QStringLiteral("Архитектор"));
    wizard->selectRole(ProfessionalRole::other);
    EXPECT_FALSE(wizard->answers().specializationID.has_value());
    wizard->selectRole(ProfessionalRole::designer);
    // The typed role name outlives a change of role. It is kept while unused, so coming back to
    // the other role does not mean typing it again.
    EXPECT_EQ(wizard->answers().customRoleName, QStringLiteral("Архитектор"));

    // The names stepper: 4, or 8 under the expanded depth; a count above 4 survives a lower depth.
    wizard->setStructure(WorkspaceStructure::projects);
    // The count is clamped, not refused: 9 becomes 4 at this depth, and 8 once the depth is
    // expanded.
    wizard->setContextCount(9);
    EXPECT_EQ(wizard->answers().projectCount, 4);
    wizard->setConfigurationDepth(OnboardingConfigurationDepth::expanded);
    wizard->setContextCount(9);
    EXPECT_EQ(wizard->answers().projectCount, 8);
    wizard->setConfigurationDepth(OnboardingConfigurationDepth::balanced);
    EXPECT_EQ(wizard->contextCount(), 8);
    // Still above the 4 of this depth, but below the 8 that was kept, so it is taken as it is. A
    // user can thus step down from 8 without being thrown to 4.
    wizard->setContextCount(7);
    EXPECT_EQ(wizard->answers().projectCount, 7);
    // The lower end is 1: at least one name is asked for.
    wizard->setContextCount(0);
    EXPECT_EQ(wizard->answers().projectCount, 1);
    wizard->setStructure(WorkspaceStructure::clients);
    // Clients have a count of their own. It still stands at 2 after all the changes to the project
    // count.
    EXPECT_EQ(wizard->contextCount(), 2);
}

TEST(OnboardingWizard, ReviewEdits)
{
    WizardFixture fixture;
    auto wizard = fixture.make();
    // Has to come before the walk, as the preview and its rules are built on leaving step 4.
    wizard->toggleGoal(OnboardingGoal::routing);
    walk(fixture, *wizard, 5);
    // A copy of the list. `target` below refers into it, so it stays valid while the wizard
    // changes its own modes; it also keeps the old name, and only its ID is used.
    const QList<WorkMode> modes = wizard->answers().previewModes;
    ASSERT_GE(modes.size(), 2);

    // Find a tab of a mode that has a domain rule and move it to the last mode.
    const QList<AutomationRule> rules = wizard->answers().previewAutomations;
    // Takes the first tab whose domain has a rule aimed at the tab's own mode. The last mode is
    // left out because it is where the tab will go, and a move onto itself would prove nothing.
    std::optional<std::pair<QUuid, BrowserTab>> ruled;
    for (const WorkMode &mode : modes) {
        for (const BrowserTab &tab : mode.tabs) {
            for (const AutomationRule &rule : rules) {
                if (!ruled && rule.trigger == AutomationTrigger::domain && rule.domain == tab.domain
                    && rule.targetModeID == mode.id && mode.id != modes.back().id)
                    ruled = std::make_pair(mode.id, tab);
            }
        }
    }
    ASSERT_TRUE(ruled) << "the default build routes at least one domain";
    const WorkMode &target = modes.back();
    // Renamed before the move, so that the title of the rule can show that it was written anew
    // with the target's current name.
    wizard->renamePreviewMode(target.id, QStringLiteral("Цель"));
    wizard->movePreviewTab(ruled->second.id, target.id);
    const WorkMode moved = *std::find_if(wizard->answers().previewModes.cbegin(), wizard->answers().previewModes.cend(),
        [&](const WorkMode &m) { return m.id == target.id; });
    ASSERT_FALSE(moved.tabs.isEmpty());
    EXPECT_EQ(moved.tabs.back().id, ruled->second.id);
    const auto retargeted
        = std::find_if(wizard->answers().previewAutomations.cbegin(), wizard->answers().previewAutomations.cend(),
            [&](const AutomationRule &rule) { return rule.domain == ruled->second.domain; });
    // The rule follows its tab: otherwise the domain would go on opening in the mode that no
    // longer holds it.
    EXPECT_EQ(retargeted->targetModeID, target.id);
    EXPECT_EQ(retargeted->title, QStringLiteral("Открывать ") + ruled->second.domain + QStringLiteral(" в «Цель»"));

    // Dropped on its own mode, or onto a mode holding the same address text: nothing changes.
    const OnboardingDraft before = wizard->answers();
    wizard->movePreviewTab(ruled->second.id, target.id);
    // An unknown tab, and in the next call an unknown mode, are ignored as well.
    wizard->movePreviewTab(QUuid::createUuid(), target.id);
    wizard->movePreviewTab(ruled->second.id, QUuid::createUuid());
    EXPECT_EQ(wizard->answers(), before);

    // Removing a mode takes its tabs, its assignment and the rules aimed at it.
    wizard->removePreviewMode(target.id);
    // `modes` is the list from before the edits, so exactly one mode has gone.
    EXPECT_EQ(wizard->answers().previewModes.size(), modes.size() - 1);
    for (const AutomationRule &rule : wizard->answers().previewAutomations)
        EXPECT_NE(rule.targetModeID, target.id);
    EXPECT_EQ(fixture.storedDraft()->previewModes, wizard->answers().previewModes);
}

TEST(OnboardingWizard, PrimaryTabAndMovesBetweenHandMadeModes)
{
    WizardFixture fixture;
    auto wizard = fixture.make();
    walk(fixture, *wizard, 5);
    // Two modes of session tabs with one shared address, built through the draft file.
    OnboardingDraft draft = wizard->answers();
    draft.previewModes.resize(2);
    BrowserTab a = webTab(QStringLiteral("A"), QStringLiteral("https://a.example/"), QStringLiteral("a.example"));
    BrowserTab b = webTab(QStringLiteral("B"), QStringLiteral("https://b.example/"), QStringLiteral("b.example"));
    // The same page as `b`, with the scheme in capitals. It shows that addresses are compared as
    // text when a tab is moved.
    BrowserTab bUpper = webTab(QStringLiteral("B"), QStringLiteral("HTTPS://b.example/"), QStringLiteral("b.example"));
    BrowserTab bAgain = webTab(QStringLiteral("B2"), QStringLiteral("https://b.example/"), QStringLiteral("b.example"));
    for (BrowserTab *tab : { &a, &b, &bUpper, &bAgain })
        tab->role = TabRole::session;
    // The first mode starts with three tabs; the second has one whose address text equals that of
    // `b` but not that of `bUpper`.
    draft.previewModes[0].tabs = { a, b, bUpper };
    draft.previewModes[1].tabs = { bAgain };
    draft.previewAutomations.clear();
    // The first wizard is still alive. Its work and the draft file are settled so that nothing of
    // its own lands after the save below.
    fixture.settle(*wizard);
    fixture.settleDraftFile();
    OnboardingDraftRepository::create().save(draft);
    auto review = fixture.make();
    // The draft was taken at step 5, so the new wizard opens on the review with the hand-made
    // modes.
    ASSERT_EQ(review->step(), 5);
    const QUuid second = draft.previewModes[1].id;

    review->movePreviewTab(b.id, second); // same address text: refused
    EXPECT_EQ(review->answers().previewModes[0].tabs.size(), 3);
    review->movePreviewTab(bUpper.id, second); // differs in case: moved
    ASSERT_EQ(review->answers().previewModes[1].tabs.size(), 2);
    EXPECT_EQ(review->answers().previewModes[1].tabs.back().id, bUpper.id);
    // Both modes had only session tabs: each first tab became a pinned core tab.
    for (int index : { 0, 1 }) {
        EXPECT_EQ(review->answers().previewModes[index].tabs.front().role, TabRole::core);
        EXPECT_TRUE(review->answers().previewModes[index].tabs.front().isPinned);
    }
    const OnboardingDraft settled = review->answers();
    // There are only two modes, so index 7 is out of range and the call must leave the answers
    // alone.
    review->ensurePrimaryTab(7);
    EXPECT_EQ(review->answers(), settled);
}

TEST(OnboardingWizard, FinishRefusedByABlockedStoreKeepsEverything)
{
    WizardFixture fixture;
    // Saving is blocked once the state file could not be read (the key exists: the draft is kept).
    writeSealedState(twoModeLibrary(fixture.harness.clock.now()));
    AtomicFile::write(stateFilePath(), "QUORVELSTATE1 damaged");
    fixture.store = fixture.harness.bootstrapped();
    // Without a blocked store, finishing would go through and the checks below would say nothing
    // about a refusal.
    ASSERT_TRUE(fixture.store->persistenceIsBlocked());
    auto wizard = fixture.make();
    walk(fixture, *wizard, 5);
    int completions = 0;
    QObject::connect(wizard.get(), &Wizard::completed, [&] { ++completions; });
    EXPECT_EQ(QCoro::waitFor(wizard->finish()), Wizard::FinishOutcome::refused);
    EXPECT_EQ(wizard->step(), 5);
    // The flag is cleared after a refusal too, so the wizard is not left looking busy. The draft
    // stays on disk, and the error is reported by the store.
    EXPECT_FALSE(wizard->isFinishing());
    EXPECT_TRUE(QFile::exists(draftPath()));
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(fixture.store->lastError().isEmpty());
}

TEST(OnboardingWizard, FinishHandsTheReviewToTheStore)
{
    WizardFixture fixture;
    auto wizard = fixture.make();
    walk(fixture, *wizard, 4);
    // Not settled on purpose: the review is already the current step, but the change to it is
    // still running when `finish` is called.
    wizard->advance(4);
    EXPECT_EQ(QCoro::waitFor(wizard->finish()), Wizard::FinishOutcome::ignored) << "the step change still runs";
    fixture.settle();
    const QUuid first = wizard->answers().previewModes.front().id;
    // One blank name and one with spaces around it. What is saved is «Без названия» for the first
    // and the trimmed text for the second.
    wizard->renamePreviewMode(first, QStringLiteral("   "));
    wizard->renamePreviewMode(wizard->answers().previewModes[1].id, QStringLiteral("  Чтение "));
    int completions = 0;
    QObject::connect(wizard.get(), &Wizard::completed, [&] { ++completions; });
    EXPECT_EQ(QCoro::waitFor(wizard->finish()), Wizard::FinishOutcome::completed);
    // Finishing twice must not hand the modes over twice: the second call is ignored and
    // `completed` is emitted once.
    EXPECT_EQ(QCoro::waitFor(wizard->finish()), Wizard::FinishOutcome::ignored);
    EXPECT_EQ(completions, 1);
    fixture.settleDraftFile();
    // The draft goes only after a finish that succeeded; the refused finish in the test above
    // leaves it in place.
    EXPECT_FALSE(QFile::exists(draftPath()));
    const PersistedState saved = readStateFile();
    EXPECT_EQ(saved.modes[0].name, QStringLiteral("Без названия"));
    EXPECT_EQ(saved.modes[1].name, QStringLiteral("Чтение"));
    EXPECT_EQ(fixture.harness.preferences.value(PreferenceKeys::onboardingVersion), 2);
}

TEST(OnboardingWizard, ReplacingAStoredLibraryAsksFirst)
{
    const PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc());
    WizardFixture fixture(library);
    auto wizard = fixture.make();
    EXPECT_EQ(wizard->replacementQuestion(),
        QStringLiteral("Новая конфигурация заменит 2 режима, входящие, историю и снимки. Прежнюю библиотеку можно "
                       "вернуть командой «Отменить последнее действие Quorvel», пока приложение открыто."));
    walk(fixture, *wizard, 5);
    fixture.settle();
    // The first call asks and changes nothing: disk and store still hold the old library. Only the
    // call with `true` replaces it.
    EXPECT_EQ(QCoro::waitFor(wizard->finish()), Wizard::FinishOutcome::needsConfirmation);
    EXPECT_EQ(readStateFile().modes, fixture.store->state().modes);
    EXPECT_EQ(fixture.store->state().modes[0].id, library.modes[0].id);
    EXPECT_EQ(QCoro::waitFor(wizard->finish(true)), Wizard::FinishOutcome::completed);
    EXPECT_NE(readStateFile().modes[0].id, library.modes[0].id);
    fixture.store->undo();
    // Undo brings back the old library on disk as well, which is what the question promised the
    // user.
    EXPECT_EQ(readStateFile().modes[0].id, library.modes[0].id);
}

// Keeping the library changes no mode, rule or window binding: the review shows the active modes
// read-only, and what changes in the library meanwhile is kept as well.
TEST(OnboardingWizard, KeepingTheLibraryChangesNoModeOrRule)
{
    PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc());
    // A copy of the second mode with an ID, a name and an extra tab of its own. It must stay out
    // of the review and yet survive the finish.
    WorkMode archived = library.modes[1];
    archived.id = QUuid::createUuid();
    archived.name = QStringLiteral("Архив");
    archived.isArchived = true;
    archived.tabs.append(webTab(QStringLiteral("Старое"), QStringLiteral("https://old.example/")));
    library.modes.append(archived);
    AutomationRule rule;
    rule.id = QUuid::createUuid();
    rule.title = QStringLiteral("Правило");
    rule.trigger = AutomationTrigger::domain;
    rule.targetModeID = library.modes[0].id;
    rule.domain = QStringLiteral("example.com");
    library.automations.append(rule);
    WizardFixture fixture(library);
    // Which browser window belongs to a mode is kept in the preferences, under a key made from the
    // browser and the mode's ID. Replacing a mode would lose that link, so the value is checked
    // again after finishing.
    const QString binding = BrowserWindowSwitcher::rememberedWindowKey(BrowserKind::chrome, library.modes[0].id);
    fixture.harness.preferences.setText(binding, QStringLiteral("7"));
    auto wizard = fixture.make();
    wizard->setPath(OnboardingPath::keepExisting);
    // The path was chosen on step 0, so the walk goes from 0 to 4 and then to the review.
    walk(fixture, *wizard, 5);

    // Only the modes that are not archived are reviewed and counted.
    const QList<WorkMode> active { fixture.store->state().modes[0], fixture.store->state().modes[1] };
    EXPECT_EQ(wizard->answers().previewModes, active);
    // The rules are shown whole, as the store has them; only the modes are filtered.
    EXPECT_EQ(wizard->answers().previewAutomations, fixture.store->state().automations);
    EXPECT_FALSE(wizard->previewIsEditable());

    // The review's edits (the × of a mode, a rename, a dropped tab) have nothing to apply.
    const OnboardingDraft reviewed = wizard->answers();
    wizard->removePreviewMode(active[0].id);
    wizard->renamePreviewMode(active[1].id, QStringLiteral("Другое"));
    wizard->movePreviewTab(active[0].tabs[0].id, active[1].id);
    EXPECT_EQ(wizard->answers(), reviewed);

    // A mode added after the review was built is shown there, and finishing keeps it.
    fixture.store->modeEdits().add();
    ASSERT_EQ(fixture.store->state().modes.size(), 4);
    // The two active modes and the new one. The store has 4 with the archived one, and the wizard
    // took the addition in without a further step change.
    EXPECT_EQ(wizard->answers().previewModes.size(), 3);
    // Taken after the addition, so the comparison covers the new mode too. Memory and disk are
    // recorded separately and each is compared with itself.
    const PersistedState before = fixture.store->state();
    const PersistedState beforeOnDisk = readStateFile();
    ASSERT_EQ(beforeOnDisk.modes.size(), 4);

    // Called without confirmation: nothing is replaced on this path, so the wizard does not answer
    // `needsConfirmation`.
    EXPECT_EQ(QCoro::waitFor(wizard->finish()), Wizard::FinishOutcome::completed) << "keeping asks nothing";
    EXPECT_EQ(fixture.store->state().modes, before.modes);
    EXPECT_EQ(fixture.store->state().automations, before.automations);
    EXPECT_EQ(fixture.store->state().activeModeID, before.activeModeID);
    const PersistedState onDisk = readStateFile();
    EXPECT_EQ(onDisk.modes, beforeOnDisk.modes);
    EXPECT_EQ(onDisk.automations, beforeOnDisk.automations);
    EXPECT_EQ(onDisk.activeModeID, beforeOnDisk.activeModeID);
    // Finishing leaves no trace in the history either, as no mode was changed or switched.
    EXPECT_EQ(onDisk.history, beforeOnDisk.history);
    EXPECT_EQ(fixture.harness.preferences.textValue(binding), QStringLiteral("7"));
    // The onboarding still counts as done: the version is stored just as after a finish that
    // replaced the library.
    EXPECT_EQ(fixture.harness.preferences.value(PreferenceKeys::onboardingVersion), 2);
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Текущая библиотека сохранена"));
}
