#pragma once

#include "AllpassDiffuser.h"
#include "GainModulator.h"
#include "LinearRamp.h"
#include "ModulatedDelay.h"

#include <array>

/** A four-voice chorus: each voice is a slowly pitch-modulated delay, a short allpass and a
    gently modulated gain; the voices' inverted, halved sum is crossfaded with the dry signal. */
struct EnsembleDsp
{
    static constexpr std::size_t numVoices = 4;

    std::array<ModulatedDelay, numVoices> voiceDelays;
    std::array<GainModulator, numVoices> gainModulators;
    std::array<AllpassDiffuser, numVoices> allpasses;
    LinearRamp dry;
    LinearRamp wet;
    double sampleRate = 44100.0;

    /** The initial state for sampleRate (Hz): silent voices, dry and wet gains 0. */
    void prepare (double newSampleRate);

    /** Silences every voice, restarts the oscillators and snaps all ramps. */
    void reset();

    /** Ramps the dry and wet gains to an equal-power mix; amount 0 is dry, 1 all voices. */
    void setAmount (double amount) noexcept;

    /** Sets the voices' pitch swing: cents for voices 1 and 3, half of it for voices 0 and 2. */
    void setDepthCents (double cents) noexcept;

    /** Ramps the right channel's modulation of every voice to run the given degrees ahead. */
    void setSpreadDegrees (double degrees) noexcept;

    /** Processes 16 stereo frames in place. */
    inline void processBlock (DoublePair* frames) noexcept
    {
        // Rows 0-3 modulate the voices' delays, rows 4-7 their gains.
        DoublePair modulation[2 * numVoices][dsp::blockLength];
        runOscillators (modulation);

        // The voices delay the same input within buffers of the same length, so voice 0's
        // buffer serves them all.
        auto& writer = voiceDelays[0];
        auto& shared = writer.buffer;
        const auto writes = BlockWrites<DoublePair>::at (shared, writer.writeIndex);

        PairTapRow voiceTaps[numVoices];
        AllpassDiffuser::BlockPlan allpassPlans[numVoices];

        for (std::size_t v = 0; v < numVoices; ++v)
        {
            voiceDelays[v].plan (modulation[v], shared, writes, voiceTaps[v]);
            allpasses[v].plan (allpassPlans[v]);
            gainModulators[v].gainsFromModulation (modulation[numVoices + v]);
        }

        double d[dsp::blockLength], e[dsp::blockLength];
        dry.nextBlock (d);
        wet.nextBlock (e);

        // All four voices sample by sample: their work is independent, and nothing goes
        // through memory between a voice's stages.
        for (int i = 0; i < dsp::blockLength; ++i)
        {
            DoublePair sum {};
            writes.write (i, frames[i]);

            for (std::size_t v = 0; v < numVoices; ++v)
            {
                const auto delayed = voiceTaps[v].read (i);
                const auto diffused = allpasses[v].step (allpassPlans[v], i, delayed);
                sum = sum + diffused * modulation[numVoices + v][i];
            }

            frames[i] = mix (frames[i], sum, d[i], e[i]);
        }

        writer.writeIndex = writes.finish (shared);

        for (std::size_t v = 0; v < numVoices; ++v)
            allpasses[v].finish (allpassPlans[v]);
    }

    /** Processes one stereo frame in place. */
    inline void processSample (DoublePair& frame) noexcept
    {
        DoublePair sum {};
        auto& writer = voiceDelays[0];
        writer.write (frame);

        for (std::size_t v = 0; v < numVoices; ++v)
        {
            auto voice = voiceDelays[v].readSampleFrom (writer);
            allpasses[v].processSample (voice);
            sum = sum + voice * gainModulators[v].nextGains();
        }

        writer.advance();

        const auto d = dry.nextValue();
        const auto e = wet.nextValue();
        frame = mix (frame, sum, d, e);
    }

private:
    inline void runOscillators (DoublePair (*rows)[dsp::blockLength]) noexcept
    {
        StereoOscillator* oscillators[2 * numVoices];
        DoublePair* rowPointers[2 * numVoices];

        for (std::size_t v = 0; v < numVoices; ++v)
        {
            oscillators[v] = &voiceDelays[v].oscillator;
            oscillators[numVoices + v] = &gainModulators[v].oscillator;
        }

        for (std::size_t row = 0; row < 2 * numVoices; ++row)
            rowPointers[row] = rows[row];

        StereoOscillator::nextBlocks<2 * numVoices> (oscillators, rowPointers);
    }

    static inline DoublePair mix (DoublePair input, DoublePair voiceSum, double dryGain, double wetGain) noexcept
    {
        return dryGain * input + wetGain * (-0.5 * voiceSum);
    }
};
