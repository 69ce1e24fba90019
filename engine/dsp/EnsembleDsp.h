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

    /** Processes 16 samples of both channels in place. */
    inline void processBlock (double* left, double* right) noexcept
    {
        // Rows 0-3 modulate the voices' delays, rows 4-7 their gains.
        double modulationL[2 * numVoices][dsp::blockLength], modulationR[2 * numVoices][dsp::blockLength];
        runOscillators (modulationL, modulationR);

        double sumL[dsp::blockLength] {}, sumR[dsp::blockLength] {};

        for (size_t v = 0; v < numVoices; ++v)
        {
            double voiceL[dsp::blockLength], voiceR[dsp::blockLength];
            std::copy (left, left + dsp::blockLength, voiceL);
            std::copy (right, right + dsp::blockLength, voiceR);
            voiceDelays[v].processBlock (voiceL, voiceR, modulationL[v], modulationR[v]);
            allpasses[v].processBlock (voiceL, voiceR);

            auto* gainL = modulationL[numVoices + v];
            auto* gainR = modulationR[numVoices + v];
            gainModulators[v].gainsFromModulation (gainL, gainR);

            for (int i = 0; i < dsp::blockLength; ++i)
            {
                sumL[i] = sumL[i] + voiceL[i] * gainL[i];
                sumR[i] = sumR[i] + voiceR[i] * gainR[i];
            }
        }

        double d[dsp::blockLength], e[dsp::blockLength];
        dry.nextBlock (d);
        wet.nextBlock (e);

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            left[i] = mix (left[i], sumL[i], d[i], e[i]);
            right[i] = mix (right[i], sumR[i], d[i], e[i]);
        }
    }

    /** Processes one sample of both channels in place. */
    inline void processSample (double& left, double& right) noexcept
    {
        double sumL = 0.0, sumR = 0.0;

        for (std::size_t v = 0; v < numVoices; ++v)
        {
            auto voiceL = left, voiceR = right;
            voiceDelays[v].processSample (voiceL, voiceR);
            allpasses[v].processSample (voiceL, voiceR);

            double gainL, gainR;
            gainModulators[v].nextGains (gainL, gainR);
            sumL = sumL + voiceL * gainL;
            sumR = sumR + voiceR * gainR;
        }

        const auto d = dry.nextValue();
        const auto e = wet.nextValue();
        left = mix (left, sumL, d, e);
        right = mix (right, sumR, d, e);
    }

private:
    inline void runOscillators (double (*modulationL)[dsp::blockLength], double (*modulationR)[dsp::blockLength]) noexcept
    {
        StereoOscillator* oscillators[2 * numVoices];
        double* lefts[2 * numVoices];
        double* rights[2 * numVoices];

        for (size_t v = 0; v < numVoices; ++v)
        {
            oscillators[v] = &voiceDelays[v].oscillator;
            oscillators[numVoices + v] = &gainModulators[v].oscillator;
        }

        for (size_t row = 0; row < 2 * numVoices; ++row)
        {
            lefts[row] = modulationL[row];
            rights[row] = modulationR[row];
        }

        StereoOscillator::nextBlocks<2 * numVoices> (oscillators, lefts, rights);
    }

    static inline double mix (double input, double voiceSum, double dryGain, double wetGain) noexcept
    {
        return dryGain * input + wetGain * (-0.5 * voiceSum);
    }
};
