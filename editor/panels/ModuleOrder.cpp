/*
 * Checks and repairs chain orders of six module ids. Both functions keep one flag per id, so a
 * repeated or out-of-range id is caught in a single pass.
 */
#include "ModuleOrder.h"

#include <algorithm>

namespace
{
constexpr int numModules = 6;

bool isModuleId (int id) noexcept
{
    return id >= 0 && id < numModules;
}
} // namespace

bool isValidModuleOrder (const int (&order)[6]) noexcept
{
    std::array<bool, numModules> seen {};

    for (const auto id : order)
    {
        if (! isModuleId (id) || seen[(size_t) id])
            return false;

        seen[(size_t) id] = true;
    }

    return true;
}

ModuleOrder repairedModuleOrder (const int (&order)[6]) noexcept
{
    ModuleOrder repaired;
    std::array<bool, numModules> placed {};
    // -1 marks a slot that is still free.
    repaired.fill (-1);

    for (size_t s = 0; s < numModules; ++s)
    {
        const auto id = order[s];

        if (isModuleId (id) && ! placed[(size_t) id])
        {
            repaired[s] = id;
            placed[(size_t) id] = true;
        }
    }

    // E.g. {2, 2, 9, 0, 1, 3} keeps 2, 0, 1 and 3 in their first slots, and the free slots 1 and 2
    // get 4 and 5: {2, 4, 5, 0, 1, 3}.
    int nextMissing = 0;

    for (auto& id : repaired)
    {
        if (id >= 0)
            continue;

        while (placed[(size_t) nextMissing])
            ++nextMissing;

        id = nextMissing;
        placed[(size_t) nextMissing] = true;
    }

    return repaired;
}
