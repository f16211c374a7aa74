// quorvel_design_gallery <output folder>: writes <page>-<light|dark>-<density>.png for every page,
// appearance and density, rendered offscreen.

#include "GalleryPages.h"

#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "ui/design/InterfaceDensity.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Quorvel;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", qPrintable(args.value(0)));
        return 2;
    }
    const QString output = args[1];
    QDir().mkpath(output);
    QuorvelFontRegistration::registerBundledFonts();

    QTemporaryDir settings;
    Preferences preferences(settings.filePath(QStringLiteral("Quorvel.conf")));
    FixedSystemAppearance system;
    Theme theme(preferences, system);
    theme.applyTo(app);

    const struct {
        const char *name;
        std::function<QWidget *()> build;
        int width;
    } pages[] = {
        { "components", Gallery::componentsPage, 1180 },
        { "symbols", Gallery::symbolsPage, 1260 },
        { "logos", Gallery::logosPage, 900 },
    };
    int failures = 0;
    for (const bool dark : { false, true }) {
        preferences.setValue(PreferenceKeys::appearanceMode, dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
        for (const InterfaceDensity density : allInterfaceDensities()) {
            preferences.setValue(PreferenceKeys::interfaceDensity, rawValue(density));
            for (const auto &each : pages) {
                QWidget *page = each.build();
                theme.attach(page);
                page->resize(each.width, page->sizeHint().height());
                page->show();
                page->resize(each.width,
                    page->heightForWidth(each.width) > 0 ? page->heightForWidth(each.width)
                                                         : page->sizeHint().height());
                Gallery::settle(page);
                const QString file
                    = QStringLiteral("%1/%2-%3-%4.png")
                          .arg(output, QLatin1String(each.name),
                              dark ? QStringLiteral("dark") : QStringLiteral("light"), rawValue(density));
                if (!page->grab().save(file)) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                    ++failures;
                }
                delete page;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
