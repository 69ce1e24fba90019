/*
 * Checks isValidModuleOrder and repairedModuleOrder on six-slot orders: only a permutation of 0 to
 * 5 is valid and kept as it is.
 */
#include "editor/panels/ModuleOrder.h"

#include <gtest/gtest.h>

namespace
{
struct OrderCase
{
    int order[6];
    bool valid;
    ModuleOrder repaired;
};

class ModuleOrderRepair : public testing::TestWithParam<OrderCase>
{
};

TEST_P (ModuleOrderRepair, KeepsValidIdsAndFillsTheRest)
{
    const auto& c = GetParam();
    EXPECT_EQ (isValidModuleOrder (c.order), c.valid);
    EXPECT_EQ (repairedModuleOrder (c.order), c.repaired);
}

// Repair keeps each in-range id where it first appears and fills the other slots with the missing
// ids in ascending order: { -1, 7, 3, 3, 0, 100 } keeps 3 and 0, then fills 1, 2, 4, 5.
INSTANTIATE_TEST_SUITE_P (Orders, ModuleOrderRepair, testing::Values (
    OrderCase { { 0, 1, 2, 3, 4, 5 }, true, { 0, 1, 2, 3, 4, 5 } },
    OrderCase { { 5, 3, 1, 0, 2, 4 }, true, { 5, 3, 1, 0, 2, 4 } },
    OrderCase { { 1, 0, 2, 3, 4, 9 }, false, { 1, 0, 2, 3, 4, 5 } },
    OrderCase { { 5, 5, 5, 5, 5, 5 }, false, { 5, 0, 1, 2, 3, 4 } },
    OrderCase { { -1, 7, 3, 3, 0, 100 }, false, { 1, 2, 3, 4, 0, 5 } },
    OrderCase { { 6, 6, 6, 6, 6, 6 }, false, { 0, 1, 2, 3, 4, 5 } }));
} // namespace
