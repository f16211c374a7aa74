#pragma once

#include "model/Records.h"

#include <QList>
#include <QString>

namespace Quorvel {

// One browser window as a scripting backend captured it.
struct ChromeWindowSnapshot {
    // The browser's own window id.
    QString windowID;
    // 1-based, as the browser reported it; not checked against the tab count.
    qint64 activeTabIndex = 1;
    QList<BrowserTab> tabs;

    // The active tab's title; the first tab's when the index is out of range; "Пустое окно" for a
    // window without tabs.
    QString title() const;

    bool operator==(const ChromeWindowSnapshot &) const = default;
};

} // namespace Quorvel
