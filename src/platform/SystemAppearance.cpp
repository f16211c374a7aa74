/*
 * Holds two appearance flags in memory and emits one signal when set alters either.
 */
#include "platform/SystemAppearance.h"

namespace Quorvel {

FixedSystemAppearance::FixedSystemAppearance(bool prefersDark, bool reducesMotion, QObject *parent)
    : SystemAppearance(parent)
    , m_prefersDark(prefersDark)
    , m_reducesMotion(reducesMotion)
{
}

void FixedSystemAppearance::set(bool prefersDark, bool reducesMotion)
{
    if (prefersDark == m_prefersDark && reducesMotion == m_reducesMotion)
        return;
    // Both are stored before the signal, so slots read the new pair.
    m_prefersDark = prefersDark;
    m_reducesMotion = reducesMotion;
    Q_EMIT changed();
}

} // namespace Quorvel
