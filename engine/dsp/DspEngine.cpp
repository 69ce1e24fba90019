#include "DspEngine.h"

#include <algorithm>

const ModulatedDelay::Shape DspEngine::vibeShape { 93.27191610920471, 0.09327191610920471, 0.0, 0.31415926535897903, 0.0 };

namespace
{
template <typename Module, typename... Args>
std::unique_ptr<Module> buildModule (double sampleRate, Args&... args)
{
    auto module = std::make_unique<Module>();
    module->prepare (sampleRate, args...);
    return module;
}
} // namespace

DspEngine::DspEngine()
{
    prepare (44100.0f);
}

void DspEngine::prepare (float newSampleRate)
{
    const auto rate = (double) newSampleRate;

    if (rate == sampleRate)
        return;

    sampleRate = rate;
    ambience = buildModule<AmbienceDsp> (rate, random);
    ensemble = buildModule<EnsembleDsp> (rate);
    contour = buildModule<ContourDsp> (rate);
    slapback = buildModule<SlapbackDsp> (rate);
    stereo = buildModule<StereoDsp> (rate);
    vibe = buildModule<ModulatedDelay> (rate, vibeShape);
}

void DspEngine::reset()
{
    ambience->reset();
    ensemble->reset();
    contour->reset();
    slapback->reset();
    stereo->reset();
    vibe->reset();
}

void DspEngine::clear()
{
    reset();
    stereo->sideFilter.clearState();
}

void DspEngine::process (float* const* channels, int numSamples) noexcept
{
    auto* left = channels[0];
    auto* right = channels[1];
    int start = 0;

    while (numSamples - start >= dsp::blockLength)
    {
        const auto numBlocks = std::min ((numSamples - start) / dsp::blockLength, maxBlocksPerRun);
        processBlocks (left + start, right + start, numBlocks);
        start += numBlocks * dsp::blockLength;
    }

    for (; start < numSamples; ++start)
    {
        DoublePair frame { (double) left[start], (double) right[start] };
        processSample (frame);
        left[start] = (float) frame[0];
        right[start] = (float) frame[1];
    }
}

// The processor hands a new order over at the start of a block, on this thread.
template <typename Step>
void DspEngine::runModulesInOrder (Step&& step) noexcept
{
    for (const auto id : moduleOrder)
    {
        switch (id)
        {
            case contourId:  if (contourEnabled)  step (*contour);  break;
            case vibeId:     if (vibeEnabled)     step (*vibe);     break;
            case slapbackId: if (slapbackEnabled) step (*slapback); break;
            case ambienceId: if (ambienceEnabled) step (*ambience); break;
            case ensembleId: if (ensembleEnabled) step (*ensemble); break;
            case stereoId:   if (stereoEnabled)   step (*stereo);   break;
            default: break;
        }
    }
}

// Each module runs over every block of the run before the next module starts: one module's
// code at a time stays in the processor's instruction caches, which the whole chain overflows.
// The result is the same as block by block, since a module only sees its own state and the
// frames.
inline void DspEngine::runBlocks (float* left, float* right, int numBlocks) noexcept
{
    auto* frames = runFrames;
    const auto count = numBlocks * dsp::blockLength;

    for (int i = 0; i < count; ++i)
        frames[i] = DoublePair { (double) left[i], (double) right[i] };

    runModulesInOrder ([frames, numBlocks] (auto& module) {
        for (int block = 0; block < numBlocks; ++block)
            module.processBlock (frames + block * dsp::blockLength);
    });

    for (int i = 0; i < count; ++i)
    {
        left[i] = (float) frames[i][0];
        right[i] = (float) frames[i][1];
    }
}

// The same code twice, every module's block path inlined into each: once for every x86-64
// processor and once with AVX2's three-operand forms, which save the many register copies of
// the two-operand forms. Both round every operation alike (no fused multiply-add), so their
// results are bit-identical.
__attribute__ ((flatten)) void DspEngine::processBlocksBaseline (float* left, float* right, int numBlocks) noexcept
{
    runBlocks (left, right, numBlocks);
}

__attribute__ ((target ("avx2"), flatten)) void DspEngine::processBlocksAvx2 (float* left, float* right, int numBlocks) noexcept
{
    runBlocks (left, right, numBlocks);
}

void DspEngine::processBlocks (float* left, float* right, int numBlocks) noexcept
{
    if (instructionSet == InstructionSet::avx2)
        processBlocksAvx2 (left, right, numBlocks);
    else
        processBlocksBaseline (left, right, numBlocks);
}

DspEngine::InstructionSet DspEngine::bestInstructionSet() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") ? InstructionSet::avx2 : InstructionSet::baseline;
}

void DspEngine::processSample (DoublePair& frame) noexcept
{
    runModulesInOrder ([&frame] (auto& module) { module.processSample (frame); });
}
