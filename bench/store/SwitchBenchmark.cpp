// One mode switch through the extension, as the store drives it: adopt-free plan, verify, save,
// commit. The extension is a peer on its own thread that answers every request at once over the
// real bridge, so what is timed from the trigger to the commit frame is the store's own work, the
// loopback round trips and the save. The save is timed inside the repository and reported apart;
// the store's own work is the rest. Run once with the real, sealed and flushed state file, once
// with a repository that only encodes and keeps the bytes. Target: the store's own work without
// the save under 5 ms at the median. The save runs on the store's writer thread and the switch
// awaits it before the commit, so the hand-over to the writer and back is the store's own work. So that a slower
// machine does not read as a regression, the same run also states the own work against the save of the same library,
// switch by switch (median of the ratios): target at most 1.0 against the sealed, flushed save, that is a switch costs
// the store no more than writing the library it switches.

#include "BenchHome.h"
#include "connectors/NativeFrame.h"
#include "connectors/NativeMessagingBridge.h"
#include "core/AppStore.h"
#include "core/connections/StoreConnections.h"
#include "core/switching/ModeSwitcher.h"
#include "model/ModelCodec.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/XdgPaths.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Quorvel;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int tabsPerMode = 100;
constexpr int switches = 60;

// Times its own saves so that they can be told apart from the store's work.
class TimedRepository final : public StateRepository {
public:
    explicit TimedRepository(std::unique_ptr<StateRepository> inner)
        : m_inner(std::move(inner))
    {
    }
    std::optional<PersistedState> load() override
    {
        if (m_inner)
            return m_inner->load();
        return m_bytes.isEmpty() ? std::nullopt : std::optional(decodeLibrary(m_bytes));
    }
    void save(const PersistedState &state) override
    {
        const auto start = SteadyClock::now();
        if (m_inner)
            m_inner->save(state);
        else
            m_bytes = encodeLibrary(state, JsonFormat::indented);
        lastSave = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    }
    // Written by the store's writer thread; the switch reports only after it.
    std::atomic<double> lastSave = 0;

private:
    std::unique_ptr<StateRepository> m_inner;
    QByteArray m_bytes;
};

PersistedState library()
{
    PersistedState state = EmptyStateFactory::make();
    state.modes.clear();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int m = 0; m < 2; ++m) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = QStringLiteral("Режим %1").arg(m);
        mode.symbol = QStringLiteral("briefcase");
        mode.updatedAt = now;
        for (int t = 0; t < tabsPerMode; ++t) {
            BrowserTab tab;
            tab.id = QUuid::createUuid();
            tab.title = QStringLiteral("Страница %1").arg(t);
            tab.url = QStringLiteral("https://site%1.example/path/%2").arg(m).arg(t);
            tab.domain = QStringLiteral("site%1.example").arg(m);
            tab.lastActiveAt = now;
            mode.tabs.append(tab);
        }
        state.modes.append(mode);
    }
    state.activeModeID = state.modes[0].id;
    return state;
}

QByteArray frame(const QJsonObject &object)
{
    const QByteArray payload = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const std::string bytes = NativeFrame::encode(std::string_view(payload.constData(), std::size_t(payload.size())));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The extension behind a host, answering at once. Notes when each commit frame arrives.
class Peer {
public:
    Peer(quint16 port, const QString &token, const PersistedState &state)
    {
        for (const WorkMode &mode : state.modes) {
            QJsonArray rows;
            for (const BrowserTab &tab : mode.tabs)
                rows.append(QJsonObject { { "url", tab.url }, { "nativeID", "1" }, { "title", tab.title } });
            m_windows.append(rows);
        }
        m_thread = std::thread([this, port, token] { run(port, token); });
    }
    ~Peer()
    {
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        ::close(m_socket);
    }

    std::atomic<int> commits = 0;
    std::atomic<SteadyClock::rep> lastCommit = 0;

private:
    void send(const QJsonObject &object)
    {
        const QByteArray bytes = frame(object);
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n
                = ::send(m_socket, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }

    void run(quint16 port, const QString &token)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return;
        send({ { "bridgeAuth", token }, { "protocolVersion", 2 }, { "hostVersion", "0.3.0" } });
        NativeFrame::Reader reader;
        char buffer[65536];
        while (!m_stop) {
            const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            reader.append(buffer, std::size_t(got));
            NativeFrame::Reader::Frame next;
            while (reader.next(next) == NativeFrame::Reader::Status::frame) {
                const QJsonObject request
                    = QJsonDocument::fromJson(QByteArray(next.payload.data(), qsizetype(next.payload.size()))).object();
                answer(request);
            }
        }
    }

    void answer(const QJsonObject &request)
    {
        const QString method = request.value("method").toString();
        const QString id = request.value("id").toString();
        QJsonObject result;
        if (method == "connector.hello") {
            result = { { "protocolVersion", 2 }, { "extensionVersion", "0.4.0" }, { "browserKind", "chrome" },
                { "browser", "Chrome" } };
        } else if (method == "connector.pendingTransactions") {
            result = { { "transactions", QJsonArray() } };
        } else if (method == "browser.applyPlan") {
            result = { { "transactionID", "T" }, { "sourceSnapshot", m_windows.value(0) },
                { "targetSnapshot", m_windows.value(1) } };
        } else if (method == "browser.verify") {
            result = { { "matches", true } };
        } else if (method == "browser.commitTransaction") {
            lastCommit = SteadyClock::now().time_since_epoch().count();
            ++commits;
        }
        send({ { "id", id }, { "result", result } });
    }

    std::thread m_thread;
    int m_socket = -1;
    std::atomic<bool> m_stop = false;
    QList<QJsonArray> m_windows;
};

struct Figures {
    std::vector<double> total;
    std::vector<double> save;
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * p))];
}

bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

std::optional<Figures> run(bool realRepository)
{
    QDir(XdgPaths::applicationDataDirectory()).removeRecursively();
    Preferences preferences;
    preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    const PersistedState seed = library();
    JSONStateRepository::create().save(seed);
    auto owned = std::make_unique<TimedRepository>(
        realRepository ? std::make_unique<JSONStateRepository>(JSONStateRepository::create()) : nullptr);
    TimedRepository *repository = owned.get();
    if (!realRepository)
        repository->save(seed);

    AppStoreServices services;
    services.preferences = &preferences;
    services.repository = std::move(owned);
    services.discoverBrowsers = [](BrowserKind) {
        QList<BrowserConnection> found;
        BrowserConnection chrome;
        chrome.kind = BrowserKind::chrome;
        chrome.isInstalled = true;
        found.append(chrome);
        return found;
    };
    AppStore store(std::move(services));
    store.bootstrap();
    // The start-up save runs on the store's writer: the first switch does not share it.
    store.waitForPendingSaves();
    const QString token = QJsonDocument::fromJson([&] {
        QFile file(store.bridge().configurationFile());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }())
                              .object()
                              .value("token")
                              .toString();
    Peer peer(store.bridge().port(), token, store.state());
    if (!waitFor([&] { return store.bridge().isExtensionConnected() && !store.browserConnections().isRefreshing(); }))
        return std::nullopt;

    Figures figures;
    for (int i = 0; i < switches; ++i) {
        const QUuid target = store.state().modes[(i + 1) % 2].id;
        const int commitsBefore = peer.commits;
        const auto start = SteadyClock::now();
        store.switcher().switchTo(target);
        if (!waitFor([&] { return peer.commits > commitsBefore; }))
            return std::nullopt;
        const double total = std::chrono::duration<double, std::milli>(
            SteadyClock::time_point(SteadyClock::duration(peer.lastCommit.load())) - start)
                                 .count();
        waitFor([&] { return !store.switcher().isSwitching(); });
        figures.total.push_back(total);
        figures.save.push_back(repository->lastSave);
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    const Bench::BenchHome home;
    if (!home.isValid())
        return 2;
    QCoreApplication app(argc, argv);

    std::printf(
        "bench_switch: %d switches between two modes of %d tabs through the real bridge\n", switches, tabsPerMode);
    bool met = true;
    bool ratioMet = true;
    for (const bool real : { true, false }) {
        const std::optional<Figures> figures = run(real);
        if (!figures) {
            std::printf("  the peer did not answer\n");
            return 1;
        }
        std::vector<double> own;
        std::vector<double> againstSave;
        for (std::size_t i = 0; i < figures->total.size(); ++i) {
            own.push_back(figures->total[i] - figures->save[i]);
            againstSave.push_back(own.back() / figures->save[i]);
        }
        std::printf("  %-28s trigger to commit p50 %6.2f ms  p99 %6.2f ms;  save p50 %6.2f ms;  own work p50 %5.2f ms"
                    "  p99 %5.2f ms\n",
            real ? "sealed, flushed state file" : "bytes kept in memory", percentile(figures->total, 0.5),
            percentile(figures->total, 0.99), percentile(figures->save, 0.5), percentile(own, 0.5),
            percentile(own, 0.99));
        met = met && percentile(own, 0.5) < 5.0;
        const double ratio = percentile(againstSave, 0.5);
        if (real) {
            ratioMet = ratio <= 1.0;
            std::printf("  %-28s own work / the save of the same library, p50 %.2fx (target <= 1.0x: %s)\n", "", ratio,
                ratioMet ? "met" : "MISSED");
        } else {
            std::printf("  %-28s own work / encoding the same library, p50 %.2fx\n", "", ratio);
        }
    }
    std::printf("  own work without the save, p50 (target < 5 ms): %s\n", met ? "met" : "MISSED");
    return 0;
}
