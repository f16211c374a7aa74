/*
 * Runs the completion of onboarding through bootstrapped stores. complete() saves the new library,
 * reads it back and compares: after a match the windows are bound, the onboarding version is set
 * and the bridge starts, and after a mismatch or an error the previous library is saved again.
 * completeKeepingLibrary() saves what is already in memory and starts the bridge too.
 * ForgetfulRepository takes the place of the disk where a test needs the reading back to go wrong
 * or a save to be held; the other cases use the real state file.
 */
#include "OwnerGone.h"
#include "StoreHarness.h"

#include "connectors/BrowserWindowSwitcher.h"
#include "connectors/NativeMessagingBridge.h"
#include "core/library/LibraryState.h"
#include "core/onboarding/OnboardingCompletion.h"
#include "core/onboarding/OnboardingFingerprint.h"
#include "core/runtime/AutomationEngine.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Saves, but reads back what it is told to.
class ForgetfulRepository final : public StateRepository {
public:
    // What a reading after a save gives: the last saved library, the same with one name changed,
    // or an exception.
    enum class ReadBack { same, other, fails };
    explicit ForgetfulRepository(ReadBack readBack, std::optional<PersistedState> stored = std::nullopt)
        : m_readBack(readBack)
        , m_stored(std::move(stored))
    {
    }
    // The first call is start-up's and gives the stored library, or nothing for a first run. Later
    // calls are the check after a save, so a save must have come before them: saves.back() on an
    // empty list is undefined.
    std::optional<PersistedState> load() override
    {
        if (!m_loadedOnce) {
            m_loadedOnce = true;
            return m_stored;
        }
        if (m_readBack == ReadBack::fails)
            throw FileError(QStringLiteral("/state"), QStringLiteral("unreadable"));
        PersistedState read = saves.back();
        // One changed name is enough to make the comparison fail.
        if (m_readBack == ReadBack::other)
            read.modes.front().name += QStringLiteral(" (другое)");
        return read;
    }
    void save(const PersistedState &state) override
    {
        // The wait comes before the append, so a save that is held does not count in saves yet.
        if (gate)
            gate->acquire();
        saves.append(state);
    }

    QList<PersistedState> saves;
    // Set: each save, on the writer, waits for a permit of its own.
    std::shared_ptr<QSemaphore> gate;

private:
    ReadBack m_readBack;
    std::optional<PersistedState> m_stored;
    bool m_loadedOnce = false;
};

QString windowKey(BrowserKind kind, const QUuid &mode)
{
    return BrowserWindowSwitcher::rememberedWindowKey(kind, mode);
}

} // namespace

TEST(AppStoreOnboarding, SuccessBindsWindowsMarksOnboardingAndStartsTheListener)
{
    StoreHarness harness;
    const PersistedState previous = twoModeLibrary(harness.clock.now());
    // Has to be on disk before bootstrapped() reads it.
    writeSealedState(previous);
    const QUuid kept = previous.modes[0].id;
    const QUuid dropped = previous.modes[1].id;
    harness.preferences.setText(windowKey(BrowserKind::safari, kept), "7");
    harness.preferences.setText(windowKey(BrowserKind::firefox, dropped), "8");
    harness.preferences.setText(windowKey(BrowserKind::chrome, dropped), "9");
    auto store = harness.bootstrapped();

    QList<WorkMode> modes { previous.modes[0] };
    WorkMode added = previous.modes[1];
    // The same mode under a new id counts as another mode: windows remembered for the old id are
    // dropped and do not pass to it.
    added.id = QUuid::createUuid();
    modes.append(added);
    // An id that none of the modes has. Its window is remembered all the same, as the checks below
    // show.
    const QUuid stranger = QUuid::createUuid();
    ASSERT_TRUE(QCoro::waitFor(
        store->onboarding().complete(modes, BrowserKind::brave, { { added.id, "42" }, { stranger, "43" } }, {})));

    EXPECT_EQ(store->toast(), QStringLiteral("Quorvel настроен — можно начинать"));
    EXPECT_EQ(harness.preferences.value(PreferenceKeys::onboardingVersion), 2);
    // Choosing Brave does not clear what another browser remembered for a mode that stays. The
    // mode that left the list loses its keys, here for two browsers.
    EXPECT_EQ(harness.preferences.textValue(windowKey(BrowserKind::safari, kept)), "7");
    EXPECT_FALSE(harness.preferences.contains(windowKey(BrowserKind::firefox, dropped)));
    EXPECT_FALSE(harness.preferences.contains(windowKey(BrowserKind::chrome, dropped)));
    EXPECT_EQ(harness.preferences.textValue(windowKey(BrowserKind::brave, added.id)), "42");
    EXPECT_EQ(harness.preferences.textValue(windowKey(BrowserKind::brave, stranger)), "43");
    EXPECT_TRUE(store->bridge().isListening());
    EXPECT_TRUE(QFile::exists(store->bridge().configurationFile()));
    EXPECT_TRUE(store->automations().isRunning());

    const PersistedState onDisk = readStateFile();
    EXPECT_EQ(onboardingConfigurationFingerprint(onDisk), onboardingConfigurationFingerprint(store->state()));
    ASSERT_EQ(onDisk.history.size(), 1);
    EXPECT_EQ(onDisk.history[0].title, QStringLiteral("Первичная настройка завершена"));
    EXPECT_EQ(onDisk.history[0].detail, QStringLiteral("2 режима готово к работе"));
    EXPECT_TRUE(store->libraryState().hasPersistedLibrary());
}

// Whatever goes wrong, the previous library is back in memory and on disk, and onboarding stays
// open.
TEST(AppStoreOnboarding, AFailureLeavesThePreviousLibraryInMemoryAndOnDisk)
{
    using ReadBack = ForgetfulRepository::ReadBack;
    struct Row {
        const char *name;
        ReadBack readBack;
        QString message;
    };
    const Row rows[] = {
        { "read back differs", ReadBack::other,
            QStringLiteral("Проверка сохранённой конфигурации не прошла. Онбординг не завершён, исходная "
                           "библиотека сохранена.") },
        { "read back fails", ReadBack::fails, QStringLiteral("Не удалось обработать файл «/state»: unreadable") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StoreHarness harness;
        auto owned = std::make_unique<ForgetfulRepository>(row.readBack);
        // The store takes ownership, so this plain pointer is good only while the store lives,
        // which here is the rest of the round.
        ForgetfulRepository *repository = owned.get();
        auto store = harness.bootstrapped(std::move(owned));
        const PersistedState before = store->state();
        const QList<WorkMode> modes = twoModeLibrary(harness.clock.now()).modes;
        EXPECT_FALSE(
            QCoro::waitFor(store->onboarding().complete(modes, BrowserKind::firefox, { { modes[0].id, "1" } }, {})));
        EXPECT_EQ(store->lastError(), row.message);
        EXPECT_EQ(store->state().modes, before.modes);
        EXPECT_FALSE(store->libraryState().hasPersistedLibrary());
        // First the new library, then the previous one written back over it.
        ASSERT_EQ(repository->saves.size(), 2);
        EXPECT_EQ(repository->saves.back().modes, before.modes);
        EXPECT_EQ(harness.preferences.value(PreferenceKeys::onboardingVersion), 0);
        // Windows are bound only after the check has passed, so a failed run leaves no key behind.
        EXPECT_FALSE(harness.preferences.contains(windowKey(BrowserKind::firefox, modes[0].id)));
        EXPECT_FALSE(store->bridge().isListening());
    }
}

TEST(AppStoreOnboarding, RefusalsBeforeAnythingIsWritten)
{
    StoreHarness harness;
    writeSealedState(twoModeLibrary(harness.clock.now()));
    auto store = harness.bootstrapped();
    // Kept as raw bytes, to show that the refusal left the file exactly as it was.
    const QByteArray file = readFile(stateFilePath());
    EXPECT_FALSE(QCoro::waitFor(store->onboarding().complete({}, BrowserKind::chrome, {}, {})));
    EXPECT_EQ(store->lastError(), QStringLiteral("Добавьте хотя бы один режим."));
    EXPECT_EQ(readFile(stateFilePath()), file);

    // Saving blocked by an unreadable file.
    QFile::remove(stateFilePath());
    // Puts something that cannot be opened in place of the library. The next store starts with
    // saving blocked, so both ways to end onboarding are refused and these bytes are still there
    // afterwards.
    AtomicFile::write(stateFilePath(), "QUORVELSTATE1 damaged");
    StoreHarness again;
    auto blocked = again.bootstrapped();
    EXPECT_FALSE(QCoro::waitFor(
        blocked->onboarding().complete(twoModeLibrary(again.clock.now()).modes, BrowserKind::chrome, {}, {})));
    EXPECT_EQ(blocked->lastError(),
        QStringLiteral("Сохранение заблокировано, чтобы не перезаписать нерасшифрованные данные."));
    EXPECT_FALSE(QCoro::waitFor(blocked->onboarding().completeKeepingLibrary()));
    EXPECT_EQ(readFile(stateFilePath()), QByteArray("QUORVELSTATE1 damaged"));
    EXPECT_EQ(again.preferences.value(PreferenceKeys::onboardingVersion), 0);
}

TEST(AppStoreOnboarding, KeepingTheLibrarySavesItAndStartsTheRuntime)
{
    StoreHarness harness;
    // Nothing was stored, so the library that is kept is the one a first run starts with.
    auto store = harness.bootstrapped();
    ASSERT_TRUE(QCoro::waitFor(store->onboarding().completeKeepingLibrary()));
    EXPECT_EQ(store->toast(), QStringLiteral("Текущая библиотека сохранена"));
    EXPECT_EQ(readStateFile().modes, store->state().modes);
    // Start-up found no library, and saving by this path leaves the flag at that, though the file
    // now exists.
    EXPECT_FALSE(store->libraryState().hasPersistedLibrary());
    EXPECT_TRUE(store->bridge().isListening());
}

// Replacing a stored library leaves one undo point that brings it back, on disk too; a replacement
// that failed leaves none.
TEST(AppStoreOnboarding, AReplacedLibraryComesBackWithUndo)
{
    StoreHarness harness;
    PersistedState previous = twoModeLibrary(harness.clock.now());
    BrowserTab waiting;
    waiting.id = QUuid::createUuid();
    waiting.url = QStringLiteral("https://inbox.example/");
    waiting.lastActiveAt = harness.clock.now();
    // The new library comes without an inbox, so this tab tells whether undo brings back the whole
    // library or just its modes.
    previous.inbox.append(waiting);
    writeSealedState(previous);
    auto store = harness.bootstrapped();
    const QList<WorkMode> modes = twoModeLibrary(harness.clock.now(), QStringLiteral("Новый")).modes;
    ASSERT_TRUE(QCoro::waitFor(store->onboarding().complete(modes, BrowserKind::chrome, {}, {})));
    EXPECT_EQ(readStateFile().modes[0].name, QStringLiteral("Новый"));
    EXPECT_TRUE(readStateFile().inbox.isEmpty());

    store->undo();
    const PersistedState restored = readStateFile();
    EXPECT_EQ(restored.modes.size(), 2);
    EXPECT_EQ(restored.modes[0].id, previous.modes[0].id);
    ASSERT_EQ(restored.inbox.size(), 1);
    EXPECT_EQ(restored.inbox[0].id, waiting.id);

    StoreHarness failing;
    auto store2
        = failing.bootstrapped(std::make_unique<ForgetfulRepository>(ForgetfulRepository::ReadBack::other, previous));
    // Only the replacement of a stored library leaves an undo point, so without this the empty
    // undo below would prove nothing.
    ASSERT_TRUE(store2->libraryState().hasPersistedLibrary());
    const QList<WorkMode> loaded = store2->state().modes;
    EXPECT_FALSE(QCoro::waitFor(store2->onboarding().complete(modes, BrowserKind::chrome, {}, {})));
    store2->undo();
    EXPECT_EQ(store2->toast(), QStringLiteral("Нечего отменять"));
    EXPECT_EQ(store2->state().modes, loaded);
}

// The window may close while the new library is saved (the first key may take a while): the
// completion ends where it waits, touches nothing of the store, and gives its waiter no answer.
TEST(AppStoreOnboarding, AStoreDestroyedWhileTheLibrarySavesGivesNoAnswer)
{
    StoreHarness harness;
    auto repository = std::make_unique<ForgetfulRepository>(ForgetfulRepository::ReadBack::same);
    ForgetfulRepository *saving = repository.get();
    auto store = harness.bootstrapped(std::move(repository));
    const auto gate = std::make_shared<QSemaphore>();
    // Set only after start-up, so that the save held back is the completion's own.
    saving->gate = gate;

    OwnedTask<bool> completing
        = store->onboarding().complete(twoModeLibrary(harness.clock.now()).modes, BrowserKind::chrome, {}, {});
    // The save is waiting at the gate. Had the task already finished, the rest of the test would
    // prove nothing.
    ASSERT_FALSE(completing.isReady());
    store.reset();
    // Released only after the reset, so destroying the store must not wait for the held save: that
    // wait would never end.
    gate->release();

    // The waiter learns that the owner is gone instead of getting true or false.
    EXPECT_TRUE(QCoro::waitFor(seesOwnerGone(std::move(completing))));
    EXPECT_EQ(harness.preferences.value(PreferenceKeys::onboardingVersion), 0);
}
