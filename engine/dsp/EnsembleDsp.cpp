/*
 * Sets up and steers the Ensemble's four voices: prepare builds each voice's delay (only voice 0's
 * owns the shared buffer), gain modulator and allpass, with dry and wet at 0 until setAmount ramps
 * them. Even voices get the slow shape and half the depth.
 */
#include "EnsembleDsp.h"

#include <cmath>

namespace
{
// Voices 0 and 2 sway slowly and voices 1 and 3 fast, a little out of phase.
constexpr ModulatedDelay::Shape slowVoice { 46.635958054602355, 0.046635958054602356, 0.9, 5.654866776461622, 0.0 };
constexpr ModulatedDelay::Shape fastVoice { 46.635958054602355, 0.046635958054602356, 3.8, 23.876104167282403, 20.0 };

constexpr std::array<double, EnsembleDsp::numVoices> allpassDelaysMs { 2.0, 3.0, 5.0, 7.0 };
constexpr double allpassSeconds = 0.008;

constexpr bool isSlowVoice (size_t voice) { return voice % 2 == 0; }
} // namespace

void EnsembleDsp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (size_t v = 0; v < EnsembleDsp::numVoices; ++v)
    {
        // Every voice reads voice 0's buffer (see processBlock).
        voiceDelays[v].prepare (sampleRate, isSlowVoice (v) ? slowVoice : fastVoice, v == 0);
        // Gain phases of 0, 60, 120 and 180 degrees keep the voices' level swings apart.
        gainModulators[v].prepare (sampleRate, 60.0 * (double) v);
        allpasses[v].prepare (sampleRate, allpassDelaysMs[v], allpassSeconds);
    }

    dry = LinearRamp::at (0.0, sampleRate);
    wet = LinearRamp::at (0.0, sampleRate);
}

void EnsembleDsp::reset()
{
    for (size_t v = 0; v < EnsembleDsp::numVoices; ++v)
    {
        voiceDelays[v].reset();
        gainModulators[v].reset();
        allpasses[v].reset();
    }

    dry.snap();
    wet.snap();
}

void EnsembleDsp::setAmount (double amount) noexcept
{
    // Equal power: amount 0.5 gives both gains sqrt(0.5) ≈ 0.707, so their squares sum to 1.
    wet.setTarget (std::sqrt (amount), dsp::moduleRampSeconds);
    dry.setTarget (std::sqrt (1.0 - amount), dsp::moduleRampSeconds);
}

void EnsembleDsp::setDepthCents (double cents) noexcept
{
    for (size_t v = 0; v < EnsembleDsp::numVoices; ++v)
    {
        const auto share = isSlowVoice (v) ? 0.5 : 1.0;
        // Cents become a ratio less one: 20 cents gives about 0.0116 on odd voices and 0.0058 on
        // even ones.
        voiceDelays[v].setDepthFactor (std::pow (2.0, share * cents / 1200.0) - 1.0);
    }
}

void EnsembleDsp::setSpreadDegrees (double degrees) noexcept
{
    for (size_t v = 0; v < EnsembleDsp::numVoices; ++v)
    {
        voiceDelays[v].oscillator.setRightPhase ((isSlowVoice (v) ? 0.0 : 20.0) + degrees);
        // Each right phase is the left's base phase plus the spread, for example 120 + degrees for
        // voice 2's gain.
        gainModulators[v].oscillator.setRightPhase (60.0 * (double) v + degrees);
    }
}
