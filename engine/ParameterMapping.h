#pragma once

struct DspEngine;

/** Sets the DSP targets, modes and switches of a module parameter (indices 0 to 21) from a
    value already limited to 0..1. */
void applyModuleParameter (DspEngine& engine, int index, float value);
