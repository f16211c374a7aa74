// The "Резервная копия", "Конфиденциальность" and "Дополнительно" sections. The store does the
// work; the sections pass the passphrase as typed and show what the store publishes.

#include "ui/design/ButtonFlowLayout.h"
#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsSections.h"

#include "core/connections/StoreConnections.h"
#include "core/library/LibraryExchange.h"
#include "core/library/LibraryState.h"
#include "platform/Preferences.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// A password field bound to text: its placeholder is also its accessible name.
QLineEdit *passphraseField(const QString &placeholder, QString &text)
{
    // Starts from the bound string, so a passphrase that the caller still holds is in the field
    // again when the section is rebuilt.
    auto *field = new QLineEdit(text);
    field->setEchoMode(QLineEdit::Password);
    // Asks input methods not to predict or store what is typed. The call replaces the whole set of
    // hints, so it comes after setEchoMode, which adjusts hints itself.
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFont(QuorvelType::sans(13, QFont::Normal));
    field->setTextMargins(6, 0, 6, 0);
    field->setMinimumHeight(34);
    // Copies every change back, clear() included, so emptying the field empties the string too.
    // The lambda holds a reference: text must outlive the field.
    QObject::connect(field, &QLineEdit::textChanged, field, [&text](const QString &typed) { text = typed; });
    return field;
}

// Owned by the first field, its first argument: a window closed meanwhile ends it where it waits.
OwnedTask<> exportThenForget(QLineEdit &typed, QLineEdit &repeated, LibraryExchange &exchange, bool configurationOnly)
{
    // Copied before the first co_await: the fields stay editable while the export runs, and the
    // copy is sealed with what they held at the click.
    const QString passphrase = typed.text();
    bool written = false;
    if (configurationOnly)
        written = co_await exchange.exportConfiguration(passphrase);
    else
        written = co_await exchange.exportBackup(passphrase);
    // The copy is sealed and on disk: the passphrase has done its work and stays on screen no longer.
    if (written) {
        // Each clear() emits textChanged, which empties the bound string and runs the mismatch
        // check. From "abc" and "abc", the first call leaves "" against "abc", so the export
        // buttons go off for a moment; the second makes both empty, hence equal, and they come
        // back on. After a failed export neither runs, and the user can retry without typing
        // again.
        typed.clear();
        repeated.clear();
    }
}

// Lays the buttons out in the order given. The row has no parent yet; the caller hands it to a
// group.
QWidget *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QWidget;
    auto *layout = new ButtonFlowLayout(10, row);
    for (QWidget *button : buttons)
        layout->addWidget(button);
    return row;
}

} // namespace

// The two strings of passphrase belong to the caller, and the fields and lambdas made here keep
// references to them, so it must outlive the returned groups.
QList<SettingsGroup *> backupSettingsGroups(const ScreenContext &context, BackupPassphrase &passphrase)
{
    // Refers to the store's own object, so the lambdas that capture it by reference stay valid
    // after this function returns, for as long as the store lives.
    LibraryExchange &exchange = context.store.exchange;

    auto *local = new SettingsGroup(QStringLiteral("Зашифрованная локальная копия"));
    local->addRow(new SettingTitle(QStringLiteral("Экспорт или восстановление всей библиотеки Quorvel"),
        QStringLiteral("Копия включает режимы, вкладки, политики, историю и снимки.")));
    // A typo in a single field would make a copy that nothing can open: an export needs the
    // passphrase twice, the same both times. An import reads the first field only.
    auto *fields = new QVBoxLayout;
    fields->setSpacing(8);
    QLineEdit *typed = passphraseField(QStringLiteral("Пароль резервной копии"), passphrase.typed);
    QLineEdit *repeated = passphraseField(QStringLiteral("Повторите пароль для экспорта"), passphrase.repeated);
    fields->addWidget(typed);
    fields->addWidget(repeated);
    auto *mismatch = new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary);
    mismatch->setWordWrap(true);
    fields->addWidget(mismatch);
    local->addRow(fields);
    auto *exportAll = new QuorvelButton(QStringLiteral("Экспортировать…"), QuorvelButton::Kind::primary);
    auto *import = new QuorvelButton(QStringLiteral("Импортировать…"), QuorvelButton::Kind::secondary);
    auto *exportConfiguration
        = new QuorvelButton(QStringLiteral("Экспорт конфигурации без истории…"), QuorvelButton::Kind::secondary);
    // An empty passphrase is still the store's to refuse, with its own message.
    QObject::connect(exportAll, &QAbstractButton::clicked, typed,
        [typed, repeated, &exchange] { exportThenForget(*typed, *repeated, exchange, false); });
    // Reads the first string at the moment of the click. The button is left out of the matching
    // check below, so an import works while the second field is empty or different.
    QObject::connect(import, &QAbstractButton::clicked, &exchange,
        [&exchange, &passphrase] { exchange.importBackup(std::nullopt, passphrase.typed); });
    // The flag true takes the exportConfiguration branch of exportThenForget; the passphrase rules
    // are those of the full export.
    QObject::connect(exportConfiguration, &QAbstractButton::clicked, typed,
        [typed, repeated, &exchange] { exportThenForget(*typed, *repeated, exchange, true); });
    local->addRow(buttonRow({ exportAll, import, exportConfiguration }));

    // Compares the bound strings, not the widgets. "abc" with "" turns both exports off and asks
    // for the repeat in the secondary colour; "abc" with "ab" shows the mismatch in red; "abc"
    // twice hides the note. Two empty strings count as the same, so the exports stay on and the
    // click reaches the store.
    const auto follow = [&passphrase, mismatch, exportAll, exportConfiguration] {
        const bool same = passphrase.typed == passphrase.repeated;
        exportAll->setEnabled(same);
        exportConfiguration->setEnabled(same);
        mismatch->setVisible(!same);
        mismatch->setText(passphrase.repeated.isEmpty()
                ? QStringLiteral("Повторите пароль, чтобы экспортировать копию.")
                : QStringLiteral("Пароли не совпадают."));
        mismatch->setColour(passphrase.repeated.isEmpty() ? TokenLabel::Colour::secondary : TokenLabel::Colour::red);
    };
    // Connected after the handler in passphraseField, and Qt runs direct connections in the order
    // they were made: the string is already updated when follow compares it. Connected earlier,
    // the check would lag one edit behind.
    for (QLineEdit *field : { typed, repeated })
        QObject::connect(field, &QLineEdit::textChanged, mismatch, follow);
    // No textChanged has come yet, so the first state of the buttons and the note is set by hand,
    // from strings that may already hold text.
    follow();

    auto *sync = new SettingsGroup(QStringLiteral("Зашифрованная синхронизация между компьютерами"));
    sync->addRow(new SettingTitle(QStringLiteral("Папка QuorvelCloud + ключ этого компьютера"),
        QStringLiteral("В папку синхронизации попадает только AES-GCM шифротекст. Ключ остаётся в хранилище "
                       "ключей этого компьютера и сам никуда не передаётся.")));
    auto *syncToggle = new SettingToggle(QStringLiteral("Синхронизировать конфигурацию"),
        QStringLiteral("Режимы, вкладки, правила и локальная история записываются в папку QuorvelCloud, которую "
                       "вы подключаете к своей службе синхронизации."));
    bindToStore(
        syncToggle->toggle(), &exchange, &LibraryExchange::iCloudSyncEnabledChanged,
        [&exchange] { return exchange.iCloudSyncEnabled(); }, [&exchange](bool on) { exchange.setICloudSync(on); });
    sync->addRow(syncToggle);
    auto *syncNow = new QuorvelButton(QStringLiteral("Синхронизировать сейчас"), QuorvelButton::Kind::secondary);
    // The signal reports later changes only, so the button takes its first state here.
    syncNow->setEnabled(exchange.iCloudSyncEnabled());
    QObject::connect(&exchange, &LibraryExchange::iCloudSyncEnabledChanged, syncNow,
        [syncNow, &exchange] { syncNow->setEnabled(exchange.iCloudSyncEnabled()); });
    QObject::connect(syncNow, &QAbstractButton::clicked, &exchange, [&exchange] { exchange.syncICloudNow(); });
    sync->addRow(buttonRow({ syncNow }));

    return { local, sync };
}

// Fixed text that follows nothing, so it needs no screen context.
QList<SettingsGroup *> privacySettingsGroups()
{
    auto *storage = new SettingsGroup(QStringLiteral("Локальное хранение"));
    storage->addRow(new SettingTitle(QStringLiteral("Контексты браузера остаются на этом компьютере"),
        QStringLiteral("В Quorvel нет аккаунтов и облачного сервера. Диагностические журналы по умолчанию не "
                       "содержат содержимое страниц.")));
    return { storage };
}

QList<SettingsGroup *> advancedSettingsGroups(const ScreenContext &context)
{
    LibraryState &library = context.store.library;
    StoreConnections &connections = context.store.connections;

    auto *diagnostics = new SettingsGroup(QStringLiteral("Диагностика"));
    // Shared by the first text and by each update, so the two cannot differ: a schemaVersion of 3
    // reads "Версия 3" in both.
    const auto schemaText = [&library]() -> QString {
        return QStringLiteral("Версия ") + QString::number(library.state().schemaVersion);
    };
    auto *schema = new SettingTitle(QStringLiteral("Схема данных"), schemaText());
    // Runs on every change of the library state, whichever part changed, and ends with the row,
    // its context object.
    QObject::connect(
        &library, &LibraryState::stateChanged, schema, [schema, schemaText] { schema->setDetail(schemaText()); });
    diagnostics->addRow(schema);
    auto *refresh = new QuorvelButton(QStringLiteral("Обновить список браузеров"), QuorvelButton::Kind::secondary);
    QObject::connect(refresh, &QAbstractButton::clicked, &connections, [&connections] { connections.refresh(); });
    diagnostics->addRow(buttonRow({ refresh }));

    auto *onboarding = new SettingsGroup(QStringLiteral("Первичная настройка"));
    onboarding->addRow(new SettingTitle(QStringLiteral("Повторить онбординг"),
        QStringLiteral("Текущая библиотека не изменится, пока вы не подтвердите новую конфигурацию.")));
    auto *reopen = new QuorvelButton(QStringLiteral("Открыть онбординг заново"), QuorvelButton::Kind::secondary);
    Preferences &preferences = context.preferences;
    // Copied, because the click comes long after this call and context may be gone by then.
    // Preferences is captured by reference instead and must outlive the button.
    const std::function<void()> presentMainWindow = context.presentMainWindow;
    QObject::connect(reopen, &QAbstractButton::clicked, reopen, [&preferences, presentMainWindow] {
        // The draft first: the wizard that the second write brings up must find it discarded.
        preferences.setValue(PreferenceKeys::onboardingDraftSchema, qint64(0));
        preferences.setValue(PreferenceKeys::onboardingVersion, qint64(0));
        // The callback may be unset, and calling an empty std::function throws. The two writes
        // above stand either way, and the library itself is not touched here.
        if (presentMainWindow)
            presentMainWindow();
    });
    onboarding->addRow(buttonRow({ reopen }));

    return { diagnostics, onboarding };
}

} // namespace Quorvel
