/*
 * Keeps the onboarding draft in one sealed file: saving encodes it to JSON, seals that with the
 * provider's key and replaces the file, and loading runs the same steps backwards. No draft is
 * cached, so each call works on the file as it stands. Both directions depend on their order:
 * load() checks the file before it asks for the key, and save() touches the disk only once the
 * sealed bytes are ready.
 */
#include "onboarding/OnboardingDraftRepository.h"

#include "onboarding/OnboardingDraftCodec.h"
#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "storage/AesGcm.h"
#include "storage/OnboardingDraftFile.h"
#include "storage/RandomSource.h"
#include "storage/RegularFileReader.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace Quorvel {

namespace {

// exists() follows links and is false for one whose target is gone, so isSymLink() is asked too.
// This lets clear() remove such a link.
bool somethingAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

OnboardingDraftRepository OnboardingDraftRepository::create()
{
    const QString folder = XdgPaths::applicationDataDirectory();
    if (!XdgPaths::ensurePrivateDirectory(folder))
        throw FileError(folder, QStringLiteral("папку не удаётся создать с доступом только для владельца"));
    return OnboardingDraftRepository(
        folder + QLatin1Char('/') + OnboardingDraftFile::fileName(),
        [](KeyAccess access) { return StateKeychain::key(access); }, RandomSource::system());
}

// The random source is kept as a pointer and not owned, so it must outlive the repository.
OnboardingDraftRepository::OnboardingDraftRepository(QString filePath, KeyProvider keyProvider, RandomSource &random)
    : m_filePath(std::move(filePath))
    , m_keyProvider(std::move(keyProvider))
    , m_random(&random)
{
}

std::optional<OnboardingDraft> OnboardingDraftRepository::load()
{
    if (!QFileInfo::exists(m_filePath))
        return std::nullopt;
    const Envelope &envelope = OnboardingDraftFile::envelope();
    try {
        RegularFileReader file(m_filePath, RegularFileReader::FinalLink::follow, largestFile);
        // Only the leading bytes are compared at this point, so a foreign file is refused before
        // it is read whole.
        if (!envelope.matches(file.start(envelope.magic().size())))
            throw FileError(m_filePath, QStringLiteral("файл повреждён: это не запечатанный черновик"));
        const QByteArray bytes = file.readAll();
        // A box that cannot even hold a nonce and a tag is refused before the key is asked for.
        if (bytes.size() < envelope.magic().size() + AesGcm::overhead)
            throw CryptoError(CryptoError::Kind::boxTooShort);
        // Reading never brings a key into being: without one this draft cannot be opened anyway.
        const QByteArray key = m_keyProvider(KeyAccess::existingOnly);
        return decodeOnboardingDraft(envelope.open(bytes, key));
    } catch (const std::bad_alloc &) {
        throw FileError(m_filePath, QStringLiteral("не хватает памяти, чтобы его прочитать"));
    }
}

void OnboardingDraftRepository::save(const OnboardingDraft &draft)
{
    // Encoding comes first: a draft that cannot be encoded throws before a key may be created.
    const QByteArray json = encodeOnboardingDraft(draft);
    // The state key's own provider declines to create a key while a sealed file depends on it.
    const QByteArray key = m_keyProvider(KeyAccess::createIfMissing);
    QByteArray file;
    try {
        file = OnboardingDraftFile::envelope().seal(json, key, *m_random);
    } catch (const RandomSourceError &) {
        // Turns a failure of the random source into one of the error types that callers of save()
        // are told to expect.
        throw CryptoError(CryptoError::Kind::library);
    }
    const QString folder = QFileInfo(m_filePath).absolutePath();
    // Repeated on each save, because the constructor accepts any path and the folder may have gone
    // since create().
    if (!XdgPaths::ensurePrivateDirectory(folder))
        throw FileError(folder, QStringLiteral("папку не удаётся создать с доступом только для владельца"));
    AtomicFile::write(m_filePath, file);
}

void OnboardingDraftRepository::clear()
{
    if (!somethingAt(m_filePath))
        return;
    QFile file(m_filePath);
    if (!file.remove())
        throw FileError(m_filePath, file.errorString());
}

} // namespace Quorvel
