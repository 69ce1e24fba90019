/*
 * Keeps the editor's preferences and passes the processing options between the processor and two
 * settings files through one PluginSettings store. The maker-wide file holds the mouse hand, GUI
 * acceleration and news switch; the product file holds window scale, tint and the processing
 * options. load reads both files. save rewrites the product keys, and writeMakerWideSwitch writes
 * each maker-wide switch on its own. Every write reloads its file first, and every number is
 * clamped both when read and when set, so the getters stay in range.
 */
#include "Preferences.h"

#include "SettingsKeys.h"
#include "framework/notifications/PluginNotifications.h"

#include <cmath>

namespace
{
/** A product number within its limits; one that is not a number counts as missing, which
    keeps the window scale and the image tint finite. */
double readLimitedNumber (torsel::PluginSettings& settings, const char* key, double defaultValue,
                          double minimum, double maximum)
{
    const auto value = settings.getProductDouble (key, defaultValue);
    // The NaN test comes first because every comparison with NaN is false, so jlimit would hand
    // NaN back unchanged. A stored window size of 3.0 gives 2.0, infinity gives the nearer limit,
    // and NaN gives the default 1.0.
    return std::isnan (value) ? defaultValue : juce::jlimit (minimum, maximum, value);
}

int asSetting (bool on)
{
    // Booleans are stored as the ints 1 and 0 and read back with getProductBool or getGlobalBool.
    return on ? 1 : 0;
}
} // namespace

Preferences::Preferences (torsel::PluginSettings& settingsStore)
    : settings (settingsStore)
{
}

Preferences::ProcessingOptions Preferences::load()
{
    settings.loadGlobalSettings (true);
    leftHandedMouse = settings.getGlobalBool (SettingsKeys::leftHandedMouse, false);
    accelerateGui = settings.getGlobalBool (SettingsKeys::accelerateGui, false);

    settings.loadProductSettings (true);
    // Each field is overwritten below, and the defaults passed there (true, false, false) match
    // the struct's own.
    ProcessingOptions options;
    windowScale = readLimitedNumber (settings, SettingsKeys::windowSize, 1.0, minimumWindowScale, maximumWindowScale);
    options.allowModulesToMove = settings.getProductBool (SettingsKeys::allowModulesToMove, true);
    options.softClip = settings.getProductBool (SettingsKeys::limiting, false);
    options.stereoCorrelation = settings.getProductBool (SettingsKeys::stereoCorrelation, false);
    // The clamp is done in double and then narrowed, so a stored 0.8 becomes 0.5f and -0.8 becomes
    // -0.5f.
    brightness = (float) readLimitedNumber (settings, SettingsKeys::brightness, 0.0, -tintLimit, tintLimit);
    contrast = (float) readLimitedNumber (settings, SettingsKeys::contrast, 0.0, -tintLimit, tintLimit);
    return options;
}

bool Preferences::save (const ProcessingOptions& options)
{
    // Re-read first: another instance may have written keys this one does not own.
    settings.loadProductSettings (true);
    // The file is written only once, by saveProductSettings at the end, whose result save returns.
    settings.setProductDouble (SettingsKeys::windowSize, windowScale, false);
    settings.setProductInt (SettingsKeys::allowModulesToMove, asSetting (options.allowModulesToMove), false);
    settings.setProductInt (SettingsKeys::limiting, asSetting (options.softClip), false);
    settings.setProductInt (SettingsKeys::stereoCorrelation, asSetting (options.stereoCorrelation), false);
    settings.setProductDouble (SettingsKeys::brightness, (double) brightness, false);
    settings.setProductDouble (SettingsKeys::contrast, (double) contrast, false);
    return settings.saveProductSettings();
}

void Preferences::setWindowScale (double newScale) noexcept
{
    windowScale = juce::jlimit (minimumWindowScale, maximumWindowScale, newScale);
}

void Preferences::setBrightness (float newBrightness) noexcept
{
    brightness = juce::jlimit (-tintLimit, tintLimit, newBrightness);
}

void Preferences::setContrast (float newContrast) noexcept
{
    contrast = juce::jlimit (-tintLimit, tintLimit, newContrast);
}

bool Preferences::toggleLeftHandedMouse()
{
    leftHandedMouse = ! leftHandedMouse;
    return writeMakerWideSwitch (SettingsKeys::leftHandedMouse, leftHandedMouse);
}

bool Preferences::readGuiAcceleration()
{
    settings.loadGlobalSettings (true);
    // The fresh value is cached so that isGuiAccelerated agrees with what this call returns.
    accelerateGui = settings.getGlobalBool (SettingsKeys::accelerateGui, false);
    return accelerateGui;
}

bool Preferences::toggleGuiAcceleration()
{
    accelerateGui = ! accelerateGui;
    return writeMakerWideSwitch (SettingsKeys::accelerateGui, accelerateGui);
}

bool Preferences::readNewsSwitch()
{
    settings.loadGlobalSettings (true);
    // The news switch is not cached: each call reads the file again, and a missing key counts as
    // on.
    return settings.getGlobalBool (torsel::PluginNotifications::feedSwitchKey, true);
}

bool Preferences::writeNewsSwitch (bool on)
{
    return writeMakerWideSwitch (torsel::PluginNotifications::feedSwitchKey, on);
}

bool Preferences::writeMakerWideSwitch (const char* key, bool on)
{
    // Re-read first: the file holds the switches of all the maker's plug-ins.
    settings.loadGlobalSettings (true);
    settings.setGlobalInt (key, asSetting (on), false);
    return settings.saveGlobalSettings();
}
