/*
 * Tests the repository that keeps the library in one encrypted file. A save encodes the library as
 * compact JSON, gets a key that it may create, and writes a 13-byte magic followed by the sealed
 * bytes; a load looks at the start of the file, asks for an existing key only when the magic is
 * there, and otherwise reads plain JSON. The fixture joins a real folder to an in-memory key
 * store, so tests can alter the file and the key independently. The last test covers the library
 * made for a first run.
 */
#include "SampleLibrary.h"
#include "TestKeyStore.h"

#include "model/ModelCodec.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/XdgPaths.h"
#include "storage/EmptyStateFactory.h"
#include "storage/JSONStateRepository.h"
#include "storage/RegularFileReader.h"

#include "TestEnvironment.h"

#include "FileMode.h"
#include "PlantedFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace Quorvel;
using QuorvelTest::canonical;
using QuorvelTest::MemoryKeyStore;
using QuorvelTest::modeOf;
using QuorvelTest::PeakMemoryGrowth;
using QuorvelTest::Planted;

namespace {

// Writes past the repository to plant exact bytes. It does not create the folder, so a test must
// save or call mkpath first. It returns void because fatal gtest assertions need that.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A repository in the test's own folder over an in-memory key store.
class StateFile : public testing::Test {
protected:
    // The folder is not created here, which lets the first save be checked for creating it with
    // the right mode.
    QString folder = QuorvelTest::homeDirectory() + QStringLiteral("/state");
    QString path = folder + QStringLiteral("/state-v1.json");
    MemoryKeyStore store;
    // Declared after path and store, which it uses: members are built in this order and destroyed
    // in reverse, so the store outlives the callback. The callback passes on the access it is
    // given, so the repository decides when a key may be created.
    JSONStateRepository repository { path,
        [this](KeyAccess access) { return StateKeychain::key(store, RandomSource::system(), access); },
        RandomSource::system() };

    // Empty when the store holds no state key.
    QByteArray storedKey() const { return store.items.value(MemoryKeyStore::name(StateKeychain::item())); }
};

TEST_F(StateFile, FirstStartLoadsNothingWithoutAskingForAKey)
{
    // A missing file is an empty result, not an error, and it is settled before the key store is
    // touched.
    EXPECT_FALSE(repository.load().has_value());
    EXPECT_EQ(store.lookups, 0);
    EXPECT_EQ(store.additions, 0);
}

TEST_F(StateFile, FirstSaveCreatesTheKeyThenASealedOwnerOnlyFile)
{
    const PersistedState library = QuorvelTest::sampleLibrary();
    repository.save(library);
    ASSERT_EQ(storedKey().size(), 32);

    const QByteArray file = QuorvelTest::readFile(path);
    // The smallest sealed file is the 13-byte magic, a 12-byte nonce and a 16-byte tag: 41 bytes
    // with no content.
    ASSERT_GE(file.size(), 13 + 12 + 16);
    EXPECT_EQ(file.first(13), QByteArray("QUORVELSTATE1"));
    // Everything after the magic goes to the cipher as one piece, nonce first and tag last. The
    // magic itself is not part of it.
    const QByteArray plaintext = AesGcm::open(QByteArrayView(file).sliced(13), storedKey());
    EXPECT_EQ(file.size(), 13 + 12 + plaintext.size() + 16);
    // Comparing bytes, not decoded values, pins the exact encoding on disk.
    EXPECT_EQ(plaintext, encodeLibrary(library, JsonFormat::compact)) << "compact, keys sorted";
    EXPECT_FALSE(plaintext.contains('\n'));

    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
    ASSERT_TRUE(repository.load().has_value());
    EXPECT_EQ(canonical(*repository.load()), canonical(library));
}

// A library of megabytes (a name an older version let in) loads as it was saved: bounding its
// texts is the store's, where it takes the library in.
TEST_F(StateFile, ALibraryWithNamesOfMegabytesLoadsAsSaved)
{
    // The first name has three million Cyrillic letters and the last two million, at two bytes
    // each in UTF-8. That is about 10 MB, which is why the file must exceed 8,000,000 bytes. The
    // emoji adds a character outside the basic plane.
    PersistedState library = QuorvelTest::sampleLibrary();
    library.modes.front().name = QStringLiteral("Проект ") + QString(3'000'000, QChar(u'я')) + QStringLiteral("😀");
    library.modes.back().name = QString(2'000'000, QChar(u'ж'));
    repository.save(library);
    ASSERT_GT(QuorvelTest::readFile(path).size(), 8'000'000);
    const std::optional<PersistedState> loaded = repository.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->modes.front().name, library.modes.front().name);
    EXPECT_EQ(loaded->modes.back().name, library.modes.back().name);
    EXPECT_EQ(canonical(*loaded), canonical(library));
}

TEST_F(StateFile, EachSaveUsesAFreshNonce)
{
    const PersistedState library = QuorvelTest::sampleLibrary();
    repository.save(library);
    const QByteArray first = QuorvelTest::readFile(path);
    repository.save(library);
    const QByteArray second = QuorvelTest::readFile(path);
    // Bytes 13 to 24 hold the nonce. The library and the key are the same both times, and
    // repeating a nonce under one key would break AES-GCM.
    EXPECT_NE(first.sliced(13, 12), second.sliced(13, 12));
    EXPECT_NE(first, second);
    EXPECT_EQ(canonical(*repository.load()), canonical(library));
    // The earlier file still loads after a later save: each file carries its own nonce, and the
    // repository does not insist on the latest one.
    writeRaw(path, first);
    EXPECT_EQ(canonical(*repository.load()), canonical(library));
}

TEST_F(StateFile, PlainJsonLoadsAndTheNextSaveSealsIt)
{
    const PersistedState library = QuorvelTest::sampleLibrary();
    // Nothing has been saved yet, so the folder has to be made by hand.
    QDir().mkpath(folder);
    writeRaw(path, encodeLibrary(library, JsonFormat::indented));
    const auto loaded = repository.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(canonical(*loaded), canonical(library));
    EXPECT_EQ(store.lookups, 0) << "a plain file needs no key";

    // The file being replaced is plain, so no older key is at stake and this save may create one.
    repository.save(*loaded);
    EXPECT_TRUE(QuorvelTest::readFile(path).startsWith("QUORVELSTATE1"));
    EXPECT_EQ(canonical(*repository.load()), canonical(library));
}

TEST_F(StateFile, IndentedFilesOfEarlierVersionsStillLoad)
{
    const PersistedState library = QuorvelTest::sampleLibrary();
    // This save is here to put a key in the store; the file it writes is replaced at once by the
    // indented form sealed under that key.
    repository.save(library);
    writeRaw(path,
        JSONStateRepository::envelope().seal(
            encodeLibrary(library, JsonFormat::indented), storedKey(), RandomSource::system()));
    const auto loaded = repository.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(canonical(*loaded), canonical(library));
}

// Whatever a save writes, a load reads: the two hold to one bound (small here, so that the
// libraries stay small), and a save past it is refused before anything is written.
TEST_F(StateFile, SavingAndLoadingHoldToOneBound)
{
    // The limit is a constructor argument, so 16 KiB can stand in for the normal one.
    constexpr qint64 bound = 16 * 1024;
    JSONStateRepository bounded { path,
        [this](KeyAccess access) { return StateKeychain::key(store, RandomSource::system(), access); },
        RandomSource::system(), bound };
    PersistedState library = QuorvelTest::sampleLibrary();
    const BrowserTab model = library.modes.front().tabs.front();
    QByteArray lastWritten;
    int refusals = 0;
    // The library grows by one tab per round until a save is refused. The cap of 200 rounds ends
    // the loop if that never happens.
    for (int added = 0; added < 200 && refusals == 0; ++added) {
        // A copy of an existing tab with a new ID and URL, so no two added tabs are duplicates.
        BrowserTab tab = model;
        tab.id = QUuid::createUuid();
        tab.url = QStringLiteral("https://example.com/") + QString::number(added);
        library.modes.front().tabs.append(tab);
        try {
            bounded.save(library);
        } catch (const LibraryTooLargeError &error) {
            ++refusals;
            // The refusal has to be justified: the encoded library plus the room kept for sealing
            // really is over the bound.
            EXPECT_GT(encodeLibrary(library, JsonFormat::compact).size() + LibraryFile::headroom, bound);
            // lastWritten is the file from the round before, so equality shows that the refused
            // save did not touch it.
            EXPECT_EQ(QuorvelTest::readFile(path), lastWritten) << "the previous file stays whole";
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file";
            EXPECT_TRUE(error.description().endsWith(
                QStringLiteral(", а Quorvel читает не больше 16 КБ. Удалите лишние вкладки, снимки или историю.")))
                << qPrintable(error.description());
            continue;
        }
        lastWritten = QuorvelTest::readFile(path);
        EXPECT_LE(lastWritten.size(), bound);
        ASSERT_TRUE(bounded.load().has_value()) << "a file the save wrote is one the load reads";
    }
    // Without this the test would pass even if the limit was never reached, since the checks on
    // the refusal would not have run.
    EXPECT_EQ(refusals, 1) << "the library never outgrew the bound";
    EXPECT_FALSE(lastWritten.isEmpty());

    // Sizes are rounded up for the message: 300 MiB and one byte reads as 301. The limit has the
    // headroom taken off and still reads as 256.
    const LibraryTooLargeError large(300 * 1024 * 1024 + 1, JSONStateRepository::largestFile - LibraryFile::headroom);
    EXPECT_EQ(large.description(),
        QStringLiteral("Библиотека заняла бы 301 МБ, а Quorvel читает не больше 256 МБ. Удалите лишние вкладки, "
                       "снимки или историю."));
}

TEST_F(StateFile, PlainJsonMayStartWithAByteOrderMarkOrWhiteSpace)
{
    const PersistedState library = QuorvelTest::sampleLibrary();
    QDir().mkpath(folder);
    // The second lead is 20 characters of white space, longer than the 13-byte magic. Looking only
    // at the first 13 bytes would not reach the opening brace.
    for (const QByteArray &lead :
        { QByteArray("\xEF\xBB\xBF"), QByteArray(" \t\r\n  \n\n\n  \n\n\n  \n\n  "), QByteArray("\xEF\xBB\xBF\n") }) {
        // Percent encoding makes the invisible lead readable in a failure message.
        SCOPED_TRACE(lead.toPercentEncoding().constData());
        writeRaw(path, lead + encodeLibrary(library, JsonFormat::indented));
        const auto loaded = repository.load();
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(canonical(*loaded), canonical(library));
    }
}

TEST_F(StateFile, TimesKeepWholeSecondsOnly)
{
    PersistedState library = QuorvelTest::sampleLibrary();
    // 15.750 seconds must come back as 15, so the fraction is cut off; rounding would give 16.
    library.modes[0].updatedAt = QuorvelTest::at(9, 30, 15, 750);
    repository.save(library);
    EXPECT_EQ(repository.load()->modes[0].updatedAt, QuorvelTest::at(9, 30, 15));
}

TEST_F(StateFile, FailedLoadsThrowAndLeaveTheFileAsItWas)
{
    repository.save(QuorvelTest::sampleLibrary());
    const QByteArray good = QuorvelTest::readFile(path);
    const QByteArray key = storedKey();
    QByteArray lastByteChanged = good;
    // Flips the lowest bit of the last byte, which belongs to the authentication tag, so the
    // content is intact and only the check can fail.
    lastByteChanged[lastByteChanged.size() - 1] = char(lastByteChanged.back() ^ 0x01);

    enum class Expect { crypto, keyNotFound, keyUnavailable, keyLength, decoding };
    const struct {
        const char *name;
        QByteArray file;
        std::function<void(MemoryKeyStore &)> prepare;
        // A sealed body needs at least 12 + 16 = 28 bytes, so 27 is one short. The last row is the
        // magic without its final character: it does not count as sealed, is read as plain text
        // and fails to decode. A 16-byte key is refused for its length before any decryption.
        Expect expected;
    } cases[] = {
        { "magic only", "QUORVELSTATE1", {}, Expect::crypto },
        { "magic and 27 bytes", good.first(13 + 27), {}, Expect::crypto },
        { "last byte changed", lastByteChanged, {}, Expect::crypto },
        { "another key", good,
            [](MemoryKeyStore &s) { s.items[MemoryKeyStore::name(StateKeychain::item())] = QByteArray(32, 'o'); },
            Expect::crypto },
        { "key deleted", good, [](MemoryKeyStore &s) { s.items.clear(); }, Expect::keyNotFound },
        { "store locked", good, [](MemoryKeyStore &s) { s.forcedLookup = KeyLookup::Status::unavailable; },
            Expect::keyUnavailable },
        { "16-byte key item", good,
            [](MemoryKeyStore &s) { s.items[MemoryKeyStore::name(StateKeychain::item())] = QByteArray(16, 'k'); },
            Expect::keyLength },
        { "plain text that is no library", "{\"schemaVersion\": 5}", {}, Expect::decoding },
        { "not JSON at all", "QUORVELSTATE", {}, Expect::decoding },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // Rows alter the shared store, so the good key and normal lookups are restored before each
        // one prepares its own fault.
        store.items[MemoryKeyStore::name(StateKeychain::item())] = key;
        store.forcedLookup.reset();
        if (each.prepare)
            each.prepare(store);
        // Taken after prepare, so the row's own change is part of what the load must leave alone.
        const auto keysBefore = store.items;
        writeRaw(path, each.file);
        try {
            repository.load();
            ADD_FAILURE() << "loaded";
        } catch (const CryptoError &) {
            EXPECT_EQ(each.expected, Expect::crypto);
        } catch (const KeyStoreError &error) {
            // One handler serves three rows; a key error in a row that expects neither a missing
            // nor an unavailable key must be about the item's length.
            const auto expectedCode = each.expected == Expect::keyNotFound ? KeyStoreError::itemNotFound
                : each.expected == Expect::keyUnavailable                  ? KeyStoreError::notAvailable
                                                                           : KeyStoreError::invalidItemLength;
            EXPECT_EQ(error.code(), expectedCode);
        } catch (const DecodingError &) {
            EXPECT_EQ(each.expected, Expect::decoding);
        }
        EXPECT_EQ(QuorvelTest::readFile(path), each.file) << "a load never changes the file";
        EXPECT_EQ(store.items, keysBefore) << "a load never creates or replaces a key";
    }
}

TEST_F(StateFile, AnUnreadableFileIsAnError)
{
    // Creating a child folder turns the state path itself into a folder, and one that is not
    // empty.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/not-a-file")));
    EXPECT_THROW(repository.load(), FileError);
    // What cannot be read might be sealed: no key is made for it.
    EXPECT_THROW(repository.save(QuorvelTest::sampleLibrary()), KeyStoreError);
    EXPECT_EQ(store.additions, 0);
    // With a key in place the save gets past the key step and fails at the file instead, hence the
    // other error type.
    store.items[MemoryKeyStore::name(StateKeychain::item())] = QuorvelTest::counting(32);
    EXPECT_THROW(repository.save(QuorvelTest::sampleLibrary()), FileError);
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/not-a-file")).isDir());
}

TEST_F(StateFile, WhatIsNoLibraryIsRefusedAtOnceWithoutBeingReadWhole)
{
    QDir().mkpath(folder);
    // A usable key is present, so a refusal cannot be put down to a missing one.
    store.items[MemoryKeyStore::name(StateKeychain::item())] = QuorvelTest::counting(32);
    constexpr qint64 gibibyte = 1024 * 1024 * 1024;
    constexpr qint64 mebibyte = 1024 * 1024;

    enum class Expect { notRegular, tooLarge, decoding };
    const struct {
        const char *name;
        Planted kind;
        qint64 size;
        QByteArray start;
        // The 1 GiB files are over the size limit, with or without the magic. The 200 MiB file is
        // within it, so it has to be refused by its first bytes.
        Expect expected;
    } cases[] = {
        { "a link to /dev/zero", Planted::linkToDevZero, 0, {}, Expect::notRegular },
        { "a pipe nobody writes to", Planted::pipe, 0, {}, Expect::notRegular },
        { "a 1 GiB sparse file", Planted::sparseFile, gibibyte, {}, Expect::tooLarge },
        { "a 1 GiB sparse file after the magic", Planted::sparseFile, gibibyte, "QUORVELSTATE1", Expect::tooLarge },
        { "200 MiB of zeros: neither the magic nor JSON", Planted::sparseFile, 200 * mebibyte, {}, Expect::decoding },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        QuorvelTest::plant(path, each.kind, each.size, each.start);
        store.lookups = 0;
        // Must be created before the load, because it measures growth from this point on.
        const PeakMemoryGrowth memory;
        try {
            repository.load();
            ADD_FAILURE() << "loaded";
        } catch (const NotRegularFileError &) {
            EXPECT_EQ(each.expected, Expect::notRegular);
        } catch (const FileTooLargeError &) {
            EXPECT_EQ(each.expected, Expect::tooLarge);
        } catch (const DecodingError &) {
            EXPECT_EQ(each.expected, Expect::decoding);
        }
        if (memory.measurable()) {
            // 16 MiB is far below the smallest oversized row of 200 MiB, so reading any of them
            // whole would show.
            EXPECT_LT(memory.bytes(), 16 * mebibyte) << "the file was read, not only looked at";
        }
        EXPECT_EQ(store.lookups, 0) << "no key is asked for a file that is refused";
    }
}

TEST_F(StateFile, SavingNeverCreatesAKeyWhileASealedFileNeedsTheOldOne)
{
    repository.save(QuorvelTest::sampleLibrary());
    const QByteArray sealed = QuorvelTest::readFile(path);
    // The sealed file stays while its key disappears. A new key could not open it, so creating one
    // and saving would throw away data that the old key might still recover.
    store.items.clear();
    // The first save added a key; the count restarts so that the check at the end sees later
    // additions only.
    store.additions = 0;

    try {
        repository.save(QuorvelTest::sampleLibrary(QStringLiteral("Другое")));
        ADD_FAILURE() << "saved";
    } catch (const KeyStoreError &error) {
        EXPECT_EQ(error.code(), KeyStoreError::itemNotFound);
    }
    EXPECT_TRUE(store.items.isEmpty());
    EXPECT_EQ(QuorvelTest::readFile(path), sealed);

    // A locked store is not an absent key either.
    store.forcedLookup = KeyLookup::Status::unavailable;
    // With the file gone a missing key could be created, so the locked store is the only thing
    // left to stop this save.
    QFile::remove(path);
    EXPECT_THROW(repository.save(QuorvelTest::sampleLibrary()), KeyStoreError);
    EXPECT_EQ(store.additions, 0);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(JSONStateRepository, CreateUsesTheOwnerOnlyApplicationFolder)
{
    const JSONStateRepository repository = JSONStateRepository::create();
    EXPECT_EQ(repository.filePath(), XdgPaths::applicationDataDirectory() + QStringLiteral("/state-v1.json"));
    // No save has run in this test, so the owner-only folder does not depend on one.
    EXPECT_EQ(modeOf(XdgPaths::applicationDataDirectory()), 0700u);
}

TEST(EmptyStateFactory, MakesTheFirstRunLibrary)
{
    const ManualClock clock;
    // Two libraries from the same unmoved clock: the times agree, so differing IDs cannot come
    // from the time alone.
    const PersistedState first = EmptyStateFactory::make(clock);
    const PersistedState second = EmptyStateFactory::make(clock);
    EXPECT_EQ(first.schemaVersion, 5);
    ASSERT_EQ(first.modes.size(), 1);
    const WorkMode &mode = first.modes.first();
    EXPECT_EQ(first.activeModeID, mode.id);
    EXPECT_EQ(second.activeModeID, second.modes.first().id);
    EXPECT_NE(mode.id, second.modes.first().id);
    EXPECT_EQ(mode.name, QStringLiteral("Первый режим"));
    EXPECT_EQ(mode.symbol, QStringLiteral("square.stack.3d.up"));
    EXPECT_EQ(mode.shortcut, QStringLiteral("Ctrl+Alt+1"));
    EXPECT_EQ(mode.strategy, SwitchingStrategy::mixed);
    EXPECT_EQ(mode.sessionGoal, QStringLiteral("Настроить рабочее пространство"));
    EXPECT_TRUE(mode.tabs.isEmpty());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(mode.focusPolicy, (FocusPolicy { {}, {}, {}, true, std::nullopt }));
    EXPECT_EQ(mode.memoryPolicy, (MemoryPolicy { 30, false, true }));
    EXPECT_FALSE(mode.isArchived);
    EXPECT_EQ(mode.updatedAt, clock.now());
    // True only if all three optional values are empty.
    EXPECT_FALSE(mode.accentHex || mode.customIconPath || mode.parentModeID);
    EXPECT_TRUE(first.inbox.isEmpty() && first.history.isEmpty() && first.snapshots.isEmpty()
        && first.automations.isEmpty() && first.recentlyClosedTabs.isEmpty() && first.modeUsageByDay.isEmpty());
    EXPECT_EQ(first.selectedBrowser, BrowserKind::chrome);
    // Without a stamp, sync ordering ranks this library as revision 0 at its mode's update time.
    EXPECT_FALSE(first.syncMetadata.has_value());
}

} // namespace
