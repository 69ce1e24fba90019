#pragma once

#include "ClapHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace clap_test
{
inline constexpr const char* ostravelId = "com.Ombrique.Ostravel";
inline constexpr clap_id ambienceBypassId = 14;
inline constexpr clap_id masterMixId = 22;
inline constexpr clap_id masterGainId = 23;
inline constexpr clap_id masterBypassId = 24;

inline std::unique_ptr<ClapInstance> createOstravel()
{
    return std::make_unique<ClapInstance> (ostravelModule(), ostravelId);
}

/** Uniform noise, the same for the same seed. */
inline Channels noise (uint32_t numChannels, uint32_t numFrames, juce::int64 seed = 1)
{
    Channels channels (numChannels, numFrames);
    juce::Random random (seed);

    for (auto& channel : channels.data)
        for (auto& sample : channel)
            sample = 0.5f * random.nextFloat() - 0.25f;

    return channels;
}

/** The largest magnitude of any sample in the channels. */
inline float loudestOf (const Channels& channels)
{
    float loudest = 0.0f;

    for (const auto& channel : channels.data)
        for (auto sample : channel)
            loudest = std::max (loudest, std::abs (sample));

    return loudest;
}

/** The processor from createPluginFilter, linked into the test, driven the way the CLAP
    layer should drive its own copy: parameter changes land between the sub-blocks. */
class DirectProcessor
{
public:
    DirectProcessor (double sampleRate, int maxBlock, int inputs = 2, int outputs = 2)
        : processor (createPluginFilter())
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
        processor->setBusesLayout (layout);
        processor->setRateAndBufferSizeDetails (sampleRate, maxBlock);
        processor->prepareToPlay (sampleRate, maxBlock);
    }

    juce::AudioProcessor& get() noexcept { return *processor; }

    juce::AudioProcessorParameter& parameter (clap_id id) { return *processor->getParameters()[(int) id]; }

    /** Processes frames samples of io in place: the input in the first channels, as many
        channels as the wider bus. */
    void process (Channels& io, uint32_t frames, const std::vector<ParameterEvent>& events = {})
    {
        uint32_t done = 0;

        for (const auto& event : events)
        {
            if (event.time > done)
                run (io, done, event.time);

            done = std::max (done, event.time);
            parameter (event.id).setValue ((float) event.value);
        }

        if (frames > done)
            run (io, done, frames);
    }

private:
    void run (Channels& io, uint32_t start, uint32_t end)
    {
        juce::AudioBuffer<float> slice (io.pointers(), (int) io.data.size(), (int) start, (int) (end - start));
        juce::MidiBuffer midi;
        processor->processBlock (slice, midi);
    }

    std::unique_ptr<juce::AudioProcessor> processor;
};
} // namespace clap_test
