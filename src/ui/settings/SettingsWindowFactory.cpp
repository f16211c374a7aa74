#include "ui/settings/SettingsWindowFactory.h"

#include "ui/design/Theme.h"
#include "ui/settings/SettingsRootView.h"

namespace Quorvel {

QWidget *makeSettingsWindow(const ScreenContext &context, QWidget *transientFor)
{
    auto *window = new SettingsRootView(context, transientFor);
    context.theme.attach(window);
    return window;
}

} // namespace Quorvel
