#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

namespace Quorvel {

// The screens name symbols in one vocabulary ("tray", "bolt.fill", …); this table says which
// glyph of the compiled-in icon set draws each, and in which of its weights.
class SymbolCatalog {
public:
    enum class Style { regular, bold, fill };

    // The compiled-in table.
    static const SymbolCatalog &shared();
    // A table read from a file of "name<TAB>glyph" rows under a glyph root that holds
    // regular/, bold/ and fill/ folders.
    SymbolCatalog(const QString &tablePath, const QString &glyphRoot);

    bool contains(const QString &name) const { return m_glyphs.contains(name); }
    QStringList names() const;
    // The glyph drawn for a name ("circle-dashed" for a name the table lacks).
    QString glyph(const QString &name) const;

    // ".fill" names take the filled glyph, semibold and heavier the bold one, the rest regular.
    static Style style(const QString &name, QFont::Weight weight);
    // The SVG file that draws name at weight; a name the table lacks draws the fallback glyph.
    QString resourcePath(const QString &name, QFont::Weight weight) const;

    static QString fallbackGlyph() { return QStringLiteral("circle-dashed"); }

private:
    QString m_glyphRoot;
    QHash<QString, QString> m_glyphs;
};

} // namespace Quorvel
