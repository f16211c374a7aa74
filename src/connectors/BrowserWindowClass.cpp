/*
 * Tells which browser owns a window; when the two names match different browsers, the instance
 * name wins.
 */
#include "BrowserWindowClass.h"

namespace Quorvel {

std::optional<BrowserKind> browserKindOfWindow(const WindowClass &windowClass)
{
    if (const std::optional<BrowserKind> kind = detectBrowserByWindowClass(windowClass.instance))
        return kind;
    return detectBrowserByWindowClass(windowClass.className);
}

} // namespace Quorvel
