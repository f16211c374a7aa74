/*
 * Sorts a library's modes into those that get a button of their own and those left to an overflow
 * list, filters them for a search, and builds tool tip text. The list functions all start from
 * availableModes, so archived modes stay out and library order holds, apart from the fourth
 * primary place. overflowModes is computed from primaryModes, so both need the same modes and
 * active id, or a mode could turn up twice or not at all. Nothing here keeps state.
 */
#include "ui/toolbar/ToolbarModeLists.h"

#include "model/BoundedText.h"
#include "model/RussianText.h"

#include <algorithm>

namespace Quorvel::ToolbarModeLists {

QList<WorkMode> availableModes(const QList<WorkMode> &modes)
{
    QList<WorkMode> available;
    std::copy_if(modes.begin(), modes.end(), std::back_inserter(available),
        [](const WorkMode &mode) { return !mode.isArchived; });
    return available;
}

QList<WorkMode> primaryModes(const QList<WorkMode> &modes, const QUuid &activeModeID)
{
    const QList<WorkMode> available = availableModes(modes);
    // Five modes are all shown, since an overflow list would hold just one; with six, four are
    // primary and two overflow.
    if (available.size() < 6)
        return available;
    QList<WorkMode> primary = available.mid(0, 4);
    const bool shown
        = std::any_of(primary.begin(), primary.end(), [&](const WorkMode &mode) { return mode.id == activeModeID; });
    const auto active = std::find_if(
        available.begin(), available.end(), [&](const WorkMode &mode) { return mode.id == activeModeID; });
    // With modes A to G and F active, the result is A, B, C, F, and D moves to the overflow list.
    // A null, unknown or archived active id finds nothing and leaves the first four.
    if (!shown && active != available.end())
        primary[3] = *active;
    return primary;
}

QList<WorkMode> overflowModes(const QList<WorkMode> &modes, const QUuid &activeModeID)
{
    const QList<WorkMode> primary = primaryModes(modes, activeModeID);
    QList<WorkMode> overflow;
    for (const WorkMode &mode : availableModes(modes)) {
        if (std::none_of(primary.begin(), primary.end(), [&](const WorkMode &each) { return each.id == mode.id; }))
            overflow.append(mode);
    }
    return overflow;
}

QList<WorkMode> searchedModes(const QList<WorkMode> &modes, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    const QList<WorkMode> available = availableModes(modes);
    if (needle.isEmpty())
        return available;
    QList<WorkMode> found;
    for (const WorkMode &mode : available) {
        const bool matches = mode.name.toLower().contains(needle) || mode.sessionGoal.toLower().contains(needle)
            || std::any_of(mode.tabs.begin(), mode.tabs.end(), [&](const BrowserTab &tab) {
                   return tab.title.toLower().contains(needle) || tab.domain.toLower().contains(needle);
               });
        if (matches)
            found.append(mode);
    }
    return found;
}

int steppedSelection(int selection, int step, qsizetype count)
{
    // Only the shown results take part, so n is at most 3. The remainder of a negative number is
    // negative in C++, hence the added n: from 0 a step of -1 with n = 3 gives (-1 + 3) % 3 = 2.
    const int n = int(std::min(count, shownResults));
    if (n == 0)
        return selection;
    return ((selection + step) % n + n) % n;
}

QString previewHelp(const WorkMode &mode)
{
    QString tabs;
    if (mode.tabs.isEmpty()) {
        tabs = QStringLiteral("Нет вкладок");
    } else {
        QStringList titles;
        for (const BrowserTab &tab : mode.tabs.mid(0, 4))
            titles.append(boundedText(tab.title));
        tabs = QStringLiteral("• ") + titles.join(QStringLiteral("\n• "));
    }
    return boundedText(mode.name) + QStringLiteral(" · ") + RussianText::tabs(mode.tabs.size()) + QLatin1Char('\n')
        + boundedText(mode.sessionGoal) + QLatin1Char('\n') + tabs;
}

QString plainToolTip(const QString &text)
{
    // Escaping comes before the line breaks are replaced; the other way round, the inserted break
    // tags would be escaped too and show as text.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<html>") + html + QStringLiteral("</html>");
}

} // namespace Quorvel::ToolbarModeLists
