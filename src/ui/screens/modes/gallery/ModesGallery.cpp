// quorvel_modes_gallery <output folder>: writes modes-<state>-[min-]<light|dark>-<density>.png for
// the library (a deep tree with archived, long-named and empty modes), its delete confirmation and
// the mode editor's cards and tab list, rendered offscreen inside the main window at its first and
// its smallest size over a throw-away home folder; at the first size also the library as a session
// without global keys shows it (modes-library-wayland-…), a change of the chosen mode
// and the editor's selection bar caught half-way (modes-<…>-moving-…).

#include "platform/GlobalKeys.h"
#include "storage/EmptyStateFactory.h"
#include "storage/JSONStateRepository.h"
#include "ui/gallery/GalleryKit.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/screens/modes/ModeEditorModel.h"
#include "ui/screens/modes/ModeEditorTabSection.h"
#include "ui/screens/modes/ModeEditorView.h"
#include "ui/screens/modes/ModeOverviewCard.h"
#include "ui/screens/modes/ModesView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

using namespace Quorvel;

namespace {

// Makes a sample tab. Core and global tabs are pinned, other roles are not, and the number ending
// the url is the title's hash reduced to 0–999. Ids are random on each run, so render() finds tabs
// by position.
BrowserTab tab(const QString &title, const QString &domain, TabRole role, const QDateTime &now)
{
    BrowserTab each;
    each.id = QUuid::createUuid();
    each.title = title;
    each.domain = domain;
    each.url = QStringLiteral("https://") + domain + QStringLiteral("/") + QString::number(qHash(title) % 1000);
    each.role = role;
    each.isPinned = role == TabRole::core || role == TabRole::global;
    each.lastActiveAt = now;
    return each;
}

// Makes a sample mode with shared defaults that library() overrides where a picture needs
// something else. An empty parent makes it a root of the tree. The policy cards show its numbers:
// sleep after 30 minutes and two blocked sites.
WorkMode mode(const QString &name, const QString &symbol, const std::optional<QUuid> &parent, const QDateTime &now)
{
    WorkMode each;
    each.id = QUuid::createUuid();
    each.name = name;
    each.symbol = symbol;
    each.shortcut = QStringLiteral("—");
    each.strategy = SwitchingStrategy::sleep;
    each.sessionGoal = QStringLiteral("Собрать материалы и закончить черновик к пятнице");
    each.memoryPolicy.sleepAfterMinutes = 30;
    each.memoryPolicy.keepCoreActive = true;
    each.focusPolicy.disableAutoplay = true;
    each.focusPolicy.blockedDomains = { QStringLiteral("youtube.com"), QStringLiteral("vk.com") };
    each.parentModeID = parent;
    each.updatedAt = now;
    return each;
}

// Builds the library that the pictures show. render() picks modes and tabs out of it by index, so
// a change of order here changes what gets photographed.
PersistedState library()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    PersistedState state = EmptyStateFactory::make();
    // Whatever modes the factory supplies are dropped, so that the indices count these samples
    // alone.
    state.modes.clear();
    WorkMode work = mode(QStringLiteral("Работа"), QStringLiteral("briefcase"), std::nullopt, now);
    work.accentHex = QStringLiteral("#4158D0");
    // One tab for each of five roles. The editor pictures choose those at positions 1 and 4, the
    // session tab and the temporary one, and the latter also gets a group name below.
    work.tabs = { tab(QStringLiteral("Почта — входящие"), QStringLiteral("mail.google.com"), TabRole::core, now),
        tab(QStringLiteral("Задачи команды на неделю"), QStringLiteral("github.com"), TabRole::session, now),
        tab(QStringLiteral("Сравнительная таблица тарифов конкурентов за третий квартал"),
            QStringLiteral("docs.google.com"), TabRole::reference, now),
        tab(QStringLiteral("Календарь"), QStringLiteral("calendar.google.com"), TabRole::global, now),
        tab(QStringLiteral("Черновик отчёта"), QStringLiteral("notion.so"), TabRole::temporary, now) };
    work.tabs[4].groupName = QStringLiteral("Отчёт");
    WorkMode project = mode(QStringLiteral("Исследование конкурентов и подготовка квартального отчёта"),
        QStringLiteral("magnifyingglass"), work.id, now);
    project.tabs = { tab(QStringLiteral("Обзор рынка"), QStringLiteral("habr.com"), TabRole::session, now) };
    // This mode and the two after it take the previous one as parent, so the chain from work
    // through project runs five levels deep, depths 0 to 4.
    WorkMode deeper = mode(QStringLiteral("Интервью"), QStringLiteral("book"), project.id, now);
    WorkMode deepest = mode(QStringLiteral("Расшифровки"), QStringLiteral("book"), deeper.id, now);
    WorkMode fifth = mode(QStringLiteral("Цитаты"), QStringLiteral("scope"), deepest.id, now);
    // A Qt button or menu given this raw name would read the ampersand as a mnemonic, so the
    // sample shows whether names come out whole. This mode is also the one in the delete
    // confirmation.
    WorkMode reading = mode(QStringLiteral("Чтение & заметки"), QStringLiteral("book"), std::nullopt, now);
    reading.tabs = { tab(QStringLiteral("Статья"), QStringLiteral("medium.com"), TabRole::reference, now) };
    WorkMode empty = mode(QStringLiteral("Новый режим"), QStringLiteral("circle.grid.2x2"), std::nullopt, now);
    empty.sessionGoal = QStringLiteral("Определите цель сессии");
    WorkMode archived
        = mode(QStringLiteral("Архив проектов 2023"), QStringLiteral("square.and.arrow.down"), std::nullopt, now);
    archived.isArchived = true;
    archived.tabs = { tab(QStringLiteral("Старый отчёт"), QStringLiteral("docs.google.com"), TabRole::session, now) };
    // render() relies on these positions: 0 is the mode opened in the editor, 5 the one for the
    // moving selection and the confirmation, 6 the one without tabs.
    state.modes = { work, project, deeper, deepest, fifth, reading, empty, archived };
    state.activeModeID = work.id;
    state.selectedBrowser = BrowserKind::firefox;
    return state;
}

// Goes through each window size and look, takes the still pictures, and adds the half-way ones at
// the first size. Every step leaves the sample library as it found it, because the next pass uses
// the same indices. A page that cannot be found ends the run with 1.
int render(const QString &output)
{
    using namespace std::chrono_literals;
    // Saved before the gallery window and its store exist, since the indices used below assume
    // that the store holds this library.
    JSONStateRepository::create().save(library());

    GalleryKit::GalleryWindow gallery;
    Preferences &preferences = gallery.preferences();
    AppStore &store = gallery.store();
    MainWindow &window = gallery.showOnboarded(QSize(1240, 820));

    GalleryKit::Saver saver(output, QStringLiteral("modes"));
    const auto save = [&](const QPixmap &picture, const QString &name) { saver.save(picture.toImage(), name); };
    // A window-modal dialog is a window of its own offscreen: drawn over the main window where the
    // desktop would put it. Half-way pictures call it under their own held clock.
    const auto over = [&](QWidget *dialog) {
        QPixmap picture = window.grab();
        QPainter painter(&picture);
        const QPixmap top = dialog->grab();
        // The shade goes on before the dialog, so only the window behind is dimmed, by 60/255 or
        // about a quarter.
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 60));
        // Centred across the window and 40 from its top: a dialog 600 wide on a picture 1240 wide
        // starts at 320.
        painter.drawPixmap((picture.width() - top.width()) / 2, 40, top);
        return picture;
    };

    for (const GalleryKit::WindowSize &size : GalleryKit::mainWindowSizes()) {
        window.resize(size.size);
        for (const GalleryKit::Look &look : GalleryKit::looks()) {
            look.applyTo(preferences);
            saver.setSuffix(size.tag + look.suffix);
            // Passing through home makes the next selection a new visit under the new look. The
            // view is looked up again on each pass instead of being kept from the last one.
            window.shell()->select(AppDestination::home);
            GalleryKit::wait(100);
            window.shell()->select(AppDestination::modes);
            GalleryKit::wait(450);
            auto *view = window.findChild<ModesView *>();
            if (!view) {
                std::fprintf(stderr, "no modes page\n");
                return 1;
            }
            saver.grab(&window, QStringLiteral("library"));
            // The first size carries an empty tag. The picture without global keys and the moving
            // ones are taken only there.
            const bool first = size.tag.isEmpty();
            if (first) {
                // As a session without global keys shows it: the overview names no key.
                NoGlobalKeys noKeys;
                // The gallery is given the address of a local object, so it must be set back to
                // null before this block ends.
                gallery.setGlobalKeys(&noKeys);
                window.shell()->select(AppDestination::modes);
                GalleryKit::wait(450);
                saver.grab(&window, QStringLiteral("library-wayland"));
                gallery.setGlobalKeys(nullptr);
                window.shell()->select(AppDestination::modes);
                GalleryKit::wait(450);
                // The page has been visited again since the first lookup, so the old pointer is
                // not relied on.
                view = window.findChild<ModesView *>();
                if (!view) {
                    std::fprintf(stderr, "no modes page\n");
                    return 1;
                }
            }
            if (first) {
                // Another mode's overview coming on its spring (response 0.38 s), half-way.
                saver.grabHalfway(&window, QStringLiteral("library-select-moving"), 190ms,
                    [&] { view->select(store.state().modes[5].id); });
            }

            view->select(store.state().modes[6].id); // the empty mode
            GalleryKit::wait(50);
            saver.grab(&window, QStringLiteral("library-empty-mode"));

            view->select(store.state().modes[5].id);
            view->overview()->deleteAction()->trigger();
            GalleryKit::wait(50);
            if (QMessageBox *box = view->deleteConfirmation()) {
                GalleryKit::toRest();
                save(over(box), QStringLiteral("delete"));
                // Rejecting leaves the remove button unclicked, so the finished handler deletes
                // nothing and the mode at index 5 remains for the next look.
                box->reject();
            }
            GalleryKit::wait(50);

            // The editor opens on the selected mode, so the one with five tabs is chosen first.
            view->select(store.state().modes[0].id);
            view->openEditor();
            GalleryKit::wait(100);
            if (ModeEditorView *editor = view->editor()) {
                GalleryKit::toRest();
                save(over(editor), QStringLiteral("editor"));
                editor->model()->toggleSelection(store.state().modes[0].tabs[1].id);
                editor->model()->toggleSelection(store.state().modes[0].tabs[4].id);
                GalleryKit::wait(100);
                auto *scroll = editor->findChild<QScrollArea *>();
                // Scrolled to the end for the picture of the tab list.
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                GalleryKit::wait(50);
                GalleryKit::toRest();
                save(over(editor), QStringLiteral("editor-tabs"));
                if (first) {
                    // The selection's bar easing in (0.2 s) as the first tab is chosen, half-way.
                    const QUuid chosen = store.state().modes[0].tabs[1].id;
                    // Toggles both tabs off again. With nothing selected, the toggle in the next
                    // step is a first choice, the one that brings the bar in.
                    GalleryKit::runToEnd([&] {
                        editor->model()->toggleSelection(chosen);
                        editor->model()->toggleSelection(store.state().modes[0].tabs[4].id);
                    });
                    // 100 ms is half of the bar's 0.2 s. The frame is composed through over()
                    // because the editor is a separate window that a grab of the main one would
                    // miss.
                    saver.saveHalfway([&] { return over(editor).toImage(); }, QStringLiteral("editor-select-moving"),
                        100ms, [&] { editor->model()->toggleSelection(chosen); });
                }
                // openEditor() does nothing while an editor exists. Closing this one, with the
                // wait after it, gives the deletion time to happen before the next look.
                editor->reject();
            }
            GalleryKit::wait(50);
        }
    }
    return saver.exitCode();
}

} // namespace

// The value that render() hands to the kit is meant for the process's exit status.
int main(int argc, char **argv)
{
    return GalleryKit::run(argc, argv, render);
}
