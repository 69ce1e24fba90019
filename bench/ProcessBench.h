#pragma once

#include "engine/OstravelProcessor.h"

#include <benchmark/benchmark.h>

/** Shared set-up for the processBlock benchmarks: stereo, 48 kHz, 256-sample blocks of
    noise at -12 dBFS; each reports the time per stereo sample. */
namespace process_bench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

inline juce::AudioBuffer<float> makeNoise (int length = blockSize)
{
    juce::Random random (42);
    juce::AudioBuffer<float> buffer (2, length);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

inline void setModulesOn (OstravelProcessor& processor, bool on)
{
    for (auto index : { ParameterIndex::contourBypass, ParameterIndex::vibeBypass, ParameterIndex::slapbackBypass,
                        ParameterIndex::ambienceBypass, ParameterIndex::ensembleBypass, ParameterIndex::stereoBypass })
        processor.getFloatParameter (index)->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

/** Times processBlock on blocks of the given length and reports per_stereo_sample. */
inline void run (benchmark::State& state, OstravelProcessor& processor, int length = blockSize)
{
    processor.prepareToPlay (sampleRate, length);
    const auto input = makeNoise (length);
    juce::AudioBuffer<float> buffer (2, length);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = (double) state.iterations() * length;
    state.SetItemsProcessed ((int64_t) samples);
    // An inverted rate: seconds per stereo sample, shown with an SI prefix ("7.5ns").
    state.counters["per_stereo_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace process_bench
