#pragma once

/** Constants and types every module of the chain shares. */
namespace dsp
{
/** Samples per row of the block path. */
inline constexpr int blockLength = 16;

/** Seconds that every continuous module control takes to reach a new target. */
inline constexpr double moduleRampSeconds = 0.1;

/** The value of pi the chain's coefficients are computed with. */
inline constexpr double pi = 3.14159265358979;
inline constexpr double twoPi = 6.28318530717958;

/** Degrees to radians. */
inline double degreesToRadians (double degrees) noexcept { return degrees * pi / 180.0; }
} // namespace dsp

/** Two doubles worked on side by side: a stereo frame (left in lane 0, right in lane 1) or two
    delay lines. Each operation works lane by lane and rounds exactly as the same operation on
    one double, so a pair computes bit for bit what two scalar recurrences would. */
using DoublePair = double __attribute__ ((vector_size (2 * sizeof (double))));

/** Four doubles worked on side by side, one per voice or per line: one register with AVX2, two
    pairs elsewhere. Each lane rounds as DoublePair's do. */
using DoubleQuad = double __attribute__ ((vector_size (4 * sizeof (double))));
