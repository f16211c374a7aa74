#pragma once

// A real store over the test's temporary HOME under a theme, and the library the menu, sidebar
// and palette cases share.

#include "StoreHarness.h"

#include "platform/SystemAppearance.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"

#include <QUuid>

namespace QuorvelTest {

struct ShellFixture {
    StoreHarness harness;
    FixedSystemAppearance system;
    Theme theme { harness.preferences, system };

    ShellFixture()
    {
        static const bool fonts = !QuorvelFontRegistration::registerBundledFonts().isEmpty();
        Q_UNUSED(fonts);
    }

    void completeOnboarding() { harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2)); }
};

inline BrowserTab makeTab(const QString &title, const QString &domain, const QDateTime &now)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = title;
    tab.domain = domain;
    tab.url = QStringLiteral("https://") + domain + QStringLiteral("/");
    tab.lastActiveAt = now;
    return tab;
}

// Eleven modes: the third and fifth archived (the fifth with two tabs), the first named with an
// "&" and active with 21 tabs, the second with 3 tabs; 45 snapshots, the fourth of a deleted mode;
// 12 inbox tabs, 3 of them postponed. The store keeps only the newest snapshots of a library it
// reads, so the snapshot cases build from the library itself.
struct ElevenModeLibrary {
    PersistedState library;
    QUuid deletedModeID = QUuid::createUuid();

    explicit ElevenModeLibrary(const QDateTime &now)
    {
        library = EmptyStateFactory::make();
        library.modes.clear();
        for (int index = 0; index < 11; ++index) {
            WorkMode mode;
            mode.id = QUuid::createUuid();
            mode.name = index == 0 ? QStringLiteral("Исследования & разработка")
                                   : QStringLiteral("Режим номер ") + QString::number(index + 1);
            mode.symbol = QStringLiteral("briefcase");
            mode.shortcut = QStringLiteral("—");
            mode.updatedAt = now;
            mode.isArchived = index == 2 || index == 4;
            const int tabs = index == 0 ? 21 : index == 1 ? 3 : index == 4 ? 2 : 0;
            for (int tab = 0; tab < tabs; ++tab)
                mode.tabs.append(makeTab(QStringLiteral("Вкладка %1-%2").arg(index).arg(tab),
                    index == 1 ? QStringLiteral("docs.example.org") : QStringLiteral("example.com"), now));
            library.modes.append(mode);
        }
        library.activeModeID = library.modes.front().id;
        // Firefox without its extension cannot bring a tab forward: a real error for the banner.
        library.selectedBrowser = BrowserKind::firefox;
        for (int index = 0; index < 45; ++index) {
            Snapshot snapshot;
            snapshot.id = QUuid::createUuid();
            snapshot.modeID = index == 3 ? deletedModeID : library.modes[1].id;
            snapshot.createdAt = now.addSecs(-60 * index);
            library.snapshots.append(snapshot);
        }
        for (int index = 0; index < 12; ++index) {
            BrowserTab tab = makeTab(QStringLiteral("Входящая %1").arg(index), QStringLiteral("inbox.example"), now);
            if (index < 3)
                tab.postponedUntil = now.addDays(1);
            library.inbox.append(tab);
        }
    }

    const WorkMode &mode(int index) const { return library.modes[index]; }
};

} // namespace QuorvelTest
