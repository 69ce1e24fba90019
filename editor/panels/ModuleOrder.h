#pragma once

#include <array>

/** A chain order: the module id (0 Contour .. 5 Stereo) at each of the six slots. */
using ModuleOrder = std::array<int, 6>;

/** True when every module id 0-5 stands exactly once. */
bool isValidModuleOrder (const int (&order)[6]) noexcept;

/** The order made valid: each id 0-5 keeps the first slot it stands in, and the ids missing
    fill the remaining slots in ascending order. A valid order comes back unchanged. */
ModuleOrder repairedModuleOrder (const int (&order)[6]) noexcept;
