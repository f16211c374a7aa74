// quorvel_design_gallery <output folder>: writes <page>-<light|dark>-<density>.png for every page,
// appearance and density, rendered offscreen.

#include "GalleryPages.h"

#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "ui/design/Theme.h"
#include "ui/gallery/GalleryKit.h"

#include <QTemporaryDir>

#include <functional>

using namespace Quorvel;

namespace {

// Builds each page anew for every look, after the preferences have changed, and deletes it once
// its picture is taken, so no widget state carries over. settings is declared first and so
// outlives preferences, whose file lies in it.
int render(const QString &output)
{
    QTemporaryDir settings;
    Preferences preferences(settings.filePath(QStringLiteral("Quorvel.conf")));
    FixedSystemAppearance system;
    Theme theme(preferences, system);
    theme.applyTo(*qApp);

    const struct {
        const char *name;
        std::function<QWidget *()> build;
        int width;
    } pages[] = {
        { "components", Gallery::componentsPage, 1180 },
        { "symbols", Gallery::symbolsPage, 1260 },
        { "logos", Gallery::logosPage, 900 },
        { "controls", Gallery::controlsPage, 1160 },
    };
    GalleryKit::Saver saver(output, {});
    for (const GalleryKit::Look &look : GalleryKit::looks()) {
        look.applyTo(preferences);
        saver.setSuffix(look.suffix);
        for (const auto &each : pages) {
            QWidget *page = each.build();
            theme.attach(page);
            page->resize(each.width, page->sizeHint().height());
            page->show();
            // The height is worked out again now that showing the page has polished its widgets
            // and activated its layout. heightForWidth() gives -1 when the height does not depend
            // on the width, and then the size hint's height is used.
            page->resize(each.width,
                page->heightForWidth(each.width) > 0 ? page->heightForWidth(each.width) : page->sizeHint().height());
            Gallery::settle(page);
            saver.grab(page, QLatin1String(each.name));
            delete page;
        }
    }
    return saver.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    return GalleryKit::run(argc, argv, render);
}
