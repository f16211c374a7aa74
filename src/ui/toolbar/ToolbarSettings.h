#pragma once

#include "onboarding/OnboardingMotionStyle.h"

#include "platform/Preferences.h"

#include <QString>

#include <chrono>

namespace Quorvel {

// The preferences the floating toolbar follows, read once and kept until one of them changes:
// each read of the preferences file checks the disk, which the pointer's pace cannot afford.
// Numbers follow one rule: a stored value is taken as it is, one that cannot be read as a finite
// number counts as 0, an absent one is the default; the range is applied afterwards.
struct ToolbarSettings {
    qint64 onboardingVersion = 0;
    // Only an explicit false counts.
    bool enabled = true;
    bool managementPaused = false;
    // Only an explicit false counts.
    bool autoDetectBrowser = true;
    bool showInFullscreen = true;
    bool pinned = false;
    bool compact = false;
    double revealDistance = 30;
    double revealDelay = 0.04;
    double hideDelay = 0.42;
    double springiness = 0.45;
    // Absent: the motion style decides.
    std::optional<double> travelDistance;
    std::optional<double> animationDuration;
    OnboardingMotionStyle motionStyle = OnboardingMotionStyle::balanced;
    // As stored (0 when unreadable); see panelScale().
    double scale = 1.0;

    static ToolbarSettings read(const Preferences &preferences);
    // Whether key is one of those above.
    static bool follows(const QString &key);

    // Height of the strip above the window's bottom edge that reveals the panel (8…80).
    double revealDistanceClamped() const;
    // Delay before a reveal; zero or less reveals at once; at most 0.6 s.
    std::chrono::milliseconds revealDelayTime() const;
    // Delay before a hide, 0.12…1.2 s.
    std::chrono::milliseconds hideDelayTime() const;
    // How far below its place the panel starts its reveal.
    double revealOffset() const;
    // How long the reveal takes.
    double revealDuration() const;
    // The panel's size factor: 0 reads as 1.0, else 0.85…1.15.
    double panelScale() const;
    // Springiness 0…1.
    double springinessClamped() const;
};

// A number as the toolbar reads it: the stored value, 0 when unreadable, else the default.
double toolbarNumber(const Preferences &preferences, const PreferenceKey<double> &key);
// A switch as the toolbar reads it: the stored value, false when unreadable, else the default.
bool toolbarFlag(const Preferences &preferences, const PreferenceKey<bool> &key);

// The motion style's stored text: exactly "Calm" or "Expressive", anything else balanced.
OnboardingMotionStyle toolbarMotionStyle(const QString &stored);

} // namespace Quorvel
