#pragma once

#include "DspCommon.h"
#include "LinearRamp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

/** The length in frames of a delay buffer that holds maxSeconds at sampleRate (Hz). */
inline int delayBufferLength (double maxSeconds, double sampleRate) noexcept
{
    return (int) std::ceil (maxSeconds * sampleRate) + 1;
}

/** A circular delay buffer of `length` frames (a double, or a pair of channels that share the
    write index). It keeps every frame twice, at i and i + length, so that a read never has to
    wrap around. */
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
        storage.assign (2 * (size_t) length, Frame {});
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

/** Splits Count delays, each kept within [0, longest] (NaN as 0), into whole samples and
    fractions; the same steps as locateDelay, in loops the compiler vectorises. */
template <std::size_t Count>
inline void splitDelays (double longest, const double* delays, int* whole, double* fraction) noexcept
{
    double clamped[Count];

    // Written so that the compiler turns them into max and min instructions; a NaN fails the first test.
    for (std::size_t i = 0; i < Count; ++i)
    {
        const auto d = delays[i] > 0.0 ? delays[i] : 0.0;
        clamped[i] = d < longest ? d : longest;
    }

    for (std::size_t i = 0; i < Count; ++i)
        whole[i] = (int) clamped[i];

    for (std::size_t i = 0; i < Count; ++i)
        fraction[i] = clamped[i] - (double) whole[i];
}

/** The tap delaySamples behind the frame just written at writeIndex. The delay is kept within
    [0, length - 1] (NaN reads as 0), so the read never leaves the buffer. */
template <typename Frame>
inline DelayTap locateDelay (const DelayBuffer<Frame>& buffer, int writeIndex, double delaySamples) noexcept
{
    int whole;
    double fraction;
    splitDelays<1> (buffer.longest, &delaySamples, &whole, &fraction);
    return { writeIndex + buffer.length - whole, fraction };
}

/** The delays of the 16 samples of a block, split for reading. The block forms split a whole
    row at once, which the compiler vectorises; the reads then only look the parts up. */
struct DelayRow
{
    int whole[dsp::blockLength];
    double fraction[dsp::blockLength];

    /** Splits 16 delays in samples for a buffer. */
    template <typename Frame>
    void split (const DelayBuffer<Frame>& buffer, const double* delays) noexcept
    {
        splitDelays<dsp::blockLength> (buffer.longest, delays, whole, fraction);
    }

    /** The same delay for all 16 samples. */
    template <typename Frame>
    void fill (const DelayBuffer<Frame>& buffer, double delay) noexcept
    {
        splitDelays<1> (buffer.longest, &delay, whole, fraction);

        for (int i = 1; i < dsp::blockLength; ++i)
        {
            whole[i] = whole[0];
            fraction[i] = fraction[0];
        }
    }

    /** The delays of a ramp's next 16 values; a resting ramp needs no row of its own. */
    template <typename Frame>
    void follow (const DelayBuffer<Frame>& buffer, LinearRamp& delay) noexcept
    {
        if (delay.isMoving())
        {
            double delays[dsp::blockLength];
            delay.nextBlock (delays);
            split (buffer, delays);
        }
        else
        {
            fill (buffer, delay.current);
        }
    }

    /** The tap of sample i, written at writeIndex of a buffer of the given length. */
    DelayTap tap (int i, int writeIndex, int length) const noexcept { return { writeIndex + length - whole[i], fraction[i] }; }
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

/** Reads lane 0 of a pair buffer (the left channel) at one tap and lane 1 at another. */
inline DoublePair readStereoTaps (const DelayBuffer<DoublePair>& buffer, DelayTap left, DelayTap right) noexcept
{
    const DoublePair newer { buffer.storage[(size_t) left.newer][0], buffer.storage[(size_t) right.newer][1] };
    const DoublePair older { buffer.storage[(size_t) left.newer - 1][0], buffer.storage[(size_t) right.newer - 1][1] };
    return newer + DoublePair { left.fraction, right.fraction } * (older - newer);
}
