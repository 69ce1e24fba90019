// The built VST3 module's audio thread against hosts that break the call order or hand it more
// than they prepared it for, with blocks handed straight to its audio component.

#include "HostBlock.h"
#include "PluginHost.h"
#include "support/AllocationCounter.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace plugin_host;
using namespace host_block;

namespace
{
void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
}

bool isFiniteAndBounded (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! (std::abs (buffer.getSample (c, i)) < 16.0f))
                return false;

    return true;
}
} // namespace

// Hosts must not activate, deactivate or set up a component while it processes, yet some do.
// Here the host's main thread does so in a loop, now and then at another sample rate (for which
// the engine is built anew), while its audio thread runs blocks of each kind: no block may
// crash, wait or play anything but finite samples. The watchdog ends a run in which a block
// waits for good.
TEST (Vst3AudioThread, ReactivationWhileAnotherThreadProcessesNeverBreaksABlock)
{
    const testsupport::Watchdog watchdog ("reactivations while processing", std::chrono::seconds (120));
    auto instance = createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    auto& component = componentOf (*instance);
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> audio (&component);
    ASSERT_TRUE (audio);

    std::atomic<bool> finished { false };
    std::atomic<int> blocks { 0 }, brokenBlocks { 0 };

    std::thread audioThread ([&] {
        juce::AudioBuffer<float> io (2, 256);
        juce::Random random (5);

        for (int n = 0; ! finished; ++n)
        {
            fillWithNoise (io, random);
            const auto layout = n % 3 == 0 ? Layout::crossed : n % 3 == 1 ? Layout::inPlace : Layout::parametersOnly;
            Block block (io, layout);
            block.runOn (*audio);

            if (! isFiniteAndBounded (io))
                ++brokenBlocks;

            ++blocks;
        }
    });

    while (blocks == 0)
        std::this_thread::yield();

    for (int round = 0; round < 400; ++round)
    {
        Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 256, round % 8 == 0 ? 44100.0 : 48000.0 };
        component.setActive (false);
        audio->setupProcessing (setup);
        component.setActive (true);
    }

    finished = true;
    audioThread.join();

    EXPECT_EQ (brokenBlocks.load(), 0) << "of " << blocks.load() << " blocks";

    // Active at 48 kHz again, it plays.
    juce::AudioBuffer<float> io (2, 256);
    juce::Random random (6);
    fillWithNoise (io, random);
    Block block (io, Layout::inPlace);
    EXPECT_EQ (block.runOn (*audio), Steinberg::kResultTrue);
    EXPECT_GT (io.getMagnitude (0, 256), 0.0f);
    EXPECT_TRUE (isFiniteAndBounded (io));
}

// The component takes the host's parameter changes itself: each of the plug-in's parameters,
// named by the id the edit controller gave the host, reaches the processor in each kind of
// block.
TEST (Vst3AudioThread, HostChangesReachEveryParameterInEveryKindOfBlock)
{
    auto instance = createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    auto& component = componentOf (*instance);
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> audio (&component);
    auto* processor = processorBehind (component);
    ASSERT_NE (processor, nullptr);
    const auto& hosted = instance->getParameters();
    ASSERT_GE (hosted.size(), 25);

    for (const auto layout : { Layout::parametersOnly, Layout::inPlace, Layout::crossed })
    {
        const auto offset = 0.1 * static_cast<int> (layout);
        std::vector<std::pair<Steinberg::Vst::ParamID, double>> changes;

        for (int i = 0; i < 25; ++i)
            changes.emplace_back (vstIdOf (*hosted[i]), std::fmod (0.013 * (i + 1) + offset, 1.0));

        ParameterChanges toSend (changes);
        juce::AudioBuffer<float> io (2, 256);
        io.clear();
        Block block (io, layout, &toSend);
        ASSERT_EQ (block.runOn (*audio), Steinberg::kResultTrue);

        for (int i = 0; i < 25; ++i)
            EXPECT_EQ (processor->getParameters()[i]->getValue(), (float) changes[(size_t) i].second)
                << hosted[i]->getName (100) << ", layout " << (int) layout;
    }
}

// A host that hands over more samples than it prepared for: the block the direct path runs is
// processed in pieces of the prepared length, without allocating, and plays as those pieces
// would; one that JUCE's component would run (and copy into its prepared scratch buffer) is
// refused and silent.
TEST (Vst3AudioThread, BlocksLongerThanPreparedPlayAsPreparedPiecesWithoutAllocating)
{
    constexpr int prepared = 256, longBlock = 4 * prepared + 100;
    juce::AudioBuffer<float> input (2, longBlock);
    juce::Random random (7);
    fillWithNoise (input, random);

    auto whole = createInstance (48000.0, prepared);
    auto inPieces = createInstance (48000.0, prepared);
    ASSERT_NE (whole, nullptr);
    ASSERT_NE (inPieces, nullptr);
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> wholeAudio (&componentOf (*whole));
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> piecesAudio (&componentOf (*inPieces));

    // The Ambience's random walks draw from the C library's generator: both runs start it alike.
    std::srand (11);
    juce::AudioBuffer<float> played (input);
    Block longOne (played, Layout::inPlace);
    std::size_t allocations = 0;
    {
        const testing_memory::AllocationCounter counter;
        EXPECT_EQ (longOne.runOn (*wholeAudio), Steinberg::kResultTrue);
        allocations = counter.count();
    }

    std::srand (11);
    juce::AudioBuffer<float> expected (input);

    for (int start = 0; start < longBlock; start += prepared)
    {
        const auto length = std::min (prepared, longBlock - start);
        juce::AudioBuffer<float> piece (expected.getArrayOfWritePointers(), 2, start, length);
        Block block (piece, Layout::inPlace);
        ASSERT_EQ (block.runOn (*piecesAudio), Steinberg::kResultTrue);
    }

    if (testing_memory::AllocationCounter::isAvailable())
        EXPECT_EQ (allocations, 0u);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < longBlock; ++i)
            ASSERT_EQ (played.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;

    juce::AudioBuffer<float> crossedIo (input);
    Block crossed (crossedIo, Layout::crossed);
    EXPECT_NE (crossed.runOn (*wholeAudio), Steinberg::kResultTrue);
    EXPECT_EQ (crossedIo.getMagnitude (0, longBlock), 0.0f);
}
