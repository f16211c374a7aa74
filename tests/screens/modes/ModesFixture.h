#pragma once

// A real store over the test's temporary HOME with scripted file panels, under a theme, and a way
// to write a library as "name:parent" entries.

#include "ShellFixture.h"

#include "storage/FilePanelService.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QHash>
#include <QMimeData>

#include <memory>

namespace QuorvelTest {

struct ModesFixture : ShellFixture {
    ScriptedFilePanelService panels;
    std::unique_ptr<AppStore> store;
    QHash<QString, QUuid> ids;

    // Modes in stored order, "name" or "name:parent" (an unknown parent stands for a deleted mode);
    // the first is active unless another is named. Each mode gets `tabs` tabs.
    PersistedState library(const QStringList &entries, int tabs = 1)
    {
        const QDateTime now = harness.clock.now();
        for (const QString &entry : entries)
            ids.insert(entry.section(QLatin1Char(':'), 0, 0), QUuid::createUuid());
        PersistedState state = EmptyStateFactory::make();
        state.modes.clear();
        for (const QString &entry : entries) {
            WorkMode mode;
            mode.name = entry.section(QLatin1Char(':'), 0, 0);
            mode.id = ids.value(mode.name);
            const QString parent = entry.section(QLatin1Char(':'), 1, 1);
            if (!parent.isEmpty())
                mode.parentModeID = ids.value(parent, QUuid::createUuid());
            mode.symbol = QStringLiteral("briefcase");
            mode.shortcut = QStringLiteral("—");
            mode.sessionGoal = QStringLiteral("Цель режима ") + mode.name;
            mode.strategy = SwitchingStrategy::sleep;
            mode.memoryPolicy.sleepAfterMinutes = 30;
            mode.updatedAt = now;
            for (int index = 0; index < tabs; ++index)
                mode.tabs.append(
                    makeTab(mode.name + QString::number(index), QStringLiteral("site%1.example").arg(index), now));
            state.modes.append(mode);
        }
        state.activeModeID = state.modes.front().id;
        return state;
    }

    AppStore &start(const PersistedState &state)
    {
        writeSealedState(state);
        harness.filePanels = &panels;
        completeOnboarding();
        store = harness.bootstrapped();
        return *store;
    }

    const WorkMode &stored(const QString &name) const
    {
        for (const WorkMode &mode : store->state().modes) {
            if (mode.id == ids.value(name))
                return mode;
        }
        static const WorkMode none;
        return none;
    }

    QStringList storedOrder() const
    {
        QStringList names;
        for (const WorkMode &mode : store->state().modes)
            names.append(mode.name);
        return names;
    }

    QByteArray encodedLibrary() const { return encodeLibrary(store->state()); }
};

// A synthetic drop of text on a widget, as a drag from another row or window would deliver it;
// whether the widget accepted it.
inline bool dropText(QWidget *target, const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    bool accepted = false;
    if (enter.isAccepted()) {
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        accepted = drop.isAccepted();
    }
    delete data;
    return accepted;
}

} // namespace QuorvelTest
