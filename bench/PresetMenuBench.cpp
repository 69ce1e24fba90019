#include "ScratchDataFolder.h"
#include "editor/OstravelEditor.h"
#include "editor/OstravelPluginWindow.h"
#include "engine/OstravelProcessor.h"
#include "framework/ui/PresetTree.h"
#include "tests/support/MessagePump.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace
{
/** A presets folder of banks of 1000 presets each (20 by default), written an hour "ago". */
class BigPresetTree
{
public:
    explicit BigPresetTree (int presets = 20000)
    {
        const auto root = folder().getFullPathName().toStdString();
        std::filesystem::create_directories (root);

        for (int bank = 0; bank < presets / 1000; ++bank)
        {
            const auto bankFolder = root + "/Bank " + std::to_string (bank);
            std::filesystem::create_directories (bankFolder);

            for (int preset = 0; preset < 1000; ++preset)
                std::ofstream (bankFolder + "/Preset " + std::to_string (preset) + ".oqp") << "<Ostravel_SETTINGS MasterMix=\"0.5\"/>";

            settle (bankFolder);
        }

        settle (root);
    }

    static juce::File folder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}) + "/Ombrique/Presets/Ostravel");
    }

private:
    static void settle (const std::string& path)
    {
        const timespec anHourAgo { std::time (nullptr) - 3600, 0 };
        const timespec times[] = { anHourAgo, anHourAgo };
        utimensat (AT_FDCWD, path.c_str(), times, 0);
    }

    ScratchDataFolder data;
};

void waitForPresetList (torsel::ComboboxSubmenu& box)
{
    testsupport::pumpUntil ([&box] { return ! box.isReadingFolder(); }, 60000);
}

OstravelPluginWindow& windowOf (juce::AudioProcessorEditor& editor)
{
    return *static_cast<OstravelEditor&> (editor).getWindow();
}

/** One scan of the whole tree, as the background thread runs it. */
void presetScan20k (benchmark::State& state)
{
    const BigPresetTree tree;

    for (auto _ : state)
    {
        const auto scanned = torsel::PresetTree::scan (BigPresetTree::folder(), {}, [] { return false; });
        benchmark::DoNotOptimize (scanned.isComplete());
    }
}

/** Building the editor while the last list of the folder is known: the host waits for this.
    The argument is the number of presets. */
void editorBuild (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const BigPresetTree tree ((int) state.range (0));
    OstravelProcessor processor;
    {
        std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
        waitForPresetList (windowOf (*first).presetBox); // the first editor reads the folder
    }

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        benchmark::DoNotOptimize (windowOf (*editor).presetBox.getNextItemId());

        state.PauseTiming();
        waitForPresetList (windowOf (*editor).presetBox); // the background check finds nothing changed
        editor.reset();
        state.ResumeTiming();
    }
}

/** One click on the next-preset button: the step and the load of the preset it lands on. */
void presetStep20k (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const BigPresetTree tree;
    OstravelProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& window = windowOf (*editor);
    waitForPresetList (window.presetBox);

    for (auto _ : state)
    {
        window.nextButton.onClick();
        window.changeListenerCallback (&window.presetBox);
    }
}
} // namespace

BENCHMARK (presetScan20k)->Unit (benchmark::kMillisecond);
BENCHMARK (editorBuild)->Arg (0)->Arg (20000)->Unit (benchmark::kMillisecond);
BENCHMARK (presetStep20k)->Unit (benchmark::kMicrosecond);
