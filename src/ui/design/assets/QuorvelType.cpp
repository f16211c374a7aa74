/*
 * Builds the QFont objects for the sans, system and monospaced typefaces. sans() first narrows the
 * requested weight with faceWeight(), and face() then fills in the font; system() starts from the
 * desktop's font and keeps the weight as given.
 */
#include "ui/design/assets/QuorvelType.h"

#include <QFontDatabase>
#include <QStringList>
#include <QtMath>

namespace Quorvel::QuorvelType {

namespace {

QFont face(const QString &family, qreal size, QFont::Weight weight)
{
    QFont font(family);
    font.setFamilies(QStringList { family });
    // Qt accepts only pixel sizes above zero: 12.6 becomes 13, while 0.3 rounds to 0 and is raised
    // to 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferQuality);
    return font;
}

} // namespace

QFont::Weight faceWeight(QFont::Weight weight)
{
    if (weight >= QFont::DemiBold)
        return QFont::DemiBold;
    if (weight == QFont::Medium)
        return QFont::Medium;
    return QFont::Normal;
}

QFont sans(qreal size, QFont::Weight weight)
{
    return face(QStringLiteral("Geist"), size, faceWeight(weight));
}

QFont system(qreal size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferQuality);
    return font;
}

QFont mono(qreal size)
{
    return face(QStringLiteral("Geist Mono"), size, QFont::Normal);
}

} // namespace Quorvel::QuorvelType
