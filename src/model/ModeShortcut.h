#pragma once

#include <QString>

namespace Quorvel {

// The shortcut text of the mode at a 1-based position among the modes that can hold a hot key:
// "Ctrl+Alt+1" to "Ctrl+Alt+9" for the nine with a global hot key, "—" after them. The store's
// relabelling and the onboarding builder both take their texts from here, so a label never
// promises a key the hot-key layer does not grab.
QString modeShortcutLabel(qsizetype position);

} // namespace Quorvel
