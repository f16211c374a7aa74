// The active mode's focus policy: its domain lists and autoplay.

#include "AppStore.h"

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

} // namespace

void AppStore::addFocusDomain(const QString &raw, FocusRuleKind kind)
{
    const QString host = typedHost(raw);
    if (!isAcceptedHost(host) || !findMode(m_state.activeModeID)) {
        setToast(invalidDomainText);
        return;
    }
    checkpoint();
    // Looked up after the undo point, which shares the library's lists until one is written.
    QStringList &domains = findMode(m_state.activeModeID)->focusPolicy.domains(kind);
    if (!domains.contains(host))
        domains.append(host);
    publishState();
    persist();
    sendActiveModePolicyLater();
}

void AppStore::removeFocusDomain(const QString &domain, FocusRuleKind kind)
{
    if (!findMode(m_state.activeModeID))
        return;
    checkpoint();
    findMode(m_state.activeModeID)->focusPolicy.domains(kind).removeAll(domain);
    publishState();
    persist();
    sendActiveModePolicyLater();
}

void AppStore::setAutoplayDisabled(bool disabled)
{
    if (!findMode(m_state.activeModeID))
        return;
    checkpoint();
    findMode(m_state.activeModeID)->focusPolicy.disableAutoplay = disabled;
    publishState();
    persist();
    sendActiveModePolicyLater();
}

OwnedTask<> AppStore::sendPolicyQuietly(WorkMode mode)
{
    try {
        co_await configureBrowserPolicy(mode);
    } catch (...) {
        // Every switch and every later edit of the active mode sends the policy again.
    }
}

void AppStore::sendActiveModePolicyLater()
{
    // Queued, so that the edit is complete and saved and any edit already queued behind it has
    // run: the mode sent is the one active when the send happens.
    QMetaObject::invokeMethod(
        this, [this] { sendPolicyQuietly(activeMode()); }, Qt::QueuedConnection);
}

} // namespace Quorvel
