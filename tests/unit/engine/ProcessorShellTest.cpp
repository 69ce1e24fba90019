/*
 * Tests the processor's host-facing shell: which bus layouts it accepts, its fixed answers and
 * initial settings, how prepareToPlay handles nonsense sample rates and block sizes, how mono
 * layouts run, and that processing makes no heap allocations once prepared. process runs a whole
 * buffer through processWhole from AudioTestHelpers, and allocationsWhileProcessing counts
 * allocations during a single processBlock call. Allocation checks run only when AllocationCounter
 * reports itself available.
 */
#include "support/AllocationCounter.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_audio;
using Set = juce::AudioChannelSet;

namespace
{
// Takes the buffer by value and returns the processed copy, so callers can pass a temporary such
// as constant(...).
juce::AudioBuffer<float> process (OstravelProcessor& processor, juce::AudioBuffer<float> buffer)
{
    processWhole (processor, buffer);
    return buffer;
}

/** The heap allocations one block of noise of the given length makes on the processing thread. */
std::size_t allocationsWhileProcessing (OstravelProcessor& processor, int numSamples)
{
    auto buffer = noise (2, numSamples);
    juce::MidiBuffer midi;
    // The counter starts after the buffer and MIDI buffer exist, so only allocations made inside
    // processBlock are counted.
    const testing_memory::AllocationCounter allocations;
    processor.processBlock (buffer, midi);
    return allocations.count();
}
} // namespace

TEST (ProcessorShell, AcceptsMonoToMonoMonoToStereoAndStereoToStereoOnly)
{
    OstravelProcessor processor;

    // Accepted: mono to mono, mono to stereo and stereo to stereo. Refused: stereo down to mono,
    // three-channel and four-channel sets, and any disabled bus.
    const struct { Set in, out; bool accepted; } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::stereo(), Set::quadraphonic(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // A layout with an output but no input bus at all must be refused through the public check.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (noInput));
}

TEST (ProcessorShell, FixedAnswersAndInitialState)
{
    OstravelProcessor processor;

    EXPECT_EQ (processor.getName(), "Ostravel");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getLatencySamples(), 0);

    // A new processor starts with a stereo input and a stereo output.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getModuleOrder(), (std::array<int, 6> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_TRUE (processor.getAllowModulesToMove());
    EXPECT_FALSE (processor.isSoftClipEnabled());
    EXPECT_FALSE (processor.isStereoCorrelationEnabled());
    EXPECT_EQ (processor.getPreferences().getWindowScale(), 1.0);
    EXPECT_EQ (processor.getPreferences().getBrightness(), 0.0f);
    EXPECT_EQ (processor.getPreferences().getContrast(), 0.0f);
    EXPECT_EQ (processor.getPreferences().getGuiTimerInterval(), 55);
}

// Sample rates of 0, negative and NaN, each with a block size of 0, must still give a working
// processor.
TEST (ProcessorShell, PreparationSubstitutesDefaultsForNonsenseHostValues)
{
    for (auto rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        OstravelProcessor processor;
        // With every module off, only master gain shapes the output.
        setAllModulesOn (processor, false);
        setParameter (processor, ParameterIndex::masterGain, 0.71f); // unity gain
        processor.prepareToPlay (rate, 0);

        // 256 samples: blocks of that length find their buffers ready, and a longer one runs
        // in pieces of that length.
        if (testing_memory::AllocationCounter::isAvailable())
            for (const auto length : { 256, 257, 3000 })
                EXPECT_EQ (allocationsWhileProcessing (processor, length), 0u) << rate << ", " << length << " samples";

        // 44100 Hz: a master gain change takes 441 samples.
        setParameter (processor, ParameterIndex::masterGain, 1.0f);
        // At the substituted 44100 Hz, 441 samples is 10 ms: input 0.25 stays below 0.5 at sample
        // 439 and reaches exactly 0.5 at sample 440, the 441st sample.
        const auto ramp = process (processor, constant ({ 0.25f, 0.25f }, 512));
        EXPECT_LT (ramp.getSample (0, 439), 0.5f) << rate;
        EXPECT_EQ (ramp.getSample (0, 440), 0.5f) << rate;
    }
}

// A mono input feeds both channels of the stereo chain, so every output channel carries the
// processed input.
TEST (ProcessorShell, MonoLayoutsRunTheStereoChainOnCopiesOfTheInput)
{
    for (auto outputs : { Set::mono(), Set::stereo() })
    {
        OstravelProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (Set::mono());
        layout.outputBuses.add (outputs);
        ASSERT_TRUE (processor.setBusesLayout (layout));

        setAllModulesOn (processor, false);
        setParameter (processor, ParameterIndex::masterGain, 1.0f);
        processor.setStereoCorrelationEnabled (true);
        processor.prepareToPlay (44100.0, 256);

        // Channel 1 starts at 0.0, so the stereo case reaching 0.5 there proves the chain used a
        // copy of channel 0 rather than channel 1's own data; for mono output setSize drops that
        // channel.
        auto buffer = constant ({ 0.25f, 0.0f }, 256);
        buffer.setSize (outputs.size(), 256, true, true);
        processWhole (processor, buffer);

        for (int c = 0; c < outputs.size(); ++c)
            EXPECT_EQ (buffer.getSample (c, 255), 0.5f) << "channel " << c;

        // A mono output shows no correlation; a stereo one measures the two copies.
        EXPECT_EQ (processor.getCorrelation(), outputs.size() == 1 ? 0.0f : 1.0f);
    }
}

// Blocks shorter than the prepared 512, and then 512 again, must reuse the buffers made in
// prepareToPlay.
TEST (ProcessorShell, ShorterHostBlocksKeepTheBuffersAllocation)
{
    if (! testing_memory::AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer owns malloc in this build";

    OstravelProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    // A shorter block, then the prepared length again.
    EXPECT_EQ (allocationsWhileProcessing (processor, 100), 0u);
    EXPECT_EQ (allocationsWhileProcessing (processor, 512), 0u);
}
