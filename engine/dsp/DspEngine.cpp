#include "DspEngine.h"

DspEngine::DspEngine()
{
    prepare (44100.0f);
}

void DspEngine::prepare (float newSampleRate)
{
    sampleRate = (double) newSampleRate;
}

void DspEngine::reset() {}

void DspEngine::process (float* const*, int) noexcept {}
