#pragma once

// What the focus, memory, connections and session screen tests share: a real store over the
// test's temporary HOME under a theme, and lookups of what a screen shows right now (widgets a
// redraw discarded are hidden at once and never count).

#include "ShellFixture.h"

#include "ui/design/MetricCard.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/TokenLabel.h"
#include "ui/screens/common/ScreenParts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace QuorvelTest {

using namespace Quorvel;

template<typename T>
QList<T *> shown(const QWidget *root)
{
    // Widgets a layout took in while the page was on screen show once the event loop runs.
    QCoreApplication::processEvents();
    QList<T *> found;
    for (T *widget : root->findChildren<T *>()) {
        if (widget->isVisibleTo(root))
            found.append(widget);
    }
    return found;
}

// The whole text of a label, also when it is cut to its room.
inline QString fullText(const TokenLabel *label)
{
    if (const auto *elided = qobject_cast<const ElidedLabel *>(label))
        return elided->fullText();
    return label->text();
}

inline QStringList texts(const QWidget *root)
{
    QStringList found;
    for (const TokenLabel *label : shown<TokenLabel>(root))
        found.append(fullText(label));
    return found;
}

inline bool showsText(const QWidget *root, const QString &text)
{
    return texts(root).contains(text);
}

inline QList<QuorvelButton *> buttonsTitled(const QWidget *root, const QString &title)
{
    QList<QuorvelButton *> found;
    for (QuorvelButton *button : shown<QuorvelButton>(root)) {
        if (button->text() == title)
            found.append(button);
    }
    return found;
}

inline QList<QAbstractButton *> buttonsNamed(const QWidget *root, const QString &accessibleName)
{
    QList<QAbstractButton *> found;
    for (QAbstractButton *button : shown<QAbstractButton>(root)) {
        if (button->accessibleName() == accessibleName)
            found.append(button);
    }
    return found;
}

// Fonts registered once per process, the theme over a fixed light desktop.
struct ScreenFixture : ShellFixture {
    std::unique_ptr<AppStore> store;

    // Bootstraps the store over library (written as the state file first).
    AppStore &start(const PersistedState &library)
    {
        writeSealedState(library);
        store = harness.bootstrapped();
        return *store;
    }

    template<typename View>
    std::unique_ptr<View> show(std::unique_ptr<View> view)
    {
        theme.attach(view.get());
        view->resize(1000, 820);
        view->show();
        return view;
    }
};

inline BrowserTab screenTab(const QString &title, const QString &url, const QDateTime &now)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = title;
    tab.url = url;
    tab.domain = QUrl(url).host();
    tab.lastActiveAt = now;
    return tab;
}

} // namespace QuorvelTest
