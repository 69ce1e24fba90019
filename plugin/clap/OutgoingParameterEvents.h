#pragma once

#include <clap/events.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

namespace ostravel::clap
{
/** Parameter changes the plug-in makes itself (a preset load, the editor) on its way to the
    host. The processor's threads queue them as they happen; the audio thread, or a flush,
    hands them to the host as gesture and value events without allocating or waiting. */
class OutgoingParameterEvents : public juce::AudioProcessorListener
{
public:
    /** onFirstQueued is called, on the queueing thread, when a change lands in an empty queue,
        so that the host can be asked for a flush. */
    explicit OutgoingParameterEvents (std::function<void()> onFirstQueued);

    /** While muted, changes are dropped: the host already knows about changes it caused. */
    void setMuted (bool shouldBeMuted) noexcept { muted.store (shouldBeMuted); }

    /** Audio thread or flush: moves the queued changes to the host's list, all at sample 0.
        Whatever the list refuses stays queued for the next call. */
    void moveTo (const clap_output_events_t& out) noexcept;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    struct Change
    {
        uint16_t type = CLAP_EVENT_PARAM_VALUE;
        clap_id parameterId = 0;
        double value = 0.0;
    };

    void queue (uint16_t type, int index, double value);
    static bool push (const clap_output_events_t& out, const Change& change) noexcept;

    // A preset load is three events for each of the 25 parameters; this leaves room for
    // several loads between two audio blocks.
    static constexpr int capacity = 1024;
    std::array<Change, capacity> changes;
    juce::AbstractFifo fifo { capacity };
    juce::SpinLock writerLock; // writers only; the reader never waits
    std::atomic<bool> muted { false };
    std::function<void()> onFirstQueued;
};
} // namespace ostravel::clap
