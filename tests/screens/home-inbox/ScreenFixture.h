#pragma once

// A real store over the test's temporary HOME, bootstrapped from a library the test writes, under
// a theme, and the context a screen is built with. Helpers read a screen's texts in the order its
// layouts show them.

#include "ShellFixture.h"

#include "core/services/UpdateService.h"
#include "ui/design/MetricCard.h"
#include "ui/design/Pill.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/TokenLabel.h"
#include "ui/screens/common/ElidedLabel.h"
#include "ui/screens/home/ModeChip.h"
#include "ui/shell/ScreenContext.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <QToolButton>

#include <memory>
#include <ostream>

// Failures print texts as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace QuorvelTest {

struct ScreenFixture {
    ShellFixture shell;
    UpdateService updates;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<ScreenContext> context;

    // realLauncher: browser programs are started for real (a fake one on PATH), not recorded.
    explicit ScreenFixture(const PersistedState &library, bool realLauncher = false)
    {
        shell.completeOnboarding();
        if (realLauncher)
            shell.harness.processLauncher = nullptr;
        writeSealedState(library);
        store = shell.harness.bootstrapped();
        context = std::make_unique<ScreenContext>(
            ScreenContext { *store, shell.harness.preferences, shell.harness.clock, shell.theme, updates, {} });
    }

    // The screen in a themed window of the main window's page size.
    template<typename View> std::unique_ptr<View> show(QSize size = QSize(1000, 800))
    {
        auto view = std::make_unique<View>(*context);
        shell.theme.attach(view.get());
        view->resize(size);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }

    QDateTime now() const { return shell.harness.clock.now(); }
};

namespace detail {

inline void collectTexts(QWidget *widget, QStringList &texts);

inline void collectTexts(QLayout *layout, QStringList &texts)
{
    for (int at = 0; at < layout->count(); ++at) {
        QLayoutItem *item = layout->itemAt(at);
        if (QWidget *widget = item->widget())
            collectTexts(widget, texts);
        else if (QLayout *inner = item->layout())
            collectTexts(inner, texts);
    }
}

inline void collectTexts(QWidget *widget, QStringList &texts)
{
    if (widget->isHidden())
        return;
    if (auto *elided = qobject_cast<Quorvel::ElidedLabel *>(widget))
        texts.append(elided->fullText());
    else if (auto *label = qobject_cast<Quorvel::TokenLabel *>(widget))
        texts.append(label->text());
    else if (auto *pill = qobject_cast<Quorvel::Pill *>(widget))
        texts.append(pill->title());
    else if (auto *button = qobject_cast<Quorvel::QuorvelButton *>(widget))
        texts.append(button->text());
    else if (auto *figure = qobject_cast<Quorvel::NumericText *>(widget))
        texts.append(figure->text());
    else if (auto *tile = qobject_cast<Quorvel::ModeChip *>(widget))
        texts.append(tile->accessibleName());
    else if (auto *menu = qobject_cast<QToolButton *>(widget); menu && !menu->text().isEmpty())
        texts.append(menu->text());
    if (widget->layout())
        collectTexts(widget->layout(), texts);
}

} // namespace detail

// Every text shown under root, in layout order; hidden widgets and what they hold are left out.
inline QStringList textsIn(QWidget *root)
{
    QStringList texts;
    detail::collectTexts(root, texts);
    return texts;
}

// A browser program on PATH that answers --version and logs every other start.
inline void installFakeBrowser(const QString &name)
{
    const QString bin = homeDirectory() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    QFile program(bin + QLatin1Char('/') + name);
    program.open(QIODevice::WriteOnly);
    program.write(QStringLiteral("#!/bin/sh\nif [ \"$1\" = --version ]; then echo \"Browser 131.0.1\"; exit 0; fi\n"
                                 "echo \"$@\" >> '%1/browser.log'\n")
                      .arg(homeDirectory())
                      .toUtf8());
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", (bin + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
}

} // namespace QuorvelTest
