#pragma once

/** The six-module effect chain. Processes two channels in place.
    (Pass-through until the modules are built.) */
struct DspEngine
{
    bool ambienceEnabled = true;
    bool ensembleEnabled = true;
    bool contourEnabled = true;
    bool slapbackEnabled = true;
    bool stereoEnabled = true;
    bool vibeEnabled = true;
    int moduleOrder[6] = { 0, 1, 2, 3, 4, 5 };
    double sampleRate = 12345.123;

    DspEngine();

    /** Rebuilds every module when the rate differs from the one they were built for. */
    void prepare (float newSampleRate);

    /** Returns every module to silence without rebuilding it. */
    void reset();

    /** Processes channels[0] (left) and channels[1] (right) in place. */
    void process (float* const* channels, int numSamples) noexcept;
};
