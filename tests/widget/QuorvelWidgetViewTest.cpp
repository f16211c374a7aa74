/*
 * Checks what the widget's view lays out, without showing it: the tests give it a family and an
 * entry, ask layoutFor for a rectangle of that family's size, and examine the texts, symbols and
 * bars that come back. They cover which texts each size carries, the font, odd and empty values,
 * cutting of long names, and margins and overlaps. The layout depends on the family and entry set
 * last, so both are set before it is asked for.
 */
#include "QuorvelWidgetView.h"
#include "QStringPrinter.h"

#include "ui/design/assets/FontRegistration.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>

using namespace Quorvel;
using Presentation = QuorvelWidgetView::Presentation;

namespace {

class QuorvelWidgetViewTest : public testing::Test {
protected:
    // Runs once before the suite's first test, so the bundled fonts are registered before any
    // layout is measured.
    static void SetUpTestSuite() { QuorvelFontRegistration::registerBundledFonts(); }

    // Leaves the view set to this family and entry, and callers rely on that: they read
    // accessibleName and further layouts from the view afterwards.
    QStringList textsOf(WidgetFamily family, const QuorvelWidgetEntry &entry, Presentation presentation)
    {
        view.setFamily(family);
        view.setEntry(entry, presentation);
        QStringList texts;
        for (const WidgetViewLayout::Text &text : view.layoutFor(QRectF(QPointF(), sizeOf(family))).texts)
            texts.append(text.text);
        return texts;
    }

    // Each test gets a fresh view but reuses it for all its cases, so a new entry has to replace
    // everything the one before it left.
    QuorvelWidgetView view;
};

// The two numbers are the tabs and the inbox; they differ so that a swap would show.
const QuorvelWidgetEntry real { QDateTime::currentDateTimeUtc(), QStringLiteral("Почта"), QStringLiteral("envelope"),
    12, 4 };
const QuorvelWidgetEntry placeholderTexts { QDateTime::currentDateTimeUtc(), QStringLiteral("Рабочий режим"),
    QStringLiteral("terminal"), 5, 2 };

} // namespace

TEST_F(QuorvelWidgetViewTest, EachSizeDrawsItsOwnTexts)
{
    // The small size carries only the tab count and breaks "Рабочий режим" into two texts; the
    // medium one keeps it on one line and adds the inbox count and the button. Redacted, the name
    // and counts vanish from the texts and from the accessible name alike.
    const struct {
        WidgetFamily family;
        QuorvelWidgetEntry entry;
        Presentation presentation;
        QStringList texts;
        QString accessibleName;
    } cases[] = {
        { WidgetFamily::small, real, Presentation::entry, { "quorvel", "Почта", "12" },
            "Почта, 12 вкладок, 4 временных" },
        { WidgetFamily::medium, real, Presentation::entry, { "quorvel", "Почта", "12", "4", "Продолжить" },
            "Почта, 12 вкладок, 4 временных" },
        // The preview shows the placeholder's texts; the desktop, having read nothing, shows none.
        { WidgetFamily::small, placeholderTexts, Presentation::entry, { "quorvel", "Рабочий", "режим", "5" },
            "Рабочий режим, 5 вкладок, 2 временных" },
        { WidgetFamily::medium, placeholderTexts, Presentation::entry,
            { "quorvel", "Рабочий режим", "5", "2", "Продолжить" }, "Рабочий режим, 5 вкладок, 2 временных" },
        { WidgetFamily::small, placeholderTexts, Presentation::redacted, { "quorvel" }, "Текущий режим Quorvel" },
        { WidgetFamily::medium, placeholderTexts, Presentation::redacted, { "quorvel", "Продолжить" },
            "Текущий режим Quorvel" },
    };
    for (const auto &each : cases) {
        const QString what = rawValue(each.family) + (each.presentation == Presentation::redacted ? " redacted" : "");
        EXPECT_EQ(textsOf(each.family, each.entry, each.presentation), each.texts) << qPrintable(what);
        EXPECT_EQ(view.accessibleName(), each.accessibleName) << qPrintable(what);
        const WidgetViewLayout layout = view.layoutFor(QRectF(QPointF(), sizeOf(each.family)));
        // Bars stand in only where the texts are withheld: none for an entry, at least one when
        // redacted.
        EXPECT_EQ(layout.bars.isEmpty(), each.presentation == Presentation::entry) << qPrintable(what);
        QStringList symbols;
        for (const auto &symbol : layout.symbols)
            symbols.append(symbol.name);
        // The mode's symbol is withheld together with its name, while the tray symbol depends on
        // the size alone and stays in a redacted medium widget.
        EXPECT_EQ(symbols.contains(each.entry.symbol), each.presentation == Presentation::entry) << qPrintable(what);
        EXPECT_EQ(symbols.contains("tray"), each.family == WidgetFamily::medium) << qPrintable(what);
    }
}

// Every text of the widget is set in the desktop's own font, in both sizes.
TEST_F(QuorvelWidgetViewTest, TextsTakeTheDesktopsFont)
{
    // QFontInfo gives the family really used after font matching, so both sides of the comparison
    // are resolved the same way.
    const QString desktop = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    // Were the desktop's font Geist itself, the comparison below could not tell the two apart.
    ASSERT_NE(desktop, QStringLiteral("Geist"));
    for (const WidgetFamily family : { WidgetFamily::small, WidgetFamily::medium }) {
        view.setFamily(family);
        view.setEntry(real, Presentation::entry);
        const WidgetViewLayout layout = view.layoutFor(QRectF(QPointF(), sizeOf(family)));
        ASSERT_FALSE(layout.texts.isEmpty());
        for (const WidgetViewLayout::Text &text : layout.texts)
            EXPECT_EQ(QFontInfo(text.font).family(), desktop) << qPrintable(text.text);
    }
}

TEST_F(QuorvelWidgetViewTest, NamesAndCountsAreShownAsTheyAre)
{
    // Markup, an unknown symbol name and a negative count must come through as plain text, neither
    // interpreted nor clamped.
    const QuorvelWidgetEntry odd { {}, QStringLiteral("<b>Код</b>"), QStringLiteral("no.such.symbol"), -3, 0 };
    EXPECT_EQ(textsOf(WidgetFamily::medium, odd, Presentation::entry),
        (QStringList { "quorvel", "<b>Код</b>", "-3", "0", "Продолжить" }));
    EXPECT_EQ(view.accessibleName(), QStringLiteral("<b>Код</b>, -3 вкладок, 0 временных"));
    // An empty name still yields a text of its own, so the list keeps three items, and the
    // accessible name then begins with the comma.
    const QuorvelWidgetEntry empty { {}, QString(), QStringLiteral("tray"), 0, 0 };
    EXPECT_EQ(textsOf(WidgetFamily::small, empty, Presentation::entry), (QStringList { "quorvel", "", "0" }));
    EXPECT_EQ(view.accessibleName(), QStringLiteral(", 0 вкладок, 0 временных"));
}

TEST_F(QuorvelWidgetViewTest, ALongNameIsCutAtTheEndOfItsSecondLine)
{
    const QString longName = QStringLiteral("Исследование конкурентов и подготовка квартального отчёта для совета");
    for (const WidgetFamily family : { WidgetFamily::small, WidgetFamily::medium }) {
        QuorvelWidgetEntry entry = real;
        entry.modeName = longName;
        view.setFamily(family);
        view.setEntry(entry, Presentation::entry);
        const QRectF bounds(QPointF(), sizeOf(family));
        const WidgetViewLayout layout = view.layoutFor(bounds);
        QList<WidgetViewLayout::Text> lines;
        // Font size picks out the name's lines; the count of exactly two below also requires that
        // no other text is set at 22 pixels or more.
        for (const auto &text : layout.texts)
            if (text.font.pixelSize() >= 22)
                lines.append(text);
        ASSERT_EQ(lines.size(), 2) << qPrintable(rawValue(family));
        // U+2026 is the single ellipsis character; the first line must be an unaltered start of
        // the name.
        EXPECT_TRUE(lines[1].text.endsWith(QChar(0x2026))) << qPrintable(lines[1].text);
        EXPECT_TRUE(longName.startsWith(lines[0].text)) << qPrintable(lines[0].text);
        for (const auto &line : lines) {
            // The width less 32 leaves a margin of 16 on each side; the extra half pixel allows
            // for fractional text widths.
            EXPECT_LE(QFontMetricsF(line.font).horizontalAdvance(line.text), bounds.width() - 32 + 0.5)
                << qPrintable(line.text);
            EXPECT_TRUE(bounds.adjusted(16, 16, -16, -16).contains(line.rect)) << qPrintable(line.text);
        }
        // A name that fits stays whole on one line.
        entry.modeName = QStringLiteral("Почта");
        // The same view still holds the cut name, so this also shows that nothing of it lingers.
        view.setEntry(entry, Presentation::entry);
        QStringList texts;
        for (const auto &text : view.layoutFor(bounds).texts)
            texts.append(text.text);
        EXPECT_EQ(texts.count(QStringLiteral("Почта")), 1);
    }
}

TEST_F(QuorvelWidgetViewTest, EveryPieceLiesInsideTheMarginsAndNothingOverlaps)
{
    for (const Presentation presentation : { Presentation::entry, Presentation::redacted }) {
        for (const WidgetFamily family : { WidgetFamily::small, WidgetFamily::medium }) {
            QuorvelWidgetEntry entry = placeholderTexts;
            // Six and five digits make the counts much wider than usual, where they would first
            // run into their neighbours.
            entry.tabCount = 123456;
            entry.inboxCount = 98765;
            view.setFamily(family);
            view.setEntry(entry, presentation);
            const QRectF content = QRectF(QPointF(), sizeOf(family)).adjusted(16, 16, -16, -16);
            const WidgetViewLayout layout = view.layoutFor(QRectF(QPointF(), sizeOf(family)));
            QList<QRectF> pieces = layout.bars;
            // A text is measured from its left edge by its real advance, so one that runs past its
            // own rectangle is caught too.
            for (const auto &text : layout.texts)
                pieces.append(QRectF(text.rect.topLeft(),
                    QSizeF(QFontMetricsF(text.font).horizontalAdvance(text.text), text.rect.height())));
            for (const auto &symbol : layout.symbols)
                pieces.append(symbol.rect);
            // The index printed on failure counts bars first, then texts, then symbols.
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                EXPECT_TRUE(content.adjusted(-0.5, -0.5, 0.5, 0.5).contains(pieces[i])) << i;
                // Each pair is compared once. Shrinking one piece by half a pixel per side lets
                // neighbours touch: a piece ending at 50 counts as ending at 49.5, clear of one
                // that starts at 50.
                for (qsizetype j = i + 1; j < pieces.size(); ++j)
                    EXPECT_FALSE(pieces[i].adjusted(0.5, 0.5, -0.5, -0.5).intersects(pieces[j])) << i << ' ' << j;
            }
        }
    }
}
