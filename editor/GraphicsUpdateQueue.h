#pragma once

#include "framework/images/SharedData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** Runs the image passes that the open windows ask for one at a time, always with the tint
    asked for last, and tells every window that asked once the shared images carry that tint.

    The shared images keep a single completion callback and their thread is not started again
    while a pass runs, so two requests that overlap (two windows, or one window asked twice)
    would otherwise leave the earlier requester waiting for good. The windows share one queue
    through juce::SharedResourcePointer.

    Message thread only; the completion of a pass runs on the image thread with the message
    manager locked. */
class GraphicsUpdateQueue : private juce::Timer
{
public:
    GraphicsUpdateQueue() = default;
    ~GraphicsUpdateQueue() override;

    /** Asks for `images` to be re-tinted. `onTinted` runs with the message manager locked once
        the images carry the latest tint asked for, unless `requester` is gone by then. A new
        request of the same requester replaces its earlier one. */
    void request (const std::shared_ptr<SharedData>& images, float brightness, float contrast,
                  juce::Component& requester, std::function<void()> onTinted);

private:
    struct Waiter
    {
        juce::Component::SafePointer<juce::Component> requester;
        std::function<void()> onTinted;
    };

    void timerCallback() override { startPassWhenFree(); }
    void startPassWhenFree();
    void passCompleted();

    std::vector<Waiter> waiters;
    std::weak_ptr<SharedData> target;
    float wantedBrightness = 0.0f;
    float wantedContrast = 0.0f;
    bool passWanted = false;  // a request that no started pass has taken yet
    bool passRunning = false; // started, and its completion not seen yet

    JUCE_DECLARE_WEAK_REFERENCEABLE (GraphicsUpdateQueue)
    JUCE_DECLARE_NON_COPYABLE (GraphicsUpdateQueue)
};
