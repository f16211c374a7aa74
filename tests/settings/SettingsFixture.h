#pragma once

// The settings window over a real store in the test's temporary home: real preferences, state
// file and sync folder, a clock moved by hand, file panels answered from a script.

#include "StoreHarness.h"

#include "core/services/ModeShortcutRegistration.h"
#include "core/services/UpdateService.h"
#include "platform/SystemAppearance.h"
#include "storage/FilePanelService.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"
#include "ui/settings/SettingsRootView.h"
#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsWindowFactory.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPointer>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// Failed comparisons of texts print the text, not its UTF-16 units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace QuorvelTest {

struct SettingsFixture {
    StoreHarness harness;
    FixedSystemAppearance system;
    Theme theme { harness.preferences, system };
    UpdateService updates;
    ScriptedFilePanelService panels;
    std::unique_ptr<AppStore> store;
    std::function<void()> presentMainWindow;
    const GlobalKeys *globalKeys = nullptr;
    // Follows the store, so it goes before it (and after the window, which shows it).
    std::unique_ptr<ModeShortcutRegistration> shortcutRegistration;
    QPointer<SettingsRootView> window;

    SettingsFixture()
    {
        static const bool fonts = !QuorvelFontRegistration::registerBundledFonts().isEmpty();
        Q_UNUSED(fonts);
        harness.filePanels = &panels;
    }
    ~SettingsFixture() { delete window; }

    AppStore &bootstrap()
    {
        store = harness.bootstrapped();
        return *store;
    }

    ScreenContext context()
    {
        return ScreenContext { *store, harness.preferences, harness.clock, theme, updates, presentMainWindow,
            globalKeys, nullptr, shortcutRegistration.get() };
    }

    SettingsRootView &open()
    {
        if (!store)
            bootstrap();
        window = qobject_cast<SettingsRootView *>(makeSettingsWindow(*store, context()));
        window->show();
        return *window;
    }

    void show(SettingsSection section)
    {
        window->select(section);
        QCoreApplication::processEvents();
    }

    // The row controls of the section shown, found by what the user reads.
    SettingToggle *toggle(const QString &title) const
    {
        for (SettingToggle *each : window->column()->findChildren<SettingToggle *>()) {
            if (each->label()->title() == title)
                return each;
        }
        ADD_FAILURE() << "no switch " << title.toStdString();
        return nullptr;
    }
    QAbstractButton *switchOf(const QString &title) const { return toggle(title)->toggle(); }

    SettingTitle *titled(const QString &title) const
    {
        for (SettingTitle *each : window->column()->findChildren<SettingTitle *>()) {
            if (each->title() == title)
                return each;
        }
        ADD_FAILURE() << "no row " << title.toStdString();
        return nullptr;
    }

    template<typename Control> Control *named(const QString &name) const
    {
        for (Control *each : window->column()->template findChildren<Control *>()) {
            if (each->accessibleName() == name)
                return each;
        }
        ADD_FAILURE() << "no control " << name.toStdString();
        return nullptr;
    }

    QAbstractButton *button(const QString &text) const
    {
        for (QAbstractButton *each : window->column()->findChildren<QAbstractButton *>()) {
            if (each->text() == text)
                return each;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // The toolbar section's value labels, in row order.
    QStringList sliderLabels() const
    {
        QStringList labels;
        for (QSlider *slider : window->column()->findChildren<QSlider *>())
            labels.append(titled(slider->accessibleName())->detail());
        return labels;
    }
};

// Clicks a control as the user does.
inline void click(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

} // namespace QuorvelTest
