#pragma once

#include <cmath>

/** The curves from a parameter's normalised value v (0..1) to the quantity its DSP takes and
    its text shows. The DSP mapping, the value texts, the reading of typed texts and the panels'
    range labels all take them from here. Their float expressions are part of the sound: keep
    them as they are written. */
namespace ParameterCurves
{
/** lowest + span × v. */
struct Linear
{
    float lowest;
    float span;

    /** In single precision, as the DSP takes it. */
    constexpr float at (float v) const noexcept { return lowest + span * v; }

    /** In double precision, as the texts cut it to a whole number. */
    constexpr double at (double v) const noexcept { return (double) lowest + (double) span * v; }

    /** The v of a quantity, not limited to 0..1. */
    constexpr float valueFor (float x) const noexcept { return (x - lowest) / span; }
};

/** highest × v × v. */
struct Square
{
    float highest;

    constexpr float at (float v) const noexcept { return highest * v * v; }

    /** The v of a quantity; a negative one gives 0. */
    float valueFor (float x) const noexcept { return x < 0.0f ? 0.0f : std::pow (x / highest, 0.5f); }
};

/** exp (logRatio × v + logLowest): the lowest quantity times (highest / lowest) to the power v. */
struct Exponential
{
    float logLowest;
    float logRatio;

    float at (float v) const noexcept { return std::exp (logRatio * v + logLowest); }

    /** The v of a quantity; one that is not positive gives 0. */
    float valueFor (float x) const noexcept { return x > 0.0f ? (std::log (x) - logLowest) / logRatio : 0.0f; }
};

/** Three choices: the first below `second`, the last from `third` up (and for not a number). */
struct ThreeChoices
{
    float second;
    float third;

    constexpr int choiceAt (float v) const noexcept { return v < second ? 0 : (v < third ? 1 : 2); }
};

/** The master gain factor: a square law up to unity gain at the knee, then a straight line. */
struct MasterGain
{
    float knee;
    float belowKneeScale; // 1 / knee
    float aboveKneeSlope;

    constexpr float gainAt (float v) const noexcept
    {
        if (v <= knee)
        {
            const auto scaled = v * belowKneeScale;
            return scaled * scaled;
        }

        return (v - knee) * aboveKneeSlope + 1.0f;
    }

    /** The v of a gain factor of 0 or more. */
    float valueFor (float gain) const noexcept
    {
        return gain < 1.0f ? std::sqrt (gain) * knee : knee + (gain - 1.0f) / aboveKneeSlope;
    }
};

/** Contour Low and High, Stereo SideLevel: 0 to 12 dB. */
inline constexpr Square decibels { 12.0f };

/** Vibe Depth: 0 to 50 cents. */
inline constexpr Linear vibeDepthCents { 0.0f, 50.0f };

/** Vibe Rate: 0.05 to 10 Hz. */
inline constexpr Linear vibeRateHz { 0.05f, 9.95f };

/** The percent parameters: 0 to 100 %. */
inline constexpr Linear percent { 0.0f, 100.0f };

/** Slapback Delay: 30 to 300 ms. */
inline constexpr Linear slapbackDelayMs { 30.0f, 270.0f };

/** Slapback Spread: wide, stereo, mono. */
inline constexpr ThreeChoices slapbackSpread { 0.33f, 0.66f };

/** Ambience Damping: 500 Hz to 20 kHz (ln 500, ln 40). */
inline constexpr Exponential dampingHz { 6.214608f, 3.688879f };

/** Stere Mono Bass: 20 Hz to 500 Hz (ln 20, ln 25). */
inline constexpr Exponential monoBassHz { 2.9957323f, 3.218876f };

/** Master Gain: silence at 0, unity gain at 0.71, twice the level at 1. */
inline constexpr MasterGain masterGain { 0.71f, 1.4084507f, 3.4482756f };
} // namespace ParameterCurves
