#include "editor/OstravelEditor.h"
#include "engine/OstravelProcessor.h"

#include <benchmark/benchmark.h>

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
} // namespace

BENCHMARK (openAndPaintEditor)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
