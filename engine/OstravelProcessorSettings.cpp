#include "OstravelProcessor.h"

void OstravelProcessor::loadSettings()
{
    const auto options = preferences.load();
    allowModulesToMove = options.allowModulesToMove;
    softClipEnabled = options.softClip;
    stereoCorrelationEnabled = options.stereoCorrelation;

    // The shared images take the tint when they are first decoded, or at once when an editor
    // has decoded them already; an untinted start leaves them as the other instances have them.
    const auto brightness = preferences.getBrightness();
    const auto contrast = preferences.getContrast();

    if (brightness != 0.0f || contrast != 0.0f)
        sharedData->updateImages (brightness, contrast, {});
}

bool OstravelProcessor::saveSettings()
{
    return preferences.save ({ allowModulesToMove, softClipEnabled, stereoCorrelationEnabled });
}
