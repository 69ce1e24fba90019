#pragma once

#include "engine/OstravelProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>
#include <vector>

namespace testing_audio
{
/** Uniform noise at the given peak level, the same for the same seed. */
inline juce::AudioBuffer<float> noise (int channels, int samples, float level = 0.25f, juce::int64 seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

/** A buffer of one constant value per channel. */
inline juce::AudioBuffer<float> constant (std::initializer_list<float> channelValues, int samples)
{
    juce::AudioBuffer<float> buffer ((int) channelValues.size(), samples);
    int c = 0;

    for (auto v : channelValues)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c++), v, samples);

    return buffer;
}

inline void setParameter (OstravelProcessor& processor, int index, float value)
{
    processor.getFloatParameter (index)->setValueNotifyingHost (value);
}

/** Switches the six modules on or off through their parameters. */
inline void setAllModulesOn (OstravelProcessor& processor, bool on)
{
    for (auto index : { ParameterIndex::contourBypass, ParameterIndex::vibeBypass, ParameterIndex::slapbackBypass,
                        ParameterIndex::ambienceBypass, ParameterIndex::ensembleBypass, ParameterIndex::stereoBypass })
        setParameter (processor, index, on ? 1.0f : 0.0f);
}

/** Runs the processor over the buffer in place, in consecutive slices of the given lengths
    (repeated until the buffer is used up; 0-length slices are real 0-sample calls). */
inline void processInSlices (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, const std::vector<int>& slices)
{
    juce::MidiBuffer midi;
    int start = 0;

    for (size_t k = 0; start < buffer.getNumSamples(); k = (k + 1) % slices.size())
    {
        const auto length = juce::jmin (slices[k], buffer.getNumSamples() - start);
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processor.processBlock (slice, midi);
        start += length;
    }
}

inline void processWhole (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
} // namespace testing_audio
