/*
 * Exercises the binding between Qt controls and stored preferences, along with the slider
 * arithmetic and the percent label. The binding tests work on a temporary settings file, attach
 * controls to it, then act as the user through key presses and clicks, or as another writer
 * through setValue. A QSignalSpy on valueChanged counts the writes, while a second Preferences
 * object or the raw bytes show what reached the file. The rule behind them is that user gestures
 * write, whereas loading a value into a control does not.
 */
#include "ui/PreferenceBinding.h"
#include "platform/Preferences.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Quorvel;

namespace {

namespace Keys = PreferenceKeys;

// A preferences file of its own, and a second reader of the same file standing in for another
// part of the application.
struct BindingFixture {
    // The order of these members matters: path is built from folder, and preferences from path.
    // Destruction runs in reverse, so the Preferences object is gone before the folder is deleted.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("Quorvel.conf"));
    Preferences preferences { path };

    // A file that cannot be opened gives the same empty result as an empty one, so a test that
    // cares whether the file exists has to ask separately.
    QByteArray bytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // ASSERT_TRUE leaves only this function, not the calling test. The fixture's Preferences
    // object already exists when this runs, so tests rely on it picking up contents written
    // afterwards.
    void writeFile(const QByteArray &contents)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
};

TEST(SliderScale, PositionsAreDecimalsWorkedOutFromTheirIndex)
{
    struct Case {
        double minimum, maximum, step;
        int last;
        int position;
        const char *decimal;
    };
    // The last position is the range divided by the step: (1.2 - 0.12) / 0.02 = 54. Position 16 of
    // that scale is 0.12 + 16 * 0.02 = 0.44.
    const Case cases[] = {
        { 0.12, 1.2, 0.02, 54, 16, "0.44" },
        { 0.12, 1.2, 0.02, 54, 54, "1.2" },
        { 0.0, 0.6, 0.02, 30, 2, "0.04" },
        { 0.12, 0.7, 0.02, 29, 9, "0.3" },
        { 0.85, 1.15, 0.05, 6, 6, "1.15" },
        { 0.65, 1.0, 0.001, 350, 310, "0.96" },
        { 0.0, 1.0, 0.05, 20, 9, "0.45" },
        { 8, 80, 2, 36, 11, "30" },
        { 4, 32, 1, 28, 10, "14" },
    };
    for (const Case &each : cases) {
        const SliderScale scale(each.minimum, each.maximum, each.step);
        SCOPED_TRACE(each.decimal);
        EXPECT_EQ(scale.lastPosition(), each.last);
        // The comparison is exact. The value must be the very double that parsing the decimal
        // gives, so a sum that lands on a neighbouring double fails.
        EXPECT_EQ(scale.valueAt(each.position), QByteArray(each.decimal).toDouble());
        EXPECT_EQ(scale.positionFor(scale.valueAt(each.position)), each.position);
    }
    // Every position of the finest scale reads back as itself, and none is off its decimal.
    const SliderScale opacity(0.65, 1.0, 0.001);
    for (int position = 0; position <= opacity.lastPosition(); ++position) {
        const double value = opacity.valueAt(position);
        ASSERT_EQ(opacity.positionFor(value), position);
        // Whole thousandths keep rounding errors out of the expected text: position 310 gives 960
        // and "0.960", position 350 gives 1000 and "1.000".
        const int units = 650 + position;
        const QString decimal = QStringLiteral("%1.%2").arg(units / 1000).arg(units % 1000, 3, 10, QLatin1Char('0'));
        ASSERT_EQ(value, decimal.toDouble()) << qPrintable(decimal);
    }
}

TEST(SliderScale, ValuesOutsideTheRangeSitAtTheNearerEnd)
{
    // The range holds (80 - 8) / 2 = 36 steps. Huge and infinite values do not fit an int, so they
    // have to be limited before any conversion, and NaN, which compares false with everything,
    // needs an answer of its own.
    const SliderScale scale(8, 80, 2);
    EXPECT_EQ(scale.positionFor(1e300), scale.lastPosition());
    EXPECT_EQ(scale.positionFor(-1e300), 0);
    EXPECT_EQ(scale.positionFor(std::numeric_limits<double>::infinity()), scale.lastPosition());
    EXPECT_EQ(scale.positionFor(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(scale.valueAt(-5), 8);
    EXPECT_EQ(scale.valueAt(1000), 80);
}

TEST(PercentLabel, TruncatesTheHundredfoldWithATolerance)
{
    // Truncation goes towards zero: 0.999 becomes 99.9 and then 99, and -0.015 becomes -1.5 and
    // then -1. A dash stands for what is not finite or does not fit 64 bits; 1e17 times 100 is
    // 1e19, above the limit of about 9.22e18.
    const std::pair<double, const char *> cases[] = {
        { 1.15, "115%" }, // 114.99999999999999 in double precision
        { 0.999, "99%" },
        { 0.96, "96%" },
        { 0.5, "50%" },
        { 1.0, "100%" },
        { 0.85, "85%" },
        { 0.45, "45%" },
        { 0.0, "0%" },
        { -0.015, "-1%" },
        { 1e300, "—" },
        { -1e300, "—" },
        { 1e17, "—" },
        { std::numeric_limits<double>::infinity(), "—" },
        { std::numeric_limits<double>::quiet_NaN(), "—" },
    };
    for (const auto &[value, label] : cases)
        EXPECT_EQ(percentLabel(value), QString::fromUtf8(label)) << value;
    // Only 1e-10 short of 30, this counts as 30, unlike the 99.9 above.
    EXPECT_EQ(truncatedWholeNumber(29.9999999999), 30);
    // The lowest qint64, -2^63, is exact as a double and must be accepted. The highest is 2^63 -
    // 1, which rounds up to 2^63 as a double, so a plain "not above the maximum" check would let
    // the next line's value through.
    EXPECT_EQ(truncatedWholeNumber(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(truncatedWholeNumber(9223372036854775808.0), std::nullopt);
}

// Set-up and loading emit the very signals a careless binding would write from: addItem and
// setCurrentIndex on a box, setRange and setValue on a slider, setChecked on a switch and a group.
TEST(PreferenceBinding, BindingAndReloadingWriteNothing)
{
    BindingFixture fixture;
    // Created before the controls are bound, so a write made during set-up would be counted.
    QSignalSpy writes(&fixture.preferences, &Preferences::valueChanged);

    QCheckBox toggle;
    QComboBox minutes;
    QComboBox theme;
    QSlider slider(Qt::Horizontal);
    QSpinBox stepper;
    // Comes before the binding because it moves the spin box from 0 to 1, which emits
    // valueChanged.
    stepper.setRange(1, 4);
    QButtonGroup group;
    QPushButton compact, comfortable, spacious;
    // Stays empty unless the callback runs, so a call with 0 could not be mistaken for no call.
    std::optional<double> shownSlider;
    PreferenceBinding::bindSwitch(&toggle, fixture.preferences, Keys::toolbarEnabled);
    PreferenceBinding::bindComboBox(&minutes, fixture.preferences, Keys::contextReminderMinutes,
        { { QStringLiteral("Выключено"), 0 }, { QStringLiteral("Через 1 час"), 60 } });
    PreferenceBinding::bindComboBox(&theme, fixture.preferences, Keys::appearanceMode,
        { { QStringLiteral("Системная"), QStringLiteral("System") },
            { QStringLiteral("Светлая"), QStringLiteral("Light") } });
    auto *sliderBinding = PreferenceBinding::bindSlider(&slider, fixture.preferences, Keys::toolbarHideDelay,
        SliderScale(0.12, 1.2, 0.02), [&](double value) { shownSlider = value; });
    PreferenceBinding::bindStepper(&stepper, fixture.preferences, Keys::onboardingDraftSchema);
    PreferenceBinding::bindButtonGroup(&group, fixture.preferences, Keys::interfaceDensity,
        { { &compact, QStringLiteral("compact") }, { &comfortable, QStringLiteral("comfortable") },
            { &spacious, QStringLiteral("spacious") } });
    sliderBinding->reload();

    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(minutes.currentText(), QStringLiteral("Выключено"));
    EXPECT_EQ(theme.currentText(), QStringLiteral("Системная"));
    EXPECT_EQ(slider.maximum(), 54);
    // With nothing stored the default of 0.42 applies: (0.42 - 0.12) / 0.02 = 15.
    EXPECT_EQ(slider.value(), 15);
    EXPECT_EQ(shownSlider, 0.42);
    // This is the lower end of the range. With a range from 0, the same unset key starts at 0 in
    // UserGesturesWriteTheirKeyAlone.
    EXPECT_EQ(stepper.value(), 1);
    EXPECT_TRUE(comfortable.isChecked());
    EXPECT_EQ(writes.count(), 0);
    // Reading defaults must not create the file either.
    EXPECT_FALSE(QFile::exists(fixture.path));
}

TEST(PreferenceBinding, UnknownAndOutOfRangeValuesShowAsTheyAreAndStayStored)
{
    BindingFixture fixture;
    // None of these fits its control: 30 is not among the choices 0 and 60, "light" differs from
    // "Light" in case, "roomy" has no button, and 0.5 lies below the slider's 0.65.
    const QByteArray contents = "[General]\ncontextReminderMinutes=30\nappearanceMode=light\n"
                                "interfaceDensity=roomy\ntoolbarOpacity=0.5\n";
    fixture.writeFile(contents);
    QSignalSpy writes(&fixture.preferences, &Preferences::valueChanged);

    QComboBox minutes;
    QComboBox theme;
    QButtonGroup group;
    QPushButton compact, comfortable;
    QSlider opacity(Qt::Horizontal);
    std::optional<double> shown;
    PreferenceBinding::bindComboBox(&minutes, fixture.preferences, Keys::contextReminderMinutes,
        { { QStringLiteral("Выключено"), 0 }, { QStringLiteral("Через 1 час"), 60 } });
    PreferenceBinding::bindComboBox(&theme, fixture.preferences, Keys::appearanceMode,
        { { QStringLiteral("Системная"), QStringLiteral("System") },
            { QStringLiteral("Светлая"), QStringLiteral("Light") } });
    PreferenceBinding::bindButtonGroup(&group, fixture.preferences, Keys::interfaceDensity,
        { { &compact, QStringLiteral("compact") }, { &comfortable, QStringLiteral("comfortable") } });
    PreferenceBinding::bindSlider(&opacity, fixture.preferences, Keys::toolbarOpacity, SliderScale(0.65, 1.0, 0.001),
        [&](double value) { shown = value; });

    EXPECT_EQ(minutes.currentIndex(), -1);
    EXPECT_EQ(theme.currentIndex(), -1);
    EXPECT_EQ(group.checkedButton(), nullptr);
    EXPECT_EQ(opacity.value(), 0);
    EXPECT_EQ(shown, 0.5); // the label's value is the stored one, not the slider's end

    // A step that goes nowhere is no change.
    opacity.setFocus();
    // The slider already stands at its minimum, so the key cannot move it. Writing here would
    // replace the stored 0.5 with 0.65.
    QTest::keyClick(&opacity, Qt::Key_Left);
    EXPECT_EQ(writes.count(), 0);
    // Comparing bytes also rules out a rewrite that keeps the values but changes the layout of the
    // file.
    EXPECT_EQ(fixture.bytes(), contents);

    // The step starts from the slider's position, not from the stored 0.5: position 1 is 0.65 +
    // 0.001 = 0.651.
    QTest::keyClick(&opacity, Qt::Key_Right);
    EXPECT_EQ(Preferences(fixture.path).value(Keys::toolbarOpacity), 0.651);
    EXPECT_EQ(shown, 0.651);
}

TEST(PreferenceBinding, UserGesturesWriteTheirKeyAlone)
{
    BindingFixture fixture;
    QSignalSpy writes(&fixture.preferences, &Preferences::valueChanged);
    QCheckBox pinned;
    QComboBox minutes;
    QSlider hideDelay(Qt::Horizontal);
    QSpinBox stepper;
    stepper.setRange(0, 4);
    QButtonGroup group;
    QPushButton compact, comfortable;
    PreferenceBinding::bindSwitch(&pinned, fixture.preferences, Keys::toolbarPinned);
    PreferenceBinding::bindComboBox(&minutes, fixture.preferences, Keys::memoryACMinutes,
        { { QStringLiteral("15 мин"), 15 }, { QStringLiteral("60 мин"), 60 }, { QStringLiteral("120 мин"), 120 } });
    PreferenceBinding::bindSlider(
        &hideDelay, fixture.preferences, Keys::toolbarHideDelay, SliderScale(0.12, 1.2, 0.02));
    PreferenceBinding::bindStepper(&stepper, fixture.preferences, Keys::onboardingDraftSchema);
    PreferenceBinding::bindButtonGroup(&group, fixture.preferences, Keys::interfaceDensity,
        { { &compact, QStringLiteral("compact") }, { &comfortable, QStringLiteral("comfortable") } });

    // Opened before the gestures, so it has to see values written later through another object.
    const Preferences reader(fixture.path);
    QTest::keyClick(&pinned, Qt::Key_Space);
    EXPECT_TRUE(reader.value(Keys::toolbarPinned));
    ASSERT_EQ(writes.count(), 1);
    // takeFirst also empties the spy, which is why toolbarPinned is missing from the list of keys
    // at the end.
    EXPECT_EQ(writes.takeFirst().at(0).toString(), QStringLiteral("toolbarPinned"));

    // Down selects the next entry, so reaching 120 shows that the box had started on 60.
    QTest::keyClick(&minutes, Qt::Key_Down);
    EXPECT_EQ(reader.value(Keys::memoryACMinutes), 120);
    // One step up from the default: 0.42 + 0.02 = 0.44.
    QTest::keyClick(&hideDelay, Qt::Key_Right);
    EXPECT_EQ(reader.value(Keys::toolbarHideDelay), 0.44);
    QTest::keyClick(&hideDelay, Qt::Key_End);
    EXPECT_EQ(reader.value(Keys::toolbarHideDelay), 1.2);
    QTest::keyClick(&stepper, Qt::Key_Up);
    EXPECT_EQ(reader.value(Keys::onboardingDraftSchema), 1);
    // In an exclusive group this click changes two buttons, compact on and comfortable off, yet
    // interfaceDensity may be written only once.
    QTest::mouseClick(&compact, Qt::LeftButton);
    EXPECT_EQ(reader.value(Keys::interfaceDensity), QStringLiteral("compact"));
    EXPECT_TRUE(compact.isChecked());
    EXPECT_FALSE(comfortable.isChecked());

    QStringList keys;
    for (const QList<QVariant> &each : std::as_const(writes))
        keys << each.at(0).toString();
    // The exact list checks order and count together: toolbarHideDelay appears twice, for Right
    // and for End, and no gesture touches another control's key.
    EXPECT_EQ(keys,
        (QStringList { QStringLiteral("memoryACMinutes"), QStringLiteral("toolbarHideDelay"),
            QStringLiteral("toolbarHideDelay"), QStringLiteral("onboardingDraftSchema"),
            QStringLiteral("interfaceDensity") }));
}

TEST(PreferenceBinding, AnotherWriterMovesTheControlWithoutAWriteBack)
{
    BindingFixture fixture;
    QComboBox motion;
    QSlider scale(Qt::Horizontal);
    QCheckBox compact;
    QButtonGroup group;
    QPushButton light, dark;
    QString shownMotion;
    PreferenceBinding::bindComboBox(&motion, fixture.preferences, Keys::motionStyle,
        { { QStringLiteral("Спокойная"), QStringLiteral("Calm") },
            { QStringLiteral("Сбалансированная"), QStringLiteral("Balanced") } },
        [&](const QString &value) { shownMotion = value; });
    PreferenceBinding::bindSlider(&scale, fixture.preferences, Keys::toolbarScale, SliderScale(0.85, 1.15, 0.05));
    PreferenceBinding::bindSwitch(&compact, fixture.preferences, Keys::toolbarCompact);
    PreferenceBinding::bindButtonGroup(&group, fixture.preferences, Keys::appearanceMode,
        { { &light, QStringLiteral("Light") }, { &dark, QStringLiteral("Dark") } });

    // From here on only the setValue and remove calls below should be counted.
    QSignalSpy writes(&fixture.preferences, &Preferences::valueChanged);
    fixture.preferences.setValue(Keys::motionStyle, QStringLiteral("Calm"));
    fixture.preferences.setValue(Keys::toolbarScale, 1.15);
    fixture.preferences.setValue(Keys::toolbarCompact, true);
    fixture.preferences.setValue(Keys::appearanceMode, QStringLiteral("Dark"));
    EXPECT_EQ(writes.count(), 4); // the other writer's own, and nothing more
    EXPECT_EQ(motion.currentText(), QStringLiteral("Спокойная"));
    // The callback has to run for changes from outside too, or a label fed by it would go stale.
    EXPECT_EQ(shownMotion, QStringLiteral("Calm"));
    // (1.15 - 0.85) / 0.05 comes out slightly below 6 in double precision, so the position has to
    // be rounded; truncating would give 5.
    EXPECT_EQ(scale.value(), 6);
    EXPECT_TRUE(compact.isChecked());
    EXPECT_TRUE(dark.isChecked());

    // Removing a key shows its default again, and a value no choice has clears the group.
    fixture.preferences.remove(Keys::motionStyle);
    // No button stands for "System". Qt ignores setChecked(false) on the checked button of an
    // exclusive group, so clearing the group takes more than that call.
    fixture.preferences.setValue(Keys::appearanceMode, QStringLiteral("System"));
    EXPECT_EQ(motion.currentText(), QStringLiteral("Сбалансированная"));
    EXPECT_EQ(group.checkedButton(), nullptr);
    // The four earlier changes plus the removal and the last setValue; the controls add none.
    EXPECT_EQ(writes.count(), 6);
}

TEST(PreferenceBinding, OutlivedPreferencesLeaveTheControlInert)
{
    // Declared outside the block so that it outlives the fixture, and with it the Preferences
    // object it is bound to.
    QCheckBox toggle;
    {
        BindingFixture fixture;
        PreferenceBinding::bindSwitch(&toggle, fixture.preferences, Keys::toolbarPinned);
    }
    QTest::keyClick(&toggle, Qt::Key_Space); // must not reach the destroyed object
    // The box still toggles by itself; only the storing has ended.
    EXPECT_TRUE(toggle.isChecked());
}

} // namespace
