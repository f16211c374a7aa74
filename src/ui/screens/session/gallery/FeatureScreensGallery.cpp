// quorvel_feature_screens_gallery <output folder>: writes <focus|memory|connections|session>-<state>-
// [min-]<light|dark>-<density>.png, each screen inside the main window with its sidebar, at the
// window's first and smallest sizes, rendered offscreen over a throw-away home folder. A scripted
// connector peer answers the bridge, so the connections screen shows an extension online and a
// failed self-test. The session screen is caught half-way through a tab leaving it, its row fading
// and the rows below rising (session-rows-moving-…).

#include "connectors/NativeFrame.h"
#include "connectors/NativeMessagingBridge.h"
#include "core/connections/StoreConnections.h"
#include "core/edits/TabEdits.h"
#include "storage/EmptyStateFactory.h"
#include "storage/JSONStateRepository.h"
#include "ui/design/QuorvelButton.h"
#include "ui/gallery/GalleryKit.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/screens/focus/AddDomainSheet.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ScreenContext.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpSocket>

#include <cstdio>
#include <functional>

using namespace Quorvel;

namespace {

// The domain is taken from the address, so the two cannot disagree. An empty megabytes means no
// estimate, which is a different case from an estimate of 0.
BrowserTab galleryTab(
    const QString &title, const QString &url, TabRole role, std::optional<qint64> megabytes, const QDateTime &now)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = title;
    tab.url = url;
    tab.domain = QUrl(url).host();
    tab.role = role;
    tab.estimatedMemoryMB = megabytes;
    tab.lastActiveAt = now;
    return tab;
}

// Builds the state the gallery starts from: four modes, of which the first is active and carries
// the focus lists and all the tabs. The other three have only a name and common settings.
PersistedState library(const QDateTime &now)
{
    PersistedState state = EmptyStateFactory::make();
    state.modes.clear();
    const QStringList names { QStringLiteral("Исследование конкурентов"), QStringLiteral("Разработка"),
        QStringLiteral("Чтение & заметки"), QStringLiteral("Архив проектов") };
    for (const QString &name : names) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = name;
        mode.symbol = QStringLiteral("briefcase");
        mode.updatedAt = now;
        // The names differ from one another, so this marks just the last mode as archived.
        mode.isArchived = name == names.back();
        mode.memoryPolicy.sleepAfterMinutes = 45;
        state.modes.append(mode);
    }
    // Taken after the loop, because appending to the list can move its elements and leave an
    // earlier reference dangling.
    WorkMode &active = state.modes.front();
    active.focusPolicy.allowedDomains = { QStringLiteral("docs.google.com"), QStringLiteral("github.com"),
        QStringLiteral("www.notion.so"), QStringLiteral("analytics.competitor-research.example.com") };
    active.focusPolicy.blockedDomains
        = { QStringLiteral("youtube.com"), QStringLiteral("www.reddit.com"), QStringLiteral("news.ycombinator.com") };
    active.focusPolicy.confirmDomains = { QStringLiteral("twitter.com"), QStringLiteral("mail.google.com") };
    active.focusPolicy.disableAutoplay = true;
    active.focusPolicy.dailyLimitMinutes = 90;

    // The samples are chosen to strain the rows: titles and addresses of very different length,
    // five roles, and memory that runs from 2250 through 0 to no estimate at all.
    const struct {
        const char *title;
        const char *url;
        TabRole role;
        std::optional<qint64> megabytes;
    } tabs[] = {
        { "Сравнительная таблица тарифов конкурентов за третий квартал с комментариями отдела продаж",
            "https://docs.google.com/spreadsheets/d/1a2b3c4d5e6f7g8h9i0j/edit#gid=0&range=A1:Z200", TabRole::core,
            1840 },
        { "Pull request #4821 · Переписать планировщик", "https://github.com/quorvel/app/pull/4821/files",
            TabRole::core, 620 },
        { "Figma — Макеты кабинета", "https://www.figma.com/file/XYZ/cabinet", TabRole::session, 1210 },
        { "Почта — Входящие (34)", "https://mail.google.com/mail/u/0/#inbox", TabRole::global, 430 },
        { "Отчёт Gartner о рынке SaaS-инструментов для совместной работы", "https://www.gartner.com/en/documents/4021",
            TabRole::reference, 380 },
        { "Календарь", "https://calendar.google.com/calendar/r/week", TabRole::global, 260 },
        { "YouTube — Конференция: как мы перестали бояться микросервисов", "https://www.youtube.com/watch?v=abc123",
            TabRole::temporary, 2250 },
        { "Notion — Заметки встречи", "https://www.notion.so/team/meeting-notes-2024", TabRole::session, std::nullopt },
        { "Stack Overflow — QLayout heightForWidth", "https://stackoverflow.com/questions/12345", TabRole::temporary,
            150 },
        { "Habr — Статья о производительности", "https://habr.com/ru/articles/800000/", TabRole::reference, 0 },
        { "Jira — Спринт 42", "https://quorvel.atlassian.net/jira/software/projects/QV/boards/1", TabRole::session,
            540 },
        { "Wikipedia — Конкурентный анализ", "https://ru.wikipedia.org/wiki/Конкурентный_анализ", TabRole::reference,
            95 },
    };
    for (const auto &each : tabs) {
        active.tabs.append(
            galleryTab(QString::fromUtf8(each.title), QString::fromUtf8(each.url), each.role, each.megabytes, now));
    }
    // These marks go by position in the list above, so inserting or reordering samples moves them
    // to other tabs. The tab at index 1 has none and is the one excluded later for the moving
    // rows.
    active.tabs[0].isPinned = true;
    active.tabs[3].isPinned = true;
    active.tabs[6].isSleeping = true;
    // One minute before the common time, so the tab counts as restored just before the picture is
    // taken.
    active.tabs[2].lastRestoredAt = now.addSecs(-60);
    state.activeModeID = active.id;
    state.selectedBrowser = BrowserKind::chrome;
    return state;
}

// The connector's side of the loopback hop: a host that says hello, then an extension behind it
// that answers by method.
class GalleryPeer : public QObject {
public:
    using Answer = std::function<QJsonObject(const QString &method)>;

    // Blocks for up to two seconds until the socket is connected, then sends the greeting with the
    // token as its first frame. Requests are answered from readyRead, so after this the peer works
    // only while the event loop runs.
    GalleryPeer(quint16 port, const QString &token, Answer answer)
        : m_answer(std::move(answer))
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(2000);
        send(QJsonObject { { "bridgeAuth", token }, { "protocolVersion", 2 }, { "hostVersion", "0.3.0" } });
    }

private:
    // Wraps one object as compact JSON in a native messaging frame. The flush hands the bytes on
    // now instead of at the next turn of the event loop.
    void send(const QJsonObject &object)
    {
        const std::string frame
            = NativeFrame::encode(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
        m_socket.write(frame.data(), qint64(frame.size()));
        m_socket.flush();
    }

    // TCP keeps no message borders: one readyRead may bring half a frame or several. The reader
    // keeps what is incomplete for the next call, and the loop answers each frame that is whole,
    // in the order received.
    void read()
    {
        const QByteArray bytes = m_socket.readAll();
        m_reader.append(bytes.constData(), std::size_t(bytes.size()));
        NativeFrame::Reader::Frame frame;
        while (m_reader.next(frame) == NativeFrame::Reader::Status::frame) {
            const QJsonObject request
                = QJsonDocument::fromJson(QByteArray(frame.payload.data(), qsizetype(frame.payload.size()))).object();
            QJsonObject reply = m_answer(request.value("method").toString());
            // The answer function sees only the method, so the request's id is added here to pair
            // the reply with its request.
            reply.insert("id", request.value("id"));
            send(reply);
        }
    }

    QTcpSocket m_socket;
    NativeFrame::Reader m_reader;
    Answer m_answer;
};

// Takes all the pictures in one run over one window and one store. What a step changes stays for
// the steps after it, so each step that opens a guide, excludes a tab or shows a sheet also puts
// it back.
int render(const QString &output)
{
    using namespace std::chrono_literals;
    const QDateTime now = ManualClock().now();
    // Saved before the gallery window and its store are made, so that the store can start from
    // this library.
    JSONStateRepository::create().save(library(now));
    // Two browsers on this machine: Google Chrome with its host in place, and Firefox.
    GalleryKit::GalleryWindow gallery([](BrowserKind selected) {
        QList<BrowserConnection> found;
        // Each kind gets an entry, also those not installed, which keep an empty version.
        for (const BrowserKind kind : allCases<BrowserKind>()) {
            BrowserConnection connection;
            connection.kind = kind;
            connection.isSelected = kind == selected;
            connection.isInstalled = kind == BrowserKind::chrome || kind == BrowserKind::firefox;
            if (kind == BrowserKind::chrome)
                connection.version = QStringLiteral("131.0.6778.85");
            if (kind == BrowserKind::firefox)
                connection.version = QStringLiteral("128.5.1esr");
            connection.nativeHostConnected = kind == BrowserKind::chrome;
            found.append(connection);
        }
        return found;
    });
    Preferences &preferences = gallery.preferences();
    AppStore &store = gallery.store();
    // This size lasts only until the loop below resizes the window for the first pictures.
    MainWindow &window = gallery.showOnboarded(QSize(1240, 820));

    // The extension comes online, then its self-test fails.
    const QString token = QJsonDocument::fromJson([&] {
        QFile file(store.bridge().configurationFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }())
                              .object()
                              .value("token")
                              .toString();
    // The greeting gets a result and the self-test an error; any other method gets an empty list
    // of transactions. The peer is declared after the gallery, so it is destroyed first, while the
    // bridge still exists.
    GalleryPeer peer(store.bridge().port(), token, [](const QString &method) {
        if (method == QStringLiteral("connector.hello"))
            return QJsonObject { { "result",
                QJsonObject { { "protocolVersion", 2 }, { "extensionVersion", "0.4.0" }, { "browserKind", "chrome" },
                    { "browser", "Mozilla/5.0 (X11; Linux x86_64) Chrome/131.0.0.0" } } } };
        if (method == QStringLiteral("connector.selfTest"))
            return QJsonObject { { "error",
                QJsonObject { { "code", "TAB_TIMEOUT" },
                    { "message", "вкладка «about:blank» не ответила на запрос порядка за 10 секунд" } } } };
        return QJsonObject { { "result", QJsonObject { { "transactions", QJsonArray() } } } };
    });
    // Waits in steps of 20 ms, at most 50 of them, so about a second. It goes on as soon as the
    // extension is connected, and also when the time is up.
    for (int round = 0; round < 50 && !store.bridge().isExtensionConnected(); ++round)
        GalleryKit::wait(20);
    // Started only after the wait above, since the self-test is answered by the extension behind
    // the peer.
    store.browserConnections().runConnectorSelfTest();
    for (int round = 0; round < 50 && store.browserConnections().isCheckingConnector(); ++round)
        GalleryKit::wait(20);
    // The failure stays on the diagnostics card; the window's own notices are not what is shown here.
    store.dismissLastError();
    store.dismissToast(store.toast());

    // Three entries share the connections page. The name is the file name and also selects the
    // extra steps below, so renaming one of those entries means changing its comparison too. The
    // guide comes last of the three, after the pictures that should not show it.
    const struct {
        AppDestination destination;
        const char *name;
    } screens[] = {
        { AppDestination::focus, "focus-lists" },
        { AppDestination::memory, "memory-heavy-tabs" },
        { AppDestination::connections, "connections-browsers" },
        { AppDestination::connections, "connections-selftest-error" },
        { AppDestination::connections, "connections-firefox-guide" },
        { AppDestination::session, "session-tabs" },
    };
    GalleryKit::Saver saver(output, {});
    for (const GalleryKit::WindowSize &size : GalleryKit::mainWindowSizes()) {
        window.resize(size.size);
        for (const GalleryKit::Look &look : GalleryKit::looks()) {
            look.applyTo(preferences);
            // The suffix joins size and look, which keeps pictures of the same screen apart.
            saver.setSuffix(size.tag + look.suffix);
            for (const auto &screen : screens) {
                window.shell()->select(screen.destination);
                GalleryKit::wait(450); // past the page's entrance
                if (QString::fromLatin1(screen.name) == QStringLiteral("connections-selftest-error")) {
                    // Down to the diagnostics card at the end of the page.
                    for (QScrollArea *page : window.findChildren<QScrollArea *>()) {
                        // The search finds the scroll areas of the whole window, so only a visible
                        // one is moved.
                        if (page->isVisible())
                            page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
                    }
                    GalleryKit::wait(50);
                }
                // Kept in a variable because it is needed twice: to open the guide before the
                // picture and to close it after.
                const bool guide = QString::fromLatin1(screen.name) == QStringLiteral("connections-firefox-guide");
                if (guide) {
                    // "Подключить…" on the Firefox card: what this machine needs, under the card.
                    store.browserConnections().installConnector(BrowserKind::firefox);
                    store.dismissToast(store.toast());
                    GalleryKit::wait(100);
                    for (QScrollArea *page : window.findChildren<QScrollArea *>()) {
                        for (QWidget *card : page->findChildren<QWidget *>()) {
                            // The card is found by its accessible name, so a change of that name
                            // leaves the page where it is. The margins of 0 scroll no further than
                            // needed to show the card.
                            if (page->isVisible() && card->isVisible()
                                && card->accessibleName() == QStringLiteral("Firefox"))
                                page->ensureWidgetVisible(card, 0, 0);
                        }
                    }
                    GalleryKit::wait(50);
                }
                saver.grab(&window, QString::fromLatin1(screen.name));
                if (guide) {
                    // The guide is part of the store's state and would otherwise show in the
                    // connections pictures of the next look.
                    store.browserConnections().closeConnectorGuide();
                }
                // The still picture of the session is saved by now, so the tab can leave. It is
                // copied out of the mode because the exclusion changes the list it stands in.
                if (screen.destination == AppDestination::session) {
                    // The second tab excluded: about half the way on the rows' spring (response 0.28 s).
                    const BrowserTab leaving = store.activeMode().tabs.value(1);
                    // A critically damped spring of response 0.28 s has a frequency of 2π/0.28,
                    // about 22.4 per second. After 75 ms that makes 1.68, and 1 − 2.68·e^−1.68 is
                    // about 0.50. The row that left is then at half opacity, and with rows at
                    // their minimum height of 64 and a divider of 1 the rows below still have
                    // about 33 of 65 pixels to rise.
                    saver.grabHalfway(&window, QStringLiteral("session-rows-moving"), 75ms,
                        [&] { store.tabEdits().excludeActiveTab(leaving); });
                    // Puts the tab back, so that the next look starts with the full list and
                    // excludes the same tab. Without it each pass would lose one more.
                    GalleryKit::runToEnd([&] { store.undo(); });
                    store.dismissToast(store.toast());
                }
            }
            // The focus screen's add-domain sheet, over the allowed card.
            window.shell()->select(AppDestination::focus);
            GalleryKit::wait(450);
            for (QuorvelButton *button : window.findChildren<QuorvelButton *>()) {
                if (button->isVisible() && button->text() == QStringLiteral("Добавить домен")) {
                    button->click();
                    // One click is enough: going on could press another visible button with the
                    // same text and open a second sheet.
                    break;
                }
            }
            GalleryKit::wait(50);
            // The search can also return sheets that are not on screen, so hidden ones are passed
            // over. If no button was found above, no sheet is open and no picture is taken.
            for (AddDomainSheet *sheet : window.findChildren<AddDomainSheet *>()) {
                if (!sheet->isVisible())
                    continue;
                sheet->field()->setText(QStringLiteral("docs.example.com"));
                // Gives the sheet time to react to the text before it is drawn.
                GalleryKit::wait(50);
                saver.grab(sheet, QStringLiteral("focus-sheet"));
                sheet->close();
            }
            // The next look begins with the focus page, so leaving it here makes that selection a
            // real change of page.
            window.shell()->select(AppDestination::home);
            GalleryKit::wait(50);
        }
    }
    // The saver has handled each picture, so its code is the result of the run.
    return saver.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    // Widgets need a running QApplication and none is made here, so render is handed over and not
    // called directly.
    return GalleryKit::run(argc, argv, render);
}
