#include "FocusEdits.h"

#include "core/StoreContext.h"

#include <QRegularExpression>

namespace Quorvel {

namespace {

const QString invalidDomainText = QStringLiteral("Введите корректный домен");

// The host the user meant: what stands before the first slash once any scheme is gone. Empty when
// nothing is left.
QString typedHost(const QString &raw)
{
    QString text = raw.trimmed().toLower();
    text.remove(QStringLiteral("https://"));
    text.remove(QStringLiteral("http://"));
    const QStringList pieces = text.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.front();
}

// ASCII letters, digits, dots and hyphens only: the extension compares hosts as plain text, so an
// internationalised name must be typed in its ASCII form.
bool isAcceptedHost(const QString &host)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9.-]+")));
    return !host.isEmpty() && pattern.match(host).hasMatch();
}

WorkMode *findActiveMode(PersistedState &library)
{
    for (WorkMode &mode : library.modes) {
        if (mode.id == library.activeModeID)
            return &mode;
    }
    return nullptr;
}

bool hasActiveMode(const PersistedState &library)
{
    return std::any_of(library.modes.cbegin(), library.modes.cend(),
        [&](const WorkMode &mode) { return mode.id == library.activeModeID; });
}

} // namespace

FocusEdits::FocusEdits(StoreContext &store, PolicySender sendPolicy, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_sendPolicy(std::move(sendPolicy))
{
}

void FocusEdits::addDomain(const QString &raw, FocusRuleKind kind)
{
    const QString host = typedHost(raw);
    if (!isAcceptedHost(host) || !hasActiveMode(m_store.library())) {
        m_store.showToast(invalidDomainText);
        return;
    }
    m_store.takeUndoPoint();
    // Looked up after the undo point, which shares the library's lists until one is written.
    m_store.changeLibrary([&](PersistedState &library) {
        QStringList &domains = findActiveMode(library)->focusPolicy.domains(kind);
        if (!domains.contains(host))
            domains.append(host);
    });
    m_store.saveLibrary();
    sendActiveModePolicyLater();
}

void FocusEdits::removeDomain(const QString &domain, FocusRuleKind kind)
{
    if (!hasActiveMode(m_store.library()))
        return;
    m_store.takeUndoPoint();
    m_store.changeLibrary(
        [&](PersistedState &library) { findActiveMode(library)->focusPolicy.domains(kind).removeAll(domain); });
    m_store.saveLibrary();
    sendActiveModePolicyLater();
}

void FocusEdits::setAutoplayDisabled(bool disabled)
{
    if (!hasActiveMode(m_store.library()))
        return;
    m_store.takeUndoPoint();
    m_store.changeLibrary(
        [&](PersistedState &library) { findActiveMode(library)->focusPolicy.disableAutoplay = disabled; });
    m_store.saveLibrary();
    sendActiveModePolicyLater();
}

OwnedTask<> FocusEdits::sendPolicyQuietly(WorkMode mode)
{
    try {
        co_await m_sendPolicy(std::move(mode));
    } catch (...) {
        // Every switch and every later edit of the active mode sends the policy again.
    }
}

void FocusEdits::sendActiveModePolicyLater()
{
    // Queued, so that the edit is complete and saved and any edit already queued behind it has
    // run: the mode sent is the one active when the send happens.
    QMetaObject::invokeMethod(
        this, [this] { sendPolicyQuietly(m_store.activeMode()); }, Qt::QueuedConnection);
}

} // namespace Quorvel
