/*
 * Checks the table that turns symbol names into SVG glyphs, from the lookup of a name to the
 * tinted image drawn from it. Names go through the shared SymbolCatalog, which gives a glyph name
 * and a resource path for a font weight, and the tests open that path to see that it holds a real
 * SVG. A name missing from the table still resolves to the fallback glyph, so a mistake would show
 * only as a wrong picture. The tests therefore also ask the table directly whether it holds the
 * names gathered from enums, the starting state, the onboarding and hand-kept lists.
 */
#include "model/Enums.h"
#include "model/Records.h"
#include "onboarding/OnboardingCatalog.h"
#include "onboarding/OnboardingEnums.h"
#include "onboarding/OnboardingMotionStyle.h"
#include "onboarding/OnboardingWindowNaming.h"
#include "storage/EmptyStateFactory.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/assets/SymbolCatalog.h"
#include "ui/design/assets/SymbolImages.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSvgRenderer>

using namespace Quorvel;

namespace {

// The file check comes first, so a path that leads nowhere fails without being handed to the SVG
// parser.
bool drawable(const QString &path)
{
    return QFileInfo(path).isFile() && QSvgRenderer(path).isValid();
}

TEST(Symbols, EveryEntryResolvesInEachWeight)
{
    const SymbolCatalog &catalog = SymbolCatalog::shared();
    // The lower bound keeps the loop below from passing on an empty or truncated table.
    ASSERT_GT(catalog.names().size(), 110);
    for (const QString &name : catalog.names()) {
        SCOPED_TRACE(name.toStdString());
        for (const QFont::Weight weight : { QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold }) {
            const QString path = catalog.resourcePath(name, weight);
            EXPECT_TRUE(drawable(path)) << path.toStdString();
            // A name ending in ".fill" takes its drawing from the fill folder at every weight, and
            // no other name may land there.
            EXPECT_EQ(path.contains(QLatin1String("/fill/")), name.endsWith(QLatin1String(".fill")));
            if (!name.endsWith(QLatin1String(".fill"))) {
                // Outline symbols have two drawings for four weights: Normal and Medium share the
                // lighter one, DemiBold and Bold the one under /bold/. Filled names are left out
                // because weight does not choose their folder.
                EXPECT_EQ(path.contains(QLatin1String("/bold/")), weight >= QFont::DemiBold);
            }
        }
    }
    EXPECT_EQ(catalog.glyph(QStringLiteral("memorychip")), QStringLiteral("memory"));
    EXPECT_EQ(catalog.glyph(QStringLiteral("return")), QStringLiteral("arrow-elbow-down-left"));
    // Mode symbols are free text: unknown names draw the fallback glyph, never nothing.
    EXPECT_EQ(catalog.glyph(QStringLiteral("моя.иконка")), SymbolCatalog::fallbackGlyph());
    // The fallback needs a file of its own too, or an unknown name would resolve to a path with
    // nothing behind it.
    EXPECT_TRUE(drawable(catalog.resourcePath(QStringLiteral("моя.иконка"), QFont::Normal)));
}

TEST(Symbols, EveryNameTheCodeUsesIsInTheTable)
{
    // Names that come from enums, catalogues and the starting modes are collected by calling the
    // code that supplies them, so a changed symbol is picked up here by itself. The literal lists
    // further down have no such link and must be edited along with the screens they stand for.
    // Repeats such as "globe" do no harm.
    QStringList used;
    for (const TabRole role : allCases<TabRole>())
        used.append(symbol(role));
    for (const AppDestination destination : allCases<AppDestination>())
        used.append(symbol(destination));
    for (const HistoryEventKind kind : allCases<HistoryEventKind>())
        used.append(symbol(kind));
    for (const AutomationTrigger trigger : allCases<AutomationTrigger>())
        used.append(symbol(trigger));
    for (const BrowserKind browser : allCases<BrowserKind>())
        used.append(BrandIconView::fallbackSystemName(browser));
    for (const WorkMode &mode : EmptyStateFactory::make().modes)
        used.append(mode.symbol);
    // The onboarding's cards, services and the modes it proposes.
    for (const ProfessionalRole role : allCases<ProfessionalRole>())
        used.append(symbol(role));
    for (const OnboardingGoal goal : allCases<OnboardingGoal>())
        used.append(symbol(goal));
    for (const WorkspaceStructure structure : allCases<WorkspaceStructure>())
        used.append(symbol(structure));
    for (const OnboardingMotionStyle style : allCases<OnboardingMotionStyle>())
        used.append(symbol(style));
    for (const OnboardingService &service : OnboardingCatalog::services())
        used.append(service.symbol);
    used.append(OnboardingWindowNaming::symbols());
    used.append({ "checklist", "books.vertical", "bubble.left.and.bubble.right", "person.crop.circle",
        "person.crop.square", "photo", "square.and.arrow.down", "arrow.clockwise" });
    // The history and automations screens and their sheets.
    used << QStringLiteral("checkmark.square.fill") << QStringLiteral("square") << QStringLiteral("globe")
         << QStringLiteral("bolt.fill") << QStringLiteral("plus") << QStringLiteral("hand.raised")
         << QStringLiteral("ellipsis") << QStringLiteral("bell.badge") << QStringLiteral("chevron.down");
    // The focus, memory, connections and session screens.
    used.append({ "checkmark", "xmark", "questionmark", "battery.75percent", "powerplug", "checkmark.circle",
        "exclamationmark.circle", "moon.zzz", "circle.fill", "arrow.clockwise.circle", "puzzlepiece.extension",
        "lock.circle", "stethoscope", "app.badge.checkmark", "terminal", "safari", "lock.shield",
        "checkmark.circle.fill", "line.3.horizontal.decrease", "sun.max", "arrow.up.right.square", "ellipsis",
        "pin.fill", "globe" });
    // The question goes to contains() because glyph() answers an unknown name with the fallback
    // and would hide the gap.
    for (const QString &name : used)
        EXPECT_TRUE(SymbolCatalog::shared().contains(name)) << name.toStdString();
}

// Mode symbols are typed by hand: the names people usually reach for draw their own glyph.
TEST(Symbols, TheNamesPeopleTypeForAModeDrawTheirOwnGlyph)
{
    const char *const typed[] = { "star", "star.fill", "heart", "paintbrush", "paintpalette", "pencil", "chart.bar",
        "chart.pie", "video", "film", "music.note", "headphones", "gamecontroller", "house", "cart", "gift", "flag",
        "lightbulb", "leaf", "airplane", "car", "cup.and.saucer", "person", "person.3", "hammer", "timer", "tag",
        "cloud", "bell", "doc", "archivebox", "paperplane", "target", "trophy", "rocket" };
    for (const char *name : typed) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SymbolCatalog::shared().contains(QString::fromLatin1(name)));
        // Being in the table is not enough, since an entry could itself point at the fallback
        // glyph.
        EXPECT_NE(SymbolCatalog::shared().glyph(QString::fromLatin1(name)), SymbolCatalog::fallbackGlyph());
    }
}

TEST(Symbols, TintedImagesFillTheirBoxInTheGivenColour)
{
    // A box of 24 at a pixel ratio of 2 gives 48 × 48 device pixels. pixelColor() counts in those,
    // so (24, 24) is the middle of the disc and (0, 0) a corner the disc does not reach.
    const QImage glyph = SymbolImages::image(QStringLiteral("circle.fill"), QFont::Normal, 24, Qt::red, 2.0);
    EXPECT_EQ(glyph.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(glyph.devicePixelRatio(), 2.0);
    EXPECT_EQ(glyph.pixelColor(24, 24), QColor(Qt::red));
    EXPECT_EQ(glyph.pixelColor(0, 0).alpha(), 0);
}

} // namespace
