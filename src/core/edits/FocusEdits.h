#pragma once

#include "model/Records.h"
#include "platform/OwnedTask.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace Quorvel {

class StoreContext;

// The active mode's focus policy: its domain lists and autoplay. Each edit is saved, then sent to
// the extension; a send that fails is dropped, since every switch and every later edit of the
// active mode sends the policy again.
class FocusEdits : public QObject {
    Q_OBJECT

public:
    // Sends a mode's focus policy to the extension; throws what the transport throws.
    using PolicySender = std::function<OwnedTask<>(WorkMode mode)>;

    FocusEdits(StoreContext &store, PolicySender sendPolicy, QObject *parent = nullptr);

    void addDomain(const QString &raw, FocusRuleKind kind); // refused with a message when invalid
    void removeDomain(const QString &domain, FocusRuleKind kind);
    void setAutoplayDisabled(bool disabled);

    // The policy reaches the extension with the next send anyway: a failure is dropped.
    OwnedTask<> sendPolicyQuietly(WorkMode mode);

private:
    // Sends the policy of the mode that is active once the event loop gets to it.
    void sendActiveModePolicyLater();

    StoreContext &m_store;
    PolicySender m_sendPolicy;
};

} // namespace Quorvel
