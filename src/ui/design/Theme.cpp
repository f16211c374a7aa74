/*
 * Works out one look from the preferences and the desktop, and hands it to widget trees. A root
 * carries its theme as a dynamic property, and the static lookups climb from a widget through its
 * parents until they meet one. When a source changes, reread() compares the new look with the
 * stored one and, if they differ, broadcasts an event through the attached trees before emitting
 * changed().
 */
#include "ui/design/Theme.h"

#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "ui/design/QuorvelStyle.h"

#include <QApplication>
#include <QWidget>

namespace Quorvel {

namespace {

const char themeProperty[] = "quorvelTheme";
const char auroraProperty[] = "quorvelAuroraScope";

} // namespace

Theme::Theme(Preferences &preferences, SystemAppearance &system, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_system(system)
{
    // No root or application is known yet, so this first read only fills the members.
    reread();
    connect(&m_preferences, &Preferences::valueChanged, this, [this](const QString &key) {
        if (key == PreferenceKeys::appearanceMode.key() || key == PreferenceKeys::interfaceDensity.key())
            reread();
    });
    connect(&m_system, &SystemAppearance::changed, this, &Theme::reread);
}

// The property holds a plain pointer, which would dangle in windows that outlive the theme.
// Setting an invalid QVariant removes it, so lookups climb past that root.
Theme::~Theme()
{
    for (const QPointer<QWidget> &root : std::as_const(m_roots)) {
        if (root)
            root->setProperty(themeProperty, QVariant());
    }
}

const QuorvelPalette &Theme::palette() const
{
    return m_dark ? QuorvelPalette::dark() : QuorvelPalette::light();
}

void Theme::reread()
{
    // Any value other than these two leaves the desktop's choice in force.
    const QString appearance = m_preferences.value(PreferenceKeys::appearanceMode);
    bool dark = m_system.prefersDark();
    if (appearance == QLatin1String("Light"))
        dark = false;
    else if (appearance == QLatin1String("Dark"))
        dark = true;
    const InterfaceDensity density = interfaceDensityFromRawValue(m_preferences.value(PreferenceKeys::interfaceDensity))
                                         .value_or(InterfaceDensity::comfortable);
    const bool reduces = m_system.reducesMotion();
    // A desktop switch to dark while the preference is "Light" ends here: dark stays false and no
    // widget is disturbed.
    if (dark == m_dark && density == m_density && reduces == m_reducesMotion)
        return;
    // Stored before the broadcast, because widgets read the new values back while handling the
    // event.
    m_dark = dark;
    m_density = density;
    m_reducesMotion = reduces;
    broadcast();
    Q_EMIT changed();
}

void Theme::applyTo(QApplication &application)
{
    m_application = &application;
    application.setStyle(new QuorvelStyle(this));
    application.setPalette(palette().toQPalette());
}

void Theme::attach(QWidget *root)
{
    root->setProperty(themeProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    if (!m_roots.contains(root))
        m_roots.append(root);
    // The property must be set by now, since the event is delivered synchronously and its
    // receivers look the theme up. It also reaches widgets that took their look before they were
    // attached.
    QEvent event(changeEventType());
    QApplication::sendEvent(root, &event);
    for (QWidget *child : root->findChildren<QWidget *>())
        QApplication::sendEvent(child, &event);
}

void Theme::broadcast()
{
    if (m_application)
        m_application->setPalette(palette().toQPalette());
    // Roots destroyed since the last broadcast have become null and must go before the loop
    // dereferences them.
    m_roots.removeAll(nullptr);
    for (const QPointer<QWidget> &root : std::as_const(m_roots)) {
        QEvent event(changeEventType());
        QApplication::sendEvent(root, &event);
        for (QWidget *child : root->findChildren<QWidget *>()) {
            QApplication::sendEvent(child, &event);
            child->update();
        }
        root->update();
    }
}

// The nearest root wins, so a tree attached to another theme inside this one keeps its own.
Theme *Theme::themeFor(const QWidget *widget)
{
    for (const QWidget *each = widget; each; each = each->parentWidget()) {
        const QVariant value = each->property(themeProperty);
        if (value.isValid())
            return qobject_cast<Theme *>(value.value<QObject *>());
    }
    return nullptr;
}

const QuorvelPalette *Theme::scopedPalette(const QWidget *widget)
{
    for (const QWidget *each = widget; each; each = each->parentWidget()) {
        // Tested before the theme on the same widget, so a root that is both shows the aurora
        // palette.
        if (each->property(auroraProperty).toBool())
            return &QuorvelPalette::aurora();
        const QVariant value = each->property(themeProperty);
        if (value.isValid()) {
            if (const Theme *theme = qobject_cast<Theme *>(value.value<QObject *>()))
                return &theme->palette();
        }
    }
    return nullptr;
}

const QuorvelPalette &Theme::paletteFor(const QWidget *widget)
{
    const QuorvelPalette *scoped = scopedPalette(widget);
    return scoped ? *scoped : QuorvelPalette::light();
}

const QuorvelPalette &Theme::paletteWithin(const QWidget *widget) const
{
    const QuorvelPalette *scoped = scopedPalette(widget);
    return scoped ? *scoped : palette();
}

InterfaceDensity Theme::densityFor(const QWidget *widget)
{
    const Theme *theme = themeFor(widget);
    return theme ? theme->density() : InterfaceDensity::comfortable;
}

bool Theme::reducesMotionFor(const QWidget *widget)
{
    const Theme *theme = themeFor(widget);
    return theme && theme->reducesMotion();
}

// Affects the palette only: density and motion still come from the theme further up. The Qt
// palette is set as well, for children that draw with it instead of the tokens.
void Theme::markAuroraScope(QWidget *root)
{
    root->setProperty(auroraProperty, true);
    root->setPalette(QuorvelPalette::aurora().toQPalette());
}

QEvent::Type Theme::changeEventType()
{
    // Each registration returns a new number, so the static keeps a single one for sender and
    // receivers to compare.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool Theme::isLookChange(const QEvent *event)
{
    // A new parent can mean another theme or aurora scope, as the lookups climb through parents.
    return event->type() == QEvent::Polish || event->type() == QEvent::ParentChange
        || event->type() == changeEventType();
}

} // namespace Quorvel
