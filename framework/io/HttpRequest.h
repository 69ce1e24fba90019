#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <mutex>
#include <optional>

namespace torsel
{
/** How long a request may take and how much it may bring back. */
struct HttpLimits
{
    int connectionTimeoutMs = 3000;
    int deadlineMs = 5000;
    std::size_t maxBodyBytes = 64 * 1024;
};

/** The plug-in's one way to ask a web server something: an HTTP POST with an empty body.

    Only https addresses are asked, or plain http to 127.0.0.1 (a local test server), and
    never one with user information; the transfer is given libcurl's own reading of the
    address, and that reading must show the scheme and host that were checked.
    Certificates are checked, redirects are not followed, a connection must be made within
    the connection time-out and the whole answer must arrive before the deadline; a body
    larger than the limit is refused. libcurl is loaded at run time: without it nothing is
    ever sent. `cancel` may be called from any thread and ends a request under way at once. */
class HttpRequest
{
public:
    using Limits = HttpLimits;

    struct Answer
    {
        int status = 0;
        juce::MemoryBlock body;
    };

    explicit HttpRequest (Limits limitsToUse = {}) : limits (limitsToUse) {}
    ~HttpRequest() { cancel(); }

    /** Sends the POST and waits for the whole answer. Nothing when the address is refused,
        libcurl is missing, the request failed, ran out of time, was cancelled or its body was
        too large. */
    std::optional<Answer> post (const juce::URL& address);

    /** Ends a request under way and refuses every later one. */
    void cancel();

    /** https anywhere, or http to 127.0.0.1; nothing else, and nothing with user information,
        escapes, blanks or a backslash before the path. Needs no libcurl; post checks again on
        libcurl's reading of the address. */
    static bool isAllowedAddress (const juce::URL& address);

    /** Loads libcurl unless it is loaded already (once per process; it stays loaded). The
        calling thread waits while it loads, for some tens of milliseconds; the library's
        global setup, a few milliseconds more, waits for the first request. */
    static void loadLibrary();

private:
    const Limits limits;
    std::mutex mutex;
    bool cancelled = false;
    void* activeMulti = nullptr; // the curl handle that a running post waits on

    JUCE_DECLARE_NON_COPYABLE (HttpRequest)
};
} // namespace torsel
