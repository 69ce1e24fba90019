#pragma once

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>

/** Runs one of the benchmark's probes in a fresh process until it ends and returns the figures
    it prints (numbers separated by spaces), or nothing after telling the benchmark why. */
inline juce::StringArray runProbe (benchmark::State& state, const juce::StringArray& command, int expectedFigures)
{
    juce::ChildProcess probe;

    if (! probe.start (command, juce::ChildProcess::wantStdOut))
    {
        state.SkipWithError ("the probe did not start");
        return {};
    }

    auto figures = juce::StringArray::fromTokens (probe.readAllProcessOutput(), " \n", {});
    figures.removeEmptyStrings();
    probe.waitForProcessToFinish (60000);

    if (figures.size() < expectedFigures)
    {
        state.SkipWithError ("the probe gave no figures");
        return {};
    }

    return figures;
}
