/*
 * Proposes a mode name and symbol for each captured window. The domains and titles of a window's
 * tabs are joined into one lowercase text and searched for keywords; without a hit the window's
 * title is used, and then the browser's name. The drafts are made in capture order, and repeated
 * proposals are numbered as they come.
 */
#include "onboarding/OnboardingWindowNaming.h"

#include <QHash>
#include <QTextBoundaryFinder>

namespace Quorvel::OnboardingWindowNaming {

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype longestTitle = 34;

enum class Proposal { roleTitle, materials, personal };

struct NamingRow {
    Proposal proposal;
    std::initializer_list<QStringView> keywords;
};

// Row order decides, not tab order: a window with YouTube in its first tab and GitHub in its last
// gets the role's title.
const NamingRow namingRows[] = {
    { Proposal::roleTitle, { u"github", u"linear", u"figma", u"jira", u"notion" } },
    { Proposal::materials, { u"scholar", u"wikipedia", u"developer.", u"docs.", u"stackoverflow" } },
    { Proposal::personal, { u"youtube", u"reddit", u"netflix", u"maps" } },
};

// The first characters as a reader counts them: a letter with its combining marks, or an emoji
// sequence, is one.
QString leadingGraphemes(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before the count was reached, so it is short enough to return whole:
        // three letters with a limit of 34 end here on the fourth pass.
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace

const QStringList &symbols()
{
    static const QStringList list { u"briefcase"_s, u"paintbrush.pointed"_s, u"text.magnifyingglass"_s,
        u"person.crop.circle"_s, u"folder"_s, u"square.stack.3d.up"_s };
    return list;
}

QString suggestedName(const ChromeWindowSnapshot &window, ProfessionalRole role, BrowserKind browser)
{
    QStringList pieces;
    for (const BrowserTab &tab : window.tabs)
        pieces.append(tab.domain + u' ' + tab.title);
    const QString text = pieces.join(u' ').toLower();

    for (const NamingRow &row : namingRows) {
        for (const QStringView keyword : row.keywords) {
            if (!text.contains(keyword))
                continue;
            switch (row.proposal) {
            case Proposal::roleTitle:
                return title(role);
            case Proposal::materials:
                return u"Материалы"_s;
            case Proposal::personal:
                return u"Личное"_s;
            }
        }
    }

    const QString windowTitle = window.title();
    if (!windowTitle.isEmpty())
        return leadingGraphemes(windowTitle, longestTitle);
    return u"Окно "_s + displayName(browser);
}

QList<OnboardingWindowDraft> windowDrafts(
    const QList<ChromeWindowSnapshot> &windows, ProfessionalRole role, BrowserKind browser)
{
    QList<OnboardingWindowDraft> result;
    QHash<QString, int> seen;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QString name = suggestedName(windows[i], role, browser);
        // Counted by the proposal before its number is added: three windows proposed as "Личное"
        // become "Личное", "Личное 2" and "Личное 3".
        const int count = ++seen[name];
        if (count > 1)
            name += u' ' + QString::number(count);
        result.append({ windows[i], true, name, symbols().at(i % symbols().size()) });
    }
    return result;
}

} // namespace Quorvel::OnboardingWindowNaming
