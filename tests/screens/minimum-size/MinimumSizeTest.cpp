// Every destination of the main window and every section of the settings window at the smallest
// size the window allows, in each density, over a library of long Russian names: no control the
// user can see is cut off by its card or by the window, no text is cut mid-letter, and no text ends
// in "…" while there is free room beside it.

#include "ShellFixture.h"

#include "core/services/UpdateService.h"
#include "ui/screens/ScreenPages.h"
#include "ui/screens/common/ElidedLabel.h"
#include "ui/settings/SettingsRootView.h"
#include "ui/settings/SettingsWindowFactory.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/ShellMetrics.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// makeTab receives the bare host taken from the address; the full address is set afterwards, so
// long paths reach the layouts too. A nullopt estimate leaves the tab without one.
BrowserTab tab(
    const QString &title, const QString &url, TabRole role, std::optional<qint64> megabytes, const QDateTime &now)
{
    BrowserTab made = makeTab(title, QUrl(url).host(), now);
    made.url = url;
    made.role = role;
    made.estimatedMemoryMB = megabytes;
    return made;
}

// Long names everywhere a name is shown, every list filled.
PersistedState longNamedLibrary(const QDateTime &now)
{
    PersistedState library = EmptyStateFactory::make();
    // Whatever modes the empty state brings are dropped, so the library holds just the four below
    // and the first of them can be made the active one.
    library.modes.clear();
    // The first name is the longest and belongs to the active mode. The third contains "&", which
    // Qt takes as a mnemonic mark in button and menu texts unless it is doubled.
    const QStringList names { QStringLiteral("Исследование конкурентов и подготовка квартального отчёта"),
        QStringLiteral("Разработка"), QStringLiteral("Чтение & заметки"), QStringLiteral("Архив проектов") };
    for (const QString &name : names) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = name;
        mode.symbol = QStringLiteral("briefcase");
        // The size is read before this mode is appended, so the four shortcuts end in 1, 2, 3 and
        // 4.
        mode.shortcut = QStringLiteral("Ctrl+Alt+%1").arg(library.modes.size() + 1);
        mode.sessionGoal = QStringLiteral("Собрать сравнение тарифов и тезисы для презентации совету директоров");
        mode.updatedAt = now;
        // Only the last name matches, giving one archived mode beside three ordinary ones. The
        // names must stay distinct, or a second mode would be archived as well.
        mode.isArchived = name == names.back();
        mode.memoryPolicy.sleepAfterMinutes = 45;
        library.modes.append(mode);
    }
    // The reference is taken once the loop has finished appending, because growing the list may
    // move its elements. Nothing may be appended to library.modes after this line while active is
    // in use.
    WorkMode &active = library.modes.front();
    active.focusPolicy.allowedDomains = { QStringLiteral("docs.google.com"), QStringLiteral("github.com"),
        QStringLiteral("analytics.competitor-research.example.com") };
    active.focusPolicy.blockedDomains = { QStringLiteral("youtube.com"), QStringLiteral("news.ycombinator.com") };
    active.focusPolicy.confirmDomains = { QStringLiteral("twitter.com"), QStringLiteral("mail.google.com") };
    active.focusPolicy.dailyLimitMinutes = 90;
    active.tabs = {
        tab(QStringLiteral("Сравнительная таблица тарифов конкурентов за третий квартал с комментариями"),
            QStringLiteral("https://docs.google.com/spreadsheets/d/1a2b3c4d5e6f7g8h9i0j/edit#gid=0"), TabRole::core,
            1840, now),
        tab(QStringLiteral("Pull request #4821 · Переписать планировщик"),
            QStringLiteral("https://github.com/quorvel/app/pull/4821/files"), TabRole::core, 620, now),
        tab(QStringLiteral("Отчёт о рынке SaaS-инструментов для совместной работы"),
            QStringLiteral("https://www.gartner.com/en/documents/4021"), TabRole::reference, 380, now),
        tab(QStringLiteral("YouTube — Конференция: как мы перестали бояться микросервисов"),
            QStringLiteral("https://www.youtube.com/watch?v=abc123"), TabRole::temporary, 2250, now),
        tab(QStringLiteral("Почта — Входящие (34)"), QStringLiteral("https://mail.google.com/mail/u/0/#inbox"),
            TabRole::global, std::nullopt, now),
    };
    // Index 3 is the conference video, the tab with the largest estimate, so the list order above
    // matters to this line and the next.
    active.tabs[3].isSleeping = true;
    active.tabs.append(active.tabs[1]); // a duplicate, so the page offers to clean it
    // The copy keeps its title and address, which is what makes it a duplicate, but takes a new id
    // so that no two tabs of the mode share one.
    active.tabs.back().id = QUuid::createUuid();
    library.activeModeID = active.id;
    library.selectedBrowser = BrowserKind::chrome;

    for (int index = 0; index < 4; ++index) {
        BrowserTab waiting = tab(QStringLiteral("Входящая вкладка с длинным названием номер %1").arg(index),
            QStringLiteral("https://example.com/%1").arg(index), TabRole::temporary, std::nullopt, now);
        // The first three wait now and the last is put off by an hour, so the inbox holds both
        // kinds.
        if (index == 3)
            waiting.postponedUntil = now.addSecs(3600);
        library.inbox.append(waiting);
    }
    Snapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.modeID = active.id;
    // Copied after the active mode's tabs are complete, so the snapshot holds all six, the
    // sleeping one and the duplicate included.
    snapshot.tabs = active.tabs;
    snapshot.createdAt = now.addSecs(-600);
    library.snapshots = { snapshot };
    // One event of each kind, so a kind added to the enumeration is laid out and measured without
    // touching this test.
    for (const HistoryEventKind kind : allCases<HistoryEventKind>()) {
        HistoryEvent event;
        event.id = QUuid::createUuid();
        event.kind = kind;
        event.title = QStringLiteral("Переключение на «%1»").arg(active.name);
        event.detail = QStringLiteral("Сохранено 12 вкладок, 3 усыплены, снимок можно восстановить целиком");
        event.createdAt = now.addSecs(-300);
        // Just these two kinds point at the snapshot, so the history mixes events with and without
        // one. The snapshot's id must already be set by this point.
        if (kind == HistoryEventKind::snapshot || kind == HistoryEventKind::switchMode)
            event.snapshotID = snapshot.id;
        library.history.append(event);
    }
    // One rule per trigger. The domain, time and idle minutes are filled in on each rule whatever
    // its trigger, so none is left blank.
    for (const AutomationTrigger trigger : allCases<AutomationTrigger>()) {
        AutomationRule rule;
        rule.id = QUuid::createUuid();
        rule.title = QStringLiteral("Открывать рабочие ссылки в режиме «%1»").arg(active.name);
        rule.detail = QStringLiteral("Когда открыт analytics.competitor-research.example.com в рабочее время");
        rule.trigger = trigger;
        rule.enabled = true;
        rule.targetModeID = active.id;
        rule.domain = QStringLiteral("analytics.competitor-research.example.com");
        rule.hour = 9;
        rule.minute = 30;
        rule.idleMinutes = 20;
        library.automations.append(rule);
    }
    return library;
}

QString describe(const QWidget *widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    // A button that shows only an icon has no text, so its accessible name identifies it in the
    // failure message.
    if (text.isEmpty())
        text = widget->accessibleName();
    return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" «") + text + QStringLiteral("»");
}

bool isControl(const QWidget *widget)
{
    // QScrollBar derives from QAbstractSlider, so it has to be turned away before the test below,
    // which would otherwise count it as a control.
    if (qobject_cast<const QScrollBar *>(widget))
        return false;
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSlider *>(widget);
}

// The scroll area whose viewport widget is, if any.
const QAbstractScrollArea *scrollAreaOf(const QWidget *viewport)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget());
    // A scroll area has children besides its viewport, such as its scroll bars, so having the area
    // as parent is not enough; the widget must be the viewport itself.
    return area && area->viewport() == viewport ? area : nullptr;
}

// Where control lies outside an ancestor that cannot scroll it into view.
QString cutBy(const QWidget *control, const QWidget *root)
{
    // Each flag stays set once an inner scroll area can move in that direction. Further out the
    // control may then lie beyond an ancestor's edge and still be reachable by scrolling, so that
    // direction is no longer checked.
    bool freeAcross = false;
    bool freeDown = false;
    for (const QWidget *ancestor = control->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        // The flags are updated before the edges are compared, because the viewport is the very
        // widget that a control further down the page sticks out of.
        if (const QAbstractScrollArea *area = scrollAreaOf(ancestor)) {
            // A page scrolls down to what lies below; sideways only where it shows a bar for it.
            freeDown = freeDown || area->verticalScrollBar()->maximum() > 0;
            freeAcross = freeAcross
                || (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
                    && area->horizontalScrollBar()->maximum() > 0);
        }
        // QRect's right and bottom are the last pixels inside. A control 100 px wide at 0 ends at
        // 99 and fits a parent 100 px wide; at 101 px it ends at 100 and is reported.
        const QRect place(control->mapTo(ancestor, QPoint(0, 0)), control->size());
        const QRect room = ancestor->rect();
        if (!freeAcross && (place.left() < room.left() || place.right() > room.right())) {
            return describe(ancestor)
                + QStringLiteral(" across (%1…%2 of %3)").arg(place.left()).arg(place.right()).arg(room.width());
        }
        if (!freeDown && (place.top() < room.top() || place.bottom() > room.bottom())) {
            return describe(ancestor)
                + QStringLiteral(" down (%1…%2 of %3)").arg(place.top()).arg(place.bottom()).arg(room.height());
        }
        // The loop stops after root has been checked and not before, since the window's own edge
        // can cut a control too.
        if (ancestor == root)
            break;
    }
    return {};
}

// The free room beside label in the rows that hold it: the width of the stretches that took
// space.
int freeRoomBeside(const QWidget *label)
{
    const QWidget *holder = label->parentWidget();
    QLayout *layout = holder ? holder->layout() : nullptr;
    // Without a layout there are no stretches to measure, so the label counts as having no free
    // room.
    if (!layout)
        return 0;
    // The chain of layouts from the label's own one out to the holder's.
    QList<QLayout *> chain;
    // Searches depth first and appends on the way back, so the innermost layout comes first: for a
    // label in a row inside a column the chain is row, column. Branches without the label add
    // nothing. It is a std::function because the lambda has to call itself.
    const std::function<bool(QLayout *)> find = [&](QLayout *each) {
        for (int index = 0; index < each->count(); ++index) {
            QLayoutItem *item = each->itemAt(index);
            if (item->widget() == label || (item->layout() && find(item->layout()))) {
                chain.append(each);
                return true;
            }
        }
        return false;
    };
    find(layout);
    int room = 0;
    for (QLayout *each : std::as_const(chain)) {
        const auto *box = qobject_cast<QBoxLayout *>(each);
        // Only boxes that run sideways count. A stretch in a column takes up height, and its width
        // says nothing about room next to the label.
        if (!box || (box->direction() != QBoxLayout::LeftToRight && box->direction() != QBoxLayout::RightToLeft))
            continue;
        for (int index = 0; index < box->count(); ++index) {
            // The width is what the spacer was given in the current layout, so the layouts must
            // have settled first. The gap a box keeps between neighbours is not an item and is not
            // counted.
            if (QSpacerItem *spacer = box->itemAt(index)->spacerItem())
                room += spacer->geometry().width();
        }
    }
    return room;
}

// Returns the rest of a sentence that begins with the label's description, or an empty string when
// the text is fine. Elided, single-line and wrapped labels are judged by different rules, and the
// elided case comes first because such a label shortens its text on purpose.
QString textFault(const QLabel *label)
{
    const QString text = label->text();
    // For rich text text() returns the markup, so its measured width would not be that of the
    // words shown.
    if (text.isEmpty() || label->textFormat() == Qt::RichText)
        return {};
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    if (const auto *elided = qobject_cast<const ElidedLabel *>(label)) {
        const int free = freeRoomBeside(label);
        // Eliding is a fault only when a stretch nearby holds space the text could have used: 40
        // px free is reported, while up to 2 px is tolerated.
        if (elided->isElided() && free > 2)
            return QStringLiteral("ends in … beside %1 px of free room").arg(free);
        return {};
    }
    if (!label->wordWrap()) {
        const int needed = metrics.horizontalAdvance(text);
        // One pixel of excess is allowed: in 99 px of room a text of 100 px passes and one of 101
        // px is reported.
        if (needed > room.width() + 1)
            return QStringLiteral("is cut: %1 px wide in %2 px").arg(needed).arg(room.width());
        return {};
    }
    // Wrapping breaks the text between words, so a single word wider than the label is cut however
    // many lines there are.
    for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > room.width() + 1)
            return QStringLiteral("cuts «%1» in %2 px").arg(word).arg(room.width());
    }
    // With the words fitting across, the lines may still not fit down. heightForWidth gives the
    // height the text needs at the current width: at 39 px a label needing 41 is reported, at 40
    // it passes.
    if (label->height() + 1 < label->heightForWidth(label->width()))
        return QStringLiteral("is cut: %1 px high of %2")
            .arg(label->height())
            .arg(label->heightForWidth(label->width()));
    return {};
}

// Everything a user would find cut or squeezed in root as it is laid out now.
QStringList faults(QWidget *root)
{
    // Layouts that depend on their width settle over a few rounds.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        // Measured relative to root, so pages that are switched away are skipped. A widget without
        // an area shows nothing that could be cut.
        if (!widget->isVisibleTo(root) || widget->size().isEmpty())
            continue;
        // With the horizontal bar turned off there is no bar to reach content wider than the
        // viewport: 820 px in a viewport of 800 is reported as 20 px wider.
        if (const auto *page = qobject_cast<const QScrollArea *>(widget); page && page->widget()
            && page->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
            && page->widget()->width() > page->viewport()->width()) {
            found.append(describe(widget)
                + QStringLiteral(" is %1 px wider than its window")
                      .arg(page->widget()->width() - page->viewport()->width()));
        }
        if (isControl(widget)) {
            const QString ancestor = cutBy(widget, root);
            if (!ancestor.isEmpty())
                found.append(describe(widget) + QStringLiteral(" is cut off by ") + ancestor);
        }
        if (isControl(widget)) {
            // Takes the larger value for each side: a hint of 80×20 with a set minimum of 0×32
            // demands 80×32. This finds controls a layout has shrunk, which lie within all their
            // ancestors and so pass the check above.
            const QSize least = widget->minimumSizeHint().expandedTo(widget->minimumSize());
            if (widget->width() < least.width() || widget->height() < least.height()) {
                found.append(describe(widget)
                    + QStringLiteral(" is squeezed to %1×%2").arg(widget->width()).arg(widget->height()));
            }
        }
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            const QString fault = textFault(label);
            if (!fault.isEmpty())
                found.append(describe(widget) + QLatin1Char(' ') + fault);
        }
    }
    return found;
}

// Holds what both window tests need. The constructor puts the browser versions, the manifests, the
// saved library and the finished onboarding in place before it bootstraps the store, which starts
// from them; moving that last step up would start it without them.
struct Windows : ShellFixture {
    UpdateService updates;
    std::unique_ptr<AppStore> store;

    Windows()
    {
        harness.versions = { { BrowserKind::chrome, QStringLiteral("131.0.6778.85") },
            { BrowserKind::firefox, QStringLiteral("128.5.1esr") } };
        harness.manifests = { BrowserKind::chrome };
        writeSealedState(longNamedLibrary(harness.clock.now()));
        completeOnboarding();
        store = harness.bootstrapped();
    }

    ScreenContext context() { return ScreenContext { *store, harness.preferences, harness.clock, theme, updates, {} }; }
};

} // namespace

TEST(MinimumSize, EveryDestinationFitsTheSmallestMainWindow)
{
    Windows windows;
    MainShellView shell(*windows.store, windows.harness.preferences, windows.harness.clock);
    windows.theme.attach(&shell);
    shell.setPageFactory(screenPages(windows.context()));
    shell.show();
    // Asks for the smallest size the window itself declares. The assertion below ties that to the
    // shared constants, so the whole test stops if the window cannot get that small.
    shell.resize(shell.minimumSizeHint());
    ASSERT_EQ(shell.size(), QSize(ShellMetrics::minimumWidth, ShellMetrics::minimumHeight));
    for (const InterfaceDensity density : allInterfaceDensities()) {
        // The density changes while the window is open, so every pass also checks that the
        // existing widgets adapt and not just newly built ones.
        windows.harness.preferences.setValue(PreferenceKeys::interfaceDensity, rawValue(density));
        for (const AppDestination destination : allDestinations()) {
            SCOPED_TRACE(rawValue(density).toStdString() + " " + rawValue(destination).toStdString());
            shell.select(destination);
            // faults runs the event loop before it measures, which gives the newly selected page
            // and density time to be laid out.
            const QStringList found = faults(&shell);
            EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST(MinimumSize, EverySettingsSectionFitsTheSmallestSettingsWindow)
{
    Windows windows;
    // QPointer turns null if the window is destroyed elsewhere, and deleting null at the end does
    // nothing.
    QPointer<SettingsRootView> settings
        = qobject_cast<SettingsRootView *>(makeSettingsWindow(*windows.store, windows.context()));
    settings->show();
    // Qt raises a requested size to the widget's minimum, so asking for nothing yields the
    // smallest size the window allows.
    settings->resize(0, 0);
    ASSERT_EQ(settings->size(), QSize(ShellMetrics::settingsMinimumWidth, ShellMetrics::settingsMinimumHeight));
    for (const InterfaceDensity density : allInterfaceDensities()) {
        windows.harness.preferences.setValue(PreferenceKeys::interfaceDensity, rawValue(density));
        for (const SettingsSection section : allSettingsSections()) {
            SCOPED_TRACE(rawValue(density).toStdString() + " " + title(section).toStdString());
            settings->select(section);
            const QStringList found = faults(settings);
            EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
        }
    }
    // The window was built on the store and context of windows, so it is destroyed here, before
    // they go out of scope.
    delete settings;
}
