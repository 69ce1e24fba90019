#pragma once

#include <juce_events/juce_events.h>

namespace torsel
{
/** Hands JUCE the X events that wait in Xlib's queue while the X connection's socket is quiet.

    JUCE handles X events when the host reports its socket readable. Xlib reads every event
    that has come whenever it waits for a reply, and JUCE waits for some outside that handler
    (looking for the end of a repaint, from a timer): what came just then waits in the queue,
    unseen, until the server sends something more. A click made right after a repaint could
    stay unanswered until the user moved the mouse again. Keep one while a window is open. */
class QueuedXEventDispatcher : private juce::Timer
{
public:
    QueuedXEventDispatcher();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (QueuedXEventDispatcher)
};
} // namespace torsel
