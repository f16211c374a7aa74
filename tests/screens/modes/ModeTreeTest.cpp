/*
 * Checks how a flat list of modes, linked by parent ids, is read as a tree: its order, depths,
 * subtitles, selection and the parents a mode may be given. Modes are built from short text
 * entries, and the complete list is passed with each call, so a test can change it between calls.
 * Missing parents and cycles count as valid input, for which the functions must still finish and
 * give a fixed answer.
 */
#include "ui/screens/modes/ModeTree.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace Quorvel;

namespace {

// A library written as "name:parent" entries in stored order; an unknown parent name stands for a
// mode that no longer exists.
QList<WorkMode> library(const QStringList &entries)
{
    QHash<QString, QUuid> ids;
    // Ids are handed out before any parent is resolved, so an entry such as "B:A" may stand ahead
    // of "A".
    for (const QString &entry : entries)
        ids.insert(entry.section(QLatin1Char(':'), 0, 0), QUuid::createUuid());
    QList<WorkMode> modes;
    for (const QString &entry : entries) {
        WorkMode mode;
        mode.name = entry.section(QLatin1Char(':'), 0, 0);
        mode.id = ids.value(mode.name);
        const QString parent = entry.section(QLatin1Char(':'), 1, 1);
        // The fallback is a fresh id, so the mode does have a parent id, but one that matches
        // nothing in the list.
        if (!parent.isEmpty())
            mode.parentModeID = ids.value(parent, QUuid::createUuid());
        modes.append(mode);
    }
    return modes;
}

// The expected depth is the number of distinct existing ancestors, at most 3. In a cycle a mode is
// its own ancestor: S above itself gives 1, P with Q and P gives 2, and N with K and M also gives
// 2.
TEST(ModeTree, OrdersAsATreeAndIndentsByExistingAncestors)
{
    const struct {
        const char *name;
        QStringList stored;
        // The last digit is the depth, so "L10 L21" reads as L1 at 0 and L2 at 1.
        QString listed; // name and depth of each row, in order
    } cases[] = {
        { "children follow their parent", { "B:A", "A", "D", "C:A" }, "A0 B1 C1 D0" },
        { "roots in stored order", { "B:A", "D", "A", "C:A" }, "D0 A0 B1 C1" },
        { "a missing parent makes a root", { "X:gone", "Y" }, "X0 Y0" },
        { "a mode that is its own parent", { "R", "S:S" }, "R0 S1" },
        { "mutual parents come after every root, both at depth 2", { "P:Q", "R", "Q:P" }, "R0 P2 Q2" },
        { "five levels indent no deeper than three", { "L1", "L2:L1", "L3:L2", "L4:L3", "L5:L4" },
            "L10 L21 L32 L43 L53" },
        { "a cycle's descendants come with it", { "K:M", "M:K", "N:K" }, "K2 M2 N2" },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const QList<WorkMode> modes = library(each.stored);
        QStringList listed;
        for (const WorkMode &mode : ModeTree::orderedModes(modes))
            listed.append(mode.name + QString::number(ModeTree::modeDepth(mode, modes)));
        EXPECT_EQ(listed.join(QLatin1Char(' ')), each.listed);
    }
}

TEST(ModeTree, SubtitlesCountTabsAndSubModes)
{
    QList<WorkMode> modes = library({ "A", "B:A", "C:A", "D" });
    modes[1].isArchived = true; // archived children count
    modes[3].strategy = SwitchingStrategy::sleep;
    modes[3].tabs.resize(3);
    modes[0].strategy = SwitchingStrategy::mixed;
    EXPECT_EQ(ModeTree::modeSubtitle(modes[0], modes), QStringLiteral("0 вкладок · Смешанный · подрежимов: 2"));
    EXPECT_EQ(ModeTree::modeSubtitle(modes[3], modes), QStringLiteral("3 вкладки · Сон"));
    // Russian plurals follow the number: 0 вкладок, 3 вкладки, but 21 вкладка, because 21 ends in
    // 1 and is not 11.
    modes[3].tabs.resize(21);
    modes[3].strategy = SwitchingStrategy::archive;
    EXPECT_EQ(ModeTree::modeSubtitle(modes[3], modes), QStringLiteral("21 вкладка · Архивация"));
}

TEST(ModeTree, SelectionFallsBackToTheActiveModeWithoutForgettingIt)
{
    QList<WorkMode> modes = library({ "A", "B" });
    modes[1].isArchived = true;
    const WorkMode &active = modes[0];
    EXPECT_EQ(ModeTree::selected(modes, std::nullopt, active).name, QStringLiteral("A"));
    // An archived mode can still be selected by its id.
    EXPECT_EQ(ModeTree::selected(modes, modes[1].id, active).name, QStringLiteral("B"));
    const QUuid deleted = modes[1].id;
    const WorkMode kept = modes.takeLast();
    EXPECT_EQ(ModeTree::selected(modes, deleted, active).name, QStringLiteral("A"));
    modes.append(kept); // restored by undo
    // The active mode is passed afresh as modes[0], since append() may move the elements and leave
    // the earlier reference dangling.
    EXPECT_EQ(ModeTree::selected(modes, deleted, modes[0]).name, QStringLiteral("B"));
}

TEST(ModeTree, ParentsOfferNeitherTheDraftNorItsSubtreeNorArchivedModes)
{
    QList<WorkMode> modes = library(
        { "Top", "Draft:Top", "Child:Draft", "Grandchild:Child", "Other", "Old", "Loop1:Loop2", "Loop2:Loop1" });
    modes[5].isArchived = true;
    QStringList offered;
    for (const WorkMode &mode : ModeTree::availableParents(modes[1], modes))
        offered.append(mode.name);
    // Draft goes, with Child and Grandchild below it, and Old is archived. The two looped modes
    // stay, as their cycle does not touch Draft.
    EXPECT_EQ(offered, (QStringList { "Top", "Other", "Loop1", "Loop2" }));

    // A stored cycle ends, and holds the mode itself.
    const QSet<QUuid> below = ModeTree::descendantIDs(modes[6].id, modes);
    // From Loop1 the search reaches Loop2 and then Loop1 again, where it has to stop.
    EXPECT_EQ(below, (QSet<QUuid> { modes[6].id, modes[7].id }));
    offered.clear();
    for (const WorkMode &mode : ModeTree::availableParents(modes[6], modes))
        offered.append(mode.name);
    EXPECT_EQ(offered, (QStringList { "Top", "Draft", "Child", "Grandchild", "Other" }));
}

} // namespace
