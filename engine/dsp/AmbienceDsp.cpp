/*
 * Sets up and retunes the reverberator described in the header. prepare turns each line's per-rate
 * fractions into sample counts, sizes the line and diffuser buffers, and starts the feedback swell
 * and a silent send level; it must run before any processing. setSize and setDamping only set ramp
 * targets, so their changes arrive gradually.
 */
#include "AmbienceDsp.h"

namespace
{
// Per line: base delay and modulation depth as fractions of the sample rate, and the
// random walk's segment in seconds.
constexpr std::array<double, AmbienceDsp::numLines> baseDelayFactors {
    0.056, 0.0627, 0.0729, 0.08070000000000001, 0.0886, 0.0936, 0.048600000000000004, 0.0438
};
constexpr std::array<double, AmbienceDsp::numLines> modDepthFactors {
    0.001, 0.0011, 0.0017, 0.0006, 0.001, 0.0011, 0.0017, 0.0006
};
constexpr std::array<double, AmbienceDsp::numLines> walkPeriods {
    0.3225806451612903, 0.28571428571428575, 0.9090909090909091, 0.25,
    0.4347826086956522, 0.5263157894736843, 1.1111111111111112, 0.3125
};

// These equal 2, 3, 7 and 11 times 0.3 ms, the delays setSize would give for a diffusionMs of 0.3.
constexpr std::array<double, AmbienceDsp::numDiffusers> diffuserDelaysMs { 0.6, 0.9, 2.1, 3.3 };
constexpr std::array<double, AmbienceDsp::numDiffusers> diffuserSizeFactors { 2.0, 3.0, 7.0, 11.0 };

constexpr double lineSeconds = 0.1;
constexpr double diffuserSeconds = 0.02;
constexpr double feedbackRampSeconds = 0.01;
} // namespace

void AmbienceDsp::prepare (double newSampleRate, RandomSource& random)
{
    sampleRate = newSampleRate;

    walks.prepare (sampleRate, walkPeriods, random);
    for (auto& pair : lines)
        pair.allocate (lineSeconds, sampleRate);

    writeIndex = 0;

    // A fresh network swells from a feedback of 0.01 to 0.25 within the ramp.
    feedbackGain.setTarget (0.01f);
    feedbackGain.reset (sampleRate, feedbackRampSeconds);
    feedbackGain.setTarget (0.25f);

    level = LinearRamp::at (0.0, sampleRate);
    damping.prepare (sampleRate);

    for (size_t i = 0; i < diffusers.size(); ++i)
        diffusers[i].prepare (sampleRate, diffuserDelaysMs[i], diffuserSeconds);

    lineOutputs = {};

    for (size_t k = 0; k < baseDelay.size(); ++k)
    {
        baseDelay[k] = baseDelayFactors[k] * sampleRate;
        modDepth[k] = modDepthFactors[k] * sampleRate;
    }

    feedbackSum = 0.0;
    // This is what setSize gives for the starting feedback of 0.25: 0.3535 / 0.25 = 1.414.
    wetScale = 1.414;
    piOverSampleRate = dsp::pi / sampleRate;
}

void AmbienceDsp::reset()
{
    lineOutputs = {};
    feedbackSum = 0.0;
    level.snap();
    damping.snapCoefficients();
    damping.clearState();
    for (auto& pair : lines)
        pair.clear();

    // The feedback smoother and the write index are left as they are; with the lines cleared,
    // every index reads silence.
    walks.restart();

    for (auto& diffuser : diffusers)
        diffuser.reset();
}

void AmbienceDsp::setSize (double feedback, double diffusionMs) noexcept
{
    feedbackGain.setTarget ((float) feedback);
    // A feedback of 0.6 gives about 0.589, so the wet sum is scaled down as the lines ring longer.
    // The feedback must not be zero.
    wetScale = 0.3535 / feedback;

    for (size_t i = 0; i < diffusers.size(); ++i)
        diffusers[i].setDelayMs (diffuserSizeFactors[i] * diffusionMs);
}

void AmbienceDsp::setDamping (double t) noexcept
{
    // For t = 1 (f at a quarter of the sample rate), b0 = b1 = 0.5 and a1 = 0.
    damping.firstOrder = true;
    damping.b0.setTarget (t / (1.0 + t), dsp::moduleRampSeconds);
    damping.b1.setTarget (t / (1.0 + t), dsp::moduleRampSeconds);
    damping.a1.setTarget ((t - 1.0) / (1.0 + t), dsp::moduleRampSeconds);
}
