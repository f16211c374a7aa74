/*
 * Takes a snapshot of the toolbar's preferences and derives usable ranges, delays and motion
 * values from it. read fills the fields through helpers that turn a present, unreadable or absent
 * preference into a value, and leaves numbers outside their range as they are. The limits are
 * applied by the accessors, so code that needs a bounded value has to call those rather than use
 * the raw field. A key added to read also belongs in follows, which decides whether a changed key
 * concerns the snapshot.
 */
#include "ui/toolbar/ToolbarSettings.h"

#include "platform/Preferences.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Quorvel {

// "nan" and "inf" count as unreadable: either would survive a clamp.
double toolbarNumber(const Preferences &preferences, const PreferenceKey<double> &key)
{
    const StoredPreference<double> stored = preferences.stored(key);
    switch (stored.state) {
    case StoredPreference<double>::State::present:
        return stored.value;
    case StoredPreference<double>::State::unreadable:
        return 0;
    // An absent key leaves the switch for the default below. Without a default label, compilers
    // can warn when a new state is not handled.
    case StoredPreference<double>::State::absent:
        break;
    }
    return key.defaultValue;
}

// A stored value that is no Bool reads as false, as a switch that was never turned on.
bool toolbarFlag(const Preferences &preferences, const PreferenceKey<bool> &key)
{
    const StoredPreference<bool> stored = preferences.stored(key);
    switch (stored.state) {
    case StoredPreference<bool>::State::present:
        return stored.value;
    case StoredPreference<bool>::State::unreadable:
        return false;
    case StoredPreference<bool>::State::absent:
        break;
    }
    return key.defaultValue;
}

namespace {

std::optional<double> storedNumber(const Preferences &preferences, const PreferenceKey<double> &key)
{
    // Only an absent key gives no value. An unreadable one gives 0, which later clamps to the
    // lower limit instead of letting the motion style decide.
    if (preferences.stored(key).state == StoredPreference<double>::State::absent)
        return std::nullopt;
    return toolbarNumber(preferences, key);
}

std::chrono::milliseconds seconds(double value)
{
    // Rounding keeps a product that falls just short of a whole millisecond from losing one: 0.42
    // gives 420. Both callers clamp first, so the value stays between 0 and 1.2 seconds.
    return std::chrono::milliseconds(std::llround(value * 1000));
}

} // namespace

OnboardingMotionStyle toolbarMotionStyle(const QString &stored)
{
    return enumFromText<OnboardingMotionStyle>(stored).value_or(OnboardingMotionStyle::balanced);
}

ToolbarSettings ToolbarSettings::read(const Preferences &preferences)
{
    ToolbarSettings settings;
    settings.onboardingVersion = preferences.value(PreferenceKeys::onboardingVersion);
    // An empty optional is unequal to false, so a missing value leaves the toolbar on. toolbarFlag
    // would not do here, as it reads unreadable text as false.
    settings.enabled = preferences.stored(PreferenceKeys::toolbarEnabled).toOptional() != false;
    settings.managementPaused = toolbarFlag(preferences, PreferenceKeys::managementPaused);
    settings.autoDetectBrowser = preferences.stored(PreferenceKeys::autoDetectBrowser).toOptional() != false;
    settings.showInFullscreen = toolbarFlag(preferences, PreferenceKeys::toolbarShowInFullscreen);
    settings.pinned = toolbarFlag(preferences, PreferenceKeys::toolbarPinned);
    settings.compact = toolbarFlag(preferences, PreferenceKeys::toolbarCompact);
    // An absent number takes the default of its preference key, not the initialiser of the struct
    // member.
    settings.revealDistance = toolbarNumber(preferences, PreferenceKeys::toolbarRevealDistance);
    settings.revealDelay = toolbarNumber(preferences, PreferenceKeys::toolbarRevealDelay);
    settings.hideDelay = toolbarNumber(preferences, PreferenceKeys::toolbarHideDelay);
    settings.springiness = toolbarNumber(preferences, PreferenceKeys::toolbarSpringiness);
    // These two go through storedNumber so that absence survives as an empty optional; with
    // toolbarNumber the key's default would always override the motion style.
    settings.travelDistance = storedNumber(preferences, PreferenceKeys::toolbarTravelDistance);
    settings.animationDuration = storedNumber(preferences, PreferenceKeys::toolbarAnimationDuration);
    settings.motionStyle = toolbarMotionStyle(preferences.value(PreferenceKeys::motionStyle));
    settings.scale = toolbarNumber(preferences, PreferenceKeys::toolbarScale);
    return settings;
}

bool ToolbarSettings::follows(const QString &key)
{
    // Built once, on the first call. The size has to match the number of keys: too small does not
    // compile, and too large leaves empty strings that would make an empty key match.
    static const std::array<QString, 15> keys { PreferenceKeys::onboardingVersion.key(),
        PreferenceKeys::toolbarEnabled.key(), PreferenceKeys::managementPaused.key(),
        PreferenceKeys::autoDetectBrowser.key(), PreferenceKeys::toolbarShowInFullscreen.key(),
        PreferenceKeys::toolbarPinned.key(), PreferenceKeys::toolbarCompact.key(),
        PreferenceKeys::toolbarRevealDistance.key(), PreferenceKeys::toolbarRevealDelay.key(),
        PreferenceKeys::toolbarHideDelay.key(), PreferenceKeys::toolbarSpringiness.key(),
        PreferenceKeys::toolbarTravelDistance.key(), PreferenceKeys::toolbarAnimationDuration.key(),
        PreferenceKeys::motionStyle.key(), PreferenceKeys::toolbarScale.key() };
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

double ToolbarSettings::revealDistanceClamped() const
{
    return std::clamp(revealDistance, 8.0, 80.0);
}

std::chrono::milliseconds ToolbarSettings::revealDelayTime() const
{
    // A negative delay becomes 0, and 0.04 becomes 40 ms.
    return seconds(std::clamp(revealDelay, 0.0, 0.6));
}

std::chrono::milliseconds ToolbarSettings::hideDelayTime() const
{
    // The lower limit also catches an unreadable value: 0 becomes 120 ms, so a hide is never
    // immediate.
    return seconds(std::clamp(hideDelay, 0.12, 1.2));
}

double ToolbarSettings::revealOffset() const
{
    // A stored distance takes precedence over the motion style, even an unreadable one, which
    // arrives as 0 and becomes 4.
    if (travelDistance)
        return std::clamp(*travelDistance, 4.0, 32.0);
    switch (motionStyle) {
    case OnboardingMotionStyle::calm:
        return 9;
    case OnboardingMotionStyle::expressive:
        return 19;
    case OnboardingMotionStyle::balanced:
        break;
    }
    return 14;
}

double ToolbarSettings::revealDuration() const
{
    // Same precedence as in revealOffset: a stored 0 gives 0.12 seconds, and only an absent value
    // reaches the style's own duration.
    if (animationDuration)
        return std::clamp(*animationDuration, 0.12, 0.7);
    switch (motionStyle) {
    case OnboardingMotionStyle::calm:
        return 0.22;
    case OnboardingMotionStyle::expressive:
        return 0.38;
    case OnboardingMotionStyle::balanced:
        break;
    }
    return 0.30;
}

double ToolbarSettings::panelScale() const
{
    // Zero is tested before the clamp, which would otherwise shrink the panel to 0.85 for an
    // unreadable scale. Other values are limited as usual: 0.5 gives 0.85 and 2 gives 1.15.
    return scale == 0 ? 1.0 : std::clamp(scale, 0.85, 1.15);
}

double ToolbarSettings::springinessClamped() const
{
    return std::clamp(springiness, 0.0, 1.0);
}

} // namespace Quorvel
