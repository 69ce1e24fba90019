/*
 * Carries parameter value and gesture changes, reported through JUCE's listener callbacks, to the
 * host as CLAP events. The three callbacks funnel into queue, which writes into a fixed ring under
 * a spin lock held by writers only; moveTo drains it from the single reading side without locking,
 * and onFirstQueued fires only when a change lands in an empty ring, so a flush is requested once
 * per batch.
 */
#include "OutgoingParameterEvents.h"

namespace ostravel::clap
{
OutgoingParameterEvents::OutgoingParameterEvents (std::function<void()> callback)
    : onFirstQueued (std::move (callback))
{
}

void OutgoingParameterEvents::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    queue (CLAP_EVENT_PARAM_VALUE, index, (double) newValue);
}

void OutgoingParameterEvents::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    queue (CLAP_EVENT_PARAM_GESTURE_BEGIN, index, 0.0);
}

void OutgoingParameterEvents::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    queue (CLAP_EVENT_PARAM_GESTURE_END, index, 0.0);
}

void OutgoingParameterEvents::queue (uint16_t type, int index, double value)
{
    if (muted.load() || index < 0)
        return;

    bool wasEmpty = false;

    {
        const juce::SpinLock::ScopedLockType lock (writerLock);
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite (1, start1, size1, start2, size2);

        if (size1 + size2 == 0)
            return; // full: the host still reads the values when it asks for them

        // Read before the write is published, so in a burst only the first change triggers
        // onFirstQueued.
        wasEmpty = fifo.getNumReady() == 0;
        changes[(size_t) (size1 > 0 ? start1 : start2)] = { type, (clap_id) index, value };
        fifo.finishedWrite (1);
    }

    // Called after the lock is dropped, so other writers never wait on the callback.
    if (wasEmpty && onFirstQueued != nullptr)
        onFirstQueued();
}

void OutgoingParameterEvents::moveTo (const clap_output_events_t& out) noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

    int moved = 0;

    // Stops at the first refusal and commits only what was pushed, so unsent changes stay at the
    // front, in order.
    for (; moved < size1 + size2; ++moved)
    {
        // The ready span may wrap the array's end: with size1 3 and start2 0, moved 3 and 4 read
        // slots 0 and 1.
        const auto slot = moved < size1 ? start1 + moved : start2 + moved - size1;

        if (! push (out, changes[(size_t) slot]))
            break;
    }

    fifo.finishedRead (moved);
}

bool OutgoingParameterEvents::push (const clap_output_events_t& out, const Change& change) noexcept
{
    if (out.try_push == nullptr)
        return false;

    if (change.type == CLAP_EVENT_PARAM_VALUE)
    {
        clap_event_param_value_t event {};
        // Header fields in order: size, time 0 (start of the block), core event space, type, no
        // flags.
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = change.parameterId;
        event.cookie = nullptr;
        // -1 for note, port, channel and key addresses the parameter as a whole rather than one
        // note.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = change.value;
        return out.try_push (&out, &event.header);
    }

    clap_event_param_gesture_t event {};
    event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, change.type, 0 };
    event.param_id = change.parameterId;
    return out.try_push (&out, &event.header);
}
} // namespace ostravel::clap
