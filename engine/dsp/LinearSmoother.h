#pragma once

#include <atomic>
#include <cmath>

/** A counted single-precision smoother: reaches a new target in a fixed number of
    samples, moving linearly. Used for the master gain and mix and the Ambience feedback.

    setTarget may run on another thread than nextValue: the target and the step are
    handed over as one atomic pair, so the audio thread never sees a half-done change. */
class LinearSmoother
{
public:
    float current = 0.01f;
    float target = 0.01f;
    float step = 0.0f;
    int countdown = -1;
    int stepsToTarget = 0;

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
        pending.store (Pending { value, true }, std::memory_order_release);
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

    /** Applies a target given by setTarget now; the audio thread calls this once per block. */
    void takePendingTarget() noexcept
    {
        auto p = pending.load (std::memory_order_acquire);

        // A target that arrives meanwhile stays pending for the next sample.
        if (p.isNew && pending.compare_exchange_strong (p, Pending { p.value, false }, std::memory_order_acq_rel))
            applyTarget (p.value);
    }

private:
    struct Pending
    {
        float value = 0.01f;
        bool isNew = false;
    };

    std::atomic<Pending> pending {};
    static_assert (std::atomic<Pending>::is_always_lock_free, "the audio thread must not lock");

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
