#pragma once

namespace Quorvel::ShellMetrics {

inline constexpr int sidebarWidth = 238;
// The working shell does not shrink below this.
inline constexpr int minimumWidth = 980;
inline constexpr int minimumHeight = 680;
// The main window's first size.
inline constexpr int defaultWidth = 1240;
inline constexpr int defaultHeight = 820;
inline constexpr int settingsMinimumWidth = 820;
inline constexpr int settingsMinimumHeight = 560;
// How long a message stays once it first came on screen.
inline constexpr int toastMilliseconds = 2200;

} // namespace Quorvel::ShellMetrics
