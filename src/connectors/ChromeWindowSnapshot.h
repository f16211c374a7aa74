#pragma once

#include "model/ModelCodec.h"
#include "model/Records.h"

#include <QJsonObject>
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

// The onboarding draft keeps captured windows: "windowID", "activeTabIndex" and "tabs", all
// required, each tab coded like the library's tabs. Decoding is as strict as the library's and
// names the failing field, e.g. "tabs[2].url".
QJsonObject toJson(const ChromeWindowSnapshot &value, const CodecOptions &options = {});
template<> ChromeWindowSnapshot fromJson<ChromeWindowSnapshot>(const QJsonValue &json, const CodecOptions &options);

} // namespace Quorvel
