#include "editor/OstravelEditor.h"
#include "editor/OstravelPluginWindow.h"
#include "support/AudioTestHelpers.h"
#include "support/ProcessorStateHelpers.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using testing_state::moduleOrderOf;

namespace
{
using Order = std::array<int, 6>;

Order shuffled (std::mt19937& random)
{
    Order order { 0, 1, 2, 3, 4, 5 };
    std::shuffle (order.begin(), order.end(), random);
    return order;
}

/** A host chunk of the processor's present state with its module order replaced. */
juce::MemoryBlock stateWithOrder (OstravelProcessor& processor, const Order& order)
{
    auto xml = processor.createStateXml();

    for (int slot = 0; slot < 6; ++slot)
        xml->setAttribute ("Module" + juce::String (slot), order[(size_t) slot]);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    return chunk;
}

/** One block as both formats run it: only when the callback lock is free at once and
    processing is not suspended, else silent. */
void runBlockAsTheFormatsDo (OstravelProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    const juce::ScopedTryLock lock (processor.getCallbackLock());

    if (lock.isLocked() && ! processor.isSuspended())
        processor.processBlock (buffer, midi);
    else
        buffer.clear();
}

/** Processes noise block after block on its own thread, as a host's audio thread does, until
    stopped, and counts samples that are not finite. */
class AudioThread
{
public:
    explicit AudioThread (OstravelProcessor& p) : processor (p) {}

    ~AudioThread() { stop(); }

    void stop()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();
    }

    int blocksRun() const noexcept { return blocks.load(); }
    int nonFiniteSamples() const noexcept { return nonFinite.load(); }

private:
    void run()
    {
        const auto noise = testing_audio::noise (2, 256, 0.5f, 3);
        juce::AudioBuffer<float> buffer (2, 256);

        for (; ! stopping; ++blocks)
        {
            buffer.makeCopyOf (noise, true);
            runBlockAsTheFormatsDo (processor, buffer);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++nonFinite;
        }
    }

    OstravelProcessor& processor;
    std::atomic<int> blocks { 0 };
    std::atomic<int> nonFinite { 0 };
    std::atomic<bool> stopping { false };
    std::thread thread { [this] { run(); } };
};
} // namespace

// Knobs, switches, the module order, the option flags and whole states change on this
// (message) thread while another thread processes. Under the thread sanitizer this also shows
// that no change reaches the DSP state while the audio thread uses it.
TEST (ConcurrentControl, ChangesWhileProcessingKeepEveryOutputSampleFinite)
{
    OstravelProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_int_distribution<int> anyParameter (0, ParameterIndex::count - 1);
    int changes = 0;

    AudioThread audio (processor);

    // Each side goes on until both have done their share, however the two threads are scheduled.
    while (audio.blocksRun() < 3000 || changes < 100)
    {
        for (int i = 0; i < 20; ++i)
            processor.getFloatParameter (anyParameter (random))->setValueNotifyingHost (unit (random));

        processor.setModuleOrder (shuffled (random));
        processor.setSoftClipEnabled ((changes & 1) != 0);
        processor.setStereoCorrelationEnabled ((changes & 2) != 0);

        if (++changes % 10 == 0)
        {
            const auto state = stateWithOrder (processor, shuffled (random));
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
    }

    audio.stop();
    EXPECT_EQ (audio.nonFiniteSamples(), 0);

    // The last state loaded is the one the engine runs, then the last order given.
    const Order loaded { 5, 3, 1, 4, 2, 0 };
    const auto state = stateWithOrder (processor, loaded);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (testing_state::runningModuleOrder (processor), loaded);

    const Order last { 4, 2, 0, 5, 3, 1 };
    ASSERT_TRUE (processor.setModuleOrder (last));
    juce::AudioBuffer<float> none (2, 0);
    testing_audio::processWhole (processor, none);
    Order running {};
    std::copy (std::begin (processor.getEngine().moduleOrder), std::end (processor.getEngine().moduleOrder), running.begin());
    EXPECT_EQ (running, last);
}

namespace
{
/** Stops the first value change it hears until released, as a host's slow answer to a
    notification would stop the thread that sends it. */
struct StoppingListener final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (! stopped.exchange (true))
        {
            reached.set_value();
            release.wait();
        }
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::atomic<bool> stopped { false };
    std::promise<void> reached;
    std::promise<void> released;
    std::shared_future<void> release { released.get_future() };
};

} // namespace

// A state load stopped inside, in the middle of telling the host about a value, holds no lock
// the audio thread takes: a block finds the callback lock free and processing suspended, and is
// silent. Once the load is done the same block plays, in the loaded order.
TEST (ConcurrentControl, AStateLoadStoppedInsideLeavesTheCallbackLockFreeAndProcessingSuspended)
{
    OstravelProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const auto noise = testing_audio::noise (2, 256, 0.5f, 3);
    const Order loaded { 5, 4, 3, 2, 1, 0 };
    const auto state = stateWithOrder (processor, loaded);

    StoppingListener listener;
    processor.addListener (&listener);
    std::thread load ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    ASSERT_EQ (listener.reached.get_future().wait_for (std::chrono::seconds (20)), std::future_status::ready);

    auto lockWasFree = false;
    auto wasSuspended = false;
    juce::AudioBuffer<float> buffer;
    buffer.makeCopyOf (noise);

    {
        const juce::ScopedTryLock lock (processor.getCallbackLock());
        lockWasFree = lock.isLocked();
        wasSuspended = processor.isSuspended();
    }

    runBlockAsTheFormatsDo (processor, buffer);
    listener.released.set_value();
    load.join();
    processor.removeListener (&listener);

    EXPECT_TRUE (lockWasFree);
    EXPECT_TRUE (wasSuspended);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);

    buffer.makeCopyOf (noise);
    runBlockAsTheFormatsDo (processor, buffer);
    EXPECT_GT (buffer.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (testing_state::runningModuleOrder (processor), loaded);
}

namespace
{
/** Whether the thread sleeps in the kernel on a futex, as a thread waiting for a taken lock does. */
bool isWaitingOnALock (pid_t thread)
{
    std::ifstream call ("/proc/self/task/" + std::to_string (thread) + "/syscall");
    long number = -1;
    return (call >> number) && number == SYS_futex;
}

/** Hears every value change, noting who made it and whether processing was suspended then.
    It stops the state load in its write of one parameter until the randomizer on the message
    thread has either returned or is waiting for a lock, so the two always meet. */
class LoadMeetsRandomizer final : public juce::AudioProcessorListener
{
public:
    LoadMeetsRandomizer (OstravelProcessor& processorToWatch, int parameterToStopAt)
        : processor (processorToWatch), stopAt (parameterToStopAt)
    {
        processor.addListener (this);
    }

    ~LoadMeetsRandomizer() override { processor.removeListener (this); }

    /** Message thread: returns once the load is stopped inside. */
    void waitForTheLoad() { stopped.get_future().wait(); }

    /** Message thread: runs the randomizer while the load is stopped. */
    template <typename Randomize>
    void randomizeMeanwhile (Randomize&& randomize)
    {
        randomizing = true;
        randomize();
        randomized = true;
    }

    int writesWhileResumed() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return (int) std::count (suspendedAtWrite.begin(), suspendedAtWrite.end(), false);
    }

    /** How often the writer changed from one thread to the other. */
    int turnsTaken() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        int turns = 0;

        for (size_t i = 1; i < writtenByMessageThread.size(); ++i)
            turns += writtenByMessageThread[i] != writtenByMessageThread[i - 1] ? 1 : 0;

        return turns;
    }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        const auto byMessageThread = ::gettid() == messageThread;
        bool suspended = false;

        {
            const juce::ScopedLock callbackLock (processor.getCallbackLock());
            suspended = processor.isSuspended();
        }

        {
            const std::lock_guard<std::mutex> lock (mutex);
            writtenByMessageThread.push_back (byMessageThread);
            suspendedAtWrite.push_back (suspended);
        }

        if (! byMessageThread && index == stopAt && ! hasStopped.exchange (true))
        {
            stopped.set_value();

            while (! randomized && ! (randomizing && isWaitingOnALock (messageThread)))
                std::this_thread::yield();
        }
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    OstravelProcessor& processor;
    const int stopAt;
    const pid_t messageThread = ::gettid();
    std::promise<void> stopped;
    std::atomic<bool> hasStopped { false }, randomizing { false }, randomized { false };
    mutable std::mutex mutex;
    std::vector<bool> writtenByMessageThread, suspendedAtWrite;
};

bool isWholeHundredth (float value)
{
    return std::abs (value * 100.0f - std::round (value * 100.0f)) < 0.01f;
}
} // namespace

// A host loads a state on its own thread while the user clicks the randomizer: the two take
// turns, as two loads do. Processing stays suspended through every value either of them
// writes, and the knobs end with all the loaded values or all the drawn ones, never a mix.
TEST (ConcurrentControl, TheRandomizerAndAStateLoadOnAnotherThreadTakeTurns)
{
    const testsupport::Watchdog watchdog ("a state load meeting the randomizer", std::chrono::seconds (120));
    OstravelProcessor processor;
    const juce::String lockedKnob = parameterTable[ParameterIndex::ambienceLevel].name;
    processor.setParameterLockText (lockedKnob); // the randomizer passes it, so the load can stop there
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& window = *static_cast<OstravelEditor&> (*editor).getWindow();

    // Between whole hundredths, where no draw of the randomizer lands.
    auto xml = processor.createStateXml();

    for (int i = 0; i < ParameterIndex::count; ++i)
        xml->setAttribute (processor.getFloatParameter (i)->getAttributeName(), (i + 0.5) / 100.0);

    xml->setAttribute ("ParameterLock", lockedKnob);
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    LoadMeetsRandomizer meeting (processor, ParameterIndex::ambienceLevel);
    std::thread load ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    meeting.waitForTheLoad();
    meeting.randomizeMeanwhile ([&] { window.randomize(); });
    load.join();

    EXPECT_EQ (meeting.writesWhileResumed(), 0);
    EXPECT_EQ (meeting.turnsTaken(), 1);

    juce::StringArray loaded, drawn;

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto kind = parameterTable[(size_t) i].kind;

        if (i != ParameterIndex::ambienceLevel && kind != ValueTextKind::moduleSwitch && kind != ValueTextKind::masterSwitch)
            (isWholeHundredth (processor.getFloatParameter (i)->getValue()) ? drawn : loaded).add (parameterTable[(size_t) i].name);
    }

    EXPECT_TRUE (loaded.isEmpty() || drawn.isEmpty()) << "loaded: " << loaded.joinIntoString (", ") << "; drawn: " << drawn.joinIntoString (", ");
}

TEST (ConcurrentControl, OnlyPermutationsOfTheSixModulesAreTakenAsOrder)
{
    OstravelProcessor processor;
    const Order present { 3, 0, 5, 1, 4, 2 };
    ASSERT_TRUE (processor.setModuleOrder (present));

    for (const auto& refused : { Order { 0, 0, 1, 2, 3, 4 }, Order { 0, 1, 2, 3, 4, 6 }, Order { -1, 1, 2, 3, 4, 5 },
                                 Order { 5, 4, 3, 2, 1, 1 }, Order { 16, 1, 2, 3, 4, 5 } })
    {
        EXPECT_FALSE (processor.setModuleOrder (refused));
        EXPECT_EQ (moduleOrderOf (processor), present);
        EXPECT_EQ (testing_state::runningModuleOrder (processor), present);
    }
}

// A host restores states with other orders on its own thread while the open editor's sync tick
// follows them on the message thread: the panels only ever show whole orders, and the order the
// host restored last is the one that stays, in the processor and on the panels.
TEST (ConcurrentControl, OrdersRestoredOnAnotherThreadReachTheOpenEditorWholeAndTheLastStays)
{
    OstravelProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& window = *static_cast<OstravelEditor&> (*editor).getWindow();
    std::mt19937 random (5);

    for (int run = 0; run < 10; ++run)
    {
        std::vector<juce::MemoryBlock> states;

        for (int i = 0; i < 200; ++i)
            states.push_back (stateWithOrder (processor, shuffled (random)));

        const auto last = shuffled (random);
        states.push_back (stateWithOrder (processor, last));
        std::atomic<bool> restoring { true };
        bool onlyWholeOrdersShown = true;

        std::thread host ([&]
        {
            for (const auto& state : states)
                processor.setStateInformation (state.getData(), (int) state.getSize());

            restoring = false;
        });

        while (restoring)
        {
            window.timerCallback (OstravelPluginWindow::guiSyncTimer);
            onlyWholeOrdersShown &= ModuleOrderWord::isPermutation (window.panelChain.getModuleOrder());
        }

        host.join();
        EXPECT_TRUE (onlyWholeOrdersShown);
        window.timerCallback (OstravelPluginWindow::guiSyncTimer);
        EXPECT_EQ (moduleOrderOf (processor), last) << "run " << run;
        EXPECT_EQ (window.panelChain.getModuleOrder(), last) << "run " << run;
    }
}

TEST (ConcurrentControl, LockListsChangedWhileAHostSavesTheStateOnAnotherThreadStayWhole)
{
    OstravelProcessor processor;
    const juce::StringArray lists[] = { { "Master Gain", "Master Bypass" }, { "Vibe Rate", "Stereo Bypass", "Master Bypass" } };
    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        while (! done)
        {
            juce::MemoryBlock chunk;
            processor.getStateInformation (chunk);
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        const auto& names = lists[i % 2];
        processor.setParameterLockText (names.joinIntoString ("|"));
        processor.setRandomLockText (names[0]);
        EXPECT_EQ (processor.getParameterLockNames(), names);
    }

    done = true;
    host.join();
}

// A host loads and saves states on its own thread while the editor, on the message thread,
// names the preset it saved and toggles module moving: every state read shows one whole name.
TEST (ConcurrentControl, PresetNameAndModuleMovingWrittenByTheEditorWhileAHostLoadsStates)
{
    OstravelProcessor processor;
    const juce::StringArray names { "/presets/User/First.oqp", "/presets/User/A longer second name.oqp" };
    processor.setCurrentPresetName (names[0]);
    juce::MemoryBlock restored;
    processor.getStateInformation (restored);
    std::atomic<bool> done { false };
    std::atomic<int> loads { 0 };
    std::atomic<int> tornNames { 0 };

    std::thread host ([&]
    {
        for (; ! done; ++loads)
        {
            processor.setStateInformation (restored.getData(), (int) restored.getSize());
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());

            if (xml == nullptr || ! names.contains (xml->getStringAttribute ("Preset")))
                ++tornNames;
        }
    });

    for (int i = 0; loads < 300; ++i)
    {
        processor.setCurrentPresetName (names[i % 2]);
        processor.setAllowModulesToMove (! processor.getAllowModulesToMove());
    }

    done = true;
    host.join();
    EXPECT_EQ (tornNames.load(), 0);
    EXPECT_TRUE (names.contains (processor.getCurrentPresetName()));
}
