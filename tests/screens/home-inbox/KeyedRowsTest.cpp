#include "ui/screens/common/KeyedRows.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <memory>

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

// A row of a list in view through a scroll area: one button, the item it shows, and how many times
// what it shows changed.
class ItemRow : public QWidget {
public:
    ItemRow()
        : button(new QPushButton(this))
    {
        setFixedHeight(30);
        button->setGeometry(4, 4, 60, 22);
    }

    void present(const QString &shown)
    {
        if (shown == item)
            return;
        item = shown;
        button->setText(shown);
        ++changes;
    }

    QPushButton *button;
    QString item;
    int changes = 0;
};

// A thousand keys in a list 300 pixels high: ten rows in view.
struct WindowedList {
    QScrollArea area;
    QList<QString> keys;
    QHash<QString, QString> items;
    int made = 0;
    WindowedRows<QString, ItemRow> *rows = new WindowedRows<QString, ItemRow>(
        [this] {
            ++made;
            return new ItemRow;
        },
        [this](ItemRow *row, qsizetype index) { row->present(items.value(keys[index])); });

    explicit WindowedList(int count = 1000)
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(rows);
        column->addStretch();
        area.setWidget(page);
        area.setWidgetResizable(true);
        area.resize(400, 300);
        for (int index = 0; index < count; ++index) {
            keys.append(QStringLiteral("k%1").arg(index));
            items.insert(keys.back(), QStringLiteral("item %1").arg(index));
        }
        rows->setKeys(keys);
        area.show();
        QCoreApplication::processEvents();
        // The window puts the keyboard on its first control as it shows: no row holds it yet.
        if (QWidget *focus = area.focusWidget())
            focus->clearFocus();
    }

    // The list goes before the keys and items its rows read.
    ~WindowedList() { delete area.takeWidget(); }

    int screenful() const { return area.viewport()->height() / 30 + 2 * RowWindow::overscan + 2; }

    void scrollTo(int value)
    {
        area.verticalScrollBar()->setValue(value);
        QCoreApplication::processEvents();
    }

    // The rows made, each where its key is and showing its item.
    void expectRowsInPlace() const
    {
        for (ItemRow *row : rows->widgets()) {
            const qsizetype index = keys.indexOf(row->item.mid(5).prepend(QLatin1Char('k')));
            ASSERT_GE(index, 0) << row->item.toStdString();
            EXPECT_EQ(row->y(), index * 30);
            EXPECT_TRUE(row->isVisible());
            EXPECT_EQ(rows->widget(keys[index]), row);
        }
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

// A thousand keys make a screenful of rows, the list as tall as all of them; scrolling hands the
// rows that leave the view to the keys that come in, so the rows in view show their own items and
// no row is made anew.
TEST(KeyedRows, AWindowMakesRowsOnlyForTheKeysInViewAndHandsThemOverAsItScrolls)
{
    WindowedList list;
    EXPECT_EQ(list.rows->height(), 1000 * 30);
    EXPECT_LE(list.rows->widgets().size(), list.screenful());
    ASSERT_FALSE(list.rows->widgets().isEmpty());
    EXPECT_EQ(list.rows->widgets().front()->item, QStringLiteral("item 0"));
    list.expectRowsInPlace();

    for (const int value : { 15 * 30, 500 * 30 + 7, list.area.verticalScrollBar()->maximum(), 0 }) {
        SCOPED_TRACE(value);
        list.scrollTo(value);
        EXPECT_LE(list.rows->widgets().size(), list.screenful());
        list.expectRowsInPlace();
        // The row at the top of the view is made.
        EXPECT_TRUE(list.rows->widget(list.keys[value / 30]));
    }
    EXPECT_EQ(list.rows->widgets().back()->item, QStringLiteral("item %1").arg(list.rows->widgets().size() - 1));
    // Four screens shown, one screenful of rows ever made.
    EXPECT_LE(list.made, list.screenful());
}

// The row holding the keyboard stays made and keeps its key while the view is far away; the keys
// around it get rows as ever.
TEST(KeyedRows, TheFocusedRowStaysMadeWhereverTheViewGoes)
{
    WindowedList list;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list.area));
    QPointer<ItemRow> first = list.rows->widget(QStringLiteral("k2"));
    ASSERT_TRUE(first);
    first->button->setFocus(Qt::TabFocusReason);
    list.scrollTo(list.area.verticalScrollBar()->maximum());
    ASSERT_TRUE(first);
    EXPECT_EQ(list.rows->widget(QStringLiteral("k2")), first.data());
    EXPECT_EQ(first->item, QStringLiteral("item 2"));
    EXPECT_EQ(QApplication::focusWidget(), first->button);
    EXPECT_LE(list.rows->widgets().size(), list.screenful() + 1);
    list.expectRowsInPlace();

    // Let go, it is handed over like any other.
    first->button->clearFocus();
    list.scrollTo(list.area.verticalScrollBar()->maximum() - 30);
    EXPECT_FALSE(list.rows->widget(QStringLiteral("k2")));
    EXPECT_LE(list.rows->widgets().size(), list.screenful());
}

// Tab from the last row made goes on to the next key's row, made and scrolled into view;
// Shift+Tab comes back.
TEST(KeyedRows, TabWalksOnPastTheRowsMade)
{
    WindowedList list;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list.area));
    ItemRow *last = list.rows->widgets().back();
    const qsizetype index = list.keys.indexOf(QStringLiteral("k") + last->item.mid(5));
    last->button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(last->button, Qt::Key_Tab);
    ItemRow *next = list.rows->widget(list.keys[index + 1]);
    ASSERT_TRUE(next);
    EXPECT_EQ(QApplication::focusWidget(), next->button);
    EXPECT_TRUE(QRect(QPoint(), list.area.viewport()->size())
                    .contains(next->button->mapTo(list.area.viewport(), QPoint(2, 2))));
    QTest::keyClick(next->button, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), list.rows->widget(list.keys[index])->button);
}

// A publication changes only the rows whose item changed; rows that stay keep their widgets, and
// a key that comes or goes in view moves the rows after it to their new places.
TEST(KeyedRows, APublicationChangesOnlyTheRowsWhoseItemChanged)
{
    WindowedList list;
    const QList<ItemRow *> before = list.rows->widgets();
    QHash<ItemRow *, int> changes;
    for (ItemRow *row : before)
        changes.insert(row, row->changes);
    list.items[QStringLiteral("k3")] = QStringLiteral("item 3 renamed");
    list.rows->setKeys(list.keys);
    EXPECT_EQ(list.rows->widgets(), before);
    for (ItemRow *row : before)
        EXPECT_EQ(row->changes, changes[row] + (row == list.rows->widget(QStringLiteral("k3")) ? 1 : 0));

    list.items[QStringLiteral("k3")] = QStringLiteral("item 3");
    ItemRow *fifth = list.rows->widget(QStringLiteral("k5"));
    const int fifthChanges = fifth->changes;
    list.keys.removeAt(1);
    list.rows->setKeys(list.keys);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.rows->widget(QStringLiteral("k5")), fifth);
    EXPECT_EQ(fifth->changes, fifthChanges);
    EXPECT_EQ(fifth->y(), 4 * 30);
    EXPECT_EQ(list.rows->height(), 999 * 30);
    list.expectRowsInPlace();
}

// A row whose menu is open stays made for its key while the view goes elsewhere; once its key
// leaves the list it hides and goes when the menu has closed, the menu's action returning into it.
TEST(KeyedRows, AWindowKeepsARowWithAnOpenMenuUntilTheMenuHasClosed)
{
    WindowedList list;
    QPointer<ItemRow> row = list.rows->widget(QStringLiteral("k1"));
    ASSERT_TRUE(row);
    auto *menu = new QMenu(row);
    menu->addAction(QStringLiteral("Действие"));
    bool keptAway = false;
    bool stillThere = false;
    QTimer::singleShot(0, [&] {
        list.scrollTo(list.area.verticalScrollBar()->maximum());
        keptAway = list.rows->widget(QStringLiteral("k1")) == row && row->isVisible() && row->y() == 30;
        list.keys.removeAt(1);
        list.rows->setKeys(list.keys);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        stillThere = !row.isNull() && !row->isVisible();
        menu->close();
    });
    menu->exec(QPoint(10, 10));
    EXPECT_TRUE(keptAway);
    EXPECT_TRUE(stillThere);
    EXPECT_FALSE(list.rows->widget(QStringLiteral("k1")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(row.isNull());
    list.expectRowsInPlace();
}

// A list taken down with the keyboard in one of its rows, scrolled away from the top: nothing
// reaches into the list as its rows go.
TEST(KeyedRows, AWindowedListGoesDownWithTheKeyboardInARow)
{
    auto list = std::make_unique<WindowedList>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list->area));
    list->scrollTo(600);
    list->rows->widgets()[3]->button->setFocus(Qt::TabFocusReason);
    QPointer<QWidget> rows = list->rows;
    list.reset();
    EXPECT_TRUE(rows.isNull());
}
