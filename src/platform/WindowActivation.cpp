#include "WindowActivation.h"

#include <QtGlobal>

namespace Quorvel::WindowActivation {

namespace {

const char activationTokenVariable[] = "XDG_ACTIVATION_TOKEN";

// Printable ASCII without spaces, as compositors make them.
bool isFitToken(const QString &token)
{
    if (token.isEmpty() || token.size() > maxTokenLength)
        return false;
    for (const QChar each : token) {
        if (each.unicode() <= 0x20 || each.unicode() >= 0x7f)
            return false;
    }
    return true;
}

} // namespace

QString launchToken()
{
    const QString token = qEnvironmentVariable(activationTokenVariable);
    return isFitToken(token) ? token : QString();
}

void useForNextActivation(const QString &token)
{
    // Qt's Wayland plugin reads the variable when a window asks to be activated, hands the token
    // to the compositor and unsets it.
    if (isFitToken(token))
        qputenv(activationTokenVariable, token.toLatin1());
}

} // namespace Quorvel::WindowActivation
