// glib's headers come before Qt's, whose keywords would otherwise clash with theirs.
#include <gio/gio.h>

#include "GnomeCustomShortcuts.h"

#include <QHash>
#include <QStringList>

namespace Quorvel {

namespace {

constexpr char listSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char listKey[] = "custom-keybindings";
constexpr char entrySchema[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr char entryBase[] = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";
constexpr char ourEntryPrefix[] = "quorvel-";

// Gives back the one reference a g_settings_new call returns. unique_ptr skips the deleter for
// null, which g_object_unref does not accept.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using SettingsPointer = std::unique_ptr<GSettings, ObjectUnref>;

QString ourPrefix()
{
    return QLatin1String(entryBase) + QLatin1String(ourEntryPrefix);
}

// The closing slash is required: GSettings paths start and end with one, and modeOf() turns away a
// path without it.
QString pathFor(const QUuid &modeID)
{
    return ourPrefix() + modeID.toString(QUuid::WithoutBraces) + QLatin1Char('/');
}

// The mode an entry path of ours is for; none for the user's entries.
QUuid modeOf(const QString &path)
{
    if (!path.startsWith(ourPrefix()) || !path.endsWith(QLatin1Char('/')))
        return {};
    // With the prefix cut off, "<mode id>/" is left, and chopped(1) takes the slash. Text that is
    // no UUID gives a null one, so registered() skips such an entry even though replace() still
    // counts it as ours by its prefix.
    return QUuid::fromString(path.mid(ourPrefix().size()).chopped(1));
}

bool schemaHas(GSettingsSchemaSource *source, const char *schemaID, const char *key)
{
    // TRUE searches the parent sources too. A schema that is found comes with a reference of its
    // own, hence the unref below.
    GSettingsSchema *schema = g_settings_schema_source_lookup(source, schemaID, TRUE);
    if (!schema)
        return false;
    const bool has = g_settings_schema_has_key(schema, key);
    g_settings_schema_unref(schema);
    return has;
}

QStringList entryPaths(GSettings *list)
{
    QStringList paths;
    // The array ends with a null pointer and belongs to the caller, strings included, so it is
    // copied and then freed whole.
    gchar **values = g_settings_get_strv(list, listKey);
    for (gchar **each = values; each && *each; ++each)
        paths.append(QString::fromUtf8(*each));
    g_strfreev(values);
    return paths;
}

void setEntryPaths(GSettings *list, const QStringList &paths)
{
    // Owns the bytes that the pointers in values refer to, so it is filled completely first and
    // must live until the set call returns.
    QList<QByteArray> encoded;
    for (const QString &path : paths)
        encoded.append(path.toUtf8());
    std::vector<const gchar *> values;
    for (const QByteArray &each : std::as_const(encoded))
        values.push_back(each.constData());
    // GSettings finds the end of the array by this null; with no paths it is the sole element and
    // an empty list is written.
    values.push_back(nullptr);
    g_settings_set_strv(list, listKey, values.data());
}

// The entry schema has no fixed path, so the path is given with it. Nothing needs to be stored
// there yet: replace() opens new entries the same way.
SettingsPointer entryAt(const QString &path)
{
    return SettingsPointer(g_settings_new_with_path(entrySchema, path.toUtf8().constData()));
}

// The key must be one the settings' schema has, since GSettings ends the program on an unknown
// one.
QString stringOf(GSettings *settings, const char *key)
{
    gchar *value = g_settings_get_string(settings, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

// The modifiers both ways; anything else is the key itself.
const QList<std::pair<QString, QString>> &modifiers()
{
    static const QList<std::pair<QString, QString>> names {
        { QStringLiteral("Ctrl"), QStringLiteral("<Control>") },
        { QStringLiteral("Alt"), QStringLiteral("<Alt>") },
        { QStringLiteral("Shift"), QStringLiteral("<Shift>") },
        { QStringLiteral("Super"), QStringLiteral("<Super>") },
    };
    return names;
}

} // namespace

std::unique_ptr<GnomeCustomShortcuts> GnomeCustomShortcuts::create()
{
    // The default source belongs to GLib and is not released here; it is null when no schemas are
    // installed at all.
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    // Opening settings of a schema that is not installed ends the program: it is looked up first.
    if (!source || !schemaHas(source, listSchema, listKey) || !schemaHas(source, entrySchema, "binding"))
        return nullptr;
    return std::unique_ptr<GnomeCustomShortcuts>(new GnomeCustomShortcuts);
}

QString GnomeCustomShortcuts::bindingFromKeys(const QString &keys)
{
    QString binding;
    const QStringList parts = keys.split(QLatin1Char('+'));
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const QString &part = parts.at(index);
        const auto modifier = std::find_if(modifiers().cbegin(), modifiers().cend(),
            [&part](const auto &each) { return each.first == part; });
        // Only parts before the last can be modifiers: "Ctrl+Alt+1" gives "<Control>", "<Alt>",
        // then "1", while a lone "Ctrl" stays "Ctrl" as the key.
        if (index + 1 < parts.size() && modifier != modifiers().cend())
            binding += modifier->second;
        else
            binding += part;
    }
    return binding;
}

// Takes bracketed names off the front until something else begins, which is the key:
// "<Primary><Alt>1" gives "Ctrl", "Alt" and "1", joined as "Ctrl+Alt+1".
QString GnomeCustomShortcuts::keysFromBinding(const QString &binding)
{
    QStringList parts;
    QString rest = binding;
    while (rest.startsWith(QLatin1Char('<'))) {
        const qsizetype end = rest.indexOf(QLatin1Char('>'));
        // Without a closing bracket, the remaining text is kept whole as the key; breaking out
        // here also keeps the loop from running forever.
        if (end < 0)
            break;
        const QString name = rest.left(end + 1);
        rest = rest.mid(end + 1);
        // GNOME writes the control key either way.
        const QString known = name == QStringLiteral("<Primary>") ? QStringLiteral("<Control>") : name;
        const auto modifier = std::find_if(modifiers().cbegin(), modifiers().cend(),
            [&known](const auto &each) { return each.second == known; });
        // A modifier outside the table keeps its own name without the brackets, so "<Hyper>" is
        // listed as "Hyper".
        parts.append(modifier != modifiers().cend() ? modifier->first : name.mid(1).chopped(1));
    }
    // A binding of modifiers alone, or an empty one, must not end up with a trailing "+".
    if (!rest.isEmpty())
        parts.append(rest);
    return parts.join(QLatin1Char('+'));
}

QList<DesktopShortcuts::Shortcut> GnomeCustomShortcuts::registered() const
{
    const SettingsPointer list(g_settings_new(listSchema));
    QList<Shortcut> shortcuts;
    for (const QString &path : entryPaths(list.get())) {
        const QUuid mode = modeOf(path);
        if (mode.isNull())
            continue;
        const SettingsPointer entry = entryAt(path);
        shortcuts.append({ mode, stringOf(entry.get(), "name"), stringOf(entry.get(), "command"),
            keysFromBinding(stringOf(entry.get(), "binding")) });
    }
    return shortcuts;
}

// Sorts the old list into paths to keep and paths to drop, writes the entries, then the list, then
// clears what was dropped. With a user entry U and ours A and B listed, and B and C wanted, the
// list becomes U, B, C and A is cleared.
void GnomeCustomShortcuts::replace(const QList<Shortcut> &shortcuts)
{
    const SettingsPointer list(g_settings_new(listSchema));
    const QStringList before = entryPaths(list.get());
    // Runs parallel to shortcuts: wanted.at(index) is the path of shortcuts.at(index), which the
    // writing loop relies on.
    QStringList wanted;
    for (const Shortcut &shortcut : shortcuts)
        wanted.append(pathFor(shortcut.modeID));
    // The list keeps its order: the user's entries and ours that stay where they were, new ones at
    // the end.
    QStringList after;
    QStringList dropped;
    for (const QString &path : before) {
        // User entries pass untouched, repeats included. One of ours is kept once; a second
        // mention of a wanted path matches neither branch, so it leaves the list without its entry
        // being cleared.
        if (!path.startsWith(ourPrefix()) || (wanted.contains(path) && !after.contains(path)))
            after.append(path);
        else if (!wanted.contains(path))
            dropped.append(path);
    }
    // An entry is complete before the list names it, and out of the list before it is cleared,
    // so the desktop never acts on half an entry.
    for (qsizetype index = 0; index < shortcuts.size(); ++index) {
        const Shortcut &shortcut = shortcuts.at(index);
        const SettingsPointer entry = entryAt(wanted.at(index));
        g_settings_set_string(entry.get(), "name", shortcut.name.toUtf8().constData());
        g_settings_set_string(entry.get(), "command", shortcut.command.toUtf8().constData());
        g_settings_set_string(entry.get(), "binding", bindingFromKeys(shortcut.keys).toUtf8().constData());
        if (!after.contains(wanted.at(index)))
            after.append(wanted.at(index));
    }
    // The comparison covers order as well, so changing just the name, command or keys of listed
    // entries does not rewrite the list.
    if (after != before)
        setEntryPaths(list.get(), after);
    for (const QString &path : std::as_const(dropped)) {
        const SettingsPointer entry = entryAt(path);
        // Resetting removes the stored value, so the key falls back to its schema default.
        for (const char *key : { "name", "command", "binding" })
            g_settings_reset(entry.get(), key);
    }
}

} // namespace Quorvel
