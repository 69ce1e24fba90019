#include "ProbeProcess.h"
#include "editor/OstravelEditor.h"
#include "engine/OstravelProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
/** Builds the editor at the given window scale and paints all of it once into an image, as
    the first frame after a host opens it. */
void openAndPaintEditor (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    OstravelProcessor processor;
    const auto scale = (double) state.range (0) / 100.0;

    for (auto _ : state)
    {
        processor.getPreferences().setWindowScale (scale);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto frame = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (frame.getPixelAt (0, 0));
    }

    state.SetLabel ("scale " + juce::String (scale).toStdString());
}

/** A host in a fresh process (the probe) loads the built VST3 and opens its editor at the
    given window scale: the time is from createEditor to the settled first frame on the X
    server, which includes decoding the shared images; reopen_ms is the second opening, and
    processor_ms the processor time the first opening took in the host's process (all its
    threads, the plug-in's included). */
void firstEditorFrame (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X server (run under xvfb-run)");
        return;
    }

    const auto scale = juce::String ((double) state.range (0) / 100.0);
    const juce::StringArray command { OSTRAVEL_HOST_PROBE_PATH, "first-frame", OSTRAVEL_VST3_PATH, scale };
    double reopenMs = 0.0, processorMs = 0.0;

    for (auto _ : state)
    {
        const auto figures = runProbe (state, command, 4);

        if (figures.size() < 4 || figures[0].getDoubleValue() < 0.0)
        {
            state.SkipWithError ("the editor never settled");
            break;
        }

        state.SetIterationTime (figures[0].getDoubleValue() / 1000.0);
        reopenMs = figures[1].getDoubleValue();
        processorMs = figures[2].getDoubleValue();
    }

    state.counters["reopen_ms"] = reopenMs;
    state.counters["processor_ms"] = processorMs;
    state.SetLabel ("scale " + scale.toStdString());
}
} // namespace

BENCHMARK (openAndPaintEditor)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (firstEditorFrame)->Arg (100)->Arg (200)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
