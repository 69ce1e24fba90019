// The full chain through JUCE's own VST3 hosting of the built module, as a host drives it:
// stereo noise at -12 dBFS, 48 kHz, every parameter at its default, in host buffers of 16,
// 32 and 256 samples (the module prepared for that length). Reports per_stereo_sample.
// Beside it, the same for a peer that users know, Calf Reverb (Debian's calf-plugins) through
// JUCE's LV2 hosting: the ratio of the two is what a user compares.

#include "../PluginLoading.h"

#include <benchmark/benchmark.h>

namespace
{
void processStereoNoise (benchmark::State& state, juce::AudioPluginInstance* instance)
{
    if (instance == nullptr)
    {
        state.SkipWithError ("the plug-in did not load");
        return;
    }

    const auto blockSize = (int) state.range (0);
    juce::Random random (42);
    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        instance->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = (double) state.iterations() * blockSize;
    state.counters["per_stereo_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void fullChainThroughVst3Host (benchmark::State& state)
{
    const auto instance = loadPlugin (OSTRAVEL_VST3_PATH, 48000.0, (int) state.range (0));
    processStereoNoise (state, instance.get());
}

void calfReverbThroughLv2Host (benchmark::State& state)
{
    const auto instance = loadPlugin ("http://calf.sourceforge.net/plugins/Reverb", 48000.0, (int) state.range (0));
    processStereoNoise (state, instance.get());
}
} // namespace

BENCHMARK (fullChainThroughVst3Host)->Arg (16)->Arg (32)->Arg (256);
BENCHMARK (calfReverbThroughLv2Host)->Arg (16)->Arg (256);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
