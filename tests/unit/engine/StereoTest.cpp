/*
 * Checks the stereo width module, a mid/side matrix with a bass-mono control and an output guard.
 * The parameterised cases drive the module alone with a left-only sine and measure each output
 * channel as a signed gain of that input. The gain is taken over the second half of a one-second
 * run, and the measured pair is compared with what the matrix gives. Further tests check that a
 * mono input comes out bit for bit at every setting, that each output value beyond ±200 is muted,
 * and that the guard acts wherever Stereo sits in the module order.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace testing_dsp;

namespace
{
// One width case: a test frequency, the two parameter values, and the gains expected at each
// output for input on the left only.
struct WidthCase
{
    const char* name;
    double hz;
    float sideLevel, monoBass;
    double expectedLeft, expectedRight; // as gains of a left-only input
};

class StereoWidth : public testing::TestWithParam<WidthCase>
{
};

// The gain of one channel against the input, signed by their correlation.
double signedGain (const std::vector<float>& output, const std::vector<float>& input, int start)
{
    // The least-squares gain of output against input: the sum of their products divided by the
    // input's power. A signal in phase gives a positive value and an inverted one a negative
    // value. Starting at start leaves out the samples before the filters settle.
    double cross = 0.0, power = 0.0;

    for (size_t i = (size_t) start; i < input.size(); ++i)
    {
        cross += (double) output[i] * input[i];
        power += (double) input[i] * input[i];
    }

    return cross / power;
}
} // namespace

TEST_P (StereoWidth, LeftOnlyInputSpreadsAsTheMidSideMatrixSays)
{
    const auto& c = GetParam();
    TestEngine engine;
    engine.isolate (DspEngine::stereoId, { { ParameterIndex::stereoSideLevel, c.sideLevel }, { ParameterIndex::stereoMonoBass, c.monoBass } });

    // One second of sine at full level on the left and silence on the right.
    const auto input = sine (c.hz, engine.rate, engine.samples (1.0), 1.0f, 0.0f);
    const auto output = engine.run (input);
    // Measure from half a second in.
    const auto start = engine.samples (0.5);

    EXPECT_NEAR (signedGain (output.left, input.left, start), c.expectedLeft, 0.02);
    EXPECT_NEAR (signedGain (output.right, input.left, start), c.expectedRight, 0.02);
}

// In every case the two gains sum to 1, so each output keeps a mid part of 0.5 and differs only in
// the side part. Flat gives ±1.0: 1.5 and -0.5. Full side level gives ±3.981. At 30 Hz with bass
// mono at full, the side part is gone and both outputs are 0.5.
INSTANTIATE_TEST_SUITE_P (Settings, StereoWidth,
                          testing::Values (WidthCase { "FlatAt1kHz", 1000.0, 0.0f, 0.0f, 1.5, -0.5 },
                                           WidthCase { "BassMonoAt30Hz", 30.0, 0.0f, 1.0f, 0.5, 0.5 },
                                           WidthCase { "WideAt1kHz", 1000.0, 1.0f, 0.0f, 0.5 + 3.981, 0.5 - 3.981 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Equal channels have no side signal, so none of the nine combinations of side level and bass mono
// may change a sample. identical demands exact equality, not a tolerance.
TEST (Stereo, MonoInputPassesUnchangedAtEverySetting)
{
    for (const auto sideLevel : { 0.0f, 0.3f, 1.0f })
        for (const auto monoBass : { 0.0f, 0.5f, 1.0f })
        {
            TestEngine engine;
            engine.enableOnly (DspEngine::stereoId);
            engine.set (ParameterIndex::stereoSideLevel, sideLevel);
            engine.set (ParameterIndex::stereoMonoBass, monoBass);

            auto input = noise (3000);
            input.right = input.left;
            EXPECT_TRUE (identical (engine.run (input, 100), input)) << sideLevel << ", " << monoBass;
        }
}

// Cases show that 200 itself passes while 250 and -250 are muted. The mixed case shows the guard
// judges each channel after the matrix: left's 300 is muted while right's 100 is kept. Each case
// runs both as a 16-sample block and as a single sample.
TEST (Stereo, GuardMutesEachValueBeyond200)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { float left, right, expectedLeft, expectedRight; };
    const Case cases[] = { { 250.0f, 250.0f, 0.0f, 0.0f }, { -250.0f, -250.0f, 0.0f, 0.0f },
                           { 150.0f, 150.0f, 150.0f, 150.0f }, { 200.0f, 200.0f, 200.0f, 200.0f },
                           { 250.0f, 150.0f, 0.0f, 100.0f } }; // mid 200, side 100: 300 and 100

    // Both forms: a 16-sample block and single samples.
    for (const int length : { 16, 1 })
        for (const auto& c : cases)
        {
            TestEngine engine (44100.0, false); // a fresh Stereo record is the plain matrix
            engine.enableOnly (DspEngine::stereoId);
            const auto output = engine.run (constant (length, c.left, c.right));

            EXPECT_EQ (output.left[0], c.expectedLeft) << c.left << ", " << c.right << " in " << length;
            EXPECT_EQ (output.right[0], c.expectedRight) << c.left << ", " << c.right << " in " << length;
        }

    TestEngine engine (44100.0, false);
    engine.enableOnly (DspEngine::stereoId);
    // A NaN input is expected to come out still NaN rather than muted.
    EXPECT_TRUE (std::isnan (engine.run (constant (16, nan, nan)).left[0]));

    // With no module enabled, 250 passes unchanged, so the guard belongs to Stereo and not to the
    // engine's output.
    engine.enableOnly (-1);
    EXPECT_EQ (engine.run (constant (16, 250.0f, 250.0f)).left[0], 250.0f);
}

TEST (Stereo, GuardActsAtStereosPlaceInTheOrder)
{
    // A mono 150 with its echo of 0.7 is 255: muted when Stereo runs after Slapback, not before.
    struct Case { std::array<int, 6> order; float expected; };
    // From the test's own label, 5 stands for Stereo and 2 for Slapback in the order array. With
    // Stereo first, the 150 input passes, and the echo added later brings sample 1999 to 150 × 1.7
    // = 255. With Stereo last, that 255 exceeds 200 and is muted.
    for (const auto& c : { Case { { 2, 5, 0, 0, 0, 0 }, 0.0f }, Case { { 5, 2, 0, 0, 0, 0 }, 150.0f * 1.7f } })
    {
        TestEngine engine;
        // Only Slapback and Stereo may shape the signal.
        engine->contourEnabled = engine->vibeEnabled = engine->ambienceEnabled = engine->ensembleEnabled = false;
        engine.set (ParameterIndex::slapbackLevel, 1.0f);
        engine.set (ParameterIndex::slapbackDelay, 0.0f);
        std::copy (c.order.begin(), c.order.end(), engine->moduleOrder.begin());
        engine.settle();

        const auto output = engine.run (constant (2000, 150.0f, 150.0f));
        EXPECT_NEAR (output.left[1999], c.expected, 1e-3f) << "Stereo at slot " << (c.order[0] == 5 ? 0 : 1);
    }
}
