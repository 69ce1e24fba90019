#pragma once

#include "AllpassDiffuser.h"
#include "GainModulator.h"
#include "LinearRamp.h"
#include "ModulatedDelay.h"

#include <array>
#include <cstdint>
#include <cstring>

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
        // The voices delay the same input within buffers of the same length, so voice 0's
        // buffer serves them all.
        auto& writer = voiceDelays[0];
        auto& shared = writer.buffer;
        const auto writes = BlockWrites<DoublePair>::at (shared, writer.writeIndex);

        VoicePlan voices;
        planVoices (writes, voices);

        AllpassDiffuser::BlockPlan allpassPlans[numVoices];

        for (std::size_t v = 0; v < numVoices; ++v)
            allpasses[v].plan (allpassPlans[v]);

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
                const auto delayed = interpolateLanes (voices.newerL[i][v], voices.newerR[i][v], voices.fraction[v][i]);
                const auto diffused = allpasses[v].step (allpassPlans[v], i, delayed);
                sum = sum + diffused * voices.gain[v][i];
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
    /** Where each voice reads in a block (the address of each channel's newer value and the
        older values' shares) and its gains. */
    struct VoicePlan
    {
        const double* newerL[dsp::blockLength][numVoices];
        const double* newerR[dsp::blockLength][numVoices];
        DoublePair fraction[numVoices][dsp::blockLength];
        DoublePair gain[numVoices][dsp::blockLength];
    };

    // The voices' modulation, delays and gains for a block, four voices side by side (lane v
    // is voice v): each lane computes what the voice alone would, in a quarter of the steps
    // on AVX2. Each sample is planned as its oscillators make it.
    inline void planVoices (const BlockWrites<DoublePair>& writes, VoicePlan& plan) noexcept
    {
        DoubleQuad depth[dsp::blockLength], scale[dsp::blockLength], offset[dsp::blockLength];
        voiceRows (depth, [this] (std::size_t v) -> LinearRamp& { return voiceDelays[v].depth; });
        voiceRows (scale, [this] (std::size_t v) -> LinearRamp& { return gainModulators[v].scale; });
        voiceRows (offset, [this] (std::size_t v) -> LinearRamp& { return gainModulators[v].offset; });

        constexpr auto frameBytes = sizeof (DoublePair);
        const auto longest = voiceDelays[0].buffer.longest;
        const auto first = reinterpret_cast<std::uintptr_t> (writes.upper);
        const AddressQuad firstL = AddressQuad {} + first, firstR = firstL + sizeof (double);

        // Group 0: the delays' oscillators, group 1 the gain modulators'.
        StereoOscillator* oscillators[2 * numVoices];

        for (std::size_t v = 0; v < numVoices; ++v)
        {
            oscillators[v] = &voiceDelays[v].oscillator;
            oscillators[numVoices + v] = &gainModulators[v].oscillator;
        }

        StereoOscillator::forEachQuadSample<2> (oscillators, [&] (int i, const DoubleQuad* sweepL, const DoubleQuad* sweepR) {
            const auto offsetBytes = (std::uintptr_t) i * frameBytes;
            const auto left = planQuadTaps<frameBytes> (ModulatedDelay::delaysFor (depth[i], sweepL[0]), longest, firstL + offsetBytes);
            const auto right = planQuadTaps<frameBytes> (ModulatedDelay::delaysFor (depth[i], sweepR[0]), longest, firstR + offsetBytes);
            std::memcpy (plan.newerL[i], &left.newer, sizeof left.newer);
            std::memcpy (plan.newerR[i], &right.newer, sizeof right.newer);
            storeVoicePairs (left.fraction, right.fraction, plan.fraction, i);

            storeVoicePairs (GainModulator::gainFor (sweepL[1], scale[i], offset[i]),
                             GainModulator::gainFor (sweepR[1], scale[i], offset[i]), plan.gain, i);
        });
    }

    // Row of the next 16 values of one ramp per voice, side by side.
    template <typename RampOf>
    static inline void voiceRows (DoubleQuad* rows, RampOf&& rampOf) noexcept
    {
        bool resting = true;

        for (std::size_t v = 0; v < numVoices; ++v)
            resting = resting && ! rampOf (v).isMoving();

        if (resting)
        {
            const DoubleQuad values { rampOf (0).current, rampOf (1).current, rampOf (2).current, rampOf (3).current };

            for (int i = 0; i < dsp::blockLength; ++i)
                rows[i] = values;

            return;
        }

        double values[numVoices][dsp::blockLength];

        for (std::size_t v = 0; v < numVoices; ++v)
            rampOf (v).nextBlock (values[v]);

        for (int i = 0; i < dsp::blockLength; ++i)
            rows[i] = DoubleQuad { values[0][i], values[1][i], values[2][i], values[3][i] };
    }

    // Voice v's left and right values (lane v of each quad) as the pair rows[v][i].
    static inline void storeVoicePairs (DoubleQuad left, DoubleQuad right, DoublePair (*rows)[dsp::blockLength], int i) noexcept
    {
        const auto even = __builtin_shufflevector (left, right, 0, 4, 2, 6);
        const auto odd = __builtin_shufflevector (left, right, 1, 5, 3, 7);
        rows[0][i] = __builtin_shufflevector (even, even, 0, 1);
        rows[1][i] = __builtin_shufflevector (odd, odd, 0, 1);
        rows[2][i] = __builtin_shufflevector (even, even, 2, 3);
        rows[3][i] = __builtin_shufflevector (odd, odd, 2, 3);
    }

    static inline DoublePair mix (DoublePair input, DoublePair voiceSum, double dryGain, double wetGain) noexcept
    {
        return dryGain * input + wetGain * (-0.5 * voiceSum);
    }
};
