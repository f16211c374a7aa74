/*
 * Reads and writes GNOME's custom keybindings through GSettings held in memory. Call available()
 * first: it selects the memory backend and looks for the entry schema. A list setting names the
 * entry paths, and each path holds its own name, command and binding. GLib's header precedes Qt's
 * because Qt's signals macro clashes with identifiers in it.
 */
#include <gio/gio.h>

#include "GnomeShortcutsSettings.h"

#include <memory>
#include <vector>

namespace QuorvelTest::GnomeShortcutsSettings {

namespace {

constexpr char listSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char entrySchema[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using SettingsPointer = std::unique_ptr<GSettings, ObjectUnref>;

SettingsPointer entryAt(const QString &path)
{
    // The entry schema has no fixed path, so one must be given; GSettings expects it to begin and
    // end with a slash.
    return SettingsPointer(g_settings_new_with_path(entrySchema, path.toUtf8().constData()));
}

} // namespace

bool available()
{
    // The default backend is chosen once per process, at the first use of GSettings.
    qputenv("GSETTINGS_BACKEND", "memory");
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    // TRUE also searches the parent sources. The lookup hands over a reference, which is released
    // below.
    GSettingsSchema *schema = g_settings_schema_source_lookup(source, entrySchema, TRUE);
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

QStringList entryPaths()
{
    const SettingsPointer list(g_settings_new(listSchema));
    QStringList paths;
    gchar **values = g_settings_get_strv(list.get(), "custom-keybindings");
    for (gchar **each = values; each && *each; ++each)
        paths.append(QString::fromUtf8(*each));
    g_strfreev(values);
    return paths;
}

void setEntryPaths(const QStringList &paths)
{
    const SettingsPointer list(g_settings_new(listSchema));
    std::vector<QByteArray> encoded;
    std::vector<const gchar *> values;
    // The pointers in values point into encoded, so all strings are converted first and encoded
    // must outlive the write.
    for (const QString &path : paths)
        encoded.push_back(path.toUtf8());
    for (const QByteArray &each : encoded)
        values.push_back(each.constData());
    // GLib finds the end of the array by this null; with no paths it is the only element, and an
    // empty list is stored.
    values.push_back(nullptr);
    g_settings_set_strv(list.get(), "custom-keybindings", values.data());
}

void clear()
{
    // Entries are reset while the list still names them; emptying it first would lose their paths
    // and leave old values behind.
    for (const QString &path : entryPaths()) {
        const SettingsPointer entry = entryAt(path);
        for (const char *key : { "name", "command", "binding" })
            g_settings_reset(entry.get(), key);
    }
    setEntryPaths({});
}

QString value(const QString &path, const char *key)
{
    const SettingsPointer entry = entryAt(path);
    // The returned string belongs to the caller, so it is copied and then freed.
    gchar *text = g_settings_get_string(entry.get(), key);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

void writeEntry(const QString &path, const QString &name, const QString &command, const QString &binding)
{
    // Only the entry is written; the path joins the list through setEntryPaths().
    const SettingsPointer entry = entryAt(path);
    g_settings_set_string(entry.get(), "name", name.toUtf8().constData());
    g_settings_set_string(entry.get(), "command", command.toUtf8().constData());
    g_settings_set_string(entry.get(), "binding", binding.toUtf8().constData());
}

} // namespace QuorvelTest::GnomeShortcutsSettings
