/*
 * Prepares script source in two independent steps: escaping a value for a quoted string, and
 * filling a template, which inserts values verbatim and so needs any escaping done beforehand.
 */
#include "AppleScriptText.h"

namespace Quorvel {

QString appleScriptEscaped(const QString &text)
{
    QString escaped = text;
    // Backslashes go first; in the other order the backslash added before a quote would itself be
    // doubled, and the quote would end the string.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return escaped;
}

QString fillScriptTemplate(QStringView scriptTemplate, std::initializer_list<std::pair<QStringView, QString>> values)
{
    QString result;
    result.reserve(scriptTemplate.size());
    qsizetype position = 0;
    while (position < scriptTemplate.size()) {
        const qsizetype open = scriptTemplate.indexOf(u"[[", position);
        if (open < 0)
            break;
        const qsizetype close = scriptTemplate.indexOf(u"]]", open + 2);
        if (close < 0)
            break;
        const QStringView name = scriptTemplate.mid(open + 2, close - open - 2);
        const QString *value = nullptr;
        for (const auto &entry : values) {
            // The loop does not stop at a match, so for a repeated name the last entry wins.
            if (entry.first == name)
                value = &entry.second;
        }
        result += scriptTemplate.mid(position, open - position);
        if (value)
            result += *value;
        else
            result += scriptTemplate.mid(open, close + 2 - open);
        position = close + 2;
    }
    result += scriptTemplate.mid(position);
    return result;
}

} // namespace Quorvel
