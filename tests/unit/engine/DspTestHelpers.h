#pragma once

#include "DspEngine.h"
#include "engine/ParameterMapping.h"
#include "engine/ParameterTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace testing_dsp
{
/** Two channels of samples, as the engine takes them. */
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (int samples = 0) : left ((size_t) samples), right ((size_t) samples) {}

    int size() const { return (int) left.size(); }

    /** A slice of both channels, as an engine call sees it. */
    std::array<float*, 2> from (int start) { return { left.data() + start, right.data() + start }; }
};

inline Stereo sine (double hz, double sampleRate, int samples, float leftLevel, float rightLevel)
{
    Stereo s (samples);

    for (int i = 0; i < samples; ++i)
    {
        const auto x = (float) std::sin (2.0 * M_PI * hz * i / sampleRate);
        s.left[(size_t) i] = leftLevel * x;
        s.right[(size_t) i] = rightLevel * x;
    }

    return s;
}

inline Stereo noise (int samples, float level = 0.25f, unsigned seed = 7)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-level, level);
    Stereo s (samples);

    for (int i = 0; i < samples; ++i)
    {
        s.left[(size_t) i] = uniform (generator);
        s.right[(size_t) i] = uniform (generator);
    }

    return s;
}

inline Stereo constant (int samples, float left, float right)
{
    Stereo s (samples);
    std::fill (s.left.begin(), s.left.end(), left);
    std::fill (s.right.begin(), s.right.end(), right);
    return s;
}

/** Root mean square of samples [start, end). */
inline double rms (const std::vector<float>& x, int start, int end)
{
    double sum = 0.0;

    for (int i = start; i < end; ++i)
        sum += (double) x[(size_t) i] * (double) x[(size_t) i];

    return std::sqrt (sum / std::max (1, end - start));
}

/** The largest magnitude in both channels; infinity when any sample is not finite. */
inline float peak (const Stereo& s)
{
    float largest = 0.0f;

    for (const auto* channel : { &s.left, &s.right })
        for (const auto x : *channel)
            largest = std::isfinite (x) ? std::max (largest, std::abs (x)) : std::numeric_limits<float>::infinity();

    return largest;
}

inline double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

/** The bypass parameter of each module id. */
inline constexpr std::array<int, DspEngine::numModules> bypassParameter {
    ParameterIndex::contourBypass, ParameterIndex::vibeBypass, ParameterIndex::slapbackBypass,
    ParameterIndex::ambienceBypass, ParameterIndex::ensembleBypass, ParameterIndex::stereoBypass
};

inline bool& enabledFlag (DspEngine& engine, int moduleId)
{
    bool* flags[] = { &engine.contourEnabled, &engine.vibeEnabled, &engine.slapbackEnabled,
                      &engine.ambienceEnabled, &engine.ensembleEnabled, &engine.stereoEnabled };
    return *flags[moduleId];
}

/** A DspEngine built as the processor builds it, at a given rate, with its random walks drawn
    from its own generator, seeded as given, and (unless asked otherwise) every module parameter at its default. */
class TestEngine
{
public:
    explicit TestEngine (double sampleRate = 44100.0, bool applyDefaults = true, unsigned seed = 1)
        : rate (sampleRate)
    {
        engine = std::make_unique<DspEngine>();
        engine->random.seed (seed);
        engine->prepare ((float) sampleRate);
        engine->reset();

        if (applyDefaults)
            for (int i = 0; i <= ParameterIndex::stereoBypass; ++i)
                set (i, parameterTable[(size_t) i].defaultValue);
    }

    void set (int index, float value) { applyModuleParameter (*engine, index, value); }

    /** Restarts the sequence the random walks draw from. */
    void seed (unsigned value) { engine->random.seed (value); }

    /** Leaves only the given module running (the flags alone: nothing is reset). */
    void enableOnly (int moduleId)
    {
        for (int id = 0; id < DspEngine::numModules; ++id)
            enabledFlag (*engine, id) = id == moduleId;
    }

    /** Leaves only the given module running, applies the settings (parameter index and value)
        and lets the ramps settle. */
    void isolate (int moduleId, std::initializer_list<std::pair<int, float>> settings)
    {
        enableOnly (moduleId);

        for (const auto& [index, value] : settings)
            set (index, value);

        settle();
    }

    /** Runs the engine over the signal in place, in calls of blockSize samples. */
    void process (Stereo& signal, int blockSize = 256)
    {
        juce::ScopedNoDenormals noDenormals;

        for (int start = 0; start < signal.size(); start += blockSize)
            engine->process (signal.from (start).data(), std::min (blockSize, signal.size() - start));
    }

    /** Runs silence for the given time, so that ramps reach their targets. */
    void settle (double seconds = 0.15)
    {
        Stereo silence ((int) (seconds * rate));
        process (silence);
    }

    /** Processes and returns a copy of input. */
    Stereo run (Stereo input, int blockSize = 256)
    {
        process (input, blockSize);
        return input;
    }

    int samples (double seconds) const { return (int) std::lround (seconds * rate); }

    DspEngine& operator*() { return *engine; }
    DspEngine* operator->() { return engine.get(); }

    const double rate;

private:
    std::unique_ptr<DspEngine> engine;
};

/** True when every frame of a delay buffer is silent. */
template <typename Frame>
inline bool isSilent (const DelayBuffer<Frame>& buffer)
{
    const Frame silence {};
    return std::all_of (buffer.storage.begin(), buffer.storage.end(),
                        [&silence] (const Frame& frame) { return std::memcmp (&frame, &silence, sizeof (Frame)) == 0; });
}

inline bool identical (const Stereo& a, const Stereo& b)
{
    return a.size() == b.size()
        && std::memcmp (a.left.data(), b.left.data(), sizeof (float) * a.left.size()) == 0
        && std::memcmp (a.right.data(), b.right.data(), sizeof (float) * a.right.size()) == 0;
}
} // namespace testing_dsp
