// quorvel_history_gallery <output folder>: writes history-<state>-[min-]<light|dark>-<density>.png
// and automations-<state>-…png: the journal with every kind of control, the restore sheet over it,
// the rules of all six triggers and the rule editor for each trigger, rendered offscreen in the main
// window at its first and its smallest size over a throw-away home folder.

#include "storage/EmptyStateFactory.h"
#include "storage/JSONStateRepository.h"
#include "ui/gallery/GalleryKit.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/screens/automations/AutomationsView.h"
#include "ui/screens/history/HistoryRow.h"
#include "ui/screens/history/HistoryView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"

#include <QComboBox>
#include <QMenu>
#include <QPainter>

using namespace Quorvel;

namespace {

// Makes a tab with a fresh ID. The domain is cut from the address, so the two cannot disagree.
BrowserTab tab(const QString &title, const QString &url, TabRole role, const QDateTime &now)
{
    BrowserTab each;
    each.id = QUuid::createUuid();
    each.title = title;
    each.url = url;
    each.domain = QUrl(url).host();
    each.role = role;
    each.lastActiveAt = now;
    return each;
}

// Fills HistoryEvent by position, so the argument order must follow the order of its fields. The
// last two are both optional IDs, and swapping them would still compile. Left out, they give an
// event without a way back.
HistoryEvent event(HistoryEventKind kind, const QString &title, const QString &detail, const QDateTime &at,
    std::optional<QUuid> snapshotID = {}, std::optional<QUuid> closedTabID = {})
{
    return { QUuid::createUuid(), kind, title, detail, at, snapshotID, closedTabID };
}

// The two flags at the end are easy to swap: first whether the rule is enabled, then whether it
// asks for approval.
AutomationRule rule(AutomationTrigger trigger, const QString &title, const QString &detail, bool enabled, bool asks)
{
    AutomationRule each;
    each.id = QUuid::createUuid();
    each.title = title;
    each.detail = detail;
    each.trigger = trigger;
    each.enabled = enabled;
    each.requiresApproval = asks;
    return each;
}

// Builds the sample state: four modes, a snapshot of twelve tabs, one recently closed tab, six
// events and six rules. The snapshot and the closed tab are made before the history because events
// refer to them by ID. All ages are counted back from now, while the IDs differ from run to run.
PersistedState library(const QDateTime &now)
{
    PersistedState state = EmptyStateFactory::make();
    // Only the modes named below should appear, whatever the factory put in.
    state.modes.clear();
    const QStringList names { QStringLiteral("Исследование конкурентов и подготовка квартального отчёта"),
        QStringLiteral("Разработка"), QStringLiteral("Чтение & заметки"), QStringLiteral("Архив проектов") };
    for (int index = 0; index < names.size(); ++index) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = names[index];
        mode.symbol = QStringLiteral("briefcase");
        mode.updatedAt = now;
        // The last of the four modes is the archived one.
        mode.isArchived = index == 3;
        mode.tabs.append(tab(
            QStringLiteral("Документ"), QStringLiteral("https://docs.google.com/document/d/1"), TabRole::core, now));
        state.modes.append(mode);
    }
    // The factory's modes are gone, so the active mode is set to the first of the new ones.
    state.activeModeID = state.modes.front().id;
    state.selectedBrowser = BrowserKind::firefox;

    const TabRole roles[]
        = { TabRole::core, TabRole::session, TabRole::reference, TabRole::temporary, TabRole::global };
    const QStringList sites { QStringLiteral("https://github.com/quorvel/quorvel/pull/"),
        QStringLiteral("https://docs.google.com/spreadsheets/d/"), QStringLiteral("https://www.figma.com/design/"),
        QStringLiteral("https://linear.app/quorvel/issue/QRV-"), QStringLiteral("https://example.org/notes/") };
    Snapshot snapshot;
    snapshot.id = QUuid::createUuid();
    // The snapshot belongs to the active mode, the one with the long name.
    snapshot.modeID = state.modes.front().id;
    snapshot.createdAt = now.addSecs(-3 * 3600);
    // Sites and roles both repeat after five tabs. Index 7, for example, takes the third site with
    // the number 1207 and the role reference.
    for (int index = 0; index < 12; ++index) {
        QString url = sites[index % sites.size()] + QString::number(1200 + index);
        // The second tab gets a very long address and the first a very long title, so the eliding
        // of each line has something to work on in a row of its own.
        if (index == 1)
            url = QStringLiteral("https://docs.google.com/spreadsheets/d/1Xq9vLwT3kPz8mN4rB7cY2sH6jF0aE5uD/edit"
                                 "?usp=sharing&ouid=104857392019283746501&rtpof=true&sd=true#gid=1928374650");
        const QString title = index == 0
            ? QStringLiteral("Сравнительная таблица тарифов конкурентов за третий квартал и прогноз на следующий год")
            : QStringLiteral("Вкладка снимка номер %1").arg(index + 1);
        snapshot.tabs.append(tab(title, url, roles[index % 5], now));
    }
    state.snapshots.append(snapshot);

    BrowserTab closed = tab(QStringLiteral("Черновик письма партнёрам"), QStringLiteral("https://mail.example.com/d/1"),
        TabRole::temporary, now);
    // The journal offers to bring a tab back only while it is in this list, so without this line
    // the first event would lose its button.
    state.recentlyClosedTabs.append(closed);
    // Listed newest first, from 40 seconds to three days old, so the relative times vary. The
    // first event carries a closed tab and the second a snapshot; the other four carry neither and
    // show no control.
    state.history = {
        event(HistoryEventKind::closedTabs, QStringLiteral("Временная вкладка закрыта"), closed.title, now.addSecs(-40),
            std::nullopt, closed.id),
        event(HistoryEventKind::switchMode,
            QStringLiteral("Переключено на «Исследование конкурентов и подготовка квартального отчёта»"),
            QStringLiteral("12 вкладок сохранено в снимке режима «Разработка», временные вкладки перенесены"),
            now.addSecs(-3 * 3600), snapshot.id),
        event(HistoryEventKind::restored, QStringLiteral("Временная вкладка восстановлена"),
            QStringLiteral("Сводка обсуждения дорожной карты"), now.addSecs(-5 * 3600)),
        event(HistoryEventKind::modeChanged, QStringLiteral("Режим «Чтение & заметки» изменён"),
            QStringLiteral("Действие можно отменить командой Quorvel"), now.addDays(-1)),
        event(HistoryEventKind::snapshot, QStringLiteral("Окно Firefox сохранено"),
            QStringLiteral("7 вкладок сохранено в «Разработка»"), now.addDays(-2)),
        event(HistoryEventKind::connectorError, QStringLiteral("Коннектор не ответил вовремя"),
            QStringLiteral("Браузерный коннектор не ответил вовремя."), now.addDays(-3)),
    };

    // One rule for each of six triggers. The time and exitMode rules are off, and only the meeting
    // rule asks for approval, so the different states of a rule appear together.
    state.automations = {
        rule(AutomationTrigger::domain, QStringLiteral("Код-ревью"),
            QStringLiteral("Когда открыт github.com · путь содержит /pull/"), true, false),
        rule(AutomationTrigger::idle, QStringLiteral("Перерыв"), QStringLiteral("После 30 минут бездействия"), true,
            false),
        rule(AutomationTrigger::time, QStringLiteral("Вечернее чтение"), QStringLiteral("В 19:00 по будням"), false,
            false),
        rule(AutomationTrigger::meeting, QStringLiteral("Встреча с командой"),
            QStringLiteral("За пять минут до начала встречи в календаре"), true, true),
        rule(AutomationTrigger::externalLink, QStringLiteral("Ссылки из почты"),
            QStringLiteral("Когда ссылка открыта из почтового клиента"), true, false),
        rule(AutomationTrigger::exitMode, QStringLiteral("Выход из разработки"),
            QStringLiteral("При выходе из режима «Разработка»"), false, false),
    };
    return state;
}

// The window with a sheet over it, dimmed behind the sheet as a window-modal sheet shows; at rest.
QImage withSheet(QWidget *window, QWidget *sheet, const QColor &overlay)
{
    // The order matters: the overlay is painted over the window before the sheet is drawn, so the
    // sheet itself stays undimmed.
    QImage image = GalleryKit::still(window);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(), window->size()), overlay);
    // Centred across, with a third of the spare height above. A sheet of 620 by 520 in a window of
    // 1240 by 820 lands at x = 310 and y = 100. A sheet taller than the window starts at the top
    // edge.
    const QPoint at((window->width() - sheet->width()) / 2, qMax(0, (window->height() - sheet->height()) / 3));
    painter.drawImage(at, sheet->grab().toImage());
    return image;
}

// Takes every picture in one window, for each size and each look in turn. Returns 1 as soon as a
// page is not of the expected type, otherwise the saver's exit code.
int render(const QString &output)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The sample state is saved before the gallery window is built, and both get the same now, so
    // the ages in the journal have one reference point.
    JSONStateRepository::create().save(library(now));

    GalleryKit::GalleryWindow gallery({}, now);
    Preferences &preferences = gallery.preferences();
    MainWindow &window = gallery.showOnboarded(QSize(1240, 820));

    GalleryKit::Saver saver(output, {});
    const auto save = [&](const QImage &image, const QString &name) { saver.save(image, name); };
    // Goes by way of home, so that selecting the destination is a change of page even if it was
    // already current. The caller has to cast the returned page to the screen it expects.
    const auto show = [&](AppDestination destination) {
        window.shell()->select(AppDestination::home);
        GalleryKit::wait(50);
        window.shell()->select(destination);
        // Past the cross-fade.
        GalleryKit::wait(400);
        return window.shell()->currentPage();
    };

    for (const GalleryKit::WindowSize &size : GalleryKit::mainWindowSizes()) {
        window.resize(size.size);
        for (const GalleryKit::Look &look : GalleryKit::looks()) {
            look.applyTo(preferences);
            // The suffix joins the size's tag and the look's suffix, which keeps pictures of the
            // same screen from overwriting each other.
            saver.setSuffix(size.tag + look.suffix);
            // Read only after the look is applied, because the palette depends on it.
            const QColor overlay = gallery.theme().palette().overlay;

            auto *history = qobject_cast<HistoryView *>(show(AppDestination::history));
            if (!history) {
                std::fprintf(stderr, "the history page is not the history screen\n");
                return 1;
            }
            saver.grab(&window, QStringLiteral("history-journal"));
            // The first row with a restore control is enough; in the sample journal that is the
            // second event.
            for (HistoryRow *row : history->rows()) {
                if (row->control() == HistoryRow::Control::restore) {
                    // Counts on the second item of the menu being the partial restore, which leads
                    // to openPartialRestore and so to the sheet fetched below.
                    row->restoreMenu()->actions().at(1)->trigger();
                    break;
                }
            }
            // If no sheet has opened, this picture is left out and the run goes on.
            if (QWidget *sheet = history->restoreSheet()) {
                GalleryKit::wait(100);
                save(withSheet(&window, sheet, overlay), QStringLiteral("history-restore"));
                // Closing also deletes the sheet. While it exists, the history view opens no
                // other, so the next look would get no sheet of its own.
                sheet->close();
            }

            auto *automations = qobject_cast<AutomationsView *>(show(AppDestination::automations));
            if (!automations) {
                std::fprintf(stderr, "the automations page is not the automations screen\n");
                return 1;
            }
            saver.grab(&window, QStringLiteral("automations-rules"));
            // The position in this list is both the index set in the trigger picker and the source
            // of the file name, so the order must match the picker's: index 1 has to be time.
            const QStringList triggers { QStringLiteral("domain"), QStringLiteral("time"), QStringLiteral("idle") };
            for (int index = 0; index < triggers.size(); ++index) {
                // A new editor is opened for each trigger, so no picture carries over input from
                // the one before.
                automations->openEditor();
                AutomationEditorView *editor = automations->editor();
                editor->triggerPicker()->setCurrentIndex(index);
                GalleryKit::wait(100);
                save(withSheet(&window, editor, overlay), QStringLiteral("automations-editor-") + triggers[index]);
                editor->reject();
                // Gone before the next one is asked for: the view opens no second editor while
                // this one is still leaving.
                GalleryKit::toRest();
                GalleryKit::wait(50);
            }
        }
    }
    // Reached only when both pages had the expected type in every round.
    return saver.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    // The command line is left to GalleryKit::run, which hands render the output folder.
    return GalleryKit::run(argc, argv, render);
}
