/*
 * Checks that ModuleOrderWord accepts only a permutation of 0 to 5 as a module order. A rejected
 * store must leave the previously stored order in place.
 */
#include "engine/ModuleOrderWord.h"

#include <gtest/gtest.h>

namespace
{
struct OrderCase
{
    ModuleOrderWord::Order order;
    bool valid;
};

class ModuleOrderWordStore : public testing::TestWithParam<OrderCase>
{
};

TEST_P (ModuleOrderWordStore, TakesPermutationsAndKeepsThePresentOrderOtherwise)
{
    const auto& c = GetParam();
    // A valid order is stored first, so a rejected store has an order to keep.
    const ModuleOrderWord::Order present { 2, 4, 0, 1, 5, 3 };
    ModuleOrderWord word;
    ASSERT_TRUE (word.store (present));

    EXPECT_EQ (ModuleOrderWord::isPermutation (c.order), c.valid);
    EXPECT_EQ (word.store (c.order), c.valid);
    EXPECT_EQ (word.load(), c.valid ? c.order : present);
}

// The rejected rows cover an out-of-range entry, repeated entries, negatives and the first value
// past the range.
INSTANTIATE_TEST_SUITE_P (Orders, ModuleOrderWordStore, testing::Values (
    OrderCase { { 0, 1, 2, 3, 4, 5 }, true },
    OrderCase { { 5, 3, 1, 0, 2, 4 }, true },
    OrderCase { { 1, 0, 2, 3, 4, 9 }, false },
    OrderCase { { 5, 5, 5, 5, 5, 5 }, false },
    OrderCase { { -1, 7, 3, 3, 0, 100 }, false },
    OrderCase { { 6, 6, 6, 6, 6, 6 }, false }));
} // namespace
