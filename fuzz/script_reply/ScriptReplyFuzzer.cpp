// Feeds arbitrary text to the reader of browser script replies and on to both window parsers. A
// text either does not read, or reads to a value that writes back to an equal value; a window
// parser either refuses the value with ChromeAutomationError or returns a snapshot with no more
// tabs than the reply has rows. Anything else (another exception, a crash, a sanitizer report) is
// a finding.

#include "connectors/ChromeAutomationBackend.h"
#include "connectors/ChromeAutomationError.h"
#include "connectors/SafariAutomationBackend.h"
#include "platform/ScriptValue.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void finding(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s\n%s\n", what, text.toUtf8().constData());
    std::abort();
}

template<typename Parse> void checkWindowParser(const Quorvel::ScriptValue &value, Parse parse)
{
    try {
        const Quorvel::ChromeWindowSnapshot snapshot = parse(value);
        const Quorvel::ScriptValue *rows = value.item(3);
        if (!rows || snapshot.tabs.size() > rows->count())
            finding("a snapshot with more tabs than rows", value.toSource());
        (void)snapshot.title();
    } catch (const Quorvel::ChromeAutomationError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Quorvel;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto value = ScriptValue::parse(text);
    if (!value)
        return 0;
    const QString written = value->toSource();
    const auto reread = ScriptValue::parse(written);
    if (!reread || *reread != *value)
        finding("a reply that does not write back to itself", written);

    const ChromeAutomationBackend chrome(BrowserKind::chrome);
    const SafariAutomationBackend safari;
    checkWindowParser(*value, [&](const ScriptValue &v) { return chrome.parseSnapshot(v, {}); });
    checkWindowParser(*value, [&](const ScriptValue &v) { return safari.parseSnapshot(v, {}); });
    for (qsizetype i = 1; i <= value->count(); ++i) {
        if (const ScriptValue *item = value->item(i)) {
            checkWindowParser(*item, [&](const ScriptValue &v) { return chrome.parseSnapshot(v, {}); });
            checkWindowParser(*item, [&](const ScriptValue &v) { return safari.parseSnapshot(v, {}); });
        }
    }
    return 0;
}
