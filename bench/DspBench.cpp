/*
 * Registers processBlock benchmarks that differ only in which modules are switched on. Each builds
 * a fresh processor, turns every module off, switches on the listed ones and hands it to
 * process_bench::run, which times copying the noise in and processing it block by block.
 */
#include "ProcessBench.h"

// The whole effect through processBlock at 48 kHz in 256-sample blocks of noise at -12 dBFS:
// every module on at its defaults, each module alone, and all of them off.
namespace
{
// Clearing all six first makes the list the whole set of modules that run, so an empty list leaves
// none running.
void runWithModules (benchmark::State& state, std::initializer_list<int> enabledBypassIndices)
{
    OstravelProcessor processor;
    process_bench::setModulesOn (processor, false);

    for (const auto index : enabledBypassIndices)
        processor.getFloatParameter (index)->setValueNotifyingHost (1.0f);

    // The parameters are set before run calls prepareToPlay, so the processor is prepared with
    // these modules already on.
    process_bench::run (state, processor);
}

void fullChain (benchmark::State& state)
{
    runWithModules (state, { ParameterIndex::contourBypass, ParameterIndex::vibeBypass, ParameterIndex::slapbackBypass,
                             ParameterIndex::ambienceBypass, ParameterIndex::ensembleBypass, ParameterIndex::stereoBypass });
}

void contourOnly (benchmark::State& state) { runWithModules (state, { ParameterIndex::contourBypass }); }
void vibeOnly (benchmark::State& state) { runWithModules (state, { ParameterIndex::vibeBypass }); }
void slapbackOnly (benchmark::State& state) { runWithModules (state, { ParameterIndex::slapbackBypass }); }
void ambienceOnly (benchmark::State& state) { runWithModules (state, { ParameterIndex::ambienceBypass }); }
void ensembleOnly (benchmark::State& state) { runWithModules (state, { ParameterIndex::ensembleBypass }); }
void stereoOnly (benchmark::State& state) { runWithModules (state, { ParameterIndex::stereoBypass }); }
void allModulesOff (benchmark::State& state) { runWithModules (state, {}); }
} // namespace

// Each uses the library's default iterations and unit; compare the per_stereo_sample counters
// across them.
BENCHMARK (fullChain);
BENCHMARK (contourOnly);
BENCHMARK (vibeOnly);
BENCHMARK (slapbackOnly);
BENCHMARK (ambienceOnly);
BENCHMARK (ensembleOnly);
BENCHMARK (stereoOnly);
BENCHMARK (allModulesOff);
