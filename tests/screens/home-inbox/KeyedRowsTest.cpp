#include "ui/screens/common/KeyedRows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

using namespace Quorvel;

namespace {

// A row that says which key it shows.
class KeyRow : public QWidget {
public:
    QString key;
};

struct KeyedList {
    QWidget parent;
    QVBoxLayout *layout = new QVBoxLayout(&parent);
    KeyedRows<QString, KeyRow, QVBoxLayout> rows { layout, [] { return new KeyRow; } };

    KeyedList() { parent.show(); }

    // The layout shows new rows when control is back in the event loop.
    void sync(const QList<QString> &keys)
    {
        rows.sync(keys, [&](KeyRow *row, qsizetype at) { row->key = keys[at]; });
        QCoreApplication::processEvents();
    }

    QList<QWidget *> layoutOrder() const
    {
        QList<QWidget *> order;
        for (int at = 0; at < layout->count(); ++at)
            order.append(layout->itemAt(at)->widget());
        return order;
    }

    QList<QLayoutItem *> layoutItems() const
    {
        QList<QLayoutItem *> items;
        for (int at = 0; at < layout->count(); ++at)
            items.append(layout->itemAt(at));
        return items;
    }
};

} // namespace

TEST(KeyedRows, LongestAscendingRun)
{
    const struct {
        QList<qsizetype> values;
        qsizetype length;
    } cases[] = {
        { {}, 0 },
        { { 0, 1, 2, 3 }, 4 },
        { { 3, 2, 1, 0 }, 1 },
        { { 1, 2, 3, 0 }, 3 }, // the first row moved to the end
        { { 3, 0, 1, 2 }, 3 }, // the last row moved to the top
        { { -1, 0, -1, 1, 2, -1 }, 3 }, // new rows never count
        { { 2, 0, 3, 1, 4 }, 3 },
    };
    for (const auto &each : cases) {
        const QList<qsizetype> run = longestAscendingRun(each.values);
        ASSERT_EQ(run.size(), each.length);
        for (qsizetype at = 1; at < run.size(); ++at) {
            EXPECT_LT(run[at - 1], run[at]);
            EXPECT_LT(each.values[run[at - 1]], each.values[run[at]]);
        }
        for (const qsizetype at : run)
            EXPECT_GE(each.values[at], 0);
    }
}

// Random changes of a list, keys repeated among them: after each the layout holds one widget per
// occurrence in the keys' order, and the occurrences that stayed kept their widgets.
TEST(KeyedRows, FollowsAnyChangeOfTheKeysKeepingTheWidgetsOfThoseThatStay)
{
    KeyedList list;
    QRandomGenerator random(29);
    QList<QString> keys;
    for (int index = 0; index < 30; ++index)
        keys.append(QString::number(index));
    keys.append(QStringLiteral("3"));
    list.sync(keys);
    int next = 100;
    for (int round = 0; round < 200; ++round) {
        std::map<std::pair<QString, int>, QPointer<QWidget>> before;
        QHash<QString, int> seen;
        for (QWidget *widget : list.rows.widgets()) {
            const QString key = static_cast<KeyRow *>(widget)->key;
            before[{ key, seen[key]++ }] = widget;
        }
        QList<QString> changed = keys;
        for (int step = int(random.bounded(4)); step >= 0; --step) {
            switch (random.bounded(4)) {
            case 0:
                if (!changed.isEmpty())
                    changed.removeAt(random.bounded(int(changed.size())));
                break;
            case 1:
                changed.insert(random.bounded(int(changed.size()) + 1), QString::number(next++));
                break;
            case 2:
                if (!changed.isEmpty())
                    changed.move(random.bounded(int(changed.size())), random.bounded(int(changed.size())));
                break;
            default:
                if (!changed.isEmpty())
                    changed.insert(
                        random.bounded(int(changed.size()) + 1), changed[random.bounded(int(changed.size()))]);
                break;
            }
        }
        keys = changed;
        list.sync(keys);

        ASSERT_EQ(list.layoutOrder(), QList<QWidget *>(list.rows.widgets().cbegin(), list.rows.widgets().cend()));
        seen.clear();
        for (qsizetype at = 0; at < keys.size(); ++at) {
            auto *row = static_cast<KeyRow *>(list.rows.widgets()[at]);
            ASSERT_EQ(row->key, keys[at]);
            ASSERT_TRUE(row->isVisible());
            const auto kept = before.find({ keys[at], seen[keys[at]]++ });
            if (kept != before.end()) {
                ASSERT_EQ(kept->second.data(), row) << "round " << round << " key " << keys[at].toStdString();
            }
        }
    }
}

// One row coming, going or moving among many moves that row alone in the layout.
TEST(KeyedRows, OneChangeAmongManyRowsMovesOneRow)
{
    KeyedList list;
    QList<QString> keys;
    for (int index = 0; index < 1000; ++index)
        keys.append(QString::number(index));
    list.sync(keys);
    const struct {
        const char *name;
        std::function<void(QList<QString> &)> change;
    } cases[] = {
        { "first row to the end", [](QList<QString> &k) { k.move(0, k.size() - 1); } },
        { "last row to the top", [](QList<QString> &k) { k.move(k.size() - 1, 0); } },
        { "a new row at the top", [](QList<QString> &k) { k.prepend(QStringLiteral("new")); } },
        { "the first row goes", [](QList<QString> &k) { k.removeFirst(); } },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const QList<QLayoutItem *> before = list.layoutItems();
        each.change(keys);
        list.sync(keys);
        const QList<QLayoutItem *> after = list.layoutItems();
        const QSet<QLayoutItem *> kept(before.cbegin(), before.cend());
        EXPECT_LE(
            std::count_if(after.cbegin(), after.cend(), [&](QLayoutItem *item) { return !kept.contains(item); }), 1);
        ASSERT_EQ(list.layoutOrder(), QList<QWidget *>(list.rows.widgets().cbegin(), list.rows.widgets().cend()));
    }
}

// A row whose menu is open when its key leaves waits for the menu to close: the menu's action
// returns into it.
TEST(KeyedRows, ARowWithAnOpenMenuGoesOnceTheMenuHasClosed)
{
    KeyedList list;
    list.sync({ QStringLiteral("a"), QStringLiteral("b") });
    QPointer<QWidget> row = list.rows.widgets().front();
    auto *menu = new QMenu(row);
    menu->addAction(QStringLiteral("Действие"));
    bool stillThere = false;
    QTimer::singleShot(0, [&] {
        list.sync({ QStringLiteral("b") });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        stillThere = !row.isNull() && !row->isVisible();
        menu->close();
    });
    menu->exec(QPoint(10, 10));
    EXPECT_TRUE(stillThere);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(row.isNull());
    EXPECT_EQ(list.layout->count(), 1);
}
