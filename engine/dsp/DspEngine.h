#pragma once

#include "AmbienceDsp.h"
#include "ContourDsp.h"
#include "EnsembleDsp.h"
#include "ModulatedDelay.h"
#include "SlapbackDsp.h"
#include "StereoDsp.h"

#include <array>
#include <memory>

/** The six-module effect chain: Contour, Vibe, Slapback, Ambience, Ensemble and Stereo, run
    in moduleOrder on two channels in place, in double precision, in blocks of 16 samples (both
    channels of a sample side by side), each module over a run of up to 16 blocks at a time. */
struct DspEngine
{
    /** Module ids, as moduleOrder holds them. */
    enum ModuleId : int { contourId, vibeId, slapbackId, ambienceId, ensembleId, stereoId, numModules };

    /** The module id at each chain slot. */
    using Order = std::array<int, numModules>;

    /** Every module in id order: the order a new engine runs. */
    static constexpr Order idOrder() noexcept
    {
        Order order {};

        for (int slot = 0; slot < numModules; ++slot)
            order[(size_t) slot] = slot;

        return order;
    }

    // The Ambience's random walks draw from it; it outlives every module built on it.
    RandomSource random;

    std::unique_ptr<AmbienceDsp> ambience;
    std::unique_ptr<EnsembleDsp> ensemble;
    std::unique_ptr<ContourDsp> contour;
    std::unique_ptr<SlapbackDsp> slapback;
    std::unique_ptr<StereoDsp> stereo;
    std::unique_ptr<ModulatedDelay> vibe;
    bool ambienceEnabled = true;
    bool ensembleEnabled = true;
    bool contourEnabled = true;
    bool slapbackEnabled = true;
    bool stereoEnabled = true;
    bool vibeEnabled = true;
    Order moduleOrder = idOrder();

    /** The instructions the block path uses: those of every x86-64 processor, or AVX2's where
        the processor has them. Both give bit-identical results. */
    enum class InstructionSet { baseline, avx2 };
    InstructionSet instructionSet = bestInstructionSet();
    double sampleRate = 12345.123; // no real rate: the first prepare builds every module

    /** Builds every module for 44100 Hz. */
    DspEngine();

    /** Rebuilds every module in its initial state when newSampleRate (Hz) differs from the
        rate they were built for; otherwise keeps everything, tails included. */
    void prepare (float newSampleRate);

    /** Returns every module to silence without rebuilding it. */
    void reset();

    /** As reset, and the Stereo side filter's memory too: nothing of any earlier signal stays. */
    void clear();

    /** Processes channels[0] (left) and channels[1] (right), numSamples each, in place. */
    void process (float* const* channels, int numSamples) noexcept;

    /** AVX2 when this processor (and its operating system) supports it. */
    static InstructionSet bestInstructionSet() noexcept;

    /** The Vibe's delay shape: up to 50 cents of swing at 0.05 Hz. */
    static const ModulatedDelay::Shape vibeShape;

private:
    // Up to this many blocks (256 samples) run through one module before the next.
    static constexpr int maxBlocksPerRun = 16;
    DoublePair runFrames[maxBlocksPerRun * dsp::blockLength];

    template <typename Step>
    void runModulesInOrder (Step&& step) noexcept;

    // numBlocks blocks of the two channels, in place.
    void processBlocks (float* left, float* right, int numBlocks) noexcept;
    void processBlocksBaseline (float* left, float* right, int numBlocks) noexcept;
    void processBlocksAvx2 (float* left, float* right, int numBlocks) noexcept;
    void runBlocks (float* left, float* right, int numBlocks) noexcept;
    void processSample (DoublePair& frame) noexcept;
};
