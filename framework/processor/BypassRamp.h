#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace torsel
{
/** One linear gain ramp of the bypass cross-fade: 1/441 per sample at every rate. */
struct BypassRamp
{
    float step = 1.0f / 441.0f;
    float value = 1.0f;
    float floor = 0.0f;
    int falling = 0;

    static BypassRamp rising (float startValue) noexcept { return { 1.0f / 441.0f, startValue, 0.0f, 0 }; }
    static BypassRamp fallingFrom (float startValue) noexcept { return { 1.0f / 441.0f, startValue, 0.0f, 1 }; }

    bool isRunning() const noexcept { return falling != 0 ? value > floor : value < 1.0f; }

    /** A falling ramp starts again at 1, a rising one at its floor. */
    void restart() noexcept { value = falling != 0 ? 1.0f : floor; }

    /** Multiplies the first numChannels channels sample by sample by the ramp, advancing it. */
    void apply (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
    {
        auto* const* channels = buffer.getArrayOfWritePointers();

        for (int s = 0; s < numSamples; ++s)
        {
            if (falling != 0)
            {
                if (value < floor)
                    value = floor;

                for (int c = 0; c < numChannels; ++c)
                    channels[c][s] *= value;

                value -= step;
            }
            else
            {
                if (value < 1.0f)
                    for (int c = 0; c < numChannels; ++c)
                        channels[c][s] *= value;

                value += step;
            }
        }
    }
};
} // namespace torsel
