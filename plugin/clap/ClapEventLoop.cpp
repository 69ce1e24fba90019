#include "ClapEventLoop.h"

#include "JuceLifetime.h"

#include <algorithm>

namespace ostravel::clap
{
namespace
{
// Often enough for JUCE's 60 Hz repaints; hosts may round it up.
constexpr uint32_t timerPeriodMs = 16;

template <typename Extension>
const Extension* hostExtension (const clap_host_t& host, const char* id) noexcept
{
    return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
}
} // namespace

ClapEventLoop::ClapEventLoop (const clap_host_t& hostToUse)
    : host (hostToUse)
{
    hostTimers = hostExtension<clap_host_timer_support_t> (host, CLAP_EXT_TIMER_SUPPORT);
    hostFds = hostExtension<clap_host_posix_fd_support_t> (host, CLAP_EXT_POSIX_FD_SUPPORT);

    if (hostTimers != nullptr && (hostTimers->register_timer == nullptr || hostTimers->unregister_timer == nullptr))
        hostTimers = nullptr;

    if (hostFds != nullptr && (hostFds->register_fd == nullptr || hostFds->unregister_fd == nullptr))
        hostFds = nullptr;

    if (hostTimers != nullptr && ! hostTimers->register_timer (&host, timerPeriodMs, &timer))
        timer = CLAP_INVALID_ID;

    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    watchJuceDescriptors();
}

ClapEventLoop::~ClapEventLoop()
{
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    unwatchAll();

    if (timer != CLAP_INVALID_ID)
        hostTimers->unregister_timer (&host, timer);
}

bool ClapEventLoop::isDriven() const noexcept
{
    return timer != CLAP_INVALID_ID || ! watched.empty();
}

void ClapEventLoop::onTimer (clap_id timerId)
{
    if (timerId != timer || timer == CLAP_INVALID_ID)
        return;

    JuceLifetime::dispatchPendingMessages();
    catchUp();
}

void ClapEventLoop::onFd (int fd)
{
    if (std::find (watched.begin(), watched.end(), fd) != watched.end())
        catchUp();
}

void ClapEventLoop::catchUp()
{
    // Xlib reads X events off its socket whenever it waits for a reply, so some wait in its
    // queue while the socket is quiet, and it sends requests (a window's unmapping, say) only
    // when asked. JUCE's callbacks return at once when they have nothing to do, and the X
    // one both sends and drains; running them all keeps the window from lagging behind.
    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
    {
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    }
}

void ClapEventLoop::fdCallbacksChanged()
{
    // JUCE changes its descriptors on the message thread, the host's main thread, which is
    // the only thread the host takes them on.
    if (juce::MessageManager::existsAndIsCurrentThread())
        watchJuceDescriptors();
}

void ClapEventLoop::watchJuceDescriptors()
{
    if (hostFds == nullptr)
        return;

    auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::sort (wanted.begin(), wanted.end());

    for (auto it = watched.begin(); it != watched.end();)
    {
        if (std::binary_search (wanted.begin(), wanted.end(), *it))
        {
            ++it;
            continue;
        }

        hostFds->unregister_fd (&host, *it);
        it = watched.erase (it);
    }

    for (const auto fd : wanted)
        if (std::find (watched.begin(), watched.end(), fd) == watched.end()
            && hostFds->register_fd (&host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
            watched.push_back (fd);
}

void ClapEventLoop::unwatchAll()
{
    for (const auto fd : watched)
        hostFds->unregister_fd (&host, fd);

    watched.clear();
}
} // namespace ostravel::clap
