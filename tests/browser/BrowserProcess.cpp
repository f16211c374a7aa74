/*
 * Turns a browser's JSON answers into window and tab records and holds helpers that its concrete
 * drivers share. An answer that is absent or wrongly shaped becomes nullopt, so a caller can tell
 * it from an empty list.
 */
#include "BrowserProcess.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace QuorvelTest {

namespace {

// A key that is missing or of another type gives 0, an empty text or false, so a partial object
// still yields a tab.
ShownTab tabFrom(const QJsonObject &object)
{
    ShownTab tab;
    tab.id = object.value(QStringLiteral("id")).toInt();
    tab.url = object.value(QStringLiteral("url")).toString();
    tab.title = object.value(QStringLiteral("title")).toString();
    tab.status = object.value(QStringLiteral("status")).toString();
    tab.pinned = object.value(QStringLiteral("pinned")).toBool();
    tab.discarded = object.value(QStringLiteral("discarded")).toBool();
    tab.active = object.value(QStringLiteral("active")).toBool();
    return tab;
}

} // namespace

QStringList ShownWindow::urls() const
{
    QStringList list;
    for (const ShownTab &tab : tabs)
        list.append(tab.url);
    return list;
}

std::optional<ShownTab> ShownWindow::activeTab() const
{
    for (const ShownTab &tab : tabs) {
        if (tab.active)
            return tab;
    }
    return std::nullopt;
}

// A null journal turns into an empty object and counts as 0, while no answer, an array or a text
// gives nullopt.
std::optional<int> BrowserProcess::openTransactions()
{
    const std::optional<QJsonValue> journal = stored(QStringLiteral("journal"));
    if (!journal || !(journal->isObject() || journal->isNull()))
        return std::nullopt;
    return int(journal->toObject().size());
}

// An element that is not an object is kept, as a window with id 0 and no tabs.
std::optional<QList<ShownWindow>> BrowserProcess::windowsFrom(const std::optional<QJsonValue> &value)
{
    if (!value || !value->isArray())
        return std::nullopt;
    QList<ShownWindow> list;
    for (const QJsonValue &each : value->toArray()) {
        const QJsonObject object = each.toObject();
        ShownWindow window;
        window.id = object.value(QStringLiteral("id")).toInt();
        window.focused = object.value(QStringLiteral("focused")).toBool();
        for (const QJsonValue &tab : object.value(QStringLiteral("tabs")).toArray())
            window.tabs.append(tabFrom(tab.toObject()));
        list.append(window);
    }
    return list;
}

// QJsonDocument wraps only arrays and objects, so the text travels in an array whose brackets are
// then cut: a"b becomes ["a\"b"], then "a\"b".
QString BrowserProcess::literal(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QString BrowserProcess::shippedExtension(const QString &folder)
{
    const QString bin = QFileInfo(builtProgram(QStringLiteral("Quorvel"))).absolutePath();
    // From /b/bin this gives /b/share/quorvel/ plus the folder; cleanPath works on the text alone
    // and does not check that the folder exists.
    return QDir::cleanPath(bin + QStringLiteral("/../share/quorvel/") + folder);
}

} // namespace QuorvelTest
