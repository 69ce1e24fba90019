#pragma once

#include "LinearRamp.h"

#include <cmath>
#include <cstddef>

/** A sine oscillator read at two phase offsets, one per channel. Each offset p is the
    coefficient pair (cos p, sin p): sine * cos p + cosine * sin p is the sine at phase + p. */
struct StereoOscillator
{
    LinearRamp phaseIncrement;
    LinearRamp sinCoefL, sinCoefR, cosCoefL, cosCoefR;
    double sine = 0.0;
    double cosine = 1.0;
    double radiansPerSamplePerHz = 0.0;
    bool settled = true; // no ramp moves: the setters clear it, a block that sees them arrived sets it

    /** Runs at rateHz with both channels at phaseDegrees, for sampleRate (Hz). */
    void prepare (double sampleRate, double rateHz, double phaseDegrees) noexcept
    {
        radiansPerSamplePerHz = dsp::twoPi / sampleRate;
        phaseIncrement = LinearRamp::at (rateHz * radiansPerSamplePerHz, sampleRate);

        const auto phase = dsp::degreesToRadians (phaseDegrees);
        sinCoefL = sinCoefR = LinearRamp::at (std::cos (phase), sampleRate);
        cosCoefL = cosCoefR = LinearRamp::at (std::sin (phase), sampleRate);
        sine = 0.0;
        cosine = 1.0;
        settled = true;
    }

    /** Snaps every ramp and restarts at phase 0. */
    void reset() noexcept
    {
        for (auto* ramp : { &phaseIncrement, &sinCoefL, &sinCoefR, &cosCoefL, &cosCoefR })
            ramp->snap();

        sine = 0.0;
        cosine = 1.0;
        settled = true;
    }

    /** Ramps the rate to rateHz. */
    void setRate (double rateHz) noexcept
    {
        phaseIncrement.setTarget (radiansPerSamplePerHz * rateHz, dsp::moduleRampSeconds);
        settled = false;
    }

    /** Ramps the right channel to run the given degrees ahead of phase 0. */
    void setRightPhase (double degrees) noexcept
    {
        const auto phase = dsp::degreesToRadians (degrees);
        sinCoefR.setTarget (std::cos (phase), dsp::moduleRampSeconds);
        cosCoefR.setTarget (std::sin (phase), dsp::moduleRampSeconds);
        settled = false;
    }

    /** Calls visit (i, value) for each of the next 16 samples with both channels' sines (-1
        to 1, left in lane 0), and advances by 16 samples. At rest the recurrence runs inside
        the caller's loop: its latency, a multiply and an add twice a sample, hides behind the
        caller's work on each value. */
    template <typename Visit>
    inline void forEachValue (Visit&& visit) noexcept
    {
        if (! isResting())
        {
            StereoOscillator* self[] = { this };
            DoublePair values[dsp::blockLength];
            DoublePair* rows[] = { values };
            nextMovingBlocks<1> (self, rows);

            for (int i = 0; i < dsp::blockLength; ++i)
                visit (i, values[i]);

            return;
        }

        const auto w = phaseIncrement.current;
        const DoublePair a { sinCoefL.current, sinCoefR.current };
        const DoublePair b { cosCoefL.current, cosCoefR.current };
        auto s = sine, c = cosine;

#pragma GCC unroll 16
        for (int i = 0; i < dsp::blockLength; ++i)
        {
            advance (s, c, w);
            visit (i, s * a + c * b);
        }

        sine = s;
        cosine = c;
    }

    /** Calls visit (i, left, right) for each of the next 16 samples of 4 * G oscillators, four
        at a time: lane j of left[g] is the left channel's sine of oscillator 4g + j, and of
        right[g] the right channel's. Each lane computes exactly what its oscillator alone
        does; at rest, inside the caller's loop as forEachValue. */
    template <std::size_t G, typename Visit>
    static inline void forEachQuadSample (StereoOscillator* const* oscillators, Visit&& visit) noexcept
    {
        bool resting = true;

        for (std::size_t k = 0; k < 4 * G; ++k)
            resting &= oscillators[k]->isResting();

        if (! resting)
        {
            DoubleQuad left[G][dsp::blockLength], right[G][dsp::blockLength];
            nextMovingQuadBlocks<G> (oscillators, left, right);

            for (int i = 0; i < dsp::blockLength; ++i)
            {
                DoubleQuad l[G], r[G];

                for (std::size_t g = 0; g < G; ++g)
                {
                    l[g] = left[g][i];
                    r[g] = right[g][i];
                }

                visit (i, l, r);
            }

            return;
        }

        // Rates and offsets in registers.
        DoubleQuad w[G], s[G], c[G], sinL[G], sinR[G], cosL[G], cosR[G];

        for (std::size_t g = 0; g < G; ++g)
        {
            const auto lanes = [group = oscillators + 4 * g] (auto valueOf) {
                return DoubleQuad { valueOf (*group[0]), valueOf (*group[1]), valueOf (*group[2]), valueOf (*group[3]) };
            };
            w[g] = lanes ([] (const StereoOscillator& o) { return o.phaseIncrement.current; });
            s[g] = lanes ([] (const StereoOscillator& o) { return o.sine; });
            c[g] = lanes ([] (const StereoOscillator& o) { return o.cosine; });
            sinL[g] = lanes ([] (const StereoOscillator& o) { return o.sinCoefL.current; });
            sinR[g] = lanes ([] (const StereoOscillator& o) { return o.sinCoefR.current; });
            cosL[g] = lanes ([] (const StereoOscillator& o) { return o.cosCoefL.current; });
            cosR[g] = lanes ([] (const StereoOscillator& o) { return o.cosCoefR.current; });
        }

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            DoubleQuad l[G], r[G];

            for (std::size_t g = 0; g < G; ++g)
            {
                advance (s[g], c[g], w[g]);
                l[g] = s[g] * sinL[g] + c[g] * cosL[g];
                r[g] = s[g] * sinR[g] + c[g] * cosR[g];
            }

            visit (i, l, r);
        }

        storeStates<4 * G> (oscillators, s, c);
    }

    /** True while neither the rate nor the phase offsets move, as far as the block path knows:
        a ramp counts as moving from its setter until a block sees it arrive. One flag costs
        less than checking five ramps every block, and the paths for moving ramps compute what
        the resting ones do when nothing moves. */
    bool isResting() const noexcept { return settled; }

    /** True while neither channel's phase offset moves. */
    bool offsetsAtRest() const noexcept
    {
        return ! (sinCoefL.isMoving() || sinCoefR.isMoving() || cosCoefL.isMoving() || cosCoefR.isMoving());
    }

    /** The next value of both channels' sines, left in lane 0. */
    inline DoublePair nextValue() noexcept
    {
        const auto w = phaseIncrement.nextValue();
        const DoublePair a { sinCoefL.nextValue(), sinCoefR.nextValue() };
        const DoublePair b { cosCoefL.nextValue(), cosCoefR.nextValue() };

        advance (sine, cosine, w);
        return sine * a + cosine * b;
    }

private:
    // Pair p holds oscillator 2p in lane 0 and 2p + 1 in lane 1; with an odd count the last pair
    // runs one oscillator in both lanes.
    template <std::size_t N>
    static StereoOscillator& laneOne (StereoOscillator* const* oscillators, std::size_t p) noexcept
    {
        return 2 * p + 1 < N ? *oscillators[2 * p + 1] : *oscillators[2 * p];
    }

    // While a rate or an offset moves (rarely): the pairs' way, regrouped.
    template <std::size_t G>
    __attribute__ ((noinline)) static void nextMovingQuadBlocks (StereoOscillator* const* oscillators, DoubleQuad (*left)[dsp::blockLength],
                                                                 DoubleQuad (*right)[dsp::blockLength]) noexcept
    {
        DoublePair rows[4 * G][dsp::blockLength];
        DoublePair* rowPointers[4 * G];

        for (std::size_t k = 0; k < 4 * G; ++k)
            rowPointers[k] = rows[k];

        nextMovingBlocks<4 * G> (oscillators, rowPointers);

        for (std::size_t g = 0; g < G; ++g)
        {
            for (int i = 0; i < dsp::blockLength; ++i)
            {
                for (int j = 0; j < 4; ++j)
                {
                    left[g][i][j] = rows[4 * g + (std::size_t) j][i][0];
                    right[g][i][j] = rows[4 * g + (std::size_t) j][i][1];
                }
            }
        }
    }

    // While a rate or an offset moves: every ramp advances sample by sample.
    template <std::size_t N>
    __attribute__ ((noinline)) static void nextMovingBlocks (StereoOscillator* const* oscillators, DoublePair* const* rows) noexcept
    {
        constexpr std::size_t numPairs = (N + 1) / 2;
        DoublePair increments[numPairs][dsp::blockLength];
        DoublePair sines[numPairs][dsp::blockLength], cosines[numPairs][dsp::blockLength];
        DoublePair s[numPairs], c[numPairs];

        for (std::size_t p = 0; p < numPairs; ++p)
        {
            auto& a = *oscillators[2 * p];
            auto& b = laneOne<N> (oscillators, p);
            laneRows (a.phaseIncrement, 2 * p + 1 < N ? &b.phaseIncrement : nullptr, increments[p]);
            s[p] = DoublePair { a.sine, b.sine };
            c[p] = DoublePair { a.cosine, b.cosine };
        }

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            for (std::size_t p = 0; p < numPairs; ++p)
            {
                advance (s[p], c[p], increments[p][i]);
                sines[p][i] = s[p];
                cosines[p][i] = c[p];
            }
        }

        storeStates<N> (oscillators, s, c);

        for (std::size_t p = 0; p < N / 2; ++p)
            mixPair<true> (*oscillators[2 * p], *oscillators[2 * p + 1], sines[p], cosines[p], rows[2 * p], rows[2 * p + 1]);

        if constexpr (N % 2 == 1)
            mixPair<false> (*oscillators[N - 1], *oscillators[N - 1], sines[N / 2], cosines[N / 2], rows[N - 1], nullptr);

        for (std::size_t k = 0; k < N; ++k)
            oscillators[k]->settled = ! oscillators[k]->phaseIncrement.isMoving() && oscillators[k]->offsetsAtRest();
    }

    // Oscillator k from lane k % width of group k / width.
    template <std::size_t N, typename Lanes>
    static inline void storeStates (StereoOscillator* const* oscillators, const Lanes* s, const Lanes* c) noexcept
    {
        constexpr std::size_t width = sizeof (Lanes) / sizeof (double);

        for (std::size_t k = 0; k < N; ++k)
        {
            oscillators[k]->sine = s[k / width][k % width];
            oscillators[k]->cosine = c[k / width][k % width];
        }
    }

    // A rotation that uses the new sine at once, which keeps the amplitude from drifting; on
    // pairs and quads, each lane's oscillator as alone.
    template <typename Lanes>
    static inline void advance (Lanes& s, Lanes& c, Lanes w) noexcept
    {
        s = s + w * c;
        c = c - w * s;
    }

    // Rows of a ramp in lane 0 and another (or the same one) in lane 1, each advanced once.
    static inline void laneRows (LinearRamp& ramp0, LinearRamp* ramp1, DoublePair* out) noexcept
    {
        double values0[dsp::blockLength], values1[dsp::blockLength];
        ramp0.nextBlock (values0);

        if (ramp1 != nullptr)
            ramp1->nextBlock (values1);

        const auto* lane1 = ramp1 != nullptr ? values1 : values0;

        for (int i = 0; i < dsp::blockLength; ++i)
            out[i] = DoublePair { values0[i], lane1[i] };
    }

    // The channels' sines of oscillator a (lane 0 of sines and cosines) and, when WithB, of
    // oscillator b (lane 1), as rows of stereo pairs. Whether there is a b is known when
    // compiling, so that the unrolled rows keep their values in registers.
    template <bool WithB>
    static inline void mixPair (StereoOscillator& a, StereoOscillator& b, const DoublePair* sines,
                                const DoublePair* cosines, DoublePair* rowA, DoublePair* rowB) noexcept
    {
        // Resting coefficients (the usual case) stay in registers for the whole row.
        if (a.offsetsAtRest() && b.offsetsAtRest())
        {
            const DoublePair sinL { a.sinCoefL.current, b.sinCoefL.current }, sinR { a.sinCoefR.current, b.sinCoefR.current };
            const DoublePair cosL { a.cosCoefL.current, b.cosCoefL.current }, cosR { a.cosCoefR.current, b.cosCoefR.current };

            for (int i = 0; i < dsp::blockLength; ++i)
                mixSample<WithB> (sines[i], cosines[i], sinL, sinR, cosL, cosR, rowA[i], rowB, i);

            return;
        }

        mixMovingPair<WithB> (a, b, sines, cosines, rowA, rowB);
    }

    // While the phase offsets move (rarely), out of line: inlined, it would double the size of
    // every block path that runs an oscillator.
    template <bool WithB>
    __attribute__ ((noinline, cold)) static void mixMovingPair (StereoOscillator& a, StereoOscillator& b, const DoublePair* sines,
                                                                 const DoublePair* cosines, DoublePair* rowA, DoublePair* rowB) noexcept
    {
        DoublePair sinL[dsp::blockLength], sinR[dsp::blockLength], cosL[dsp::blockLength], cosR[dsp::blockLength];
        laneRows (a.sinCoefL, WithB ? &b.sinCoefL : nullptr, sinL);
        laneRows (a.sinCoefR, WithB ? &b.sinCoefR : nullptr, sinR);
        laneRows (a.cosCoefL, WithB ? &b.cosCoefL : nullptr, cosL);
        laneRows (a.cosCoefR, WithB ? &b.cosCoefR : nullptr, cosR);

        for (int i = 0; i < dsp::blockLength; ++i)
            mixSample<WithB> (sines[i], cosines[i], sinL[i], sinR[i], cosL[i], cosR[i], rowA[i], rowB, i);
    }

    template <bool WithB>
    static inline void mixSample (DoublePair sines, DoublePair cosines, DoublePair sinL, DoublePair sinR, DoublePair cosL,
                                  DoublePair cosR, DoublePair& outA, DoublePair* rowB, int i) noexcept
    {
        const auto left = sines * sinL + cosines * cosL;
        const auto right = sines * sinR + cosines * cosR;
        outA = DoublePair { left[0], right[0] };

        if constexpr (WithB)
            rowB[i] = DoublePair { left[1], right[1] };
    }
};
