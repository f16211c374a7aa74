// quorvel_onboarding_gallery <output folder>: writes onboarding-<state>-<light|dark>-<density>.png for
// each step of the wizard, the four workspace screens (the kept library's also in a Wayland session,
// …-workspace-existing-wayland-…) and the question before a stored library is
// replaced, inside the main window at its default size and at the working window's smallest size
// ("min-" before the look); steps 3 and 5 also at 1366×700. Rendered offscreen over a throw-away
// home folder with a stored library of long Russian names. At the default size also the wizard's
// movements caught half-way (onboarding-<…>-moving-…) and its backdrop's breathing at two phases.

#include "core/connections/StoreConnections.h"
#include "onboarding/OnboardingWindowCapture.h"
#include "onboarding/OnboardingWizard.h"
#include "storage/EmptyStateFactory.h"
#include "storage/JSONStateRepository.h"
#include "ui/design/HeldClock.h"
#include "ui/design/QuorvelButton.h"
#include "ui/gallery/GalleryKit.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/onboarding/OnboardingComponents.h"
#include "ui/onboarding/OnboardingProfileSteps.h"
#include "ui/onboarding/OnboardingReviewModeCard.h"
#include "ui/onboarding/OnboardingReviewStep.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"

#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

using namespace Quorvel;

namespace {

PersistedState library()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    PersistedState state = EmptyStateFactory::make();
    state.modes.clear();
    const QStringList names { QStringLiteral("Исследование конкурентов и подготовка квартального отчёта"),
        QStringLiteral("Разработка"), QStringLiteral("Чтение & заметки"), QStringLiteral("Архив") };
    for (int index = 0; index < names.size(); ++index) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = names[index];
        mode.symbol = QStringLiteral("briefcase");
        mode.updatedAt = now;
        mode.isArchived = index == 3;
        for (int tab = 0; tab < index + 2; ++tab) {
            BrowserTab each;
            each.id = QUuid::createUuid();
            each.title = QStringLiteral("Документ %1").arg(tab);
            each.domain = QStringLiteral("docs.google.com");
            each.url = QStringLiteral("https://docs.google.com/") + QString::number(tab);
            each.lastActiveAt = now;
            mode.tabs.append(each);
        }
        state.modes.append(mode);
    }
    state.activeModeID = state.modes.front().id;
    return state;
}

BrowserTab tab(const QString &title, const QString &url)
{
    BrowserTab made;
    made.id = QUuid::createUuid();
    made.title = title;
    made.url = url;
    made.domain = QUrl(url).host();
    made.lastActiveAt = QDateTime::currentDateTimeUtc();
    return made;
}

// Three windows, as the browser's extension would list them.
class SampleCapture final : public OnboardingWindowCapture {
public:
    std::optional<QString> unavailableReason(BrowserKind) const override { return std::nullopt; }
    QCoro::Task<QList<ChromeWindowSnapshot>> captureAllWindows(BrowserKind) override
    {
        co_return QList<ChromeWindowSnapshot> {
            { QStringLiteral("1"), 1,
                { tab(QStringLiteral("Pull requests · quorvel/app"), QStringLiteral("https://github.com/pulls")),
                    tab(QStringLiteral("Linear — спринт"), QStringLiteral("https://linear.app/team")) } },
            { QStringLiteral("2"), 1,
                { tab(QStringLiteral("Входящие — почта"), QStringLiteral("https://mail.google.com/")) } },
            { QStringLiteral("3"), 2,
                { tab(QStringLiteral("Документация по стилям интерфейса и дизайн-системе"),
                    QStringLiteral("https://docs.example.com/")) } }
        };
    }
};

} // namespace

int main(int argc, char **argv)
{
    GalleryKit::IsolatedHome home;
    // The default size on a large screen, then (in a second run of this program) a laptop screen of
    // 1366×768 less its panel.
    const bool small = argc == 3 && QByteArray(argv[2]) == "small";
    const QString screens = home.path() + QStringLiteral("/screens.json");
    {
        QFile file(screens);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral(R"({"screens": [{"name": "gallery", "x": 0, "y": 0, "width": %1, "height": %2,
            "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(small ? 1366 : 1920)
                       .arg(small ? 700 : 1200)
                       .toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", QFile::encodeName(QStringLiteral("offscreen:configfile=") + screens));
    GalleryKit::Application app(argc, argv);
    const std::optional<QString> output
        = small ? std::optional(app.arguments().at(1)) : GalleryKit::outputFolder(app.arguments());
    if (!output)
        return 2;
    JSONStateRepository::create().save(library());

    GalleryKit::GalleryWindow gallery([](BrowserKind selected) {
        QList<BrowserConnection> found;
        for (const EnumCase<BrowserKind> &kind : enumCases<BrowserKind>()) {
            BrowserConnection connection;
            connection.kind = kind.value;
            connection.isSelected = kind.value == selected;
            connection.isInstalled = kind.value != BrowserKind::safari;
            found.append(connection);
        }
        return found;
    });
    Preferences &preferences = gallery.preferences();
    ManualClock &clock = gallery.clock();
    AppStore &store = gallery.store();
    store.bootstrap();
    while (store.browserConnections().isRefreshing())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    MainWindow &window = gallery.window();
    const ScreenContext &context = gallery.context();
    SampleCapture sample;
    bool sampleWindows = false;
    window.shell()->setOnboardingFactory([&]() -> QWidget * {
        OnboardingView::Services extra;
        if (sampleWindows)
            extra.capture = &sample;
        return new OnboardingView(context, extra);
    });

    GalleryKit::Saver saver(*output, QStringLiteral("onboarding"));
    const auto save = [&](const QString &name) {
        GalleryKit::wait(60);
        saver.grab(&window, name);
    };
    const auto view = [&] { return qobject_cast<OnboardingView *>(window.shell()->onboardingPage()); };
    // A fresh wizard on its first showing.
    const auto restart = [&](bool withWindows) {
        preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        sampleWindows = withWindows;
        preferences.setValue(PreferenceKeys::onboardingDraftSchema, qint64(0));
        preferences.setValue(PreferenceKeys::onboardingVersion, qint64(0));
        GalleryKit::wait(50);
        return view();
    };
    const auto go = [&](OnboardingView *shown, int step) {
        OnboardingWizard &wizard = shown->wizard();
        while (wizard.step() < step) {
            wizard.advance(wizard.step());
            clock.advance(OnboardingWizard::transitionLock);
        }
        GalleryKit::wait(520);
    };

    window.resize(small ? QSize(1366, 700) : QSize(1240, 820));
    window.show();
    const auto round = [&](bool all) {
        OnboardingView *shown = restart(false);
        save(QStringLiteral("step0"));
        if (!all) {
            go(shown, 3);
            save(QStringLiteral("step3"));
            go(shown, 5);
            save(QStringLiteral("step5"));
            shown->contentArea()->verticalScrollBar()->setValue(shown->contentArea()->verticalScrollBar()->maximum());
            save(QStringLiteral("step5-end"));
            return;
        }
        for (int step = 1; step <= 5; ++step) {
            go(shown, step);
            if (step == 4) {
                shown->contentArea()->verticalScrollBar()->setValue(
                    shown->contentArea()->verticalScrollBar()->maximum());
            }
            save(QStringLiteral("step%1").arg(step));
            if (step == 3) {
                // The services and, at the end, the live preview.
                QScrollBar *bar = shown->contentArea()->verticalScrollBar();
                bar->setValue(bar->maximum() / 2);
                save(QStringLiteral("step3-services"));
                bar->setValue(bar->maximum());
                save(QStringLiteral("step3-preview"));
            }
        }
        // Every tab moved into the first mode: more chips than its card shows, the last one reached
        // with the keyboard.
        {
            OnboardingWizard &wizard = shown->wizard();
            const OnboardingDraft built = wizard.answers();
            const QUuid first = built.previewModes.front().id;
            for (const WorkMode &mode : built.previewModes.mid(1)) {
                for (const BrowserTab &moved : mode.tabs)
                    wizard.movePreviewTab(moved.id, first);
            }
            shown->contentArea()->verticalScrollBar()->setValue(0);
            GalleryKit::wait(60);
            if (auto *review = qobject_cast<ReviewStep *>(shown->currentStep());
                review && !review->modeCards().isEmpty()) {
                const QList<QWidget *> chips = review->modeCards().front()->chips();
                if (!chips.isEmpty()) {
                    window.activateWindow();
                    GalleryKit::wait(60);
                    chips.back()->setFocus(Qt::TabFocusReason);
                }
            }
            save(QStringLiteral("step5-chips"));
        }
        // The question before the stored library is replaced.
        shown->primaryButton()->click();
        if (QMessageBox *dialog = shown->replacementDialog()) {
            // A sheet of its own window: drawn over the window's picture where the desktop shows it.
            GalleryKit::wait(60);
            GalleryKit::toRest();
            QPixmap picture = window.grab();
            const QPixmap sheet = dialog->grab();
            QPainter painter(&picture);
            painter.drawPixmap((picture.width() - sheet.width()) / 2, 90, sheet);
            painter.end();
            saver.save(picture.toImage(), QStringLiteral("dialog"));
        }
        if (shown->replacementDialog())
            shown->replacementDialog()->reject();

        // The workspace screens of the other paths.
        shown = restart(false);
        shown->wizard().setStructure(WorkspaceStructure::projects);
        shown->wizard().setPath(OnboardingPath::manual);
        go(shown, 3);
        save(QStringLiteral("workspace-manual"));
        shown = restart(false);
        shown->wizard().setPath(OnboardingPath::keepExisting);
        go(shown, 4);
        shown->wizard().jump(3);
        GalleryKit::wait(520);
        save(QStringLiteral("workspace-existing"));
        // The kept library's review: its active modes, read-only.
        go(shown, 5);
        save(QStringLiteral("review-kept"));
        // The kept library's workspace step in a Wayland session, whose next step offers no toolbar.
        {
            const QByteArray session = qgetenv("XDG_SESSION_TYPE");
            qputenv("XDG_SESSION_TYPE", "wayland");
            OnboardingView *wayland = restart(false);
            wayland->wizard().setPath(OnboardingPath::keepExisting);
            go(wayland, 4);
            wayland->wizard().jump(3);
            GalleryKit::wait(520);
            save(QStringLiteral("workspace-existing-wayland"));
            qputenv("XDG_SESSION_TYPE", session);
        }
        shown = restart(true);
        // The window path open, as while the selected browser's extension is connected.
        save(QStringLiteral("step0-windows"));
        shown->wizard().setPath(OnboardingPath::chooseWindows);
        go(shown, 3);
        save(QStringLiteral("workspace-windows-empty"));
        shown->wizard().scanWindows();
        save(QStringLiteral("workspace-windows"));
        shown = restart(false);
        go(shown, 3);
        shown->wizard().setServiceSearch(QStringLiteral("нет такого"));
        shown->contentArea()->verticalScrollBar()->setValue(shown->contentArea()->verticalScrollBar()->maximum() / 2);
        save(QStringLiteral("workspace-automatic-nothing-found"));
    };

    // The wizard's movements caught half-way, at the window's first size: the backdrop's breathing
    // (half-way in at 4 s, in at 8 s), a step change on its spring (response 0.44 s) and the rail's
    // marks on theirs (0.24 s), a role chosen (0.34 s), and an answer card's hover (0.14 s) and press
    // (0.2 s).
    const auto movements = [&] {
        using namespace std::chrono_literals;
        {
            // The breathing starts with the wizard: the held clock must be there first.
            HeldClock held;
            restart(false);
            held.advance(0ms);
            held.advance(4000ms);
            saver.save(window.grab().toImage(), QStringLiteral("breathing-halfway"));
            held.advance(4000ms);
            saver.save(window.grab().toImage(), QStringLiteral("breathing-in-moving"));
        }
        OnboardingView *shown = restart(false);
        GalleryKit::wait(60);
        saver.grabHalfway(&window, QStringLiteral("step1-moving"), 220ms, [&] { shown->primaryButton()->click(); });
        clock.advance(OnboardingWizard::transitionLock);
        saver.saveHalfway([&] { return shown->rail()->grab().toImage(); }, QStringLiteral("rail-moving"), 120ms,
            [&] { shown->primaryButton()->click(); });
        clock.advance(OnboardingWizard::transitionLock);
        if (auto *profile = qobject_cast<ProfileStep *>(shown->currentStep())) {
            OnboardingChoiceCard *role = profile->roleCard(ProfessionalRole::designer);
            shown->contentArea()->ensureWidgetVisible(role, 0, 120);
            GalleryKit::wait(60);
            saver.grabHalfway(&window, QStringLiteral("step2-role-moving"), 170ms, [&] { role->click(); });
        } else {
            std::fprintf(stderr, "no profile step after two steps\n");
            saver.addFailure();
        }
        shown = restart(false);
        go(shown, 1);
        if (auto *goals = qobject_cast<GoalsStep *>(shown->currentStep()); goals && goals->cards().size() > 2) {
            OnboardingChoiceCard *card = goals->cards()[2].second;
            saver.grabHalfway(&window, QStringLiteral("step1-hover-moving"), 70ms, [&] {
                QEvent enter(QEvent::HoverEnter);
                QCoreApplication::sendEvent(card, &enter);
            });
            saver.grabHalfway(
                &window, QStringLiteral("step1-press-moving"), 100ms, [&] { GalleryKit::pressDown(card); });
            GalleryKit::runToEnd([&] {
                GalleryKit::letGoOutside(card);
                QEvent leave(QEvent::HoverLeave);
                QCoreApplication::sendEvent(card, &leave);
            });
        } else {
            std::fprintf(stderr, "no goals step\n");
            saver.addFailure();
        }
    };

    for (const GalleryKit::Look &look : GalleryKit::looks()) {
        look.applyTo(preferences);
        if (!small) {
            saver.setSuffix(look.suffix);
            window.resize(GalleryKit::mainWindowSizes().front().size);
            movements();
        }
        if (small) {
            saver.setSuffix(QStringLiteral("1366x700-") + look.suffix);
            round(false);
        } else {
            for (const GalleryKit::WindowSize &size : GalleryKit::mainWindowSizes()) {
                saver.setSuffix(size.tag + look.suffix);
                window.resize(size.size);
                round(true);
            }
        }
    }
    if (!small) {
        // The laptop screen needs a screen of its own: the same program again.
        QProcess again;
        again.setProcessChannelMode(QProcess::ForwardedChannels);
        again.start(QCoreApplication::applicationFilePath(), { *output, QStringLiteral("small") });
        if (!again.waitForFinished(-1) || again.exitCode() != 0)
            saver.addFailure();
    }
    return saver.exitCode();
}
