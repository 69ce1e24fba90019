#include "ProcessBench.h"

namespace
{
void masterSectionOnly (benchmark::State& state)
{
    OstravelProcessor processor;
    process_bench::setModulesOn (processor, false);
    processor.setSoftClipEnabled (true);
    processor.setStereoCorrelationEnabled (true);
    process_bench::run (state, processor);
}

// The full chain as a host with small buffers drives it.
void fullChainAtBlockSize (benchmark::State& state)
{
    OstravelProcessor processor;
    process_bench::run (state, processor, (int) state.range (0));
}
} // namespace

BENCHMARK (masterSectionOnly);
BENCHMARK (fullChainAtBlockSize)->Arg (16)->Arg (32)->Arg (64)->Arg (256);

BENCHMARK_MAIN();
