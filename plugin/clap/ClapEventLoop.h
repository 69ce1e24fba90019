#pragma once

#include "ClapPosixFdSupport.h"

#include <clap/ext/timer-support.h>
#include <clap/host.h>

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <vector>

namespace ostravel::clap
{
/** JUCE's Linux message loop, run by a CLAP host on its main thread. JUCE's file descriptors
    (its message queue and, once a window exists, the X connection) go to the host's
    posix-fd-support, so that posted messages, timers and X events are handled as they come;
    the host's timer runs whatever is still waiting (events that Xlib has already read off its
    socket, for instance). One per plug-in instance: all instances share the module's one
    JUCE loop, and each keeps its own host informed. */
class ClapEventLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    /** Registers the timer and the descriptors; needs JUCE initialised. Main thread. */
    explicit ClapEventLoop (const clap_host_t& host);
    ~ClapEventLoop() override;

    /** True when the host watches JUCE's descriptors or runs its timer: without either, an
        editor window would never see its events. */
    bool isDriven() const noexcept;

    void onTimer (clap_id timerId);
    void onFd (int fd);

    /** Handles what JUCE's window system has waiting in either direction: X events already
        read off the socket, and requests (a window's unmapping, say) not yet sent. */
    static void catchUp();

private:
    void fdCallbacksChanged() override;
    void watchJuceDescriptors();
    void unwatchAll();

    const clap_host_t& host;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_posix_fd_support_t* hostFds = nullptr;
    clap_id timer = CLAP_INVALID_ID;
    std::vector<int> watched;

    JUCE_DECLARE_NON_COPYABLE (ClapEventLoop)
};
} // namespace ostravel::clap
