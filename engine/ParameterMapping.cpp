/*
 * Routes one module parameter to its module's handler by comparing the index with each module's
 * bypass index, which works because each module's indices are contiguous in ParameterIndex and end
 * with its bypass. Each handler turns the normalised value into a DSP quantity through
 * ParameterCurves or a formula of its own, then sets a ramped target, a mode or an on/off flag on
 * the engine's module. In each handler's switch, the default case is the module's bypass index.
 */
#include "ParameterMapping.h"

#include "ParameterCurves.h"
#include "ParameterTable.h"
#include "dsp/DspEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
double decibelsForValue (float v) noexcept { return ParameterCurves::decibels.at (v); }

// Turns decibels into a linear factor: 0 dB gives 1 and 6 dB about 2.0. Anything at or below
// -144.5 dB gives exactly 0.
double gainForDecibels (double decibels) noexcept
{
    return decibels > -144.5 ? std::exp (decibels * 0.115129254649702) : 0.0;
}

// tan (pi f / sampleRate) for a filter, the frequency kept between 20 Hz and just below Nyquist.
double filterTangent (float frequency, double sampleRate, double piOverSampleRate) noexcept
{
    // At 44100 Hz the upper limit is about 22006 Hz, so a 20 kHz value passes unchanged. A value
    // under 20 Hz is raised to 20. The 0.499 is a float literal, so the limit uses its float
    // value.
    const auto f = frequency < 20.0f ? 20.0 : std::min ((double) 0.499f * sampleRate, (double) frequency);
    return std::tan (f * piOverSampleRate);
}

double vibeDepthFactor (float v) noexcept
{
    const auto cents = ParameterCurves::vibeDepthCents.at (v);
    // The depth becomes a pitch ratio minus one: v = 1 is 50 cents, giving 2^(50/1200) − 1 ≈
    // 0.0293, and v = 0 gives 0.
    return std::pow (2.0, (double) cents / 1200.0) - 1.0;
}

// The curve's value, never below its lowest.
double fromLowest (const ParameterCurves::Linear& curve, float v) noexcept
{
    const auto x = curve.at (v);
    return x <= curve.lowest ? curve.lowest : x;
}

int slapbackMode (float v) noexcept
{
    constexpr int modes[] { SlapbackDsp::wide, SlapbackDsp::stereo, SlapbackDsp::mono };
    // choiceAt returns only 0, 1 or 2, so the lookup stays in range: v = 0.5 gives 1 (stereo), and
    // NaN gives 2 (mono).
    return modes[ParameterCurves::slapbackSpread.choiceAt (v)];
}

// Written as a negated comparison so that NaN counts as on.
bool isOn (float v) noexcept { return ! (v < 0.5f); }

// A module switch: on from 0.5 up; every value below it switches off and resets the module,
// not only a change from on to off.
template <typename Reset>
void applySwitch (bool& enabled, float v, Reset&& resetModule)
{
    enabled = isOn (v);

    if (! enabled)
        resetModule();
}

void applyContour (DspEngine& engine, int index, float v)
{
    auto& contour = *engine.contour;

    switch (index)
    {
        case ParameterIndex::contourLow:
            // At the default v = 0.28 the curve gives 12 × 0.0784 ≈ 0.94 dB, a factor of about
            // 1.11.
            contour.lowGain.setTarget (gainForDecibels (decibelsForValue (v)), dsp::moduleRampSeconds);
            break;

        case ParameterIndex::contourHigh:
            // The high shelf reaches 6/7 of the low shelf's decibels.
            contour.highGain.setTarget (gainForDecibels (decibelsForValue (v) * 0.8571428571428571), dsp::moduleRampSeconds);
            break;

        default:
            applySwitch (engine.contourEnabled, v, [&contour] { contour.reset(); });
            break;
    }
}

void applyVibe (DspEngine& engine, int index, float v)
{
    auto& vibe = *engine.vibe;

    switch (index)
    {
        case ParameterIndex::vibeDepth: vibe.setDepthFactor (vibeDepthFactor (v)); break;
        case ParameterIndex::vibeRate:  vibe.setRate (fromLowest (ParameterCurves::vibeRateHz, v)); break;
        case ParameterIndex::vibeSpread: vibe.oscillator.setRightPhase (180.0 * (double) v); break;

        default:
            applySwitch (engine.vibeEnabled, v, [&vibe] { vibe.reset(); });
            break;
    }
}

void applySlapback (DspEngine& engine, int index, float v)
{
    auto& slapback = *engine.slapback;

    switch (index)
    {
        case ParameterIndex::slapbackLevel:
            // A square law with a ceiling of 0.7: the default 0.3 gives 0.063.
            slapback.level.setTarget (0.7 * (double) (v * v), dsp::moduleRampSeconds);
            break;

        case ParameterIndex::slapbackDelay:
            slapback.setDelay (fromLowest (ParameterCurves::slapbackDelayMs, v));
            break;

        case ParameterIndex::slapbackSpread:
            slapback.setMode (slapbackMode (v));
            break;

        default:
            applySwitch (engine.slapbackEnabled, v, [&slapback] { slapback.reset(); });
            break;
    }
}

void applyAmbience (DspEngine& engine, int index, float v)
{
    auto& ambience = *engine.ambience;

    switch (index)
    {
        case ParameterIndex::ambienceLevel:
            ambience.level.setTarget ((double) (v * v), dsp::moduleRampSeconds);
            break;

        case ParameterIndex::ambienceSize:
            // One knob sets two size values: at v = 0.5 they are 0.425 and 0.9.
            ambience.setSize (0.35 * (double) v + 0.25, 1.2 * (double) v + 0.3);
            break;

        case ParameterIndex::ambienceDamping:
            // At the default v = 0.66 the curve gives about 5.7 kHz before the filter limit is
            // applied.
            ambience.setDamping (filterTangent (ParameterCurves::dampingHz.at (v), ambience.sampleRate,
                                                ambience.piOverSampleRate));
            break;

        default:
            // Switching off keeps the tail, so switching on again resumes it.
            engine.ambienceEnabled = isOn (v);
            break;
    }
}

void applyEnsemble (DspEngine& engine, int index, float v)
{
    auto& ensemble = *engine.ensemble;

    switch (index)
    {
        case ParameterIndex::ensembleAmount: ensemble.setAmount ((double) v); break;
        // The detune depth runs from 15 cents at v = 0 to 40 cents at v = 1.
        case ParameterIndex::ensembleDepth:  ensemble.setDepthCents (15.0 + 25.0 * (double) v); break;
        case ParameterIndex::ensembleSpread: ensemble.setSpreadDegrees (180.0 * (double) v); break;

        default:
            applySwitch (engine.ensembleEnabled, v, [&ensemble] { ensemble.reset(); });
            break;
    }
}

void applyStereo (DspEngine& engine, int index, float v)
{
    auto& stereo = *engine.stereo;

    switch (index)
    {
        case ParameterIndex::stereoSideLevel:
            stereo.sideGain.setTarget (gainForDecibels (decibelsForValue (v)), dsp::moduleRampSeconds);
            break;

        case ParameterIndex::stereoMonoBass:
            stereo.setMonoBass (filterTangent (ParameterCurves::monoBassHz.at (v), stereo.sampleRate,
                                               stereo.piOverSampleRate));
            break;

        default:
            // The reset leaves the side filter as it is, so switching on again resumes it.
            applySwitch (engine.stereoEnabled, v, [&stereo] { stereo.reset(); });
            break;
    }
}
} // namespace

void applyModuleParameter (DspEngine& engine, int index, float value)
{
    // Negative indices are ignored. Indices past stereoBypass (the master parameters) match no
    // branch, so they change nothing here.
    if (index < 0)
        return;

    if (index <= ParameterIndex::contourBypass)
        applyContour (engine, index, value);
    else if (index <= ParameterIndex::vibeBypass)
        applyVibe (engine, index, value);
    else if (index <= ParameterIndex::slapbackBypass)
        applySlapback (engine, index, value);
    else if (index <= ParameterIndex::ambienceBypass)
        applyAmbience (engine, index, value);
    else if (index <= ParameterIndex::ensembleBypass)
        applyEnsemble (engine, index, value);
    else if (index <= ParameterIndex::stereoBypass)
        applyStereo (engine, index, value);
}
