#pragma once

#include "dsp/DspEngine.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** The module order as one atomic word of the module ids, four bits each: a reader always
    sees one whole order, never half of an old one and half of a new one. Only permutations of
    the module ids are ever stored. */
class ModuleOrderWord
{
public:
    using Order = DspEngine::Order;

    static bool isPermutation (const Order& order) noexcept
    {
        unsigned seen = 0;

        for (const auto id : order)
        {
            if (id < 0 || id >= DspEngine::numModules || (seen & (1u << id)) != 0)
                return false;

            seen |= 1u << id;
        }

        return true;
    }

    /** Stores order when it is a permutation of the module ids; returns false and keeps the
        present one otherwise. */
    bool store (const Order& order) noexcept
    {
        if (! isPermutation (order))
            return false;

        packed.store (pack (order), std::memory_order_release);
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
    static_assert (DspEngine::numModules * 4 <= 32, "every module id needs its four bits in the word");

    static constexpr std::uint32_t pack (const Order& order) noexcept
    {
        std::uint32_t word = 0;

        for (std::size_t slot = 0; slot < order.size(); ++slot)
            word |= (std::uint32_t) order[slot] << (4 * slot);

        return word;
    }

    std::atomic<std::uint32_t> packed { pack (DspEngine::idOrder()) }; // until another is stored
};
