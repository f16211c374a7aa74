#include "ChromeWindowSnapshot.h"

namespace Quorvel {

QString ChromeWindowSnapshot::title() const
{
    if (activeTabIndex >= 1 && activeTabIndex <= tabs.size())
        return tabs[activeTabIndex - 1].title;
    if (tabs.isEmpty())
        return QStringLiteral("Пустое окно");
    return tabs.first().title;
}

} // namespace Quorvel
