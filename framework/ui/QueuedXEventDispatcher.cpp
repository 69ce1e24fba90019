#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QueuedXEventDispatcher.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace torsel
{
namespace
{
// A repaint's frame at 60 Hz: a click held back this long is not felt.
constexpr int checkIntervalMs = 16;
} // namespace

QueuedXEventDispatcher::QueuedXEventDispatcher()
{
    startTimer (checkIntervalMs);
}

void QueuedXEventDispatcher::timerCallback()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    auto& x11 = *juce::X11Symbols::getInstance();
    int queued = 0;
    {
        // Reads only what Xlib holds: no request, nothing off the socket.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x11.xEventsQueued (display, QueuedAlready);
    }

    // JUCE's own handler for the connection takes every event Xlib holds.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
}
} // namespace torsel
