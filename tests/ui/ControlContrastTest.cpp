/*
 * Checks contrast in two stages: the arithmetic of ColourContrast on fixed colours, then the
 * gallery's stock controls as they come out in a picture. ControlsPicture builds the page under
 * one appearance, lets it settle and grabs it into an image. The control test looks widgets up by
 * object name, asks their style where the parts lie, shifts those rectangles into page coordinates
 * and measures the image there. The figures therefore come from painted pixels, not from the
 * theme's colour values.
 */
#include "DesignFixture.h"
#include "RenderedContrast.h"

#include "ui/design/ColourContrast.h"
#include "ui/design/gallery/GalleryPages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>

#include <cstdio>
#include <memory>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

TEST(ColourContrast, RatiosFollowTheWcagFormula)
{
    // The first two rows swap the same pair, so the ratio must not depend on which colour comes
    // first; the last row pins the lower end, where equal colours give exactly 1.
    const struct {
        QColor a;
        QColor b;
        qreal ratio;
    } cases[] = {
        { Qt::white, Qt::black, 21.0 },
        { Qt::black, Qt::white, 21.0 },
        { QColor(0x77, 0x77, 0x77), Qt::white, 4.48 },
        { QColor(0x0D, 0x0D, 0x0D), QColor(0x17, 0x17, 0x17), 1.08 },
        { QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80), 1.0 },
    };
    for (const auto &each : cases)
        EXPECT_NEAR(ColourContrast::ratio(each.a, each.b), each.ratio, 0.01) << each.a.name().toStdString();

    // A colour that already stands out is kept; one that does not moves just far enough.
    const QColor card(0x17, 0x17, 0x17);
    const QColor orange(0xB5, 0x6A, 0x18);
    // Orange on this card is already at about 4.3:1, above the 3:1 asked for, so it must come back
    // unchanged.
    EXPECT_EQ(ColourContrast::standingOut(orange, Qt::white, card, 3.0), orange);
    const QColor black(0x0D, 0x0D, 0x0D);
    const QColor lifted = ColourContrast::standingOut(black, QColor(0xF5, 0xF5, 0xF2), card, 3.0);
    EXPECT_GE(ColourContrast::ratio(lifted, card), 3.0);
    // The upper bound catches a jump all the way to the light target colour, which would pass the
    // 3:1 check as well.
    EXPECT_LT(ColourContrast::ratio(lifted, card), 3.6);
    // With colour, target and surface all equal there is no direction to move in; the call has to
    // end and hand the colour back.
    EXPECT_EQ(ColourContrast::standingOut(card, card, card, 3.0), card);
}

// The design gallery's page of stock controls as it renders in one appearance.
struct ControlsPicture {
    // Members are destroyed in reverse order, so the page goes before the theme it is attached to.
    // Keep the fixture declared first.
    DesignFixture fixture;
    std::unique_ptr<QWidget> page;
    QImage image;

    explicit ControlsPicture(const QString &appearance)
    {
        fixture.theme.applyTo(*qApp);
        // The appearance is in the preferences before the page exists, so the page is built and
        // attached under the mode to be measured.
        fixture.set(appearance);
        page.reset(Gallery::controlsPage());
        fixture.theme.attach(page.get());
        page->resize(1100, 700);
        page->show();
        // Handling the events of a freshly shown widget can post further ones, so a single round
        // might leave the layout unfinished.
        for (int round = 0; round < 4; ++round)
            QApplication::processEvents();
        // Resting controls: nothing focused.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        QApplication::processEvents();
        image = page->grab().toImage();
    }

    // Object names have the form "card/slider", which lets the same control appear once on each
    // surface. A name that is not found is recorded as a failure; EXPECT is used because ASSERT
    // cannot leave a function that returns a value.
    QWidget *control(const QString &where, const char *name) const
    {
        auto *found = page->findChild<QWidget *>(where + QLatin1Char('/') + QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Moves a rectangle from the widget's own coordinates into the page's, which the picture
    // shares. For a widget at (200, 120), an inner rectangle at (0, 4) ends up at (200, 124), its
    // size unchanged.
    QRect rectOf(const QWidget *widget, const QRect &inner) const
    {
        return inner.translated(widget->mapTo(page.get(), QPoint(0, 0)));
    }
};

// Qt keeps initStyleOption protected, so the option is filled from the public getters. Range,
// position and page step decide where the style puts the handle; taking the common base class lets
// one function serve both the slider and the scroll bar.
QStyleOptionSlider sliderOption(const QAbstractSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.pageStep = slider->pageStep();
    option.singleStep = slider->singleStep();
    option.upsideDown = slider->invertedAppearance();
    option.subControls = QStyle::SC_All;
    return option;
}

// Everything the user needs to see to find a control, measured in the rendered picture against the
// surface it sits on: at least 3:1 in both appearances, on the window and on a card. The figures
// are printed for the record.
TEST(ControlContrast, EveryStockControlStandsOutInBothAppearances)
{
    for (const QString &appearance : { QStringLiteral("Light"), QStringLiteral("Dark") }) {
        ControlsPicture picture(appearance);
        const QImage &image = picture.image;
        for (const QString &where : { QStringLiteral("window"), QStringLiteral("card") }) {
            // Prints before it compares, so passing figures are recorded too, and uses EXPECT so
            // that one weak control does not hide the figures of the rest.
            const auto check = [&](const char *what, qreal figure, qreal minimum = 3.0) {
                std::printf("contrast %s %s %-14s %5.2f\n", qPrintable(appearance), qPrintable(where), what, figure);
                EXPECT_GE(figure, minimum) << qPrintable(appearance) << ' ' << qPrintable(where) << ' ' << what;
            };

            for (const char *name : { "field-empty", "field", "combo", "spin", "date", "switch-off", "button" }) {
                const QWidget *widget = picture.control(where, name);
                const QRect rect = rectIn(widget, picture.page.get());
                // The surface colour is sampled from the picture for each control, so the same
                // check holds on the window and on a card.
                check(name, edgeContrast(image, rect, besideLeft(image, rect)));
            }

            const auto *box = qobject_cast<QCheckBox *>(picture.control(where, "check-off"));
            QStyleOptionButton boxOption;
            boxOption.initFrom(box);
            // The check box widget also covers its label; only the indicator square is measured,
            // so readable text cannot make up for a faint box.
            const QRect indicator
                = picture.rectOf(box, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &boxOption, box));
            check("check-off", edgeContrast(image, indicator, besideLeft(image, indicator)));

            const auto *slider = qobject_cast<QSlider *>(picture.control(where, "slider"));
            const QStyleOptionSlider knobOption = sliderOption(slider);
            const QRect knob = picture.rectOf(slider,
                slider->style()->subControlRect(QStyle::CC_Slider, &knobOption, QStyle::SC_SliderHandle, slider));
            const QRect sliderRect = rectIn(slider, picture.page.get());
            const QColor behindSlider = besideLeft(image, sliderRect);
            EXPECT_GE(knob.height(), 16) << "a knob the pointer finds";
            // Looks down a column one pixel wide through the middle of the knob, from the slider's
            // top to just above the knob's centre. With the top at 100 and the centre at 112 it
            // covers rows 100 to 111.
            check("slider-knob",
                strongestIn(image, QRect(knob.center().x(), sliderRect.top(), 1, knob.center().y() - sliderRect.top()),
                    behindSlider));
            // The track beyond the knob, where the value has not reached.
            check("slider-track",
                strongestIn(
                    image, QRect(sliderRect.right() - 6, sliderRect.top(), 1, sliderRect.height()), behindSlider));

            const auto *bar = qobject_cast<QScrollBar *>(picture.control(where, "scroll"));
            const QStyleOptionSlider barOption = sliderOption(bar);
            const QRect thumb = picture.rectOf(
                bar, bar->style()->subControlRect(QStyle::CC_ScrollBar, &barOption, QStyle::SC_ScrollBarSlider, bar));
            const QRect after = picture.rectOf(
                bar, bar->style()->subControlRect(QStyle::CC_ScrollBar, &barOption, QStyle::SC_ScrollBarAddPage, bar));
            // The thumb is compared with the groove beyond it, not with the surrounding surface,
            // because that is what it has to be told apart from. This needs a bar that is not
            // scrolled to its end, where no groove is left after the thumb.
            check(
                "scroll-thumb", ColourContrast::ratio(pixelAt(image, thumb.center()), pixelAt(image, after.center())));

            const QWidget *preview = picture.control(where, "menu");
            auto *menu = preview->findChild<QMenu *>();
            ASSERT_NE(menu, nullptr);
            const MenuMarks marks = menuMarks(image, menu, rectIn(preview, picture.page.get()).topLeft());
            // The loops below would pass without checking anything if these lists were empty.
            ASSERT_FALSE(marks.separators.isEmpty());
            ASSERT_FALSE(marks.uncheckedBoxes.isEmpty());
            // A divider, not a control: it has to show, not to stand 3:1.
            for (const qreal separator : marks.separators)
                check("menu-separator", separator, 1.5);
            for (const qreal box : marks.uncheckedBoxes)
                check("menu-unchecked", box);
        }
    }
}

} // namespace
