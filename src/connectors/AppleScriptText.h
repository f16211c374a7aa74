#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <utility>

namespace Quorvel {

// A text placed between the double quotes of a script: each backslash doubled, then each double
// quote preceded by a backslash, so that ids and addresses holding either are still matched exactly.
QString appleScriptEscaped(const QString &text);

// Replaces each "[[name]]" of a script template by its value in one pass, so that a value which
// itself looks like a placeholder is left alone. Names without a value stay as they are.
QString fillScriptTemplate(QStringView scriptTemplate, std::initializer_list<std::pair<QStringView, QString>> values);

} // namespace Quorvel
