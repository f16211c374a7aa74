/*
 * Checks the diagnostics card: the text of its rows for different handshakes and browsers, and the
 * line under them that reports the self-test. The tests are mostly tables, and each case opens a
 * screen of its own so that no handshake or earlier result carries over. A self-test goes from the
 * button through the store and bridge to the scripted host, whose answer, or lack of one, decides
 * the final status. That needs connectExtension first, as the button is off without an extension.
 */
#include "ConnectionsFixture.h"

#include "connectors/NativeBridgeError.h"
#include "core/connections/StoreConnections.h"
#include "ui/design/Theme.h"

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Inserting an existing key replaces its value, so this is the normal hello with only the version
// lowered to 0.1.0. The bridge answers that with a compatibility issue and not with a connection
// problem of another kind.
QJsonObject oldExtensionHello()
{
    QJsonObject hello = extensionHello("chrome", chromeAgent);
    hello.insert("extensionVersion", "0.1.0");
    return hello;
}

// Reads the colour from the label's palette, so it can be compared directly with the theme's
// tokens.
QColor statusColour(ConnectorDiagnosticsCard *card)
{
    return card->statusLine()->label()->palette().color(QPalette::WindowText);
}

} // namespace

TEST(DiagnosticsCard, TheExtensionRowSaysWhatTheHandshakeLeft)
{
    const struct {
        // The four cases cover a refused version, a browser that is named, one that is left
        // unnamed, and no handshake at all.
        const char *name;
        std::optional<QJsonObject> hello;
        QString detail; // empty: the bridge's own compatibility message
    } cases[] = {
        { "compatibility issue", oldExtensionHello(), QString() },
        { "version and kind", extensionHello("chrome", chromeAgent), QStringLiteral("Версия 0.4.0 · Google Chrome") },
        { "version, no kind", extensionHello(nullptr, chromeAgent),
            QStringLiteral("Версия 0.4.0 · браузер не определён") },
        { "nothing", std::nullopt, QStringLiteral("Подключите расширение выбранного браузера") },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        ConnectionsScreen screen;
        screen.open(BrowserKind::chrome);
        // The last case skips the handshake, leaving the extension offline.
        if (each.hello)
            screen.connectExtension(*each.hello);
        const QString issue = screen.store->bridge().compatibilityIssue();
        // An issue must exist exactly when the case leaves detail empty. Without this check an
        // unexpectedly empty issue would become the expected text and prove nothing.
        EXPECT_EQ(issue.isEmpty(), !each.detail.isEmpty());
        const QString expected = each.detail.isEmpty() ? issue : each.detail;
        EXPECT_TRUE(showsText(screen.diagnostics(), expected)) << texts(screen.diagnostics()).join('|').toStdString();
        EXPECT_TRUE(showsText(screen.diagnostics(), QStringLiteral("Протокол 2")));
    }
}

// The verdict has to be the boolean true: the string "yes" counts as an invalid response. Missing
// stages are no failure and are counted as 0, which is why an answer with nothing but passed still
// succeeds.
TEST(DiagnosticsCard, SelfTestOutcomesShowUnderTheRows)
{
    const QString invalid = QStringLiteral("Ошибка: ") + NativeBridgeError::invalidResponse().description();
    const struct {
        const char *name;
        Answer answer;
        QString status; // for errors: its start
        bool error;
    } cases[] = {
        { "three stages", Answer::ok({ { "passed", true }, { "stages", QJsonArray { 1, 2, 3 } } }),
            QStringLiteral("Проверка пройдена · 3 этапа"), false },
        { "no stages", Answer::ok({ { "passed", true } }), QStringLiteral("Проверка пройдена · 0 этапа"), false },
        { "passed is not true", Answer::ok({ { "passed", "yes" } }), invalid, true },
        { "remote error", Answer::failure(), QStringLiteral("Ошибка: "), true },
        { "time-out", Answer::none(), QStringLiteral("Ошибка: "), true },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        ConnectionsScreen screen;
        screen.open(BrowserKind::chrome);
        screen.connectExtension(extensionHello("chrome", chromeAgent));
        ConnectorDiagnosticsCard *card = screen.diagnostics();
        // Taken for this card, so the expected colours come from the palette that applies to it.
        const QuorvelPalette &tokens = Theme::paletteFor(card);
        QuorvelButton *button = card->selfTestButton();
        ASSERT_TRUE(button->isEnabled());
        button->click();
        // These checks stand before serve because the host has not answered yet; the disabled
        // button and the "Проверяем…" texts exist only while the check runs.
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->text(), QStringLiteral("Проверяем…"));
        EXPECT_EQ(card->statusLine()->status(), QStringLiteral("Проверяем создание, порядок и усыпление вкладок…"));
        EXPECT_EQ(statusColour(card), tokens.textSecondary);

        // Only the self-test request has a prepared answer, and serving goes on until the store
        // says the check is over. The time-out case gets no reply, so there the store itself must
        // give up.
        serve(*screen.host, screen.harness.clock, { { QStringLiteral("connector.selfTest"), each.answer } },
            [&] { return !screen.store->browserConnections().isCheckingConnector(); });
        const QString status = card->statusLine()->status();
        // Failures are compared by their start, as the remote and time-out cases fix only the
        // prefix; a success must match the whole text, its stage count included.
        EXPECT_TRUE(each.error ? status.startsWith(each.status) : status == each.status) << status.toStdString();
        EXPECT_EQ(statusColour(card), each.error ? tokens.red : tokens.textSecondary);
        // The card and the store report the same failure: the status is the store's last error
        // with "Ошибка: " in front, and a success leaves that error empty.
        EXPECT_EQ(screen.store->lastError().isEmpty(), !each.error);
        if (each.error) {
            EXPECT_EQ(QStringLiteral("Ошибка: ") + screen.store->lastError(), status);
        }
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->text(), QStringLiteral("Запустить проверку браузера"));

        // Refreshing reads the connections again but must not wipe the outcome of the last
        // self-test.
        buttonsTitled(card, QStringLiteral("Обновить")).front()->click();
        settleRefreshes(*screen.store);
        EXPECT_EQ(card->statusLine()->status(), status);
    }
}

// Linux has no scripting permission to ask about: the row says why, is ready whenever the
// extension drives the selected browser, and no button asks for anything.
TEST(DiagnosticsCard, ThePermissionRowByBrowser)
{
    const QString drives = QStringLiteral("В Linux нет управления сценариями: браузером управляет расширение");
    const QString connect
        = QStringLiteral("В Linux нет управления сценариями: подключите расширение, чтобы управлять браузером");
    // Being connected is not enough: with Chromium selected, an extension that names itself
    // "brave" leaves the row asking for a connection. Firefox is ready even offline, because its
    // row says the permission is not needed.
    const struct {
        BrowserKind browser;
        const char *hello; // the browser the extension names; none: not connected
        QString detail;
        bool ready;
    } cases[] = {
        { BrowserKind::firefox, nullptr, QStringLiteral("Не требуется для Native Messaging"), true },
        { BrowserKind::chromium, nullptr, connect, false },
        { BrowserKind::chromium, "chromium", drives, true },
        { BrowserKind::chromium, "brave", connect, false },
        { BrowserKind::brave, "brave", drives, true },
        { BrowserKind::safari, nullptr, connect, false },
    };
    for (const auto &each : cases) {
        // The same browser appears in several cases, so the trace adds the extension's name or
        // "offline" to tell them apart.
        SCOPED_TRACE(displayName(each.browser).toStdString() + " / " + (each.hello ? each.hello : "offline"));
        ConnectionsScreen screen;
        screen.open(each.browser);
        if (each.hello)
            screen.connectExtension(extensionHello(each.hello, chromeAgent));
        ConnectorDiagnosticsCard *card = screen.diagnostics();
        EXPECT_TRUE(showsText(card, QStringLiteral("Управление сценариями")));
        EXPECT_TRUE(showsText(card, each.detail)) << texts(card).join('|').toStdString();
        // The permission row is the last of the card, so its state is the last pill.
        EXPECT_EQ(pillTitles(card).last(), each.ready ? QStringLiteral("Готово") : QStringLiteral("Требует внимания"));
        EXPECT_TRUE(buttonsTitled(card, QStringLiteral("Запросить разрешение")).isEmpty());
        EXPECT_TRUE(buttonsTitled(screen.view.get(), QStringLiteral("Открыть настройки macOS")).isEmpty());
        // Even a library that selected Safari elsewhere gets the connector rows Linux has.
        EXPECT_TRUE(card->selfTestButton()->isVisibleTo(card));
        EXPECT_FALSE(showsText(card, QStringLiteral("Safari Automation")));
        EXPECT_TRUE(showsText(card, QStringLiteral("Native Host")));
    }
}

// With the extension of the selected Chromium browser connected, the whole chain reads ready and
// the self-test passes through it.
TEST(DiagnosticsCard, TheChainOfAConnectedChromiumBrowserIsHealthy)
{
    ConnectionsScreen screen;
    screen.open(BrowserKind::chromium);
    screen.connectExtension(extensionHello("chromium", chromeAgent));
    ConnectorDiagnosticsCard *card = screen.diagnostics();
    // Four ready pills, one for each row, and the same four are expected again after the
    // self-test, which must not disturb them.
    EXPECT_EQ(pillTitles(card), QStringList(4, QStringLiteral("Готово")));
    EXPECT_TRUE(showsText(card, QStringLiteral("Версия 0.4.0 · Chromium")));
    card->selfTestButton()->click();
    serve(*screen.host, screen.harness.clock,
        { { QStringLiteral("connector.selfTest"),
            Answer::ok({ { "passed", true }, { "stages", QJsonArray { 1, 2, 3, 4 } } }) } },
        [&] { return !screen.store->browserConnections().isCheckingConnector(); });
    // The count comes from the length of the stages array, here 4.
    EXPECT_EQ(card->statusLine()->status(), QStringLiteral("Проверка пройдена · 4 этапа"));
    EXPECT_EQ(pillTitles(card), QStringList(4, QStringLiteral("Готово")));
}
