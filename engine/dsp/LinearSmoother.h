#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

/** A counted single-precision smoother: reaches a new target in a fixed number of
    samples, moving linearly. Used for the master gain and mix and the Ambience feedback.

    setTarget may run on another thread than nextValue: the new target is handed over in one
    lock-free word and the audio thread starts the ramp itself, so it never sees a half-done change. */
class LinearSmoother
{
public:
    float current = 0.01f;
    float target = 0.01f;
    float step = 0.0f;
    int countdown = -1;
    int stepsToTarget = 441;

    /** Sets the ramp length to floor(seconds * sampleRate) samples and stops at the target. */
    void reset (double sampleRate, double rampSeconds) noexcept
    {
        takePendingTarget();
        stepsToTarget = (int) std::floor (rampSeconds * sampleRate);
        current = target;
        countdown = -1;
    }

    /** Starts a ramp towards value (thread-safe against nextValue). */
    void setTarget (float value) noexcept
    {
        pending.store (pack (value), std::memory_order_release);
    }

    /** Calls apply (i, value) with the values of the next numSamples samples, in order. A
        target given meanwhile is taken first; while the value holds, the loop sees a constant. */
    template <typename Apply>
    void forEachValue (int numSamples, Apply&& apply) noexcept
    {
        takePendingTarget();

        if (countdown < 1)
        {
            const auto value = target;

            for (int i = 0; i < numSamples; ++i)
                apply (i, value);

            return;
        }

        for (int i = 0; i < numSamples; ++i)
            apply (i, nextValue());
    }

    /** The value for the next sample. */
    float nextValue() noexcept
    {
        takePendingTarget();

        if (countdown < 1)
            return target;

        if (--countdown == 0)
            current = target;
        else
            current += step;

        return current;
    }

private:
    /** Applies a target given by setTarget now; reset and nextValue call this. */
    void takePendingTarget() noexcept
    {
        auto p = pending.load (std::memory_order_acquire);

        // A target that arrives meanwhile stays pending for the next sample.
        if ((p & newFlag) != 0 && pending.compare_exchange_strong (p, p & ~newFlag, std::memory_order_acq_rel))
            applyTarget (unpack (p));
    }

    // The pending target travels as its float bits plus a "new" flag in one lock-free word.
    static constexpr std::uint64_t newFlag = std::uint64_t { 1 } << 32;
    std::atomic<std::uint64_t> pending { 0 };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread must not lock");

    static std::uint64_t pack (float value) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return newFlag | bits;
    }

    static float unpack (std::uint64_t word) noexcept
    {
        const auto bits = (std::uint32_t) word;
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

    void applyTarget (float value) noexcept
    {
        if (value == target)
            return;

        target = value;
        countdown = stepsToTarget;

        if (stepsToTarget < 1)
            current = value;
        else
            step = (value - current) / (float) stepsToTarget;
    }
};
