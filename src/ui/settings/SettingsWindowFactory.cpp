#include "ui/settings/SettingsWindowFactory.h"

#include "ui/design/Theme.h"
#include "ui/settings/SettingsRootView.h"

namespace Quorvel {

QWidget *makeSettingsWindow(const ScreenContext &context)
{
    auto *window = new SettingsRootView(context);
    context.theme.attach(window);
    return window;
}

} // namespace Quorvel
