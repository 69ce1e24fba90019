/*
 * Tests the OstravelProcessor shell around its audio chain with the testing_audio helpers: the bus
 * layouts it accepts, its fixed answers and starting state, how prepareToPlay replaces nonsense
 * host values, how a mono input feeds the stereo chain, and that a shorter host block reuses the
 * prepared buffers.
 */
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_audio;
using Set = juce::AudioChannelSet;

TEST (ProcessorShell, AcceptsMonoToMonoMonoToStereoAndStereoToStereoOnly)
{
    OstravelProcessor processor;

    // Only mono to mono, mono to stereo and stereo to stereo pass; stereo folded to mono, more
    // than two channels and a disabled bus on either side are refused.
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

    // A layout with no input bus at all, not just a disabled one, is refused too.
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

    // The default buses are stereo in and out.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getModuleOrder(), (std::array<int, 6> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_TRUE (processor.getAllowModulesToMove());
    EXPECT_FALSE (processor.softClipEnabled);
    EXPECT_FALSE (processor.stereoCorrelationEnabled);
    EXPECT_EQ (processor.windowScale, 1.0);
    EXPECT_EQ (processor.brightness, 0.0f);
    EXPECT_EQ (processor.contrast, 0.0f);
    EXPECT_EQ (processor.guiTimerInterval, 55);
}

TEST (ProcessorShell, PreparationSubstitutesDefaultsForNonsenseHostValues)
{
    OstravelProcessor processor;

    for (auto rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        // Each bad rate, given with a zero block size, falls back to 44100 Hz and 256 samples.
        processor.prepareToPlay (rate, 0);
        EXPECT_EQ (processor.sampleRate, 44100.0);
        EXPECT_EQ (processor.blockSize, 256);
        // The gain ramp and the dry buffer follow the substituted values: 441 steps is 44100 /
        // 100.
        EXPECT_EQ (processor.masterGain.stepsToTarget, 441);
        EXPECT_EQ (processor.dryBuffer.getNumSamples(), 256);
    }
}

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
        processor.stereoCorrelationEnabled = true;
        // Prepared only after the layout and the settings are in place.
        processor.prepareToPlay (44100.0, 256);

        auto buffer = constant ({ 0.25f, 0.0f }, 256);
        // The buffer starts stereo, with 0.25 on channel 0 and silence on channel 1, and is cut to
        // the output width, keeping channel 0.
        buffer.setSize (outputs.size(), 256, true, true);
        processWhole (processor, buffer);

        // Each output channel, even a second one that started silent, ends at 0.5 under these
        // settings, since the one input channel feeds both sides of the chain.
        for (int c = 0; c < outputs.size(); ++c)
            EXPECT_EQ (buffer.getSample (c, 255), 0.5f) << "channel " << c;

        // A mono output shows no correlation; a stereo one measures the two copies.
        EXPECT_EQ (processor.correlation.load(), outputs.size() == 1 ? 0.0f : 1.0f);
    }
}

TEST (ProcessorShell, ShorterHostBlocksKeepTheBuffersAllocation)
{
    OstravelProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // The dry buffer's memory as prepared for 512 samples.
    const auto* dryMemory = processor.dryBuffer.getReadPointer (0);

    auto buffer = noise (2, 100);
    processWhole (processor, buffer);

    // A 100-sample block shrinks the dry buffer's size but keeps the same memory.
    EXPECT_EQ (processor.dryBuffer.getNumSamples(), 100);
    EXPECT_EQ (processor.dryBuffer.getReadPointer (0), dryMemory);
}
