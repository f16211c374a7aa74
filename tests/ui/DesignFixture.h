#pragma once

#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// A theme over a throw-away preferences file and a desktop that answers what the test says, and a
// window attached to it that components go into.
struct DesignFixture {
    QTemporaryDir folder;
    Quorvel::Preferences preferences { folder.filePath(QStringLiteral("Quorvel.conf")) };
    Quorvel::FixedSystemAppearance system;
    Quorvel::Theme theme { preferences, system };
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    DesignFixture()
    {
        static const bool fonts = !Quorvel::QuorvelFontRegistration::registerBundledFonts().isEmpty();
        Q_UNUSED(fonts);
        theme.attach(window.get());
    }

    void set(const QString &appearanceMode, const QString &density = QStringLiteral("comfortable"))
    {
        preferences.setValue(Quorvel::PreferenceKeys::appearanceMode, appearanceMode);
        preferences.setValue(Quorvel::PreferenceKeys::interfaceDensity, density);
    }
};

// The widget as painted now, at one device pixel per logical pixel.
inline QImage rendered(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// An opaque colour as it shows over a background.
inline QColor over(const QColor &top, const QColor &background)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + background.redF() * (1 - a)),
        float(top.greenF() * a + background.greenF() * (1 - a)), float(top.blueF() * a + background.blueF() * (1 - a)));
}
