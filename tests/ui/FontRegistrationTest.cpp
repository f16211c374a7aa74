/*
 * Checks that the bundled Geist fonts are drawn from their real face files, and that registering
 * fonts from a folder carries on past a damaged file. The first test paints one sample string
 * twice, through a QFont and through a QRawFont built from the file, then compares the total
 * darkness of the two pictures. The second fills a temporary folder, captures the log with a
 * message handler, and compares the returned paths and the messages with exact lists.
 */
#include "ui/design/assets/FontRegistration.h"
#include "ui/design/assets/QuorvelType.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>

using namespace Quorvel;

namespace {

// A Qt message handler is a plain function pointer and cannot capture a local list, so the
// messages have to pass through a global.
QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The category goes in front of the text, so one string comparison checks both.
    g_messages.append(QString::fromLatin1(context.category) + QLatin1Char(' ') + message);
}

const QString sample = QStringLiteral("Режимы Quorvel 0123");

QImage canvas()
{
    QImage image(260, 40, QImage::Format_ARGB32_Premultiplied);
    // qGray ignores alpha, so on a transparent canvas ink() would count every empty pixel as
    // black.
    image.fill(Qt::white);
    return image;
}

QImage drawnWithFont(const QFont &font)
{
    QImage image = canvas();
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(4, 28), sample);
    return image;
}

// The face file itself, drawn without the font matcher: what a real, unsynthesised face looks like.
QImage drawnFromFile(const QString &path, int pixelSize, QFont::HintingPreference hinting)
{
    QFile file(path);
    // ASSERT_TRUE needs a function returning void, so a file that does not open is recorded here
    // and the drawing goes on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QRawFont raw(file.readAll(), pixelSize, hinting);
    QGlyphRun run;
    run.setRawFont(raw);
    const QList<quint32> indexes = raw.glyphIndexesForString(sample);
    run.setGlyphIndexes(indexes);
    // These are advances at first; the loop turns them into baseline positions in place. Advances
    // of 8, 9 and 7 become x values of 4, 12 and 21. Each advance must be read before its entry is
    // overwritten. The start at (4, 28) matches drawnWithFont.
    QList<QPointF> positions = raw.advancesForGlyphIndexes(indexes);
    qreal x = 4;
    for (QPointF &position : positions) {
        const qreal advance = position.x();
        position = QPointF(x, 28);
        x += advance;
    }
    run.setPositions(positions);
    QImage image = canvas();
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawGlyphRun(QPointF(0, 0), run);
    return image;
}

// Adds up the darkness of all pixels: white adds 0, black 255, and a grey of 55 adds 200. Being a
// total, it barely reacts to small shifts in glyph position.
double ink(const QImage &image)
{
    double total = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            total += 255 - qGray(image.pixel(x, y));
    }
    return total;
}

TEST(Fonts, EveryWeightLandsOnARealGeistFace)
{
    QuorvelFontRegistration::registerBundledFonts();
    const struct {
        QFont::Weight requested;
        QString style;
        QString file;
    } cases[] = {
        { QFont::Bold, QStringLiteral("SemiBold"), QStringLiteral(":/Fonts/Geist-SemiBold.ttf") },
        { QFont::Black, QStringLiteral("SemiBold"), QStringLiteral(":/Fonts/Geist-SemiBold.ttf") },
        { QFont::DemiBold, QStringLiteral("SemiBold"), QStringLiteral(":/Fonts/Geist-SemiBold.ttf") },
        { QFont::Medium, QStringLiteral("Medium"), QStringLiteral(":/Fonts/Geist-Medium.ttf") },
        { QFont::Normal, QStringLiteral("Regular"), QStringLiteral(":/Fonts/Geist-Regular.ttf") },
        { QFont::Light, QStringLiteral("Regular"), QStringLiteral(":/Fonts/Geist-Regular.ttf") },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.requested);
        const QFont font = QuorvelType::sans(14, each.requested);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QStringLiteral("Geist"));
        EXPECT_EQ(info.styleName(), each.style);
        EXPECT_EQ(info.pixelSize(), 14);
        // Asking for exactly the face's weight is what keeps Qt from thickening it.
        EXPECT_EQ(info.weight(), font.weight());
        // A thickened face carries visibly more ink than the file it came from.
        const double drawn = ink(drawnWithFont(font));
        // The hinting is taken from the font under test, since different hinting alone could
        // change the amount of ink.
        const double real = ink(drawnFromFile(each.file, 14, font.hintingPreference()));
        // A ratio of 1.03 passes and 1.05 fails. An empty picture from the file fails too, because
        // the division then gives infinity or NaN.
        EXPECT_NEAR(drawn / real, 1.0, 0.04);
    }
    const QFontInfo mono(QuorvelType::mono(13));
    EXPECT_EQ(mono.family(), QStringLiteral("Geist Mono"));
    EXPECT_TRUE(mono.fixedPitch());
}

TEST(Fonts, ARefusedFileIsLoggedAndTheOthersStillRegister)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Fonts")));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(":/Fonts/Geist-Regular.ttf"), root.filePath(QStringLiteral("Fonts/Geist-Regular.ttf"))));
    // The same face at the top level as well: another path, so it is handed over too.
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(":/Fonts/Geist-Regular.ttf"), root.filePath(QStringLiteral("Geist-Regular.ttf"))));
    QFile corrupt(root.filePath(QStringLiteral("Fonts/Geist-Medium.ttf")));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // The file can be opened and read but is not a font.
    corrupt.write(QByteArray(4096, 'x'));
    corrupt.close();
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(":/Fonts/GeistMono-Regular.ttf"), root.filePath(QStringLiteral("Fonts/GeistMono-Regular.ttf"))));

    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    // The root twice: a path already handed over is not handed over again.
    const QStringList handedOver
        = QuorvelFontRegistration::registerBundledFonts({ root.path(), root.path() + QLatin1Char('/') });
    // Restored before the checks, so that only messages from the registration are compared.
    qInstallMessageHandler(previous);

    // The returned paths have symbolic links resolved, and the temporary folder may itself lie
    // behind one.
    const QString base = QDir(root.path()).canonicalPath();
    // The order counts, and the damaged file is listed as well: being handed over means it was
    // tried, not accepted.
    EXPECT_EQ(handedOver,
        QStringList({ base + QStringLiteral("/Fonts/Geist-Regular.ttf"), base + QStringLiteral("/Geist-Regular.ttf"),
            base + QStringLiteral("/Fonts/Geist-Medium.ttf"), base + QStringLiteral("/Fonts/GeistMono-Regular.ttf") }));
    EXPECT_EQ(g_messages,
        QStringList({ QStringLiteral("quorvel.fonts Не удалось зарегистрировать Geist-Medium: неизвестная ошибка") }));
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("Geist")));
    EXPECT_TRUE(families.contains(QStringLiteral("Geist Mono")));
}

} // namespace
