#pragma once

/** Constants every module of the chain shares. */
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
