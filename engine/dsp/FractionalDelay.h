#pragma once

#include <cmath>
#include <vector>

/** The length in samples of a delay buffer that holds maxSeconds at sampleRate (Hz). */
inline int delayBufferLength (double maxSeconds, double sampleRate) noexcept
{
    return (int) std::ceil (maxSeconds * sampleRate) + 1;
}

/** A zero-filled delay buffer for maxSeconds at sampleRate (Hz). */
inline std::vector<double> makeDelayBuffer (double maxSeconds, double sampleRate)
{
    return std::vector<double> ((size_t) delayBufferLength (maxSeconds, sampleRate), 0.0);
}

/** Reads delaySamples behind the sample just written at writeIndex of a circular buffer of
    length samples, interpolating linearly towards the older neighbour. The delay is kept
    within [0, length - 1] (NaN reads as 0), so the read never leaves the buffer. */
inline double readFractionalDelay (const double* buffer, int length, int writeIndex, double delaySamples) noexcept
{
    if (! (delaySamples >= 0.0))
        delaySamples = 0.0;
    else if (delaySamples > (double) (length - 1))
        delaySamples = (double) (length - 1);

    const auto whole = (int) delaySamples;
    const auto fraction = delaySamples - (double) whole;

    auto newer = writeIndex - whole;
    if (newer < 0)
        newer += length;

    const auto older = newer == 0 ? length - 1 : newer - 1;
    return buffer[newer] + fraction * (buffer[older] - buffer[newer]);
}

/** The write index after writeIndex in a circular buffer of length samples. */
inline int nextWriteIndex (int writeIndex, int length) noexcept
{
    return writeIndex + 1 == length ? 0 : writeIndex + 1;
}
