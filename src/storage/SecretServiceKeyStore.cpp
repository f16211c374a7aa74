// glib's headers use "signals" as a field name, which Qt's keywords would rewrite: include them first.
#include <libsecret/secret.h>

#include "storage/SecretServiceKeyStore.h"

#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "storage/FileCoordinator.h"

#include <QFileInfo>

#include <memory>
#include <optional>

namespace Quorvel {

namespace {

const SecretSchema *keySchema()
{
    static const SecretSchema schema = { "com.quorvel.Key", SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    return &schema;
}

struct ErrorDeleter {
    void operator()(GError *error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorDeleter>;

struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};

struct ValueDeleter {
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};

struct HashTableDeleter {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};

struct ItemListDeleter {
    void operator()(GList *list) const { g_list_free_full(list, g_object_unref); }
};

QString message(const GError *error)
{
    return error ? QString::fromUtf8(error->message) : QString();
}

// A keyring's no, told apart as the user can act on it, shared by lookups and additions.
struct Refusal {
    enum class Kind { cancelled, locked, unavailable, error };

    Kind kind;
    QString detail;

    KeyLookup lookup() const
    {
        static constexpr KeyLookup::Status statuses[] = { KeyLookup::Status::cancelled, KeyLookup::Status::locked,
            KeyLookup::Status::unavailable, KeyLookup::Status::error };
        return { statuses[int(kind)], {}, detail };
    }

    KeyAddition addition() const
    {
        static constexpr KeyAddition::Status statuses[] = { KeyAddition::Status::cancelled, KeyAddition::Status::locked,
            KeyAddition::Status::unavailable, KeyAddition::Status::error };
        return { statuses[int(kind)], detail };
    }
};

// Failures of the bus itself mean the store is not there for us right now; a collection the
// service reports locked stays locked. The key may well exist in either case.
Refusal refusalFor(const GError *error)
{
    if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR)
        return { Refusal::Kind::unavailable, message(error) };
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return { Refusal::Kind::locked, message(error) };
    return { Refusal::Kind::error, message(error) };
}

// Unlocks through the keyring's own prompt. The service reports a prompt the user dismissed (and
// one it could not show) as nothing unlocked, without an error.
std::optional<Refusal> unlock(SecretService *service, GList *objects)
{
    GError *rawError = nullptr;
    GList *unlocked = nullptr;
    const gint count = secret_service_unlock_sync(service, objects, nullptr, &unlocked, &rawError);
    g_list_free_full(unlocked, g_object_unref);
    Error error(rawError);
    if (error)
        return refusalFor(error.get());
    if (count == 0)
        return Refusal { Refusal::Kind::cancelled, QStringLiteral("the keyring's unlock prompt was dismissed") };
    return std::nullopt;
}

// The collection new items go to, or null when the session has none yet (a first login without a
// keyring): storing then asks the user for a new keyring's password.
std::unique_ptr<SecretCollection, ObjectDeleter> defaultCollection(SecretService *service, Error &error)
{
    GError *rawError = nullptr;
    std::unique_ptr<SecretCollection, ObjectDeleter> collection(secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &rawError));
    error.reset(rawError);
    return collection;
}

bool sessionBusExists()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // Without an address gio would try the runtime folder's socket and then X11 autolaunch, which
    // would start a bus of its own; only the socket counts.
    const QString runtime = XdgPaths::runtimeDirectory();
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

bool busAnswers(GDBusConnection *bus, const char *method, GVariant *arguments, bool (*accept)(GVariant *))
{
    GError *rawError = nullptr;
    GVariant *reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &rawError);
    Error error(rawError);
    if (!reply)
        return false;
    const bool accepted = accept(reply);
    g_variant_unref(reply);
    return accepted;
}

constexpr const char *secretsName = "org.freedesktop.secrets";

} // namespace

bool SecretServiceKeyStore::isOffered()
{
    if (!sessionBusExists())
        return false;
    GError *rawError = nullptr;
    std::unique_ptr<GDBusConnection, ObjectDeleter> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &rawError));
    Error error(rawError);
    if (!bus)
        return false;
    const bool owned = busAnswers(bus.get(), "NameHasOwner", g_variant_new("(s)", secretsName), [](GVariant *reply) {
        gboolean hasOwner = FALSE;
        g_variant_get(reply, "(b)", &hasOwner);
        return hasOwner == TRUE;
    });
    if (owned)
        return true;
    // A service the bus starts on demand counts too: choosing key files for this run only because
    // the keyring daemon was not running yet would hide keys kept there in earlier runs.
    return busAnswers(bus.get(), "ListActivatableNames", nullptr, [](GVariant *reply) {
        GVariantIter *names = nullptr;
        const gchar *name = nullptr;
        bool found = false;
        g_variant_get(reply, "(as)", &names);
        while (g_variant_iter_loop(names, "&s", &name)) {
            if (g_strcmp0(name, secretsName) == 0)
                found = true;
        }
        g_variant_iter_free(names);
        return found;
    });
}

SecretServiceKeyStore::SecretServiceKeyStore()
    : SecretServiceKeyStore(XdgPaths::applicationDataDirectory() + QStringLiteral("/keys.lock"), 5000)
{
}

SecretServiceKeyStore::SecretServiceKeyStore(QString creationLockPath, int lockTimeoutMilliseconds)
    : m_creationLockPath(std::move(creationLockPath))
    , m_lockTimeoutMilliseconds(lockTimeoutMilliseconds)
{
}

KeyLookup SecretServiceKeyStore::find(const KeyItem &item)
{
    GError *rawError = nullptr;
    std::unique_ptr<SecretService, ObjectDeleter> service(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &rawError));
    Error error(rawError);
    if (!service)
        return { KeyLookup::Status::unavailable, {}, message(error.get()) };

    const QByteArray serviceText = item.service.toUtf8();
    const QByteArray accountText = item.account.toUtf8();
    std::unique_ptr<GHashTable, HashTableDeleter> attributes(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char *>("service"), const_cast<char *>(serviceText.constData()));
    g_hash_table_insert(attributes.get(), const_cast<char *>("account"), const_cast<char *>(accountText.constData()));

    // Unlocked here rather than by the search, which takes a dismissed prompt silently.
    rawError = nullptr;
    std::unique_ptr<GList, ItemListDeleter> items(secret_service_search_sync(
        service.get(), keySchema(), attributes.get(), SECRET_SEARCH_LOAD_SECRETS, nullptr, &rawError));
    error.reset(rawError);
    if (error)
        return refusalFor(error.get()).lookup();
    if (!items)
        return { KeyLookup::Status::notFound, {}, {} };

    auto *found = static_cast<SecretItem *>(items->data);
    if (secret_item_get_locked(found)) {
        if (const std::optional<Refusal> refusal = unlock(service.get(), items.get()))
            return refusal->lookup();
        rawError = nullptr;
        const gboolean loaded = secret_item_load_secret_sync(found, nullptr, &rawError);
        error.reset(rawError);
        if (!loaded)
            return error ? refusalFor(error.get()).lookup()
                         : KeyLookup { KeyLookup::Status::locked, {}, QStringLiteral("the key stayed locked") };
    }
    std::unique_ptr<SecretValue, ValueDeleter> value(secret_item_get_secret(found));
    if (!value)
        return { KeyLookup::Status::locked, {}, QStringLiteral("the Secret Service did not hand out the key") };
    gsize length = 0;
    const gchar *bytes = secret_value_get(value.get(), &length);
    return { KeyLookup::Status::found, QByteArray(bytes, qsizetype(length)), {} };
}

KeyAddition SecretServiceKeyStore::add(const KeyItem &item, const QByteArray &secret)
{
    // Storing replaces an item with the same attributes, so look first: a key that exists must
    // never be overwritten. The look and the store happen under one lock, or two of our processes
    // starting together could each store a key of their own and seal files with the one that lost.
    std::optional<FileCoordinator> creation;
    try {
        if (!XdgPaths::ensurePrivateDirectory(QFileInfo(m_creationLockPath).absolutePath()))
            return { KeyAddition::Status::error, m_creationLockPath + QStringLiteral(": no owner-only folder") };
        creation.emplace(m_creationLockPath, m_lockTimeoutMilliseconds);
    } catch (const FileError &error) {
        return { KeyAddition::Status::error, QString::fromUtf8(error.what()) };
    }
    const KeyLookup existing = find(item);
    switch (existing.status) {
    case KeyLookup::Status::found:
        return { KeyAddition::Status::duplicate, {} };
    case KeyLookup::Status::cancelled:
        return { KeyAddition::Status::cancelled, existing.detail };
    case KeyLookup::Status::locked:
        return { KeyAddition::Status::locked, existing.detail };
    case KeyLookup::Status::unavailable:
        return { KeyAddition::Status::unavailable, existing.detail };
    case KeyLookup::Status::error:
        return { KeyAddition::Status::error, existing.detail };
    case KeyLookup::Status::notFound:
        break;
    }

    GError *rawError = nullptr;
    std::unique_ptr<SecretService, ObjectDeleter> service(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &rawError));
    Error error(rawError);
    if (!service)
        return { KeyAddition::Status::unavailable, message(error.get()) };
    const auto collection = defaultCollection(service.get(), error);
    if (error)
        return refusalFor(error.get()).addition();
    if (collection && secret_collection_get_locked(collection.get())) {
        std::unique_ptr<GList, decltype(&g_list_free)> objects(g_list_append(nullptr, collection.get()), &g_list_free);
        if (const std::optional<Refusal> refusal = unlock(service.get(), objects.get()))
            return refusal->addition();
    }

    std::unique_ptr<SecretValue, ValueDeleter> value(
        secret_value_new(secret.constData(), gssize(secret.size()), "application/octet-stream"));
    const QByteArray label = (item.label.isEmpty() ? item.service : item.label).toUtf8();
    rawError = nullptr;
    const gboolean stored = secret_password_store_binary_sync(keySchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
        value.get(), nullptr, &rawError, "service", item.service.toUtf8().constData(), "account",
        item.account.toUtf8().constData(), nullptr);
    error.reset(rawError);
    if (stored)
        return { KeyAddition::Status::added, {} };
    if (!collection) {
        // The service reports a dismissed "new keyring" prompt by the error of whatever step came
        // next; a default collection still missing afterwards is what tells it.
        Error lookAgain;
        if (!defaultCollection(service.get(), lookAgain) && !lookAgain)
            return { KeyAddition::Status::cancelled,
                QStringLiteral("the prompt for a new keyring was dismissed (%1)").arg(message(error.get())) };
    }
    return error ? refusalFor(error.get()).addition() : KeyAddition { KeyAddition::Status::error, {} };
}

} // namespace Quorvel
