/*
 * Reads a table of symbol names and glyph names into a hash, then builds SVG paths from it.
 * resourcePath() joins the glyph root, the folder for the style and the glyph's name.
 */
#include "ui/design/assets/SymbolCatalog.h"

#include <QFile>

#include <algorithm>

namespace Quorvel {

const SymbolCatalog &SymbolCatalog::shared()
{
    static const SymbolCatalog catalog(QStringLiteral(":/Symbols/symbols.tsv"), QStringLiteral(":/Symbols"));
    return catalog;
}

SymbolCatalog::SymbolCatalog(const QString &tablePath, const QString &glyphRoot)
    : m_glyphRoot(glyphRoot)
{
    QFile table(tablePath);
    // Without a readable table the hash stays empty and each name draws the fallback glyph.
    if (!table.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &rawLine : table.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList columns = line.split(QLatin1Char('\t'));
        // A repeated name takes its last row. Trimming also drops a trailing tab, so a row with an
        // empty glyph has one column and is skipped.
        if (columns.size() == 2)
            m_glyphs.insert(columns[0], columns[1]);
    }
}

QStringList SymbolCatalog::names() const
{
    QStringList result = m_glyphs.keys();
    std::sort(result.begin(), result.end());
    return result;
}

QString SymbolCatalog::glyph(const QString &name) const
{
    return m_glyphs.value(name, fallbackGlyph());
}

SymbolCatalog::Style SymbolCatalog::style(const QString &name, QFont::Weight weight)
{
    // The suffix outranks the weight: "bolt.fill" in bold still takes the filled style.
    if (name.endsWith(QLatin1String(".fill")))
        return Style::fill;
    return weight >= QFont::DemiBold ? Style::bold : Style::regular;
}

QString SymbolCatalog::resourcePath(const QString &name, QFont::Weight weight) const
{
    // Indexed by Style, so the order must match the enumerators.
    static const char *const folders[] = { "regular", "bold", "fill" };
    const QString folder = QLatin1String(folders[static_cast<int>(style(name, weight))]);
    return m_glyphRoot + QLatin1Char('/') + folder + QLatin1Char('/') + glyph(name) + QLatin1String(".svg");
}

} // namespace Quorvel
