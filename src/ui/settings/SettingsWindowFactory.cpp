/*
 * Creates the settings window and attaches it to the context's theme, so callers receive it with
 * the theme already connected.
 */
#include "ui/settings/SettingsWindowFactory.h"

#include "ui/design/Theme.h"
#include "ui/settings/SettingsRootView.h"

namespace Quorvel {

QWidget *makeSettingsWindow(AppStore &store, const ScreenContext &context, QWidget *transientFor)
{
    auto *window = new SettingsRootView(store, context, transientFor);
    context.theme.attach(window);
    return window;
}

} // namespace Quorvel
