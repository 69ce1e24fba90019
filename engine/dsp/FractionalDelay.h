#pragma once

#include "DspCommon.h"
#include "LinearRamp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

/** The length in frames of a delay buffer that holds maxSeconds at sampleRate (Hz). */
inline int delayBufferLength (double maxSeconds, double sampleRate) noexcept
{
    return (int) std::ceil (maxSeconds * sampleRate) + 1;
}

/** A circular delay buffer of `length` frames (a double, or a pair of channels that share the
    write index). It keeps every frame twice, at i and i + length, so that a read never has to
    wrap around; the block path needs room for one block more (see BlockWrites). */
template <typename Frame>
struct DelayBuffer
{
    std::vector<Frame> storage;
    int length = 1;
    double longest = 0.0; // the longest delay, length - 1 frames

    /** Room for maxSeconds at sampleRate (Hz), silent. */
    void allocate (double maxSeconds, double sampleRate)
    {
        length = delayBufferLength (maxSeconds, sampleRate);
        longest = (double) (length - 1);
        storage.assign (2 * (size_t) length + dsp::blockLength, Frame {});
    }

    /** Silences every frame. */
    void clear() noexcept { std::fill (storage.begin(), storage.end(), Frame {}); }

    /** Stores a frame at writeIndex (0 to length - 1). */
    inline void write (int writeIndex, const Frame& frame) noexcept
    {
        storage[(size_t) writeIndex] = frame;
        storage[(size_t) (writeIndex + length)] = frame;
    }

    /** The write index after writeIndex. */
    inline int next (int writeIndex) const noexcept { return writeIndex + 1 == length ? 0 : writeIndex + 1; }
};

/** Where a fractional delay reads: the storage index of the newer frame (the older one is
    just before it) and the share of the older one. */
struct DelayTap
{
    int newer;
    double fraction;
};

namespace delay_detail
{
/** Two delays, each kept within [0, longest] (NaN as 0), split into whole samples (the two low
    lanes of `whole`) and fractions. max and min give exactly the comparisons d > 0 ? d : 0 and
    d < longest ? d : longest, NaN included. */
struct SplitPair
{
    __m128i whole;
    __m128d fraction;
};

inline SplitPair splitPair (__m128d delays, __m128d longest) noexcept
{
    const auto clamped = _mm_min_pd (_mm_max_pd (delays, _mm_setzero_pd()), longest);
    const auto whole = _mm_cvttpd_epi32 (clamped);
    return { whole, _mm_sub_pd (clamped, _mm_cvtepi32_pd (whole)) };
}

/** The upper copy of each frame a block writes from `start` on, lane by lane from
    start + first: a delay of 0 reads there, and a longer one that many frames before. */
inline __m128i upperCopies (int start, int length, __m128i first) noexcept
{
    return _mm_add_epi32 (_mm_set1_epi32 (start + length), first);
}
} // namespace delay_detail

/** The tap delaySamples behind the frame just written at writeIndex. The delay is kept within
    [0, length - 1] (NaN reads as 0), so the read never leaves the buffer. */
template <typename Frame>
inline DelayTap locateDelay (const DelayBuffer<Frame>& buffer, int writeIndex, double delaySamples) noexcept
{
    const auto split = delay_detail::splitPair (_mm_set1_pd (delaySamples), _mm_set1_pd (buffer.longest));
    return { writeIndex + buffer.length - _mm_cvtsi128_si32 (split.whole), _mm_cvtsd_f64 (split.fraction) };
}

/** The 16 writes of a block that starts at a buffer's write index. Within the block the write
    position runs on past the end of the buffer instead of wrapping (sample i is at start + i,
    up to length + 14): the frame at position p goes to p and p + length, taps count back from
    p, and no sample needs a wrapped index. Frames that ran past the end are copied to their
    place at the start when the block finishes. */
template <typename Frame>
struct BlockWrites
{
    Frame* lower;
    Frame* upper;
    int start;

    /** The writes of a block that starts at writeIndex. */
    static BlockWrites at (DelayBuffer<Frame>& buffer, int writeIndex) noexcept
    {
        auto* first = buffer.storage.data() + writeIndex;
        return { first, first + buffer.length, writeIndex };
    }

    /** Stores the frame of sample i. */
    inline void write (int i, const Frame& frame) const noexcept
    {
        lower[i] = frame;
        upper[i] = frame;
    }

    /** After the 16 writes: gives the write index of the next block. */
    int finish (DelayBuffer<Frame>& buffer) const noexcept
    {
        const auto end = start + dsp::blockLength;
        return end < buffer.length ? end : wrap (buffer, end);
    }

private:
    // Every frame written at or past the end also belongs below it, at its position less a
    // multiple of the length (more than once only in a buffer shorter than a block).
    __attribute__ ((noinline)) int wrap (DelayBuffer<Frame>& buffer, int end) const noexcept
    {
        const auto length = buffer.length;
        auto* frames = buffer.storage.data();

        for (auto position = std::max (start, length); position < end; ++position)
        {
            const auto index = position % length;
            frames[index] = frames[position];
            frames[index + length] = frames[position];
        }

        return end % length;
    }
};

/** Where the 16 samples of a block read, one delay per sample, planned at the block's start: the
    taps follow the write positions, so the sample loop only looks them up. */
struct TapRow
{
    int newer[dsp::blockLength];
    double fraction[dsp::blockLength];

    /** Plans 16 delays in samples. */
    template <typename Frame>
    void plan (const DelayBuffer<Frame>& buffer, const BlockWrites<Frame>& writes, const double* delays) noexcept
    {
        const auto longest = _mm_set1_pd (buffer.longest);

        for (int i = 0; i < dsp::blockLength; i += 2)
        {
            const auto split = delay_detail::splitPair (_mm_loadu_pd (delays + i), longest);
            const auto copies = delay_detail::upperCopies (writes.start, buffer.length, _mm_setr_epi32 (i, i + 1, 0, 0));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (newer + i), _mm_sub_epi32 (copies, split.whole));
            _mm_storeu_pd (fraction + i, split.fraction);
        }
    }

    /** Plans the same delay for all 16 samples. */
    template <typename Frame>
    void hold (const DelayBuffer<Frame>& buffer, const BlockWrites<Frame>& writes, double delay) noexcept
    {
        const auto split = delay_detail::splitPair (_mm_set1_pd (delay), _mm_set1_pd (buffer.longest));
        const auto whole = _mm_shuffle_epi32 (split.whole, 0);

        for (int i = 0; i < dsp::blockLength; i += 4)
        {
            const auto copies = delay_detail::upperCopies (writes.start, buffer.length, _mm_setr_epi32 (i, i + 1, i + 2, i + 3));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (newer + i), _mm_sub_epi32 (copies, whole));
        }

        for (int i = 0; i < dsp::blockLength; i += 2)
            _mm_storeu_pd (fraction + i, _mm_unpacklo_pd (split.fraction, split.fraction));
    }

    /** Plans the next 16 values of a delay ramp; a resting ramp is split once. */
    template <typename Frame>
    void follow (const DelayBuffer<Frame>& buffer, const BlockWrites<Frame>& writes, LinearRamp& delay) noexcept
    {
        if (! delay.isMoving())
        {
            hold (buffer, writes, delay.current);
            return;
        }

        double delays[dsp::blockLength];
        delay.nextBlock (delays);
        plan (buffer, writes, delays);
    }

    /** The tap of sample i. */
    DelayTap operator[] (int i) const noexcept { return { newer[i], fraction[i] }; }
};

/** Where the 16 samples of a block read in a buffer of pairs whose two lanes have delays of
    their own (lane 0 at one tap, lane 1 at another). */
struct PairTapRow
{
    alignas (16) int newer[dsp::blockLength][2];
    DoublePair fraction[dsp::blockLength];

    /** Plans 16 pairs of delays in samples. */
    void plan (const DelayBuffer<DoublePair>& buffer, const BlockWrites<DoublePair>& writes, const DoublePair* delays) noexcept
    {
        const auto longest = _mm_set1_pd (buffer.longest);

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            const auto split = delay_detail::splitPair (delays[i], longest);
            const auto copies = delay_detail::upperCopies (writes.start, buffer.length, _mm_set1_epi32 (i));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (newer[i]), _mm_sub_epi32 (copies, split.whole));
            fraction[i] = split.fraction;
        }
    }
};

/** Reads a frame at a tap, interpolating linearly from the newer frame towards the older. */
template <typename Frame>
inline Frame readTap (const DelayBuffer<Frame>& buffer, DelayTap tap) noexcept
{
    const auto& newer = buffer.storage[(size_t) tap.newer];
    const auto& older = buffer.storage[(size_t) tap.newer - 1];
    return newer + tap.fraction * (older - newer);
}

/** Reads delaySamples behind the sample just written at writeIndex; a delay of 0 gives that
    sample back. */
inline double readFractionalDelay (const DelayBuffer<double>& buffer, int writeIndex, double delaySamples) noexcept
{
    return readTap (buffer, locateDelay (buffer, writeIndex, delaySamples));
}

/** Interpolates lane 0 of a pair buffer at one newer frame and lane 1 at another, by the
    older frames' shares in each lane. */
inline DoublePair readPairFrames (const DelayBuffer<DoublePair>& buffer, int newer0, int newer1, DoublePair fraction) noexcept
{
    const auto* frames = buffer.storage.data();
    const DoublePair newer { frames[newer0][0], frames[newer1][1] };
    const DoublePair older { frames[newer0 - 1][0], frames[newer1 - 1][1] };
    return newer + fraction * (older - newer);
}

/** Reads lane 0 of a pair buffer at one tap and lane 1 at another. */
inline DoublePair readPairTaps (const DelayBuffer<DoublePair>& buffer, DelayTap lane0, DelayTap lane1) noexcept
{
    return readPairFrames (buffer, lane0.newer, lane1.newer, DoublePair { lane0.fraction, lane1.fraction });
}

/** Reads sample i of a planned block from a pair buffer. */
inline DoublePair readPairTaps (const DelayBuffer<DoublePair>& buffer, const PairTapRow& row, int i) noexcept
{
    return readPairFrames (buffer, row.newer[i][0], row.newer[i][1], row.fraction[i]);
}
