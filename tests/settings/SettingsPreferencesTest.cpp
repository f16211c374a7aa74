// What the window reads and writes of the preferences file: nothing by looking, exactly one key
// by each gesture, and what other writers store as soon as they store it.

#include "SettingsFixture.h"

#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include <clocale>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A file that is missing or cannot be opened reads as empty, so this cannot tell an absent file
// from an empty one; the case that needs the difference asks QFile::exists itself.
QByteArray preferencesBytes()
{
    QFile file(XdgPaths::preferencesFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shows each section once, so that every control has been on screen, and ends on the general
// section, whatever the order of the list.
void visitEverySection(SettingsFixture &fixture)
{
    for (const SettingsSection section : allSettingsSections())
        fixture.show(section);
    fixture.show(SettingsSection::general);
}

TEST(SettingsPreferences, ViewingEverySectionWritesNothing)
{
    SettingsFixture fixture;
    fixture.bootstrap();
    // The baseline for the last check: had bootstrap() created the file, its presence at the end
    // would say nothing about viewing.
    ASSERT_FALSE(QFile::exists(XdgPaths::preferencesFile()));
    // Attached before the window opens, so a write made while the controls are being built is
    // counted too.
    QSignalSpy writes(&fixture.harness.preferences, &Preferences::valueChanged);
    fixture.open();
    visitEverySection(fixture);
    fixture.window->close();
    // Work that closing the window has queued runs here, before the count is taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(QFile::exists(XdgPaths::preferencesFile()));
}

TEST(SettingsPreferences, ForeignValuesShowAsTheyAreAndStayByteForByte)
{
    // Values the controls cannot offer: an opacity below the slider's range, a distance far beyond
    // it, a delay that is not a number and choices that no combo box lists.
    const QByteArray contents = "[General]\ntoolbarOpacity=0.5\ntoolbarSpringiness=0.999\ntoolbarScale=1.15\n"
                                "appearanceMode=light\ncontextReminderMinutes=30\ntoolbarHideDelay=nan\n"
                                "toolbarRevealDistance=1e300\n";
    QDir().mkpath(QFileInfo(XdgPaths::preferencesFile()).absolutePath());
    QFile file(XdgPaths::preferencesFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    // Closing flushes the bytes to disk; this has to come before the fixture is built, so that it
    // starts from this file.
    file.close();

    SettingsFixture fixture;
    fixture.bootstrap();
    // Starting the store must leave the file alone as well, or the comparison at the end would
    // blame the window.
    ASSERT_EQ(preferencesBytes(), contents);
    fixture.open();
    visitEverySection(fixture);

    fixture.show(SettingsSection::toolbar);
    // The labels follow the stored values, not the sliders' positions. 0.999 reads 99%, cut off
    // and not rounded up to 100%; the distance of 1e300 reads as a dash; the delay stored as nan
    // falls back to its default of 0.42.
    EXPECT_EQ(
        fixture.sliderLabels(), (QStringList { "50%", "115%", "—", "0.04 с", "0.42 с", "0.30 с", "14 пикс.", "99%" }));
    // The opacity below its range sits at the slider's start; the distance beyond it at the end.
    EXPECT_EQ(fixture.named<QSlider>(QStringLiteral("Прозрачность"))->value(), 0);
    EXPECT_EQ(fixture.named<QSlider>(QStringLiteral("Зона активации"))->value(), 36);
    fixture.show(SettingsSection::general);
    // With no matching item the index is -1. Falling back to the first item would show a choice
    // that the file does not hold.
    EXPECT_EQ(fixture.named<QComboBox>(QStringLiteral("Проверять долгий контекст"))->currentIndex(), -1);
    fixture.show(SettingsSection::appearance);
    EXPECT_EQ(fixture.named<QComboBox>(QStringLiteral("Оформление"))->currentIndex(), -1);

    fixture.window->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(preferencesBytes(), contents);
}

// Restores the C library's number format after a case that changed it.
struct NumericLocale {
    // A null second argument only queries the format. The text is copied because a later setlocale
    // call may overwrite the buffer it returns.
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ~NumericLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
};

TEST(SettingsPreferences, DefaultsReadTheSameInAnyLocale)
{
    // A QLocale built without arguments copies the current default, which is put back at the end
    // of the case.
    const QLocale savedLocale;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    NumericLocale numeric;
    // The first of these that is installed is used; setlocale returns null for one that is not. If
    // none is there, the C format stays as it was and only the QLocale part is tested.
    for (const char *name : { "ru_RU.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8" }) {
        if (std::setlocale(LC_NUMERIC, name))
            break;
    }

    SettingsFixture fixture;
    fixture.open();
    fixture.show(SettingsSection::toolbar);
    // The seconds keep their decimal point, although all these locales write a comma: neither
    // QLocale's default nor the C format may reach the labels.
    EXPECT_EQ(fixture.sliderLabels(),
        (QStringList { "96%", "100%", "30 пикс. от нижней границы", "0.04 с", "0.42 с", "0.30 с", "14 пикс.", "45%" }));
    fixture.show(SettingsSection::general);
    EXPECT_EQ(fixture.named<QComboBox>(QStringLiteral("Проверять долгий контекст"))->currentText(),
        QStringLiteral("Выключено"));
    fixture.show(SettingsSection::appearance);
    EXPECT_EQ(fixture.named<QComboBox>(QStringLiteral("Оформление"))->currentText(), QStringLiteral("Системная"));
    EXPECT_EQ(fixture.named<QComboBox>(QStringLiteral("Характер анимаций"))->currentText(),
        QStringLiteral("Сбалансированная"));
    EXPECT_TRUE(fixture.button(QStringLiteral("Удобная"))->isChecked());
    fixture.show(SettingsSection::memory);
    EXPECT_TRUE(fixture.switchOf(QStringLiteral("Автоматически усыплять неактивные вкладки"))->isChecked());
    EXPECT_EQ(fixture.named<QComboBox>(QStringLiteral("На аккумуляторе"))->currentText(), QStringLiteral("15 мин"));
    EXPECT_EQ(fixture.named<QComboBox>(QStringLiteral("От сети"))->currentText(), QStringLiteral("60 мин"));
    // The default locale belongs to the whole process, so it would carry over into later cases;
    // the C format is put back by numeric's destructor.
    QLocale::setDefault(savedLocale);
}

TEST(SettingsPreferences, EachGestureWritesItsOwnKeyAndOtherWritersShowAtOnce)
{
    SettingsFixture fixture;
    fixture.open();
    QSignalSpy writes(&fixture.harness.preferences, &Preferences::valueChanged);
    // A second object on the same path, made before any write, so what it returns below does not
    // come from the object the window writes through.
    const Preferences reader(XdgPaths::preferencesFile());

    fixture.show(SettingsSection::toolbar);
    QSlider *hideDelay = fixture.named<QSlider>(QStringLiteral("Задержка скрытия"));
    hideDelay->setFocus();
    // One press is one step of the slider, from the default 0.42 to 0.44, and must give one write,
    // not one for each signal the slider emits.
    QTest::keyClick(hideDelay, Qt::Key_Right);
    ASSERT_EQ(writes.count(), 1);
    // Taking the entry out also empties the spy, so the next gesture is counted from zero.
    EXPECT_EQ(writes.takeFirst().at(0).toString(), QStringLiteral("toolbarHideDelay"));
    EXPECT_EQ(reader.value(PreferenceKeys::toolbarHideDelay), 0.44);
    EXPECT_EQ(fixture.titled(QStringLiteral("Задержка скрытия"))->detail(), QStringLiteral("0.44 с"));
    // Writing the whole section at once would pass the checks above, but would leave these keys in
    // the file.
    for (const char *untouched : { "toolbarOpacity", "toolbarRevealDelay", "toolbarAnimationDuration",
             "toolbarTravelDistance", "toolbarEnabled" })
        EXPECT_FALSE(reader.contains(QString::fromLatin1(untouched))) << untouched;

    QAbstractButton *pinned = fixture.switchOf(QStringLiteral("Закрепить панель"));
    EXPECT_FALSE(pinned->isChecked());
    click(pinned);
    EXPECT_TRUE(reader.value(PreferenceKeys::toolbarPinned));
    // value() can answer with a default; stored() shows that the key itself is in the file.
    EXPECT_TRUE(reader.stored(PreferenceKeys::toolbarPinned).isPresent());
    ASSERT_EQ(writes.count(), 1);
    writes.clear();

    // Another part of the application stores a value: the control moves and writes nothing back.
    fixture.show(SettingsSection::appearance);
    // Fetched before the value is stored, so it is this existing control that has to follow the
    // change.
    auto *motion = fixture.named<QComboBox>(QStringLiteral("Характер анимаций"));
    fixture.harness.preferences.setValue(PreferenceKeys::motionStyle, QStringLiteral("Expressive"));
    EXPECT_EQ(motion->currentText(), QStringLiteral("Выразительная"));
    // Stored while the toolbar section is not the one shown; the switch must have the new value
    // when the section comes back.
    fixture.harness.preferences.setValue(PreferenceKeys::toolbarPinned, false);
    fixture.show(SettingsSection::toolbar);
    EXPECT_FALSE(fixture.switchOf(QStringLiteral("Закрепить панель"))->isChecked());
    // The two setValue calls above account for both signals; a third would be a control writing
    // back what it was just told.
    EXPECT_EQ(writes.count(), 2);
}

TEST(SettingsPreferences, TheWheelScrollsPastControlsTheUserHasNotChosen)
{
    SettingsFixture fixture;
    SettingsRootView &window = fixture.open();
    fixture.show(SettingsSection::toolbar);
    QSignalSpy writes(&fixture.harness.preferences, &Preferences::valueChanged);
    QScrollBar *scroll = window.scrollArea()->verticalScrollBar();
    // Until the layout has given the bar a range there is nothing to scroll, and the check on its
    // value could not pass.
    ASSERT_TRUE(waitUntil([&] { return scroll->maximum() > 0; }));
    // Sends one notch downwards (-120 is one standard step) straight to the control. Qt passes a
    // wheel event that the control ignores on to its parents, which is how it can reach the scroll
    // area.
    const auto turn = [](QWidget *control) {
        QWheelEvent wheel(QPointF(control->rect().center()), QPointF(control->mapToGlobal(control->rect().center())),
            QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(control, &wheel);
    };

    QSlider *opacity = fixture.named<QSlider>(QStringLiteral("Прозрачность"));
    turn(opacity);
    EXPECT_GT(scroll->value(), 0);
    EXPECT_EQ(writes.count(), 0);

    // The same turn with the focus on the slider now belongs to it: one notch, one write.
    opacity->setFocus();
    turn(opacity);
    ASSERT_EQ(writes.count(), 1);
    EXPECT_EQ(writes.takeFirst().at(0).toString(), QStringLiteral("toolbarOpacity"));
}

} // namespace
