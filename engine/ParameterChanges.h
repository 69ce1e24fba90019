#pragma once

#include "ParameterTable.h"

#include <atomic>
#include <cstdint>

/** Which parameters changed since the audio thread last looked, as bits of one word, and which
    module switches were switched off meanwhile. Any thread marks; the audio thread takes all
    marks at once and applies the parameters' values itself, so that nothing but the audio
    thread writes the DSP state while it may run. */
class ParameterChanges
{
public:
    /** Any thread: the parameter has a new value; switchedOff tells a module switch set to off. */
    void mark (int index, bool switchedOff) noexcept
    {
        const auto bit = std::uint32_t { 1 } << index;

        if (switchedOff)
            switchOffs.fetch_or (bit, std::memory_order_release);

        changed.fetch_or (bit, std::memory_order_release);
    }

    /** Calls apply (index, switchedOff) for every marked parameter in index order and clears the
        marks. A parameter marked again meanwhile is taken on the next call. */
    template <typename Apply>
    void take (Apply&& apply) noexcept
    {
        // Most blocks find nothing: a plain load spares them the locked exchange.
        if (changed.load (std::memory_order_relaxed) == 0)
            return;

        auto bits = changed.exchange (0, std::memory_order_acquire);

        const auto offs = switchOffs.exchange (0, std::memory_order_acquire);

        for (int index = 0; bits != 0; ++index, bits >>= 1)
            if ((bits & 1) != 0)
                apply (index, (offs & (std::uint32_t { 1 } << index)) != 0);
    }

private:
    static_assert (ParameterIndex::count <= 32, "one bit per parameter");

    std::atomic<std::uint32_t> changed { 0 };
    std::atomic<std::uint32_t> switchOffs { 0 };
};
