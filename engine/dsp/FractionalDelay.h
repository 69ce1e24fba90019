#pragma once

#include "DspCommon.h"
#include "LinearRamp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

/** The addresses `whole` frames (of frameBytes each; lanes 0 and 1) before lane0 and before
    lane0 + lane1Offset bytes. */
template <std::size_t frameBytes>
inline __m128i addressesBefore (const void* lane0, long long lane1Offset, __m128i whole) noexcept
{
    constexpr int shift = __builtin_ctz (frameBytes);
    static_assert (frameBytes == std::size_t { 1 } << shift, "frames of a power of two bytes");

    const auto steps = _mm_slli_epi64 (_mm_unpacklo_epi32 (whole, _mm_setzero_si128()), shift); // whole >= 0
    const auto starts = _mm_add_epi64 (_mm_set1_epi64x (reinterpret_cast<std::intptr_t> (lane0)), _mm_set_epi64x (lane1Offset, 0));
    return _mm_sub_epi64 (starts, steps);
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

/** Interpolates linearly from the frame at `newer` towards the frame before it, by the older
    frame's share. */
template <typename Frame>
inline Frame interpolateFrames (const Frame* newer, double fraction) noexcept
{
    return newer[0] + fraction * (newer[-1] - newer[0]);
}

/** Interpolates each lane of a pair buffer from its own newer frame towards the frame before
    it, by the older frames' shares in each lane; lane0 and lane1 point at the lane within
    its newer frame. */
inline DoublePair interpolateLanes (const double* lane0, const double* lane1, DoublePair fraction) noexcept
{
    constexpr int frame = 2; // doubles per pair
    const DoublePair newer { lane0[0], lane1[0] };
    const DoublePair older { lane0[-frame], lane1[-frame] };
    return newer + fraction * (older - newer);
}


/** Where the 16 samples of a block read, one delay per sample, planned at the block's start:
    the address of each sample's newer frame and the older frame's share, so that the sample
    loop only looks them up. */
template <typename Frame>
struct TapRow
{
    const Frame* newer[dsp::blockLength];
    double fraction[dsp::blockLength];

    /** Plans 16 delays in samples. */
    void plan (const DelayBuffer<Frame>& buffer, const BlockWrites<Frame>& writes, const double* delays) noexcept
    {
        const auto longest = _mm_set1_pd (buffer.longest);

        for (int i = 0; i < dsp::blockLength; i += 2)
        {
            const auto split = delay_detail::splitPair (_mm_loadu_pd (delays + i), longest);
            const auto addresses = delay_detail::addressesBefore<sizeof (Frame)> (writes.upper + i, sizeof (Frame), split.whole);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (newer + i), addresses);
            _mm_storeu_pd (fraction + i, split.fraction);
        }
    }

    /** Plans the same delay for all 16 samples. */
    void hold (const DelayBuffer<Frame>& buffer, const BlockWrites<Frame>& writes, double delay) noexcept
    {
        const auto split = delay_detail::splitPair (_mm_set1_pd (delay), _mm_set1_pd (buffer.longest));
        const auto first = reinterpret_cast<std::intptr_t> (writes.upper - _mm_cvtsi128_si32 (split.whole));
        const auto share = _mm_cvtsd_f64 (split.fraction);

        // Four addresses at a time (the compiler splits them where vectors are narrower).
        using Addresses = std::intptr_t __attribute__ ((vector_size (4 * sizeof (std::intptr_t))));
        constexpr std::intptr_t frame = sizeof (Frame);
        auto addresses = Addresses { first, first + frame, first + 2 * frame, first + 3 * frame };

        for (int i = 0; i < dsp::blockLength; i += 4)
        {
            std::memcpy (newer + i, &addresses, sizeof addresses);
            addresses += 4 * frame;
        }

        for (int i = 0; i < dsp::blockLength; ++i)
            fraction[i] = share;
    }

    /** Plans the next 16 values of a delay ramp; a resting ramp is split once. */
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

    /** Reads sample i. */
    Frame read (int i) const noexcept { return interpolateFrames (newer[i], fraction[i]); }
};

/** Four addresses side by side, one per lane of a DoubleQuad. */
using AddressQuad = std::uintptr_t __attribute__ ((vector_size (4 * sizeof (std::uintptr_t))));

/** Where four taps read: the address of each lane's newer value and the older one's share. */
struct QuadTaps
{
    AddressQuad newer;
    DoubleQuad fraction;
};

/** Four delays in samples, each kept within [0, longest] as splitPair keeps it (NaN and -0
    as 0), each `whole` frames of frameBytes before its own lane of `starts`. Four lanes of
    int conversions would go two by two and in pieces; instead, adding 2^52 rounds a delay to
    a whole number (one too many when it rounds up) that is also in the sum's low bits. */
template <std::size_t frameBytes>
inline QuadTaps planQuadTaps (DoubleQuad delays, double longest, AddressQuad starts) noexcept
{
    constexpr int shift = __builtin_ctz (frameBytes);
    static_assert (frameBytes == std::size_t { 1 } << shift, "frames of a power of two bytes");

    constexpr double twoToThe52 = 4503599627370496.0;
    constexpr std::uintptr_t exponentBits = 0x4330000000000000; // 2^52's, with whole numbers below 2^52 in the low bits
    const DoubleQuad zero {}, one = zero + 1.0, top = zero + longest;

    auto clamped = delays > zero ? delays : zero;
    clamped = clamped < top ? clamped : top;

    const auto shifted = clamped + twoToThe52;
    const auto roundedUp = (AddressQuad) ((shifted - twoToThe52) > clamped); // all ones where it did
    const auto whole = (shifted - twoToThe52) - (DoubleQuad) (roundedUp & (AddressQuad) one);
    const auto wholeBits = (AddressQuad) shifted + roundedUp; // exponentBits + whole, unsigned

    return { (starts + (exponentBits << shift)) - (wholeBits << shift), clamped - whole };
}

/** Where the 16 samples of a block read in a buffer of pairs whose two lanes have delays of
    their own (lane 0 at one tap, lane 1 at another): the address of each lane within its
    newer frame. */
struct PairTapRow
{
    const double* newer[dsp::blockLength][2];
    DoublePair fraction[dsp::blockLength];

    /** Plans 16 pairs of delays in samples, two samples at a time. */
    void plan (const DelayBuffer<DoublePair>& buffer, const BlockWrites<DoublePair>& writes, const DoublePair* delays) noexcept
    {
        for (int i = 0; i < dsp::blockLength; i += 2)
            planTwo (buffer, writes, i, delays + i);
    }

    /** Plans samples i and i + 1 from their pairs of delays in samples, delays[0] and delays[1]. */
    void planTwo (const DelayBuffer<DoublePair>& buffer, const BlockWrites<DoublePair>& writes, int i, const DoublePair* delays) noexcept
    {
        constexpr auto frameBytes = sizeof (DoublePair);
        const auto first = reinterpret_cast<std::uintptr_t> (writes.upper + i);
        const AddressQuad starts { first, first + sizeof (double), first + frameBytes, first + frameBytes + sizeof (double) };
        const auto both = __builtin_shufflevector (delays[0], delays[1], 0, 1, 2, 3);
        store (planQuadTaps<frameBytes> (both, buffer.longest, starts), *this, i, *this, i + 1);
    }

    /** Stores four planned lanes: lanes 0 and 1 as sample i of `first`, lanes 2 and 3 as
        sample j of `second` (two rows at one sample, or one row at two). */
    static void store (const QuadTaps& taps, PairTapRow& first, int i, PairTapRow& second, int j) noexcept
    {
        std::memcpy (first.newer[i], &taps.newer, sizeof first.newer[i]);
        std::memcpy (second.newer[j], reinterpret_cast<const char*> (&taps.newer) + sizeof second.newer[j], sizeof second.newer[j]);
        first.fraction[i] = __builtin_shufflevector (taps.fraction, taps.fraction, 0, 1);
        second.fraction[j] = __builtin_shufflevector (taps.fraction, taps.fraction, 2, 3);
    }

    /** Reads sample i. */
    DoublePair read (int i) const noexcept { return interpolateLanes (newer[i][0], newer[i][1], fraction[i]); }
};

/** Reads a frame at a tap, interpolating linearly from the newer frame towards the older. */
template <typename Frame>
inline Frame readTap (const DelayBuffer<Frame>& buffer, DelayTap tap) noexcept
{
    return interpolateFrames (buffer.storage.data() + tap.newer, tap.fraction);
}

/** Reads delaySamples behind the sample just written at writeIndex; a delay of 0 gives that
    sample back. */
inline double readFractionalDelay (const DelayBuffer<double>& buffer, int writeIndex, double delaySamples) noexcept
{
    return readTap (buffer, locateDelay (buffer, writeIndex, delaySamples));
}

/** Reads lane 0 of a pair buffer at one tap and lane 1 at another. */
inline DoublePair readPairTaps (const DelayBuffer<DoublePair>& buffer, DelayTap lane0, DelayTap lane1) noexcept
{
    const auto* frames = buffer.storage.data();
    return interpolateLanes (&frames[lane0.newer][0], &frames[lane1.newer][1], DoublePair { lane0.fraction, lane1.fraction });
}
