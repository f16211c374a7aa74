/*
 * Checks the aurora gradient as bare pixels and then as the fill of a card. The first test paints
 * it through one helper into transparent images and compares these whole. The second builds a card
 * holding a label and an inner card in the dark appearance, lays it out, and reads colours back
 * from its rendering, so the layout has to run before any geometry is used.
 */
#include "DesignFixture.h"

#include "ui/design/QuorvelAurora.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>

using namespace Quorvel;

namespace {

// The image starts fully transparent, so an intensity that paints nothing compares equal to a
// blank one of the same size and format.
QImage gradient(qreal intensity)
{
    QImage image(300, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QuorvelAuroraGradient::paint(painter, image.rect(), intensity);
    return image;
}

TEST(Aurora, IntensityIsClampedToZeroToOne)
{
    EXPECT_EQ(gradient(1.4), gradient(1.0));
    QImage nothing(300, 120, QImage::Format_ARGB32_Premultiplied);
    nothing.fill(Qt::transparent);
    EXPECT_EQ(gradient(-0.2), nothing);
    EXPECT_NE(gradient(0.5), gradient(1.0));
    // Opaque at full intensity.
    EXPECT_EQ(gradient(1.0).pixelColor(150, 60).alpha(), 255);
}

TEST(Aurora, ContentStaysNearBlackOnAuroraFillsInDarkAppearance)
{
    DesignFixture fixture;
    fixture.set(QStringLiteral("Dark"), QStringLiteral("compact"));
    auto *card = new AuroraSurfaceCard(20, fixture.window.get());
    auto *label
        = new TokenLabel(QStringLiteral("ЖЖЖ"), QuorvelType::sans(22, QFont::DemiBold), TokenLabel::Colour::inherited);
    // It has no parent yet; adding it to the card's layout gives it one, and with that the
    // surroundings its fill depends on.
    auto *inner = new SurfaceCard(10);
    card->contentLayout()->addWidget(label);
    card->contentLayout()->addWidget(inner);
    card->resize(320, 160);
    card->contentLayout()->activate();
    // The compact density scales the padding of 20 by 0.84 to 16.8. Margins are whole pixels,
    // hence the tolerance of a half.
    EXPECT_NEAR(card->contentLayout()->contentsMargins().left(), 16.8, 0.5);

    const QImage image = rendered(card);
    int darkest = 255;
    const QRect text = label->geometry();
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    }
    EXPECT_LT(darkest, 40);

    // The inner card fills with translucent white (not the dark card fill): over black it shows grey.
    QImage overBlack(inner->size(), QImage::Format_ARGB32_Premultiplied);
    // The ground must be opaque, because the card's fill is translucent and its colour can only be
    // judged once mixed with a known one.
    overBlack.fill(QuorvelPalette::dark().textInverse);
    inner->render(&overBlack, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(near(overBlack.pixelColor(inner->width() / 2, inner->height() / 2),
        over(QuorvelPalette::aurora().backgroundSecondary, QuorvelPalette::dark().textInverse)));
}

} // namespace
