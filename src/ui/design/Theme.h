#pragma once

#include "ui/design/InterfaceDensity.h"
#include "ui/design/QuorvelPalette.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

namespace Quorvel {

class Preferences;
class SystemAppearance;

// The look of the application's windows: the palette from "appearanceMode" and the desktop's
// colour scheme, the density from "interfaceDensity", reduce motion from the desktop. Windows that
// are attached to it, and everything inside them, read these through the lookups below and are
// told when any of them changes.
class Theme : public QObject {
    Q_OBJECT

public:
    Theme(Preferences &preferences, SystemAppearance &system, QObject *parent = nullptr);
    // Windows that outlive the theme fall back to the light look.
    ~Theme() override;

    bool isDark() const { return m_dark; }
    const QuorvelPalette &palette() const;
    InterfaceDensity density() const { return m_density; }
    bool reducesMotion() const { return m_reducesMotion; }

    // The stock widgets drawn in the tokens (QuorvelStyle over Fusion, and the token palette);
    // follows the theme from now on.
    void applyTo(QApplication &application);
    // Puts a window (or any widget tree) under this theme.
    void attach(QWidget *root);

    // What a widget sees: the nearest aurora scope gives the aurora palette, the nearest attached
    // theme the rest; a widget under no theme sees light, comfortable and full motion.
    static const QuorvelPalette &paletteFor(const QWidget *widget);
    // The same, except that a widget under no theme at all (a popup of no window, like the tray
    // menu) takes this theme's palette.
    const QuorvelPalette &paletteWithin(const QWidget *widget) const;
    static InterfaceDensity densityFor(const QWidget *widget);
    static bool reducesMotionFor(const QWidget *widget);
    static Theme *themeFor(const QWidget *widget);
    // Content inside root draws on the aurora (AuroraSurfaceCard).
    static void markAuroraScope(QWidget *root);

    // Sent to every widget of an attached tree after a change, and to nothing else.
    static QEvent::Type changeEventType();
    // Polish, reparenting and theme changes: the moments a themed widget re-reads its look.
    static bool isLookChange(const QEvent *event);

Q_SIGNALS:
    void changed();

private:
    // The palette of the nearest aurora scope or attached theme, or none.
    static const QuorvelPalette *scopedPalette(const QWidget *widget);
    void reread();
    void broadcast();

    Preferences &m_preferences;
    SystemAppearance &m_system;
    bool m_dark = false;
    InterfaceDensity m_density = InterfaceDensity::comfortable;
    bool m_reducesMotion = false;
    QPointer<QApplication> m_application;
    QList<QPointer<QWidget>> m_roots;
};

} // namespace Quorvel
