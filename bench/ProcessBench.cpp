#include "ProcessBench.h"

namespace
{
void masterSectionOnly (benchmark::State& state)
{
    OstravelProcessor processor;
    process_bench::setModulesOn (processor, false);
    processor.softClipEnabled = true;
    processor.stereoCorrelationEnabled = true;
    process_bench::run (state, processor);
}
} // namespace

BENCHMARK (masterSectionOnly);

BENCHMARK_MAIN();
