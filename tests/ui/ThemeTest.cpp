/*
 * Checks how appearance, density and reduced motion travel from a theme to the widgets under it.
 * The fixture's set() and its system object change the inputs, and the tests read the result back
 * through Theme's static lookups, the application palette and a card's margins. A widget gets its
 * values from the scope around it, and one with no theme above it gets the light, comfortable,
 * moving defaults. The last test measures the palettes themselves for contrast.
 */
#include "DesignFixture.h"

#include "ui/design/ColourContrast.h"
#include "ui/design/InterfaceDensity.h"
#include "ui/design/QuorvelAurora.h"
#include "ui/design/QuorvelStyle.h"
#include "ui/design/SurfaceCard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QVBoxLayout>

using namespace Quorvel;

namespace {

TEST(Theme, DensityFromItsCaseNameElseComfortable)
{
    // Matching is exact: "Spacious" with a capital is not a case name and ends up comfortable,
    // with factor 1.0.
    const struct {
        QString stored;
        InterfaceDensity density;
        qreal factor;
    } cases[] = {
        { QStringLiteral("compact"), InterfaceDensity::compact, 0.84 },
        { QStringLiteral("comfortable"), InterfaceDensity::comfortable, 1.0 },
        { QStringLiteral("spacious"), InterfaceDensity::spacious, 1.16 },
        { QStringLiteral("Spacious"), InterfaceDensity::comfortable, 1.0 },
        { QStringLiteral(""), InterfaceDensity::comfortable, 1.0 },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.stored.toStdString());
        DesignFixture fixture;
        fixture.set(QStringLiteral("System"), each.stored);
        EXPECT_EQ(fixture.theme.density(), each.density);
        EXPECT_DOUBLE_EQ(paddingFactor(Theme::densityFor(fixture.window.get())), each.factor);
    }
    // The parser reports an unknown name as no value, so the comfortable default is chosen by the
    // theme and not here.
    EXPECT_EQ(interfaceDensityFromRawValue(u"roomy"), std::nullopt);
}

TEST(Theme, WidgetsSeeTheNearestScope)
{
    DesignFixture fixture;
    fixture.set(QStringLiteral("Dark"), QStringLiteral("compact"));
    // The second flag is the one that asks for reduced motion, as the check on the deep widget
    // shows.
    fixture.system.set(false, true);
    auto *inside = new QWidget(fixture.window.get());
    auto *aurora = new AuroraSurfaceCard(20, inside);
    auto *deep = new QWidget(aurora);
    // Addresses are compared, not colours: the lookup must hand out the shared palette object
    // itself.
    EXPECT_EQ(&Theme::paletteFor(inside), &QuorvelPalette::dark());
    EXPECT_EQ(&Theme::paletteFor(deep), &QuorvelPalette::aurora());
    // The aurora changes colours only; density and motion still come from the theme.
    EXPECT_EQ(Theme::densityFor(deep), InterfaceDensity::compact);
    EXPECT_TRUE(Theme::reducesMotionFor(deep));

    // A window that outlives its theme falls back to the light look.
    QWidget survivor;
    {
        // The inner block ends the theme's life while the attached window lives on, so the lookup
        // after it must not reach for the destroyed theme.
        DesignFixture other;
        other.set(QStringLiteral("Dark"));
        other.theme.attach(&survivor);
        EXPECT_EQ(&Theme::paletteFor(&survivor), &QuorvelPalette::dark());
    }
    EXPECT_EQ(&Theme::paletteFor(&survivor), &QuorvelPalette::light());

    // Never attached to a theme, so all three lookups have to give their defaults.
    QWidget loose;
    auto *child = new QWidget(&loose);
    EXPECT_EQ(&Theme::paletteFor(child), &QuorvelPalette::light());
    EXPECT_EQ(Theme::densityFor(child), InterfaceDensity::comfortable);
    EXPECT_FALSE(Theme::reducesMotionFor(child));
}

TEST(Theme, ChangesReachTheStockWidgetsAndTheCards)
{
    DesignFixture fixture;
    // Applied once, before the switch: the later set() has to reach the application's palette
    // without a second call.
    fixture.theme.applyTo(*qApp);
    auto *card = new SurfaceCard(20, fixture.window.get());
    const auto *style = qobject_cast<QuorvelStyle *>(qApp->style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));
    EXPECT_EQ(qApp->palette().color(QPalette::Window), QuorvelPalette::light().backgroundPrimary);

    fixture.set(QStringLiteral("Dark"), QStringLiteral("spacious"));
    EXPECT_EQ(qApp->palette().color(QPalette::Window), QuorvelPalette::dark().backgroundPrimary);
    EXPECT_EQ(qApp->palette().color(QPalette::WindowText), QuorvelPalette::dark().textPrimary);
    // The card was made with 20, and spacious multiplies by 1.16: 23.2, which is 23 in whole
    // pixels.
    EXPECT_EQ(card->contentLayout()->contentsMargins().left(), 23);
}

// Status texts are read on the page background: each appearance sets both and keeps them legible.
// A control's edge sits on any of the three backgrounds.
TEST(Theme, StatusColoursAndControlEdgesAreReadableInEveryAppearance)
{
    for (const QuorvelPalette *palette : { &QuorvelPalette::light(), &QuorvelPalette::dark() }) {
        for (const QColor &status : { palette->red, palette->green }) {
            ASSERT_TRUE(status.isValid());
            // A translucent colour would mix with what lies beneath it, and the ratio measured
            // below would not be the one seen.
            EXPECT_EQ(status.alpha(), 255);
            EXPECT_GE(ColourContrast::ratio(status, palette->backgroundPrimary), 3.0);
        }
        EXPECT_NE(palette->red, palette->green);
        for (const QColor &background :
            { palette->backgroundPrimary, palette->backgroundSecondary, palette->backgroundTertiary })
            EXPECT_GE(ColourContrast::ratio(palette->borderControl, background), 3.0)
                << background.name().toStdString();
    }
    // The aurora palette is outside the contrast loop; here its status colours only have to be
    // set.
    EXPECT_TRUE(QuorvelPalette::aurora().red.isValid());
    EXPECT_TRUE(QuorvelPalette::aurora().green.isValid());
}

} // namespace
