// quorvel_widget_gallery <output folder>: renders the widget in each size and state, over a light
// and a dark desktop, as widget-<state>-<size>-<light|dark>.png at twice the pixel density.

#include "QuorvelWidgetView.h"

#include "ui/design/QuorvelPalette.h"
#include "ui/gallery/GalleryKit.h"

#include <QImage>
#include <QPainter>

using namespace Quorvel;
using Presentation = QuorvelWidgetView::Presentation;

namespace {

// Draws each state in both sizes over both palettes, 5 * 2 * 2 = 20 images, and returns the
// saver's exit code.
int render(const QString &output)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Used by two states below, so the redacted and preview images differ only in presentation.
    const QuorvelWidgetEntry placeholder { now, QStringLiteral("Рабочий режим"), QStringLiteral("terminal"), 5, 2 };
    const struct {
        const char *name;
        QuorvelWidgetEntry entry;
        Presentation presentation;
    } states[] = {
        { "short", { now, QStringLiteral("Почта"), QStringLiteral("envelope"), 12, 4 }, Presentation::entry },
        { "long",
            { now, QStringLiteral("Исследование конкурентов и подготовка квартального отчёта"),
                QStringLiteral("chart.bar.xaxis"), 128, 37 },
            Presentation::entry },
        { "unknown-symbol", { now, QStringLiteral("Личное"), QStringLiteral("no.such.symbol"), 0, 0 },
            Presentation::entry },
        { "redacted", placeholder, Presentation::redacted },
        { "preview", placeholder, Presentation::entry },
    };
    constexpr int inset = 24;
    constexpr qreal ratio = 2;
    GalleryKit::Saver saver(output, QStringLiteral("widget"));
    for (const bool dark : { false, true }) {
        const QuorvelPalette &palette = dark ? QuorvelPalette::dark() : QuorvelPalette::light();
        saver.setSuffix(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        for (const WidgetFamily family : { WidgetFamily::small, WidgetFamily::medium }) {
            for (const auto &state : states) {
                // A fresh view for each image, so no earlier size or entry carries over.
                QuorvelWidgetView view;
                view.setAttribute(Qt::WA_TranslucentBackground);
                view.setFamily(family);
                view.setEntry(state.entry, state.presentation);
                view.resize(sizeOf(family));
                const QSize canvas = sizeOf(family) + QSize(2 * inset, 2 * inset);
                // The small size gives 170 + 2 * 24 = 218 units a side and so 436 pixels; the
                // medium one 412 by 218 units, 824 by 436 pixels.
                QImage image(canvas * ratio, QImage::Format_ARGB32_Premultiplied);
                // Set before painting, so the painter works in unscaled units and the inset of 24
                // lands 48 pixels in.
                image.setDevicePixelRatio(ratio);
                image.fill(palette.backgroundSecondary);
                {
                    // The block ends the painter before the image is saved.
                    QPainter painter(&image);
                    // DrawChildren without DrawWindowBackground keeps Qt from filling the view's
                    // background, so the desktop colour stays wherever the view paints nothing
                    // itself.
                    view.render(&painter, QPoint(inset, inset), QRegion(), QWidget::DrawChildren);
                }
                saver.save(image, QLatin1String(state.name) + QLatin1Char('-') + rawValue(family));
            }
        }
    }
    return saver.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    return GalleryKit::run(argc, argv, render);
}
