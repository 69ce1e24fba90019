#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** The module order as one atomic word of six ids, four bits each: a reader always sees one
    whole order, never half of an old one and half of a new one. Only permutations of the six
    module ids are ever stored. */
class ModuleOrderWord
{
public:
    using Order = std::array<int, 6>;

    static bool isPermutation (const Order& order) noexcept
    {
        unsigned seen = 0;

        for (const auto id : order)
        {
            if (id < 0 || id > 5 || (seen & (1u << id)) != 0)
                return false;

            seen |= 1u << id;
        }

        return true;
    }

    /** Stores order when it is a permutation of 0-5; returns false and keeps the present one otherwise. */
    bool store (const Order& order) noexcept
    {
        if (! isPermutation (order))
            return false;

        std::uint32_t word = 0;

        for (std::size_t slot = 0; slot < order.size(); ++slot)
            word |= (std::uint32_t) order[slot] << (4 * slot);

        packed.store (word, std::memory_order_release);
        return true;
    }

    Order load() const noexcept
    {
        const auto word = packed.load (std::memory_order_acquire);
        Order order {};

        for (std::size_t slot = 0; slot < order.size(); ++slot)
            order[slot] = (int) ((word >> (4 * slot)) & 0xf);

        return order;
    }

private:
    std::atomic<std::uint32_t> packed { 0x543210 }; // 0, 1, 2, 3, 4, 5
};
