/*
 * Tests how a draft is kept on disk: encoded to JSON, sealed with a key from the key store, and
 * written where just the owner can read it. Most tests use a fixture that joins an in-memory key
 * store, fixed key bytes and a repository, so both the file and the key traffic can be inspected.
 * They share one rule: a save may create the key, whereas a load or a failed operation must
 * neither create one nor alter the file. The last two tests use the repository made for the real
 * application folder.
 */
#include "QStringPrinter.h"
#include "SampleDraft.h"
#include "TestKeyStore.h"

#include "onboarding/OnboardingDraftCodec.h"
#include "onboarding/OnboardingDraftRepository.h"
#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "storage/AesGcm.h"
#include "storage/OnboardingDraftFile.h"

#include "FileMode.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace Quorvel;
using QuorvelTest::counting;
using QuorvelTest::MemoryKeyStore;
using QuorvelTest::modeOf;

namespace {

// The sealed fixture file was made with this key and nonce, so changing either means sealing that
// file again.
const QByteArray fixtureKey = counting(32);
const QByteArray fixtureNonce = counting(12, 0xa0);

QString fixturePath(const char *name)
{
    return QStringLiteral(QUORVEL_ONBOARDING_FIXTURES "/") + QLatin1StringView(name);
}

// Puts bytes on disk without the repository, to plant damaged or foreign files. The folder must
// already exist. A failed assertion ends this helper but not the test that called it, and
// permissions left at zero keep whatever mode the file has.
void writeRaw(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    if (permissions) {
        ASSERT_TRUE(QFile::setPermissions(path, permissions));
    }
}

// A repository in a folder of the test's own, over an in-memory key store, with the umask most
// desktops run with: files and folders would come out readable by others unless made otherwise.
class DraftFile : public testing::Test {
protected:
    // The umask belongs to the whole process, so the old value is kept and put back after the
    // test.
    void SetUp() override { m_previousUmask = ::umask(022); }
    void TearDown() override { ::umask(m_previousUmask); }

    QString folder = QuorvelTest::homeDirectory() + QStringLiteral("/drafts");
    QString path = folder + QStringLiteral("/onboarding-draft-v2");
    MemoryKeyStore store;
    QuorvelTest::FixedRandomSource keyBytes { { fixtureKey } };
    // Declared after the path, the store and the key bytes because members are built in this order
    // and the callback reaches the last two through this. The nonces come from the system source,
    // so two saves differ even though the key is fixed.
    OnboardingDraftRepository repository { path,
        [this](KeyAccess access) { return StateKeychain::key(store, keyBytes, access); }, RandomSource::system() };

    QByteArray storedKey() const { return store.items.value(MemoryKeyStore::name(StateKeychain::item())); }

private:
    mode_t m_previousUmask = 0;
};

} // namespace

TEST_F(DraftFile, NoFileLoadsNothingAndClearsWithoutAKey)
{
    EXPECT_FALSE(repository.load().has_value());
    EXPECT_NO_THROW(repository.clear());
    // Even a lookup would be wrong here, since it could bother the user about a key when there is
    // nothing to open.
    EXPECT_EQ(store.lookups, 0);
    EXPECT_EQ(store.additions, 0);
}

TEST_F(DraftFile, SaveWritesTheSealedFixtureOwnerOnlyAndClearRemovesIt)
{
    // Supplies the one nonce that the single save below uses, which makes the sealed bytes
    // predictable.
    QuorvelTest::FixedRandomSource nonces({ fixtureNonce });
    OnboardingDraftRepository fixed(
        path, [this](KeyAccess access) { return StateKeychain::key(store, keyBytes, access); }, nonces);
    // A folder and a file that others could read are not kept so.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Qt gives each class of user one hex digit, in the order owner, current user, group, other.
    // So 0x7755 is mode 0755, and 0x6644 below is 0644.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
    writeRaw(path, "old", QFileDevice::Permissions(0x6644));

    fixed.save(QuorvelTest::fullDraft());
    const QByteArray json = QuorvelTest::readFile(fixturePath("full-draft.json"));
    const QByteArray written = QuorvelTest::readFile(path);
    // The store was empty, so the save itself made this key from the fixed bytes and stored it.
    EXPECT_EQ(storedKey(), fixtureKey);
    EXPECT_EQ(written, OnboardingDraftFile::envelope().sealWithNonce(json, fixtureKey, fixtureNonce));
    // The 41 extra bytes are 13 of magic, 12 of nonce and 16 of tag. GCM keeps the length of the
    // text it encrypts.
    EXPECT_EQ(written.size(), 41 + json.size());
    EXPECT_TRUE(written.startsWith("QUORVELDRAFT1"));
    // The comparison above uses the envelope's own code on both sides. This one uses committed
    // bytes, so a change of format cannot pass unnoticed.
    EXPECT_EQ(written, QuorvelTest::readFile(fixturePath("full-draft.sealed")));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);

    fixed.clear();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(fixed.load().has_value());
}

TEST_F(DraftFile, TheCommittedSealedFixtureLoadsToTheSampleDraft)
{
    // The key is planted straight into the store, so the zero additions at the end show that
    // loading just read it.
    store.items.insert(MemoryKeyStore::name(StateKeychain::item()), fixtureKey);
    ASSERT_TRUE(QDir().mkpath(folder));
    writeRaw(path, QuorvelTest::readFile(fixturePath("full-draft.sealed")));
    EXPECT_EQ(repository.load(), QuorvelTest::fullDraft());
    EXPECT_EQ(store.additions, 0);
}

TEST_F(DraftFile, TwoSavesDifferAndBothLoadEqual)
{
    const OnboardingDraft draft = QuorvelTest::fullDraft();
    repository.save(draft);
    const QByteArray first = QuorvelTest::readFile(path);
    repository.save(draft);
    const QByteArray second = QuorvelTest::readFile(path);
    // A new nonce per save changes the bytes but not the length. The first file still loads
    // afterwards because both saves used the same stored key.
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), second.size());
    EXPECT_EQ(repository.load(), draft);
    writeRaw(path, first);
    EXPECT_EQ(repository.load(), draft);
}

TEST_F(DraftFile, DamagedFilesFailEachWithItsOwnErrorAndStayAsTheyWere)
{
    // This save also puts the key in the store, so the failures below come from the file and not
    // from a missing key.
    repository.save(QuorvelTest::fullDraft());
    QByteArray flipped = QuorvelTest::readFile(path);
    // Bytes 0 to 12 are the magic, so index 13 is the first byte of the nonce. The last byte of
    // the file belongs to the tag.
    flipped[13] = char(flipped[13] ^ 0x01);
    QByteArray flippedLast = QuorvelTest::readFile(path);
    flippedLast[flippedLast.size() - 1] = char(flippedLast[flippedLast.size() - 1] ^ 0x80);

    // A file that does not begin with the draft's magic is corrupt. One that does, but is too
    // short or fails authentication, is a crypto error. The state file's magic has the same length
    // and differs in its text, so length alone cannot tell them apart.
    enum class Expected { corruptFile, crypto };
    const struct {
        const char *name;
        QByteArray bytes;
        Expected expected;
    } cases[] = {
        { "only the magic", "QUORVELDRAFT1", Expected::crypto },
        { "five bytes", "QUORV", Expected::corruptFile },
        { "empty", "", Expected::corruptFile },
        { "the state file's magic", "QUORVELSTATE1" + QByteArray(40, 'x'), Expected::corruptFile },
        { "plain JSON", QuorvelTest::readFile(fixturePath("full-draft.json")), Expected::corruptFile },
        { "a flipped nonce byte", flipped, Expected::crypto },
        { "a flipped tag byte", flippedLast, Expected::crypto },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        writeRaw(path, each.bytes);
        try {
            repository.load();
            ADD_FAILURE() << "loaded";
        } catch (const CryptoError &) {
            EXPECT_EQ(each.expected, Expected::crypto);
        } catch (const FileError &error) {
            EXPECT_EQ(each.expected, Expected::corruptFile);
            EXPECT_EQ(error.path(), path);
        }
        // A failed load must leave the bytes in place and not delete or rewrite them.
        EXPECT_EQ(QuorvelTest::readFile(path), each.bytes);
    }
}

TEST_F(DraftFile, SealedJsonThatIsNoDraftFailsDecoding)
{
    repository.save(QuorvelTest::fullDraft());
    // Sealed with the stored key, so authentication succeeds and the failure can come just from
    // decoding. With schemaVersion present, step is the first missing key to be reported.
    writeRaw(path, OnboardingDraftFile::envelope().sealWithNonce("{\"schemaVersion\":2}", storedKey(), fixtureNonce));
    try {
        repository.load();
        ADD_FAILURE() << "loaded";
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.path(), QStringLiteral("step"));
    }
}

TEST_F(DraftFile, LoadingWithoutAKeyFailsAndNeverMakesOne)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    writeRaw(path, QuorvelTest::readFile(fixturePath("full-draft.sealed")));
    try {
        repository.load();
        ADD_FAILURE() << "loaded";
    } catch (const KeyStoreError &error) {
        EXPECT_EQ(error.code(), KeyStoreError::itemNotFound);
    }
    EXPECT_TRUE(store.items.isEmpty());
    // Nothing was added even for a moment: an empty store alone would not rule out a key that was
    // made and then removed.
    EXPECT_EQ(store.additions, 0);

    // Another key is a failed authentication, not a new key either.
    store.items.insert(MemoryKeyStore::name(StateKeychain::item()), counting(32, 1));
    EXPECT_THROW(repository.load(), CryptoError);
}

// The save is made to fail at three points: getting the key, drawing the nonce and encoding the
// draft. In each case the file in place has to survive.
TEST_F(DraftFile, AFailedSaveLeavesThePreviousFileWhole)
{
    repository.save(QuorvelTest::fullDraft());
    const QByteArray before = QuorvelTest::readFile(path);

    store.forcedLookup = KeyLookup::Status::unavailable;
    EXPECT_THROW(repository.save(OnboardingDraft()), KeyStoreError);
    // The lookup works again from here, so the next two failures have their own causes.
    store.forcedLookup.reset();

    // A source with no bytes to give, so drawing the nonce fails although the key is found.
    QuorvelTest::FixedRandomSource broken;
    OnboardingDraftRepository noNonce(
        path, [this](KeyAccess access) { return StateKeychain::key(store, keyBytes, access); }, broken);
    EXPECT_THROW(noNonce.save(OnboardingDraft()), CryptoError);

    OnboardingDraft unwritable;
    unwritable.previewModes = { WorkMode() }; // a mode without a time cannot be written
    EXPECT_THROW(repository.save(unwritable), EncodingError);

    EXPECT_EQ(QuorvelTest::readFile(path), before);
}

TEST(OnboardingDraftRepository, CreateUsesTheOwnerOnlyApplicationFolder)
{
    // Under this umask an ordinary new folder would get mode 0755, so 0700 shows that the mode was
    // set on purpose.
    const mode_t previous = ::umask(022);
    const OnboardingDraftRepository repository = OnboardingDraftRepository::create();
    ::umask(previous);
    EXPECT_EQ(repository.filePath(), XdgPaths::applicationDataDirectory() + QStringLiteral("/onboarding-draft-v2"));
    EXPECT_EQ(modeOf(XdgPaths::applicationDataDirectory()), 0700u);
}

TEST(OnboardingDraftRepository, SavingBesideASealedStateFileWithoutItsKeyMakesNoKey)
{
    // The session's store is the key-file store here: no session bus in the test environment.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Creating the repository also makes the application folder, which the next write needs.
    OnboardingDraftRepository repository = OnboardingDraftRepository::create();
    const QString folder = XdgPaths::applicationDataDirectory();
    // The magic alone marks this as a sealed state file; the 60 bytes after it are filler. A save
    // normally makes a missing key, but a new one could not open what the lost key sealed, so here
    // it has to fail.
    writeRaw(folder + QStringLiteral("/state-v1.json"), "QUORVELSTATE1" + QByteArray(60, 's'));

    try {
        repository.save(QuorvelTest::fullDraft());
        ADD_FAILURE() << "saved";
    } catch (const KeyStoreError &error) {
        EXPECT_EQ(error.code(), KeyStoreError::itemNotFound);
    }
    EXPECT_FALSE(QFile::exists(repository.filePath()));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/keys")));

    // Nor does a load of a draft whose key is gone.
    QFile::remove(folder + QStringLiteral("/state-v1.json"));
    writeRaw(repository.filePath(), QuorvelTest::readFile(fixturePath("full-draft.sealed")));
    EXPECT_THROW(repository.load(), KeyStoreError);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/keys")));
}
