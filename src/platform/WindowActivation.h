#pragma once

#include <QString>

namespace Quorvel {

// The desktop's permission for a window to take the focus. A Wayland compositor lets a program
// raise its window only with a token from whoever started it (xdg-activation: the launcher puts
// it in XDG_ACTIVATION_TOKEN); a later start that hands its request to the running instance
// passes its token along, and the instance activates its window with it.
namespace WindowActivation {

// Tokens are short; a longer one is no launcher's and is not passed on.
constexpr qsizetype maxTokenLength = 512;

// The token this process was started with, empty where there is none or it is unfit.
QString launchToken();
// The next window activation of this process uses token (the toolkit takes it up and forgets
// it). An empty or unfit token changes nothing.
void useForNextActivation(const QString &token);

} // namespace WindowActivation

} // namespace Quorvel
