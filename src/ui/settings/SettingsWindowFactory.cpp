#include "ui/settings/SettingsWindowFactory.h"

#include "ui/shell/MainWindow.h"

namespace Quorvel {

QWidget *makeSettingsWindow(const ScreenContext &)
{
    auto *window = new SettingsWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace Quorvel
