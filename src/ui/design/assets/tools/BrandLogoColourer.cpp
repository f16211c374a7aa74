// Build step: copies each logo of the table, painted in the brand colour that the icon package's
// data file gives for its slug, to <output folder>/<service id>.svg.
//
// usage: quorvel_brand_logo_colourer <data json> <icons folder> <table> <output folder>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Returns the exit status, so main() can report and stop in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// ok tells an unreadable file from an empty one, as both give empty bytes.
QByteArray readAll(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name plus the four parameters.
    if (args.size() != 5)
        return fail(QStringLiteral("usage: %1 <data json> <icons folder> <table> <output folder>").arg(args.value(0)));

    bool ok = false;
    const QByteArray data = readAll(args[1], &ok);
    if (!ok)
        return fail(QStringLiteral("cannot read %1").arg(args[1]));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // A parse failure gives a null document, which is not an array either, so this one test covers
    // both cases.
    if (!document.isArray())
        return fail(QStringLiteral("%1: %2").arg(args[1], parseError.errorString()));
    QHash<QString, QString> hexBySlug;
    for (const QJsonValue &entry : document.array()) {
        const QJsonObject icon = entry.toObject();
        // Missing fields become empty strings here; they matter only if a table row asks for that
        // slug.
        hexBySlug.insert(icon.value(QLatin1String("slug")).toString(), icon.value(QLatin1String("hex")).toString());
    }

    const QByteArray table = readAll(args[3], &ok);
    if (!ok)
        return fail(QStringLiteral("cannot read %1").arg(args[3]));
    QDir().mkpath(args[4]);
    static const QRegularExpression hexPattern(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    for (const QByteArray &rawLine : table.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList columns = line.split(QLatin1Char('\t'));
        // Any bad row ends the run with an error, but logos written for earlier rows stay in the
        // output folder.
        if (columns.size() != 2)
            return fail(QStringLiteral("bad table row: %1").arg(line));
        const QString &service = columns[0];
        const QString &slug = columns[1];
        const QString hex = hexBySlug.value(slug);
        // An unknown slug gives an empty string, which fails the pattern just as a malformed
        // colour does.
        if (!hexPattern.match(hex).hasMatch())
            return fail(QStringLiteral("no colour for %1").arg(slug));
        QByteArray svg = readAll(args[2] + QLatin1Char('/') + slug + QLatin1String(".svg"), &ok);
        // The edit below overwrites exactly these five opening bytes, so a file that begins
        // otherwise, say with an XML declaration, is refused.
        if (!ok || !svg.startsWith("<svg "))
            return fail(QStringLiteral("no logo for %1").arg(slug));
        // For hex 1A2B3C the root element gains a fill of #1A2B3C ahead of its other attributes;
        // shapes without a fill of their own inherit it.
        svg.replace(0, 5, QByteArray("<svg fill=\"#" + hex.toLatin1() + "\" "));
        // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier logo
        // as it was.
        QSaveFile out(args[4] + QLatin1Char('/') + service + QLatin1String(".svg"));
        if (!out.open(QIODevice::WriteOnly) || out.write(svg) != svg.size() || !out.commit())
            return fail(QStringLiteral("cannot write %1").arg(out.fileName()));
    }
    return 0;
}
