#include "model/BoundedText.h"

#include <QTextBoundaryFinder>

namespace Quorvel {

namespace {

// Where a cut at or before `at` keeps every grapheme whole. Only the characters around the cut
// decide that, so the finder sees a short start of the text instead of all of it.
qsizetype graphemeCut(const QString &text, qsizetype at)
{
    if (at <= 0)
        return 0;
    if (at >= text.size())
        return text.size();
    constexpr qsizetype lookahead = 16;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(text).left(at + lookahead));
    finder.setPosition(at);
    if (finder.isAtBoundary())
        return at;
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous > 0)
        return previous;
    // One grapheme longer than the whole room (a base under thousands of marks): cut inside it,
    // but never between the halves of a surrogate pair.
    return text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate() ? at - 1 : at;
}

} // namespace

QString boundedText(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    if (maxChars <= 0)
        return {};
    return text.left(graphemeCut(text, maxChars - 1)) + QChar(0x2026);
}

QString limitedText(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    return text.left(graphemeCut(text, maxChars));
}

} // namespace Quorvel
