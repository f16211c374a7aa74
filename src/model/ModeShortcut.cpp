/*
 * Builds the shortcut label for a position: 1 gives "Ctrl+Alt+1", 0 or 10 a dash.
 */
#include "model/ModeShortcut.h"

namespace Quorvel {

using namespace Qt::StringLiterals;

QString modeShortcutLabel(qsizetype position)
{
    if (position >= 1 && position <= 9)
        return u"Ctrl+Alt+"_s + QString::number(position);
    return u"—"_s;
}

} // namespace Quorvel
