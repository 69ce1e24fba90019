#include "OstravelProcessor.h"
#include "SettingsKeys.h"

#include <cmath>

namespace
{
/** A product number within its limits; one that is not a number counts as missing, which
    keeps the window scale and the image tint finite. */
double readLimitedNumber (torsel::PluginSettings& settings, const char* key, double defaultValue,
                          double minimum, double maximum)
{
    const auto value = settings.getProductDouble (key, defaultValue);
    return std::isnan (value) ? defaultValue : juce::jlimit (minimum, maximum, value);
}
} // namespace

void OstravelProcessor::loadSettings()
{
    settings.loadGlobalSettings (true);
    leftHandedMouse = settings.getGlobalBool (SettingsKeys::leftHandedMouse, false);
    accelerateGui = settings.getGlobalBool (SettingsKeys::accelerateGui, false);

    settings.loadProductSettings (true);
    windowScale = readLimitedNumber (settings, SettingsKeys::windowSize, 1.0, 0.5, 2.0);
    allowModulesToMove = settings.getProductBool (SettingsKeys::allowModulesToMove, true);
    softClipEnabled = settings.getProductBool (SettingsKeys::limiting, false);
    stereoCorrelationEnabled = settings.getProductBool (SettingsKeys::stereoCorrelation, false);
    brightness = (float) readLimitedNumber (settings, SettingsKeys::brightness, 0.0, -0.5, 0.5);
    contrast = (float) readLimitedNumber (settings, SettingsKeys::contrast, 0.0, -0.5, 0.5);

    // The shared images take the tint when they are first decoded, or at once when an editor
    // has decoded them already; an untinted start leaves them as the other instances have them.
    if (brightness != 0.0f || contrast != 0.0f)
        sharedData->updateImages (brightness, contrast, {});
}

void OstravelProcessor::saveSettings()
{
    // Re-read first: another instance may have written keys this one does not own.
    settings.loadProductSettings (true);
    settings.setProductDouble (SettingsKeys::windowSize, juce::jlimit (0.5, 2.0, windowScale), false);
    settings.setProductInt (SettingsKeys::allowModulesToMove, allowModulesToMove ? 1 : 0, false);
    settings.setProductInt (SettingsKeys::limiting, softClipEnabled ? 1 : 0, false);
    settings.setProductInt (SettingsKeys::stereoCorrelation, stereoCorrelationEnabled ? 1 : 0, false);
    settings.setProductDouble (SettingsKeys::brightness, (double) brightness, false);
    settings.setProductDouble (SettingsKeys::contrast, (double) contrast, false);
    settings.saveProductSettings(); // a failed write is not reported
}
