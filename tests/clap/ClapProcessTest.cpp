/*
 * Drives the plug-in through its CLAP process call in a test host and checks the results. The main
 * test compares its output with the same processor driven directly, across port layouts and with
 * parameter changes inside blocks. Other tests cover constant-input hints, zero-frame and
 * over-long calls, and that running blocks allocate nothing. They also check that malformed or
 * inactive calls return CLAP_PROCESS_ERROR, that bypass switches without a step, and that state
 * loads on another thread during processing keep every sample finite. Each test makes its own
 * instance with createOstravel.
 */
#include "tests/support/AllocationCounter.h"
#include "plugin/clap/ClapAudioPortsConfig.h"
#include "ClapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <thread>

using namespace clap_test;
using testing_memory::AllocationCounter;

namespace
{
// blockSize is the largest frame count passed to activate, so a call with blockSize + 1 frames
// exceeds what the instance accepted.
constexpr double sampleRate = 48000.0;
constexpr uint32_t blockSize = 512;

/** Parameter changes for each test block: inside blocks, at their edges, several at one
    sample, and the master bypass with its cross-fade. The Ambience stays off, so that its
    random walks do not make two runs differ. */
std::vector<ParameterEvent> changesInBlock (int block)
{
    // Each event is kind, parameter id, value and sample offset within the 512-sample block. Block
    // 4 falls to the default and gets no events.
    switch (block)
    {
        // Two changes share sample 100, and parameter 0 changes at 333.
        case 0:  return { { CLAP_EVENT_PARAM_VALUE, ambienceBypassId, 0.0, 0 }, { CLAP_EVENT_PARAM_VALUE, masterGainId, 0.5, 100 },
                          { CLAP_EVENT_PARAM_VALUE, masterMixId, 0.8, 100 }, { CLAP_EVENT_PARAM_VALUE, 0, 0.9, 333 } };
        // Offsets 1 and 511 sit next to the first and on the last sample of the block.
        case 1:  return { { CLAP_EVENT_PARAM_VALUE, masterGainId, 0.9, 1 }, { CLAP_EVENT_PARAM_VALUE, masterMixId, 0.3, 511 } };
        case 2:  return { { CLAP_EVENT_PARAM_VALUE, masterBypassId, 1.0, 0 } };
        // Bypass turns off at 200 and parameter 3 changes one sample later.
        case 3:  return { { CLAP_EVENT_PARAM_VALUE, masterBypassId, 0.0, 200 }, { CLAP_EVENT_PARAM_VALUE, 3, 0.7, 201 } };
        // Two values for one parameter at the same sample: DirectProcessor applies both with no
        // audio between them, so 0.6 is the value in effect.
        case 5:  return { { CLAP_EVENT_PARAM_VALUE, masterGainId, 0.1, 17 }, { CLAP_EVENT_PARAM_VALUE, masterGainId, 0.6, 17 } };
        default: return {};
    }
}

/** The input in the first channels of a buffer as wide as the output; the rest is junk the
    processor must overwrite. */
Channels widened (const Channels& input, uint32_t outputs)
{
    // Every output channel starts as 7.0f; the input's channels then replace the first ones. For
    // MonoToStereo, channel 0 is the input and channel 1 stays all 7.0f.
    Channels io (outputs, (uint32_t) input.data[0].size(), 7.0f);
    std::copy (input.data.begin(), input.data.end(), io.data.begin());
    return io;
}

// Returns false when the plug-in offers no audio-ports-config extension or refuses the id. CLAP
// allows select only while deactivated, so callers use this before activate.
bool selectPortConfig (ClapInstance& instance, clap_id configId)
{
    const auto* configs = instance.extension<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    return configs != nullptr && configs->select (instance.get(), configId);
}

// configId goes to selectPortConfig, inputs and outputs are the channel counts, and inPlace makes
// the input buffer also serve as the output.
struct LayoutCase
{
    const char* name;
    clap_id configId;
    uint32_t inputs;
    uint32_t outputs;
    bool inPlace;
};

// Lets GoogleTest print a case by its name instead of its raw bytes.
void PrintTo (const LayoutCase& layout, std::ostream* os)
{
    *os << layout.name;
}

class ClapProcessLayouts : public testing::TestWithParam<LayoutCase>
{
};

/** A process call built by hand, for the cases a well-behaved host never makes. */
struct RawCall
{
    // The two-channel input is seed-1 noise. Buffer pointers are filled in before makeProcessCall
    // so the call refers to this object's channels and events.
    explicit RawCall (uint32_t frames, const std::vector<ParameterEvent>& changes = {})
        : in (noise (2, frames)), out (2, frames), events (changes)
    {
        inBuffer.data32 = in.pointers();
        inBuffer.channel_count = 2;
        outBuffer.data32 = out.pointers();
        outBuffer.channel_count = 2;
        call = makeProcessCall (inBuffer, outBuffer, frames, events.get(), nullptr);
    }

    Channels in, out;
    InputEvents events;
    clap_audio_buffer_t inBuffer {}, outBuffer {};
    clap_process_t call {};
};
} // namespace

TEST_P (ClapProcessLayouts, MatchesTheProcessorDrivenDirectlyWithChangesInsideBlocks)
{
    const auto& layout = GetParam();
    auto ostravel = createOstravel();
    // The port configuration must be chosen before activate, which the CLAP spec only allows on a
    // deactivated plug-in.
    ASSERT_TRUE (selectPortConfig (*ostravel, layout.configId));
    ASSERT_TRUE (ostravel->activate (sampleRate, 1, blockSize));

    // The reference processor gets the same channel layout as the selected CLAP configuration.
    DirectProcessor direct (sampleRate, (int) blockSize, (int) layout.inputs, (int) layout.outputs);

    // Six blocks cover every case of changesInBlock, including the empty block 4.
    for (int block = 0; block < 6; ++block)
    {
        const auto changes = changesInBlock (block);
        // A seed of block + 1 gives each block different noise.
        auto input = noise (layout.inputs, blockSize, block + 1);

        // The expected buffer is copied from the input before the plug-in runs, because in-place
        // processing overwrites input.
        auto expected = widened (input, layout.outputs);
        direct.process (expected, blockSize, changes);

        // Prefilled with 7.0f so any output sample the plug-in fails to write shows up as a
        // mismatch.
        Channels output (layout.outputs, blockSize, 7.0f);
        auto& actual = layout.inPlace ? input : output;
        ASSERT_EQ (ostravel->process (input, actual, blockSize, changes), CLAP_PROCESS_CONTINUE);

        // Float vectors are compared exactly: the output must be bit-identical to the directly
        // driven processor.
        EXPECT_EQ (actual.data, expected.data) << "block " << block;
        // The plug-in must not mark any output channel constant.
        EXPECT_EQ (ostravel->record().outputConstantMask, 0u);
    }

    // After all blocks, the values the host reads back match the reference processor's parameters.
    for (clap_id id : { masterGainId, masterMixId, masterBypassId, ambienceBypassId })
        EXPECT_EQ (ostravel->parameterValue (id), direct.parameter (id).getValue()) << id;
}

INSTANTIATE_TEST_SUITE_P (Layouts, ClapProcessLayouts,
                          testing::Values (LayoutCase { "StereoInPlace", 0, 2, 2, true },
                                           LayoutCase { "StereoOutOfPlace", 0, 2, 2, false },
                                           LayoutCase { "MonoInPlace", 1, 1, 1, true },
                                           LayoutCase { "MonoOutOfPlace", 1, 1, 1, false },
                                           LayoutCase { "MonoToStereo", 2, 1, 2, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Tests that a channel flagged constant is read only at sample 0, against a second instance given
// a fully filled buffer.
TEST (ClapProcess, ConstantInputIsReadFromItsFirstSampleOnly)
{
    for (const auto level : { 0.0f, 0.25f })
    {
        auto flagged = createOstravel();
        auto filled = createOstravel();
        ASSERT_TRUE (flagged->activate (sampleRate, 1, blockSize));
        ASSERT_TRUE (filled->activate (sampleRate, 1, blockSize));

        // A constant channel only promises its first sample; the rest may be anything.
        Channels constantHint (2, blockSize, std::numeric_limits<float>::quiet_NaN());
        // Every sample after the first is NaN, so reading past sample 0 would spread NaN and break
        // the equality and finiteness checks.
        constantHint.data[0][0] = constantHint.data[1][0] = level;
        Channels constantData (2, blockSize, level);
        Channels flaggedOut (2, blockSize), filledOut (2, blockSize);

        const std::vector<ParameterEvent> ambienceOff { { CLAP_EVENT_PARAM_VALUE, ambienceBypassId, 0.0, 0 } };
        // Mask 0b11 flags both input channels as constant.
        ASSERT_EQ (flagged->process (constantHint, flaggedOut, blockSize, ambienceOff, 0b11), CLAP_PROCESS_CONTINUE);
        ASSERT_EQ (filled->process (constantData, filledOut, blockSize, ambienceOff), CLAP_PROCESS_CONTINUE);

        EXPECT_EQ (flaggedOut.data, filledOut.data) << level;
        EXPECT_TRUE (std::all_of (flaggedOut.data[0].begin(), flaggedOut.data[0].end(), [] (float s) { return std::isfinite (s); }));
        EXPECT_EQ (flagged->record().outputConstantMask, 0u);
    }
}

// A call with no frames and no audio buffers must still apply its parameter events and return
// CONTINUE.
TEST (ClapProcess, ZeroFrameCallTakesItsParameterEvents)
{
    auto ostravel = createOstravel();
    ASSERT_TRUE (ostravel->activate (sampleRate, 1, blockSize));

    InputEvents events ({ { CLAP_EVENT_PARAM_VALUE, masterGainId, 0.3, 0 } });
    clap_process_t call {};
    call.frames_count = 0;
    call.in_events = events.get();

    EXPECT_EQ (ostravel->process (call), CLAP_PROCESS_CONTINUE);
    // The value is stored as a float, so the expected value is 0.3 rounded to float and widened
    // (0.30000001192092896).
    EXPECT_EQ (ostravel->parameterValue (masterGainId), (double) 0.3f);
}

// One 20000-sample block with a gain change at sample 15000 must match the directly driven
// processor, which runs 15000 samples, applies the change, then runs 5000.
TEST (ClapProcess, BlocksLongerThanTheProcessorsBlockMatchTheDirectProcessor)
{
    constexpr uint32_t longBlock = 20000;
    auto ostravel = createOstravel();
    ASSERT_TRUE (ostravel->activate (sampleRate, 1, longBlock));
    DirectProcessor direct (sampleRate, (int) longBlock);

    const std::vector<ParameterEvent> changes { { CLAP_EVENT_PARAM_VALUE, ambienceBypassId, 0.0, 0 },
                                                { CLAP_EVENT_PARAM_VALUE, masterGainId, 0.2, 15000 } };
    auto io = noise (2, longBlock);
    auto expected = io;
    direct.process (expected, longBlock, changes);

    ASSERT_EQ (ostravel->process (io, io, longBlock, changes), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (io.data, expected.data);
}

TEST (ClapProcess, ProcessAllocatesNothing)
{
    // Skips rather than passing, since the counter would see nothing under a sanitizer.
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer owns malloc in this build";

    auto ostravel = createOstravel();
    ASSERT_TRUE (ostravel->activate (sampleRate, 1, blockSize));

    // The call and its events are built before counting, because constructing them allocates.
    RawCall call (blockSize, { { CLAP_EVENT_PARAM_VALUE, masterGainId, 0.4, 10 }, { CLAP_EVENT_PARAM_VALUE, 0, 0.6, 300 } });
    std::vector<ParameterEvent> received;
    // Reserved so events the plug-in sends out during counted blocks do not make the vector grow.
    received.reserve (64);
    OutputEvents out (received);
    call.call.out_events = out.get();

    // One uncounted block first, so allocations made only on the first process call are not
    // counted.
    ASSERT_EQ (ostravel->process (call.call), CLAP_PROCESS_CONTINUE);

    {
        // Making a text allocates inside the module: the counter must see that.
        AllocationCounter probe;
        char text[64] {};
        ostravel->params().value_to_text (ostravel->get(), 0, 0.5, text, sizeof (text));
        // Proves the counter sees allocations made inside the plug-in; otherwise a count of 0
        // would prove nothing.
        ASSERT_GT (probe.count(), 0u);
    }

    AllocationCounter allocations;

    // The same call and events are replayed four times while counting.
    for (int block = 0; block < 4; ++block)
        ostravel->process (call.call);

    EXPECT_EQ (allocations.count(), 0u);
}

// Each case spoils one part of an otherwise valid call, and the plug-in must answer
// CLAP_PROCESS_ERROR.
TEST (ClapProcess, RefusesCallsItCannotServe)
{
    const std::vector<std::pair<const char*, std::function<void (RawCall&)>>> cases {
        { "more frames than activated", [] (RawCall& c) { c.call.frames_count = blockSize + 1; } },
        { "mono input on stereo ports", [] (RawCall& c) { c.inBuffer.channel_count = 1; } },
        { "three output channels", [] (RawCall& c) { c.outBuffer.channel_count = 3; } },
        { "no input buffers", [] (RawCall& c) { c.call.audio_inputs = nullptr; } },
        { "no ports", [] (RawCall& c) { c.call.audio_inputs_count = 0; c.call.audio_outputs_count = 0; } },
        { "two output ports", [] (RawCall& c) { c.call.audio_outputs_count = 2; } },
        { "64-bit buffers only", [] (RawCall& c) { c.outBuffer.data64 = reinterpret_cast<double**> (c.outBuffer.data32); c.outBuffer.data32 = nullptr; } },
        { "a missing channel", [] (RawCall& c) { c.in.table[1] = nullptr; } },
    };

    auto ostravel = createOstravel();
    ASSERT_TRUE (ostravel->activate (sampleRate, 1, blockSize));

    for (const auto& [name, spoil] : cases)
    {
        // Buffers hold blockSize + 1 frames but the call asks for blockSize. Only the "more
        // frames" case exceeds the activated maximum, and it still stays inside the buffers.
        RawCall call (blockSize + 1);
        call.call.frames_count = blockSize;
        spoil (call);
        EXPECT_EQ (ostravel->process (call.call), CLAP_PROCESS_ERROR) << name;
    }

    // A null process structure is passed straight to the plug-in's process function.
    EXPECT_EQ (ostravel->get()->process (ostravel->get(), nullptr), CLAP_PROCESS_ERROR);

    RawCall fine (blockSize);
    // A valid call afterwards proves the refused calls left nothing that stops processing.
    EXPECT_EQ (ostravel->process (fine.call), CLAP_PROCESS_CONTINUE);
}

TEST (ClapProcess, RefusesToProcessWhileInactive)
{
    auto ostravel = createOstravel();
    // Processing is refused before activate, allowed after it, and refused again after deactivate.
    RawCall call (64);
    EXPECT_EQ (ostravel->process (call.call), CLAP_PROCESS_ERROR);

    ASSERT_TRUE (ostravel->activate (sampleRate, 1, 64));
    EXPECT_EQ (ostravel->process (call.call), CLAP_PROCESS_CONTINUE);

    ostravel->deactivate();
    EXPECT_EQ (ostravel->process (call.call), CLAP_PROCESS_ERROR);
}

TEST (ClapProcess, HostBypassCrossFadesWithoutAStep)
{
    // The processed signal is silent (master gain at 0), so a hard switch would jump by the
    // sine's full level. The bypass parameter switches on and off inside blocks.
    auto ostravel = createOstravel();
    ASSERT_TRUE (ostravel->activate (sampleRate, 1, blockSize));

    // Tracks the largest sample-to-sample change of input and output on channel 0, across block
    // boundaries.
    float largestInputStep = 0.0f, largestOutputStep = 0.0f, lastIn = 0.0f, lastOut = 0.0f, loudest = 0.0f;
    int frame = 0;

    for (int block = 0; block < 12; ++block)
    {
        Channels io (2, blockSize);

        for (auto& channel : io.data)
            for (uint32_t i = 0; i < blockSize; ++i)
                channel[i] = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) (frame + (int) i) / (float) sampleRate);

        std::vector<ParameterEvent> events;

        if (block == 0)
            events.push_back ({ CLAP_EVENT_PARAM_VALUE, masterGainId, 0.0, 0 });
        // Bypass turns on at frame 3 * 512 + 137 = 1673 and off at 7 * 512 + 401 = 3985.
        if (block == 3)
            events.push_back ({ CLAP_EVENT_PARAM_VALUE, masterBypassId, 1.0, 137 });
        if (block == 7)
            events.push_back ({ CLAP_EVENT_PARAM_VALUE, masterBypassId, 0.0, 401 });

        // A copy of the input, taken before in-place processing overwrites it.
        const auto input = io.data[0];
        ASSERT_EQ (ostravel->process (io, io, blockSize, events), CLAP_PROCESS_CONTINUE);

        for (uint32_t i = 0; i < blockSize; ++i, ++frame)
        {
            // The first frame has no previous sample to step from.
            if (frame > 0)
            {
                largestInputStep = std::max (largestInputStep, std::abs (input[i] - lastIn));
                largestOutputStep = std::max (largestOutputStep, std::abs (io.data[0][i] - lastOut));
            }

            lastIn = input[i];
            lastOut = io.data[0][i];
            loudest = std::max (loudest, std::abs (lastOut));
        }
    }

    EXPECT_GT (loudest, 0.45f); // the bypass did let the sine through
    // The output may step at most 1% more than the sine itself; a hard switch between silence and
    // the sine would step by up to 0.5.
    EXPECT_LE (largestOutputStep, largestInputStep * 1.01f);
}

namespace
{
/** The chunk with its module order replaced. */
std::vector<uint8_t> withModuleOrder (const std::vector<uint8_t>& chunk, const std::array<int, 6>& order)
{
    // Reads the chunk in JUCE's binary XML form, sets Module0 to Module5 to the given order, and
    // writes it back.
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.data(), (int) chunk.size());

    for (int slot = 0; slot < 6; ++slot)
        xml->setAttribute ("Module" + juce::String (slot), order[(size_t) slot]);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}
} // namespace

// The host's main thread loads states with shuffled module orders while its audio thread
// processes with parameter changes inside the blocks: every output sample stays finite.
TEST (ClapProcess, StateLoadsWhileProcessingNeverMakeTheOutputNonFinite)
{
    auto ostravel = createOstravel();
    ASSERT_TRUE (ostravel->activate (sampleRate, 1, blockSize));

    std::vector<uint8_t> saved;
    ASSERT_TRUE (ostravel->saveState (saved));

    // Fixed seeds make the shuffled orders and the random parameter values the same on each run.
    std::mt19937 random (3);
    std::vector<std::vector<uint8_t>> states;

    for (int i = 0; i < 8; ++i)
    {
        std::array<int, 6> order { 0, 1, 2, 3, 4, 5 };
        std::shuffle (order.begin(), order.end(), random);
        states.push_back (withModuleOrder (saved, order));
    }

    // These atomics are shared between the audio thread and the main thread's loading loop.
    std::atomic<bool> finished { false };
    std::atomic<int> nonFinite { 0 };

    std::thread audio ([&] {
        std::mt19937 audioRandom (5);
        std::uniform_real_distribution<double> unit (0.0, 1.0);

        for (int block = 0; block < 2000; ++block)
        {
            auto io = noise (2, blockSize, block);
            // Two changes per block, at samples 100 and 300. Ids cycle through 0 to 21 (block 3
            // gives ids 3 and 21), with values in [0, 1).
            const std::vector<ParameterEvent> events { { CLAP_EVENT_PARAM_VALUE, (clap_id) (block % 22), unit (audioRandom), 100 },
                                                       { CLAP_EVENT_PARAM_VALUE, (clap_id) ((block * 7) % 22), unit (audioRandom), 300 } };
            ostravel->process (io, io, blockSize, events);

            for (const auto& channel : io.data)
                nonFinite += (int) std::count_if (channel.begin(), channel.end(), [] (float s) { return ! std::isfinite (s); });
        }

        // Ends the main thread's loading loop.
        finished = true;
    });

    int loads = 0;

    // States are loaded in turn for as long as the audio thread runs.
    while (! finished)
        EXPECT_TRUE (ostravel->loadState (states[(size_t) loads++ % states.size()]));

    audio.join();
    EXPECT_EQ (nonFinite.load(), 0);
    // More than 8 loads means each of the 8 states was loaded at least once.
    EXPECT_GT (loads, 8);

    // The order of the last state loaded is the one the plug-in keeps.
    std::vector<uint8_t> after;
    ASSERT_TRUE (ostravel->saveState (after));
    const auto kept = juce::AudioProcessor::getXmlFromBinary (after.data(), (int) after.size());
    // loads - 1 indexes the last load made, under the same round-robin as the loop.
    const auto& lastLoaded = states[(size_t) (loads - 1) % states.size()];
    const auto last = juce::AudioProcessor::getXmlFromBinary (lastLoaded.data(), (int) lastLoaded.size());
    ASSERT_NE (kept, nullptr);
    ASSERT_NE (last, nullptr);

    for (int slot = 0; slot < 6; ++slot)
    {
        const auto attribute = "Module" + juce::String (slot);
        // The defaults differ, so an attribute missing from both states fails the check.
        EXPECT_EQ (kept->getIntAttribute (attribute, -1), last->getIntAttribute (attribute, -2)) << slot;
    }
}
