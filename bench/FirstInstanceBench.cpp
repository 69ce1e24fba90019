#include "ProbeProcess.h"
#include "ScratchDataFolder.h"
#include "engine/OstravelProcessor.h"

#include <benchmark/benchmark.h>

#include <optional>

// What the first instance in a process costs a host: constructing it (nothing else holds the
// shared images, so each iteration is a first instance), the decode of the twelve GUI images
// timed alone (what construction paid while it decoded them), and resident memory.
namespace
{
void firstInstanceConstruction (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScratchDataFolder dataFolder;
    std::optional<OstravelProcessor> processor;

    for (auto _ : state)
    {
        processor.emplace();
        benchmark::DoNotOptimize (&*processor);

        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}

void imageDecode (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    for (auto _ : state)
    {
        auto images = SharedData::getInstance();
        images->ensureImagesLoaded();
        benchmark::DoNotOptimize (images->knobBlack.getWidth());

        state.PauseTiming();
        images.reset();
        state.ResumeTiming();
    }
}

/** Runs the probe in a fresh process and reports its resident memory in MB. */
void residentMemory (benchmark::State& state, const char* probeArgument)
{
    juce::StringArray command { OSTRAVEL_RESIDENT_PROBE_PATH };

    if (*probeArgument != 0)
        command.add (probeArgument);

    juce::StringArray figures;

    for (auto _ : state)
        figures = runProbe (state, command, 3);

    if (figures.size() < 3)
        return;

    const auto megabytes = [&] (int index) { return figures[index].getDoubleValue() / 1024.0; };
    state.counters["bare_MB"] = megabytes (0);
    state.counters["above_bare_MB"] = megabytes (1) - megabytes (0);
    state.counters["peak_above_bare_MB"] = megabytes (2) - megabytes (0);
}

/** A host in a fresh process (the probe) loads the built VST3, scans it, creates and prepares
    one instance and deletes it, as a host's scan does: the whole process, from its start to
    its end. The news check is on (its address refuses connections). */
void firstInstanceInHostProcess (benchmark::State& state)
{
    const juce::StringArray command { OSTRAVEL_HOST_PROBE_PATH, "instance", OSTRAVEL_VST3_PATH };

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        runProbe (state, command, 0);
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }
}

void residentMemoryOneInstance (benchmark::State& state) { residentMemory (state, ""); }
void residentMemoryOneInstanceWithImages (benchmark::State& state) { residentMemory (state, "--with-images"); }
} // namespace

BENCHMARK (firstInstanceConstruction)->Unit (benchmark::kMillisecond);
BENCHMARK (firstInstanceInHostProcess)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (imageDecode)->Unit (benchmark::kMillisecond);
BENCHMARK (residentMemoryOneInstance)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (residentMemoryOneInstanceWithImages)->Iterations (1)->Unit (benchmark::kMillisecond);
