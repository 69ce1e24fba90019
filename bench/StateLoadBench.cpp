#include "ScratchDataFolder.h"
#include "editor/OstravelEditor.h"
#include "editor/OstravelPluginWindow.h"
#include "engine/OstravelProcessor.h"
#include "tests/support/MessagePump.h"

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace
{
void pinToCore (int core)
{
    cpu_set_t cores;
    CPU_ZERO (&cores);
    CPU_SET (core, &cores);
    pthread_setaffinity_np (pthread_self(), sizeof cores, &cores);
}

/** Watches the processor's callback lock without pause from a thread of its own, and keeps the
    longest stretch in which it saw it held. It only reads the lock's state: trying it would
    contend with the load, and a contended JUCE lock (a priority-inheriting mutex) is handed to
    the waiting thread by the kernel, held from then on until that thread gets a core. A stretch
    ends at the last reading that saw the lock held, before one that saw it free or before the
    watcher was itself off the processor for more than a gap (then one hold and two look the
    same): the figure is what it saw, never more than the lock was held. */
class CallbackLockWatcher
{
public:
    explicit CallbackLockWatcher (const juce::CriticalSection& lockToWatch) : lock (lockToWatch) {}

    ~CallbackLockWatcher()
    {
        running = false;
        thread.join();
    }

    double longestHeldMicroseconds() const noexcept { return (double) longestNanoseconds.load() / 1000.0; }

private:
    using Clock = std::chrono::steady_clock;

    // JUCE's CriticalSection on Linux is one pthread mutex, whose first word (glibc's lock
    // word) is not zero while a thread holds it.
    bool isHeld() const noexcept
    {
        return __atomic_load_n (reinterpret_cast<const int*> (&lock), __ATOMIC_RELAXED) != 0;
    }

    void watch()
    {
        // On a core of its own, so that it keeps the loading thread off no core.
        pinToCore (1);
        constexpr auto gap = std::chrono::microseconds (20);
        std::optional<Clock::time_point> firstHeld;
        auto lastHeld = Clock::now();

        while (running)
        {
            const auto now = Clock::now();
            const auto held = isHeld();

            if (firstHeld && (! held || now - lastHeld > gap))
            {
                keep (lastHeld - *firstHeld);
                firstHeld.reset();
            }

            if (held)
            {
                firstHeld = firstHeld.value_or (now);
                lastHeld = now;
            }
        }
    }

    void keep (Clock::duration held) noexcept
    {
        const auto nanoseconds = (long long) std::chrono::duration_cast<std::chrono::nanoseconds> (held).count();
        longestNanoseconds = std::max (longestNanoseconds.load(), nanoseconds);
    }

    const juce::CriticalSection& lock;
    std::atomic<bool> running { true };
    std::atomic<long long> longestNanoseconds { 0 };
    std::thread thread { [this] { watch(); } };
};

/** A processor with its editor open on the X server, in a data folder of its own with a few
    presets that differ in every value and in the module order. */
class OpenEditor
{
public:
    OpenEditor()
    {
        for (int i = 0; i < 4; ++i)
        {
            auto xml = processor.createStateXml();

            for (int index = 0; index < ParameterIndex::count; ++index)
                xml->setAttribute (processor.getFloatParameter (index)->getAttributeName(), 0.2 + 0.2 * i);

            for (int slot = 0; slot < 6; ++slot)
                xml->setAttribute ("Module" + juce::String (slot), (slot + i) % 6);

            states.push_back (*xml);
            xml->writeTo (presetsFolder().getChildFile ("Preset " + juce::String (i) + ".oqp"));
        }

        editor.reset (processor.createEditor());
        editor->addToDesktop (0);
        editor->setVisible (true);
        testsupport::pumpUntil ([this] { return ! window().presetBox.isReadingFolder(); }, 60000);
    }

    ~OpenEditor() { editor.reset(); }

    OstravelPluginWindow& window() { return *static_cast<OstravelEditor&> (*editor).getWindow(); }

    ScratchDataFolder data;
    OstravelProcessor processor;
    std::vector<juce::XmlElement> states;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

private:
    static juce::File presetsFolder()
    {
        const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}) + "/Ombrique/Presets/Ostravel");
        folder.createDirectory();
        return folder;
    }
};

/** Runs one load per iteration, each followed (untimed) by 20 ms of the message loop, in which
    the editor follows the loaded values and order; longest_hold_us is the longest time the
    callback lock was found taken. */
template <typename Load>
void measureLoads (benchmark::State& state, Load&& load)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X server (run under xvfb-run)");
        return;
    }

    // Without an application object JUCE installs no X error handler, and a window on a bare
    // X server ends the process; a null application makes it install one.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI juce;
    pinToCore (0);
    OpenEditor open;
    CallbackLockWatcher watcher (open.processor.getCallbackLock());
    int loads = 0;

    for (auto _ : state)
    {
        load (open, loads++);

        state.PauseTiming();
        testsupport::pumpMessages (20);
        state.ResumeTiming();
    }

    state.counters["longest_hold_us"] = watcher.longestHeldMicroseconds();
}

/** A host's state load (setStateInformation), on the message thread. */
void hostStateLoadWithEditorOpen (benchmark::State& state)
{
    measureLoads (state, [] (OpenEditor& open, int load)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (open.states[(size_t) load % open.states.size()], chunk);
        open.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    });
}

/** A click on the editor's next-preset button: the step and the load of the preset. */
void presetLoadWithEditorOpen (benchmark::State& state)
{
    measureLoads (state, [] (OpenEditor& open, int)
    {
        auto& window = open.window();
        window.nextButton.onClick();
        window.changeListenerCallback (&window.presetBox);
    });
}
} // namespace

BENCHMARK (hostStateLoadWithEditorOpen)->Iterations (300)->Unit (benchmark::kMicrosecond);
BENCHMARK (presetLoadWithEditorOpen)->Iterations (300)->Unit (benchmark::kMicrosecond);
