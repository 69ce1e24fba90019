/*
 * Checks how host parameter values become the DSP engine's ramp targets and filter coefficients.
 * Table rows set one parameter on a TestEngine and read the ramp it should move through a RampOf
 * accessor. Each row compares that ramp's target with a value computed here, then checks that the
 * ramp arrives in 0.1 s. Further tests cover filter coefficients and the limit near Nyquist, a NaN
 * spread, and the reset rules of the module switches. A final sweep drives out-of-range host
 * values through a full OstravelProcessor, so that every delay stays inside its buffer and every
 * gain stays finite.
 */
#include "DspTestHelpers.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace testing_dsp;

namespace
{
using RampOf = std::function<LinearRamp& (DspEngine&)>;

// One mapping row: the parameter index and value, the ramp they drive, and that ramp's expected
// target.
struct TargetCase
{
    const char* name;
    int index;
    float value;
    RampOf ramp;
    double expectedTarget;
};

class MappingTarget : public testing::TestWithParam<TargetCase>
{
};

// Multiplies a rate in hertz into a phase step in radians per sample at 44100 Hz, the rate the
// rows assume.
const auto rpsph = 6.28318530717958 / 44100.0;
} // namespace

TEST_P (MappingTarget, SetsTheTargetAndReachesItInATenthOfASecond)
{
    const auto& c = GetParam();
    TestEngine engine;
    engine.settle();
    engine.set (c.index, c.value);

    auto& ramp = c.ramp (*engine);
    // A relative tolerance of 1e-12 plus a tiny absolute term, so that a target of 0 still
    // compares.
    EXPECT_NEAR (ramp.target, c.expectedTarget, std::abs (c.expectedTarget) * 1e-12 + 1e-15);

    // 0.1 s at 44100 Hz is 4410 samples. After 4408 the ramp must still be moving unless it
    // started at its target, and 3 more samples (4411 in all) must finish it.
    Stereo block (4408);
    engine.process (block);
    EXPECT_TRUE (ramp.isMoving() || ramp.current == c.expectedTarget) << "arrived early";

    Stereo rest (3);
    engine.process (rest);
    EXPECT_EQ (ramp.current, ramp.target);
}

INSTANTIATE_TEST_SUITE_P (
    Rows, MappingTarget,
    testing::Values (
        TargetCase { "ContourLowFlat", ParameterIndex::contourLow, 0.0f, [] (DspEngine& e) -> LinearRamp& { return e.contour->lowGain; }, 1.0 },
        TargetCase { "ContourLowFull", ParameterIndex::contourLow, 1.0f, [] (DspEngine& e) -> LinearRamp& { return e.contour->lowGain; }, 3.9810717055349722 },
        TargetCase { "ContourHighFull", ParameterIndex::contourHigh, 1.0f, [] (DspEngine& e) -> LinearRamp& { return e.contour->highGain; }, 3.268027589410125 },
        TargetCase { "VibeRateSlowest", ParameterIndex::vibeRate, 0.0f, [] (DspEngine& e) -> LinearRamp& { return e.vibe->oscillator.phaseIncrement; }, rpsph * 0.05000000074505806 },
        TargetCase { "VibeSpreadQuarter", ParameterIndex::vibeSpread, 0.25f, [] (DspEngine& e) -> LinearRamp& { return e.vibe->oscillator.cosCoefR; }, std::sin (45.0 * 3.14159265358979 / 180.0) },
        TargetCase { "SlapbackLevel", ParameterIndex::slapbackLevel, 1.0f, [] (DspEngine& e) -> LinearRamp& { return e.slapback->level; }, 0.7 },
        TargetCase { "SlapbackDelay", ParameterIndex::slapbackDelay, 1.0f, [] (DspEngine& e) -> LinearRamp& { return e.slapback->delayL; }, 13230.0 },
        TargetCase { "AmbienceLevel", ParameterIndex::ambienceLevel, 1.0f, [] (DspEngine& e) -> LinearRamp& { return e.ambience->level; }, 1.0 },
        TargetCase { "AmbienceSize", ParameterIndex::ambienceSize, 1.0f, [] (DspEngine& e) -> LinearRamp& { return e.ambience->diffusers[0].delay; }, 3.0 * 0.001 * 44100.0 },
        TargetCase { "EnsembleDry", ParameterIndex::ensembleAmount, 0.64f, [] (DspEngine& e) -> LinearRamp& { return e.ensemble->dry; }, std::sqrt (1.0 - (double) 0.64f) },
        TargetCase { "EnsembleSpread", ParameterIndex::ensembleSpread, 1.0f, [] (DspEngine& e) -> LinearRamp& { return e.ensemble->gainModulators[1].oscillator.sinCoefR; }, std::cos (240.0 * 3.14159265358979 / 180.0) },
        TargetCase { "StereoSide", ParameterIndex::stereoSideLevel, 0.5f, [] (DspEngine& e) -> LinearRamp& { return e.stereo->sideGain; }, std::exp ((double) (12.0f * 0.5f * 0.5f) * 0.115129254649702) }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ParameterMapping, DampingAndMonoBassSetFilterCoefficients)
{
    TestEngine engine;

    engine.set (ParameterIndex::ambienceDamping, 0.0f); // 500 Hz
    // t = tan(π f / rate). Damping uses a first-order section with b0 = t/(1+t) and a1 =
    // (t-1)/(1+t), while mono bass at the same 500 Hz uses a second-order high-pass form with b0 =
    // k and b1 = -2k.
    const auto t = std::tan ((double) std::exp (6.214608f) * 3.14159265358979 / 44100.0);
    const auto& damping = engine->ambience->damping;
    EXPECT_TRUE (damping.firstOrder);
    EXPECT_DOUBLE_EQ (damping.b0.target, t / (1.0 + t));
    EXPECT_DOUBLE_EQ (damping.a1.target, (t - 1.0) / (1.0 + t));

    engine.set (ParameterIndex::stereoMonoBass, 1.0f); // 500 Hz
    const auto& side = engine->stereo->sideFilter;
    const auto k = 1.0 / (1.0 + std::sqrt (2.0) * t + t * t);
    EXPECT_FALSE (side.firstOrder);
    EXPECT_NEAR (side.b0.target, k, 1e-9);
    EXPECT_NEAR (side.b1.target, -2.0 * k, 1e-9);
    EXPECT_NEAR (side.a2.target, (1.0 - std::sqrt (2.0) * t + t * t) * k, 1e-9);

    // Frequencies above Nyquist are held just below it.
    TestEngine slow (8000.0);
    slow.set (ParameterIndex::ambienceDamping, 1.0f); // 20 kHz
    // At a rate of 8000 Hz, the 20 kHz request is held at 0.499 · 8000 = 3992 Hz, just under the
    // 4000 Hz Nyquist frequency.
    const auto limit = std::tan ((double) 0.499f * 8000.0 * (3.14159265358979 / 8000.0));
    EXPECT_DOUBLE_EQ (slow->ambience->damping.b0.target, limit / (1.0 + limit));
}

TEST (ParameterMapping, SlapbackSpreadReadsNotANumberAsMono)
{
    TestEngine engine;
    engine.set (ParameterIndex::slapbackSpread, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (engine->slapback->mode, SlapbackDsp::mono);
}

namespace
{
// One module row: its id, and a probe of the internal state that holds audio after noise has run
// through the module.
struct SwitchCase
{
    const char* name;
    int moduleId;
    std::function<bool (DspEngine&)> hasSound; // whether the module's memory holds any signal
};

class ModuleSwitch : public testing::TestWithParam<SwitchCase>
{
};
} // namespace

TEST_P (ModuleSwitch, OffResetsAsTheModuleRequiresOnOnlySetsTheFlag)
{
    const auto& c = GetParam();
    // bypassParameter maps a module id to the parameter index of its switch.
    const auto index = bypassParameter[(size_t) c.moduleId];
    // For these two modules, switching off keeps the state the probe reads, so they must still
    // show sound.
    const auto keepsSoundWhenOff = c.moduleId == DspEngine::ambienceId || c.moduleId == DspEngine::stereoId;

    TestEngine engine;
    engine.run (noise (6000, 0.5f));
    ASSERT_TRUE (c.hasSound (*engine));

    // Values of 0.5 and above mean on, and setting on when already on leaves the memory as it was.
    engine.set (index, 1.0f);
    EXPECT_TRUE (c.hasSound (*engine)) << "switching on must not reset";

    engine.set (index, 0.0f);
    EXPECT_FALSE (enabledFlag (*engine, c.moduleId));
    EXPECT_EQ (c.hasSound (*engine), keepsSoundWhenOff);

    // Every call below 0.5 resets, not only a change from on to off.
    enabledFlag (*engine, c.moduleId) = true;
    engine.run (noise (3000, 0.5f));
    enabledFlag (*engine, c.moduleId) = false;
    engine.set (index, 0.2f);
    EXPECT_EQ (c.hasSound (*engine), keepsSoundWhenOff);

    // 0.5 is the lowest value that counts as on.
    engine.set (index, 0.5f);
    EXPECT_TRUE (enabledFlag (*engine, c.moduleId));
}

INSTANTIATE_TEST_SUITE_P (
    Modules, ModuleSwitch,
    testing::Values (
        SwitchCase { "Contour", DspEngine::contourId, [] (DspEngine& e) { return e.contour->crossover.band[0] != 0.0 || e.contour->crossover.low[1] != 0.0; } },
        SwitchCase { "Vibe", DspEngine::vibeId, [] (DspEngine& e) { return ! isSilent (e.vibe->buffer) || e.vibe->oscillator.sine != 0.0; } },
        SwitchCase { "Slapback", DspEngine::slapbackId, [] (DspEngine& e) { return ! isSilent (e.slapback->bufferL) || ! isSilent (e.slapback->bufferR); } },
        SwitchCase { "Ambience", DspEngine::ambienceId, [] (DspEngine& e) { return ! isSilent (e.ambience->lines[3]) && e.ambience->feedbackSum != 0.0; } },
        SwitchCase { "Ensemble", DspEngine::ensembleId, [] (DspEngine& e) { return ! isSilent (e.ensemble->voiceDelays[0].buffer) && ! isSilent (e.ensemble->allpasses[3].buffer); } },
        SwitchCase { "Stereo", DspEngine::stereoId, [] (DspEngine& e) { return e.stereo->sideFilter.z1[0] != 0.0; } }),
    [] (const auto& info) { return std::string (info.param.name); });

namespace
{
// Every delay target inside its buffer and every gain finite, whatever the parameters said.
void expectTargetsSafe (const DspEngine& engine, const std::string& context)
{
    // A delay target must lie within [0, longest] of the buffer it reads.
    auto inside = [&] (const LinearRamp& delay, double longest, const char* what) {
        EXPECT_TRUE (delay.target >= 0.0 && delay.target <= longest) << what << " " << delay.target << " after " << context;
    };

    inside (engine.vibe->depth, engine.vibe->buffer.longest, "vibe depth");
    inside (engine.slapback->delayL, engine.slapback->bufferL.longest, "slapback left");
    inside (engine.slapback->delayR, engine.slapback->bufferR.longest, "slapback right");

    for (const auto& diffuser : engine.ambience->diffusers)
        inside (diffuser.delay, diffuser.buffer.longest, "diffuser");

    for (const auto& voice : engine.ensemble->voiceDelays)
        inside (voice.depth, engine.ensemble->voiceDelays[0].buffer.longest, "voice depth"); // the voices' shared buffer

    for (const auto* gain : { &engine.contour->lowGain, &engine.contour->highGain, &engine.ambience->level,
                              &engine.slapback->level, &engine.ensemble->dry, &engine.ensemble->wet, &engine.stereo->sideGain,
                              &engine.stereo->sideFilter.b0, &engine.stereo->sideFilter.a2, &engine.ambience->damping.a1 })
        EXPECT_TRUE (std::isfinite (gain->target)) << context;

    EXPECT_TRUE (std::isfinite (engine.ambience->wetScale)) << context;
    // Feedback below 1 keeps the ambience loop from growing without bound.
    EXPECT_LT (engine.ambience->feedbackGain.target, 1.0f) << context;
}
} // namespace

TEST (ParameterMapping, HostValuesOutsideTheRangeKeepEveryTargetSafe)
{
    const auto inf = std::numeric_limits<float>::infinity();
    OstravelProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    // Values below, above and far beyond 0..1, plus NaN, both infinities and a tiny negative
    // number. Each is written to every parameter with an index below masterMix.
    for (const auto value : { -3.0f, 5.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e-30f })
    {
        for (int index = 0; index < ParameterIndex::masterMix; ++index)
            processor.getFloatParameter (index)->setValue (value);

        // Switches off would hide what the modules make of the rest.
        for (const auto index : bypassParameter)
            processor.getFloatParameter (index)->setValue (1.0f);

        juce::AudioBuffer<float> none (2, 0); // the audio thread takes the values at a block's start
        testing_audio::processWhole (processor, none);
        expectTargetsSafe (processor.getEngine(), "value " + std::to_string (value));

        // 8820 samples is 0.2 s at 44100 Hz, which leaves time for the 0.1 s ramps to finish.
        auto buffer = testing_audio::noise (2, 8820, 0.5f);
        testing_audio::processInSlices (processor, buffer, { 512, 7 });
        EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 8820))) << value;
        // For an input of magnitude at most 0.5, the output must stay finite and within 400.
        EXPECT_LE (buffer.getMagnitude (0, 8820), 400.0f) << value;
    }
}
