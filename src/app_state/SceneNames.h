#pragma once
// The names of the app's scenes: the one place they are spelled.
namespace scenenames {
inline constexpr const char* kSplash = "Splash";  // the first scene; only --scene opens it by name
inline constexpr const char* kDashboard = "Dashboard";
inline constexpr const char* kPlaying = "Playing";
inline constexpr const char* kSnakeLadderHome = "DashboardSnakeLadder";
inline constexpr const char* kSnakeLadderBoard = "SnakeLadderPlayUI";
}  // namespace scenenames
