/*
 * Shortens over-long texts in place and adds up how many were cut, from a single text through tab
 * lists and modes to the whole library. withTextsCutNotice words such a count for the user.
 */
#include "model/LibraryTextBounds.h"

#include "model/RussianText.h"

namespace Quorvel {

namespace {

qsizetype bound(QString &text, qsizetype limit)
{
    // A text exactly at the limit stays and counts 0. With a limit of 200, one of 201 characters
    // is cut and counts 1.
    if (text.size() <= limit)
        return 0;
    text = limitedText(text, limit);
    return 1;
}

qsizetype boundTitles(QList<BrowserTab> &tabs)
{
    qsizetype cut = 0;
    for (BrowserTab &tab : tabs)
        cut += bound(tab.title, tabTitleLimit);
    return cut;
}

} // namespace

qsizetype boundModeTexts(WorkMode &mode)
{
    return bound(mode.name, modeNameLimit) + bound(mode.sessionGoal, modeGoalLimit) + boundTitles(mode.tabs);
}

qsizetype boundLibraryTexts(PersistedState &library)
{
    qsizetype cut = 0;
    for (WorkMode &mode : library.modes)
        cut += boundModeTexts(mode);
    for (Snapshot &snapshot : library.snapshots)
        cut += boundTitles(snapshot.tabs);
    cut += boundTitles(library.inbox);
    cut += boundTitles(library.recentlyClosedTabs);
    return cut;
}

QString withTextsCutNotice(const QString &told, qsizetype count)
{
    // With nothing cut, the message passes through unchanged, even when empty.
    if (count <= 0)
        return told;
    const QString notice = QStringLiteral("Слишком длинные тексты сокращены: ") + RussianText::texts(count);
    return told.isEmpty() ? notice : told + QStringLiteral(" · ") + notice;
}

} // namespace Quorvel
