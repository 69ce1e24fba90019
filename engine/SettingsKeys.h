#pragma once

// The keys of the settings files; Preferences reads and writes them.
namespace SettingsKeys
{
// Product settings file.
inline constexpr const char* windowSize = "WindowSize";
inline constexpr const char* allowModulesToMove = "AllowModulesToMove";
inline constexpr const char* limiting = "Limiting";
inline constexpr const char* stereoCorrelation = "StereoCorrelation";
inline constexpr const char* brightness = "Brightness";
inline constexpr const char* contrast = "Contrast";

// Maker-wide settings file.
inline constexpr const char* leftHandedMouse = "OQ-LHMouse";
inline constexpr const char* accelerateGui = "OQ-AccelerateGUI";
} // namespace SettingsKeys
