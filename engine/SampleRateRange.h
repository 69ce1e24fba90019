#pragma once

/** The sample rates the DSP is made for. Below about 10 Hz its filters and random walks break
    down; the plug-in refuses any rate outside this range when a host activates it. */
namespace SampleRateRange
{
inline constexpr double lowest = 1000.0;
inline constexpr double highest = 1.0e6;

/** False for a rate outside the range and for one that is not a number. */
constexpr bool contains (double rate) noexcept { return rate >= lowest && rate <= highest; }
} // namespace SampleRateRange
