#include "DesignFixture.h"
#include "ui/design/HeldClock.h"

#include "ui/design/ButtonFeedback.h"
#include "ui/design/IconButton.h"
#include "ui/design/Keycap.h"
#include "ui/design/MetricCard.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Quorvel;

namespace {

// Painted over a dark ground, so that translucency and dimming show.
QImage paintedOver(QWidget *widget, const QColor &ground)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor dimmed(const QColor &colour, const QColor &ground)
{
    QColor translucent = colour;
    translucent.setAlphaF(float(ButtonFeedback::interactive.opacity * colour.alphaF()));
    return over(translucent, ground);
}

int darkestGrey(const QImage &image, const QRect &area)
{
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

void press(QWidget *widget)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Waits until every animation of the widget has come to rest: on a loaded machine that takes longer
// than the animation's own duration.
bool settled(QWidget *widget)
{
    return QTest::qWaitFor(
        [widget] {
            const QList<QAbstractAnimation *> animations = widget->findChildren<QAbstractAnimation *>();
            return std::all_of(animations.cbegin(), animations.cend(),
                [](const QAbstractAnimation *each) { return each->state() == QAbstractAnimation::Stopped; });
        },
        60000);
}

// The palette buttons' keycap keeps its outline and label whole inside the button at every toolbar
// scale: the label shrinks rather than being clipped.
TEST(Components, AKeycapFitsItsButtonAtEveryScale)
{
    DesignFixture fixture;
    for (const qreal scale : { 0.85, 1.0, 1.15 }) {
        SCOPED_TRACE(scale);
        const int edge = qRound(36 * scale);
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            Keycap::paint(painter, QRectF(image.rect()), Keycap::paletteKeys(), scale, Qt::black);
        }
        QRect ink;
        for (int y = 0; y < edge; ++y) {
            for (int x = 0; x < edge; ++x) {
                if (qGray(image.pixel(x, y)) < 200)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), 1) << "clipped on the left";
        EXPECT_LE(ink.right(), edge - 2) << "clipped on the right";
        EXPECT_GT(ink.width(), edge * 0.6) << "a key, wider than a symbol";
        EXPECT_LT(ink.height(), edge * 0.8);
        // The label: ink in the key's middle row, away from its outline.
        EXPECT_LT(darkestGrey(image, QRect(ink.left() + 4, edge / 2 - 2, ink.width() - 8, 4)), 120);
    }
    IconButton button(QString(), Keycap::paletteHelp(), fixture.window.get());
    button.setKeycap(Keycap::paletteKeys());
    EXPECT_EQ(button.keycap(), QStringLiteral("Ctrl K"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Открыть палитру команд (Ctrl+K)"));
    EXPECT_EQ(button.accessibleName(), button.toolTip());
}

TEST(Components, PressedButtonsTakeTheTertiaryFillAndKeepTheirLabelColour)
{
    DesignFixture fixture;
    const QuorvelPalette &tokens = QuorvelPalette::light();
    const QColor ground = tokens.textPrimary;
    auto *primary
        = new QuorvelButton(QStringLiteral("Переключить"), QuorvelButton::Kind::primary, fixture.window.get());
    auto *quiet = new QuorvelButton(QStringLiteral("Отмена"), QuorvelButton::Kind::quiet, fixture.window.get());
    auto *secondary = new QuorvelButton(QStringLiteral("Ещё"), QuorvelButton::Kind::secondary, fixture.window.get());
    for (QuorvelButton *button : { primary, quiet, secondary })
        button->resize(button->sizeHint());
    const QPoint fill(10, primary->height() / 2);

    // At rest: inverse fill, no fill, an outline on the card fill.
    EXPECT_TRUE(near(paintedOver(primary, ground).pixelColor(fill), tokens.backgroundInverse));
    EXPECT_TRUE(near(paintedOver(quiet, ground).pixelColor(fill), ground));
    const QImage secondaryAtRest = paintedOver(secondary, ground);
    EXPECT_TRUE(near(secondaryAtRest.pixelColor(0, secondary->height() / 2), tokens.borderPrimary));
    EXPECT_TRUE(near(secondaryAtRest.pixelColor(fill), tokens.backgroundSecondary));

    press(primary);
    press(quiet);
    ASSERT_TRUE(settled(primary));
    ASSERT_TRUE(settled(quiet));
    const QImage pressedPrimary = paintedOver(primary, ground);
    EXPECT_TRUE(near(pressedPrimary.pixelColor(fill), dimmed(tokens.backgroundTertiary, ground)));
    // The label stays in textInverse: nothing on the button is dark but the ground at its shrunken edge.
    const QRect inner = primary->rect().adjusted(4, 4, -4, -4);
    EXPECT_GT(darkestGrey(pressedPrimary, inner), qGray(dimmed(tokens.backgroundTertiary, ground).rgb()) - 40);
    EXPECT_TRUE(near(paintedOver(quiet, ground).pixelColor(fill), dimmed(tokens.backgroundTertiary, ground)));
    // Shrunk about the centre: the outermost column now shows the ground.
    EXPECT_TRUE(near(pressedPrimary.pixelColor(0, primary->height() / 2), ground, 40));
}

TEST(Components, IconButtonHoversAndUnderReduceMotionOnlyDims)
{
    DesignFixture fixture;
    fixture.set(QStringLiteral("Light"));
    const QuorvelPalette &tokens = QuorvelPalette::light();
    const QColor ground = tokens.textPrimary;
    auto *button = new IconButton(QStringLiteral("gearshape"), QStringLiteral("Настройки"), fixture.window.get());
    button->resize(button->sizeHint());
    EXPECT_EQ(button->size(), QSize(36, 36));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Настройки"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Настройки"));
    const QPoint edge(1, 18);
    EXPECT_TRUE(near(paintedOver(button, ground).pixelColor(edge), tokens.backgroundSecondary));

    QHoverEvent enter(QEvent::HoverEnter, QPointF(18, 18), QPointF(18, 18), QPointF(-1, -1));
    QApplication::sendEvent(button, &enter);
    ASSERT_TRUE(settled(button));
    EXPECT_TRUE(near(paintedOver(button, ground).pixelColor(edge), tokens.backgroundTertiary));

    // Reduce motion: hover leaves at once, a press dims without shrinking.
    fixture.system.set(false, true);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(18, 18));
    QApplication::sendEvent(button, &leave);
    EXPECT_TRUE(near(paintedOver(button, ground).pixelColor(edge), tokens.backgroundSecondary));
    press(button);
    EXPECT_DOUBLE_EQ(button->feedback().scale(), 1.0);
    EXPECT_DOUBLE_EQ(button->feedback().opacity(), ButtonFeedback::interactive.opacity);
    // Not shrunk: the very first column is still the (dimmed) fill.
    EXPECT_TRUE(near(paintedOver(button, ground).pixelColor(0, 18), dimmed(tokens.backgroundSecondary, ground)));

    // With motion, the same press shrinks it on the spring.
    fixture.system.set(false, false);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    press(button);
    ASSERT_TRUE(settled(button));
    EXPECT_NEAR(button->feedback().scale(), ButtonFeedback::interactive.scale, 0.002);
}

// The shared feedback sampled at the start, the middle and the end of each movement: the hover fill
// eases out over 0.14 s (0.685 of the way at half time), a press shrinks on the spring of response
// 0.2 s and damping 0.82 (passing its mark a little before it settles). Under reduced motion the
// hover is there at once and a press only dims.
TEST(Components, ButtonFeedbackEasesTheHoverAndSpringsThePress)
{
    using namespace std::chrono_literals;
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        DesignFixture fixture;
        fixture.set(QStringLiteral("Light"));
        fixture.system.set(false, reduced);
        HeldClock clock;
        auto *button = new IconButton(QStringLiteral("gearshape"), QStringLiteral("Настройки"), fixture.window.get());
        const ButtonFeedback &feedback = button->feedback();

        QEvent enter(QEvent::HoverEnter);
        QApplication::sendEvent(button, &enter);
        clock.advance(0ms);
        EXPECT_EQ(feedback.hoverLevel(), reduced ? 1.0 : 0.0);
        clock.advance(70ms);
        EXPECT_NEAR(feedback.hoverLevel(), reduced ? 1.0 : 0.6846, 0.01);
        clock.advance(70ms);
        EXPECT_EQ(feedback.hoverLevel(), 1.0);

        emit button->pressed();
        clock.advance(0ms);
        clock.advance(100ms);
        const Spring spring { 0.2, 0.82 };
        const qreal expected = reduced ? 1.0 : spring.position(0.1);
        EXPECT_NEAR(feedback.pressLevel(), expected, 0.02);
        EXPECT_NEAR(feedback.scale(), reduced ? 1.0 : 1 - 0.025 * expected, 0.001);
        clock.advance(1000ms);
        EXPECT_EQ(feedback.scale(), reduced ? 1.0 : ButtonFeedback::interactive.scale);
        EXPECT_DOUBLE_EQ(feedback.opacity(), ButtonFeedback::interactive.opacity);
        emit button->released();
        clock.advance(0ms);
        clock.advance(1000ms);
        EXPECT_EQ(feedback.scale(), 1.0);
        EXPECT_EQ(feedback.opacity(), 1.0);
    }
}

// Button labels are set in the desktop's own font, as its other programs' buttons are; the rest of
// the design keeps the application's Geist.
TEST(Components, ButtonsTakeTheDesktopsFontAndTheRestKeepsGeist)
{
    DesignFixture fixture;
    const QString desktop = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    ASSERT_NE(desktop, QStringLiteral("Geist"));
    for (const QuorvelButton::Kind kind : { QuorvelButton::Kind::primary, QuorvelButton::Kind::secondary,
             QuorvelButton::Kind::quiet, QuorvelButton::Kind::destructive }) {
        QuorvelButton button(QStringLiteral("Сохранить"), kind, fixture.window.get());
        EXPECT_EQ(QFontInfo(button.font()).family(), desktop);
        EXPECT_EQ(button.font().pixelSize(), 14);
        EXPECT_EQ(button.font().weight(), QFont::Medium);
    }
    EXPECT_EQ(QFontInfo(QuorvelType::sans(14, QFont::Medium)).family(), QStringLiteral("Geist"));
    EXPECT_EQ(QFontInfo(QuorvelType::mono(13)).family(), QStringLiteral("Geist Mono"));
}

TEST(Components, CardPaddingFollowsTheDensity)
{
    const struct {
        QString density;
        qreal padding;
        qreal expected;
    } cases[] = {
        { QStringLiteral("compact"), 18, 15.12 },
        { QStringLiteral("spacious"), 20, 23.2 },
        { QStringLiteral("comfortable"), 24, 24 },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.density.toStdString());
        DesignFixture fixture;
        fixture.set(QStringLiteral("Light"), each.density);
        auto *card = new SurfaceCard(each.padding, fixture.window.get());
        auto *content = new QWidget;
        card->contentLayout()->addWidget(content);
        card->resize(240, 160);
        card->contentLayout()->activate();
        EXPECT_DOUBLE_EQ(card->effectivePadding(), each.expected);
        EXPECT_NEAR(content->geometry().left(), each.expected, 0.5);
        EXPECT_NEAR(content->geometry().top(), each.expected, 0.5);
        EXPECT_NEAR(card->width() - content->geometry().right() - 1, each.expected, 0.5);
        // The card fill inside, the outline on its edge.
        const QImage image = paintedOver(card, QuorvelPalette::light().textPrimary);
        EXPECT_TRUE(near(image.pixelColor(120, 3), QuorvelPalette::light().backgroundSecondary));
        EXPECT_TRUE(near(image.pixelColor(120, 0), QuorvelPalette::light().borderPrimary));
    }
}

TEST(Components, BrowserPillKeepsADarkFallbackSymbolOnItsWhiteTileInDarkAppearance)
{
    DesignFixture fixture;
    fixture.set(QStringLiteral("Dark"));
    const QuorvelPalette &tokens = QuorvelPalette::dark();
    auto *pill = new BrowserStatusPill(BrowserKind::edge, false, fixture.window.get());
    pill->resize(pill->sizeHint());
    EXPECT_EQ(pill->title(), QStringLiteral("Microsoft Edge"));
    EXPECT_EQ(pill->height(), 26);
    const QImage image = paintedOver(pill, tokens.backgroundPrimary);
    // The tile: 18 × 18 after 5 pixels of leading padding, vertically centred.
    const QRect tile(5, (pill->height() - 18) / 2, 18, 18);
    EXPECT_TRUE(near(image.pixelColor(tile.left() + 3, tile.top() + 3), TileColours::fill(), 6));
    // Ink of the dark palette (near-white) would leave nothing below 240 here.
    EXPECT_LT(darkestGrey(image, tile.adjusted(4, 4, -4, -4)), 160);
    // Neutral pill: tertiary fill beside the text.
    EXPECT_TRUE(near(image.pixelColor(tile.right() + 3, pill->height() / 2), tokens.backgroundTertiary));
}

// The first column of the label's ink (darker than the fill) on a button drawn over its own fill.
int firstInk(QuorvelButton *button)
{
    const QImage image = paintedOver(button, QuorvelPalette::light().backgroundSecondary);
    for (int x = 2; x < image.width() - 2; ++x) {
        for (int y = 4; y < image.height() - 4; ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        }
    }
    return -1;
}

TEST(Components, AButtonsSymbolLeadsItsLabelCentredOrAtTheLeadingEdge)
{
    DesignFixture fixture;
    const QString label = QStringLiteral("Создать режим");
    auto *plain = new QuorvelButton(label, QuorvelButton::Kind::secondary, fixture.window.get());
    auto *marked = new QuorvelButton(label, QuorvelButton::Kind::secondary, fixture.window.get());
    marked->setSymbol(QStringLiteral("plus"));
    EXPECT_GT(marked->sizeHint().width(), plain->sizeHint().width()) << "room for the symbol";
    for (QuorvelButton *button : { plain, marked })
        button->resize(button->sizeHint().width() + 100, button->sizeHint().height());
    // Centred, the label starts half the spare room in; at the leading edge, at the padding.
    EXPECT_NEAR(firstInk(marked), QuorvelButton::horizontalPadding + 50, 3);
    marked->setAlignment(Qt::AlignLeft);
    EXPECT_NEAR(firstInk(marked), QuorvelButton::horizontalPadding, 3);
    EXPECT_NEAR(firstInk(plain), QuorvelButton::horizontalPadding + 50, 3);
}

TEST(Components, HeadingsAndMetricsShowTheirTextAsGiven)
{
    DesignFixture fixture;
    auto *single = new SectionHeading(QStringLiteral("Режимы"), std::nullopt, fixture.window.get());
    auto *both = new SectionHeading(QStringLiteral("Режимы"), QStringLiteral("<b>Все</b>"), fixture.window.get());
    EXPECT_EQ(single->findChildren<QLabel *>().size(), 1);
    EXPECT_EQ(single->sizeHint().height(), single->findChild<QLabel *>()->sizeHint().height());
    const QList<QLabel *> labels = both->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[1]->textFormat(), Qt::PlainText);

    auto *metric = new MetricCard(
        QStringLiteral("Открытые вкладки"), QStringLiteral("12"), QStringLiteral("Сейчас"), fixture.window.get());
    QStringList texts;
    for (const QLabel *label : metric->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("ОТКРЫТЫЕ ВКЛАДКИ")));
    metric->setValue(QStringLiteral("13"));
    EXPECT_EQ(metric->valueText()->text(), QStringLiteral("13"));
    EXPECT_TRUE(metric->valueText()->isAnimating());
}

// A wrapping label keeps its heights at the widths a layout asked for; whatever changes how its
// text lays out gives the height it has now, not the one kept.
TEST(Components, AWrappingLabelsHeightFollowsEveryChangeToItsText)
{
    DesignFixture fixture;
    auto *label = new TokenLabel(QStringLiteral("Исследование конкурентов и подготовка отчёта"), QuorvelType::sans(14, QFont::Normal),
        TokenLabel::Colour::primary, fixture.window.get());
    label->setWordWrap(true);
    const struct {
        const char *name;
        std::function<void()> change;
    } changes[] = {
        { "nothing", [] {} },
        { "a longer text", [&] { label->setText(QStringLiteral("Сравнение тарифов, заметки и черновик письма к пятнице")); } },
        { "the text through QLabel", [&] { static_cast<QLabel *>(label)->setText(QStringLiteral("Коротко")); } },
        { "a larger font", [&] { label->setFont(QuorvelType::sans(28, QFont::Medium)); } },
        { "letter spacing", [&] { label->setTracking(3); } },
        { "no wrapping", [&] { label->setWordWrap(false); } },
        { "wrapping again", [&] { label->setWordWrap(true); } },
        { "an indent", [&] { label->setIndent(24); } },
        { "a margin", [&] { label->setMargin(9); } },
        { "contents margins", [&] { label->setContentsMargins(12, 4, 30, 4); } },
        { "a style sheet font", [&] { label->setStyleSheet(QStringLiteral("font-size: 31px")); } },
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        change.change();
        for (const int width : { 90, 240, 600, 90 })
            EXPECT_EQ(label->heightForWidth(width), label->QLabel::heightForWidth(width)) << width;
    }
}

// A run of letters longer than any word (a name pasted without spaces) wraps inside the width the
// label is given, every line drawn within the height it asks for, and the label shows its text as
// it is, with nothing inserted; a selectable label, which Qt lays out, gets invisible places to
// break instead. Text of ordinary words is laid out by Qt as before.
TEST(Components, ARunLongerThanAnyWordWrapsWithinTheLabel)
{
    DesignFixture fixture;
    const QString name = QStringLiteral("Проект ") + QString(300, QChar(u'я'));
    auto *label = new TokenLabel(name, QuorvelType::sans(28, QFont::Medium), TokenLabel::Colour::primary,
        fixture.window.get());
    label->setWordWrap(true);
    label->setTracking(-0.8);
    EXPECT_EQ(label->text(), name);
    const QFontMetrics metrics(label->font());
    EXPECT_LT(label->minimumSizeHint().width(), metrics.horizontalAdvance(QString(12, QChar(u'я'))))
        << "the label may be as narrow as a few letters";
    EXPECT_LE(label->sizeHint().width(), metrics.averageCharWidth() * 80);
    for (const int width : { 160, 420, 900 }) {
        SCOPED_TRACE(width);
        const int height = label->heightForWidth(width);
        EXPECT_EQ(label->heightForWidth(width), height);
        EXPECT_GT(height, 2 * metrics.lineSpacing());
        label->resize(width, height + 40);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QImage image = paintedOver(label, Qt::white);
        int right = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_GT(right, width * 2 / 3) << "the lines are filled";
        EXPECT_LT(bottom, height) << "the last line lies within the height asked for";
        EXPECT_GT(bottom, height - metrics.lineSpacing()) << "and no empty line is asked for";
    }

    auto *selectable = new TokenLabel(QString(), QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::primary,
        fixture.window.get());
    selectable->setWordWrap(true);
    selectable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    selectable->setText(name);
    EXPECT_TRUE(selectable->text().contains(QChar(0x200B)));
    EXPECT_EQ(QString(selectable->text()).remove(QChar(0x200B)), name);

    label->setText(QStringLiteral("Исследование конкурентов и подготовка отчёта"));
    for (const int width : { 90, 240, 600 })
        EXPECT_EQ(label->heightForWidth(width), label->QLabel::heightForWidth(width)) << width;
    EXPECT_EQ(label->sizeHint(), label->QLabel::sizeHint());
}

TEST(Components, SwitchSlidesWhenClickedAndSetsQuietlyFromCode)
{
    DesignFixture fixture;
    const QuorvelPalette &tokens = QuorvelPalette::light();
    auto *toggle = new QuorvelSwitch(QStringLiteral("Панель в браузере"), fixture.window.get());
    toggle->resize(toggle->sizeHint());
    const QPoint track(toggle->width() / 2, 3);
    EXPECT_TRUE(near(paintedOver(toggle, tokens.backgroundPrimary).pixelColor(track), tokens.backgroundTertiary));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_TRUE(settled(toggle));
    EXPECT_TRUE(near(paintedOver(toggle, tokens.backgroundPrimary).pixelColor(track), tokens.backgroundInverse));
    toggle->setChecked(false);
    EXPECT_TRUE(near(paintedOver(toggle, tokens.backgroundPrimary).pixelColor(track), tokens.backgroundTertiary));
}

} // namespace

namespace {

// A switch has no room around it: its keyboard ring runs inside the track, and a click leaves none.
TEST(Components, SwitchesShowKeyboardFocusInsideTheirTrack)
{
    DesignFixture fixture;
    fixture.window->show();
    fixture.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    const QuorvelPalette &tokens = QuorvelPalette::light();
    auto *toggle = new QuorvelSwitch(QStringLiteral("Панель в браузере"), fixture.window.get());
    toggle->resize(toggle->sizeHint());
    toggle->show();
    const QPoint ring(toggle->width() / 2, 1);
    const QColor rest = paintedOver(toggle, tokens.backgroundPrimary).pixelColor(ring);
    toggle->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(toggle->hasFocus());
    EXPECT_EQ(paintedOver(toggle, tokens.backgroundPrimary).pixelColor(ring), rest);
    toggle->clearFocus();
    toggle->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(near(paintedOver(toggle, tokens.backgroundPrimary).pixelColor(ring), tokens.textPrimary, 20));
}

// Icon buttons say when they cannot act (a tab's disabled remove button) and when they have the
// keyboard; focus from a click, or the focus a window hands its first button at launch, shows no ring.
TEST(Components, IconButtonsShowWhenDisabledAndWhenFocusedFromTheKeyboard)
{
    DesignFixture fixture;
    fixture.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.window.get()));
    fixture.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    const QuorvelPalette &tokens = QuorvelPalette::light();
    const QColor ground = tokens.backgroundPrimary;
    QWidget *buttons[] = {
        new IconButton(QStringLiteral("trash"), QStringLiteral("Удалить"), fixture.window.get()),
    };
    for (QWidget *button : buttons) {
        SCOPED_TRACE(button->metaObject()->className());
        button->resize(button->sizeHint());
        button->show();
        const QImage enabled = paintedOver(button, ground);
        button->setEnabled(false);
        const QImage disabled = paintedOver(button, ground);
        // The darkest ink (the primary fill, the symbol) fades towards the light ground.
        EXPECT_GT(darkestGrey(disabled, button->rect()), darkestGrey(enabled, button->rect()) + 40);
        button->setEnabled(true);

        const QPoint edge(button->width() / 2, 1);
        for (const Qt::FocusReason reason : { Qt::ActiveWindowFocusReason, Qt::MouseFocusReason }) {
            button->setFocus(reason);
            ASSERT_TRUE(button->hasFocus());
            EXPECT_TRUE(near(paintedOver(button, ground).pixelColor(edge), enabled.pixelColor(edge), 3)) << reason;
            button->clearFocus();
        }
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        const QImage focused = paintedOver(button, ground);
        EXPECT_TRUE(near(focused.pixelColor(edge), tokens.textSecondary, 30));
        EXPECT_FALSE(near(focused.pixelColor(edge), enabled.pixelColor(edge), 10));
    }
}

} // namespace
