#include "HttpRequest.h"

#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <algorithm>

namespace torsel
{
namespace
{
/** The libcurl functions the request needs, from the first of the usual libraries that
    loads and has them all; loaded once per process. */
struct Curl
{
    decltype (&curl_global_init) globalInit = nullptr;
    decltype (&curl_easy_init) easyInit = nullptr;
    decltype (&curl_easy_setopt) easySetopt = nullptr;
    decltype (&curl_easy_cleanup) easyCleanup = nullptr;
    decltype (&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype (&curl_multi_init) multiInit = nullptr;
    decltype (&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype (&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype (&curl_multi_perform) multiPerform = nullptr;
    decltype (&curl_multi_poll) multiPoll = nullptr;
    decltype (&curl_multi_wakeup) multiWakeup = nullptr;
    decltype (&curl_multi_info_read) multiInfoRead = nullptr;
    decltype (&curl_multi_cleanup) multiCleanup = nullptr;

    bool isLoaded() const noexcept { return multiCleanup != nullptr; }

    static const Curl& get()
    {
        static const Curl curl;
        return curl;
    }

private:
    Curl()
    {
        for (const auto* name : { "libcurl.so", "libcurl.so.4", "libcurl.so.3", "libcurl-gnutls.so.4", "libcurl-gnutls.so.3" })
            if (library.open (name) && loadAll())
                break;

        // Initialised once here, where no other thread can race the library's setup.
        if (isLoaded() && globalInit (CURL_GLOBAL_DEFAULT) != CURLE_OK)
            multiCleanup = nullptr;
    }

    template <typename Function>
    bool load (Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (library.getFunction (name));
        return function != nullptr;
    }

    bool loadAll()
    {
        const auto allLoaded = load (globalInit, "curl_global_init") && load (easyInit, "curl_easy_init")
                            && load (easySetopt, "curl_easy_setopt") && load (easyCleanup, "curl_easy_cleanup")
                            && load (easyGetinfo, "curl_easy_getinfo") && load (multiInit, "curl_multi_init")
                            && load (multiAddHandle, "curl_multi_add_handle") && load (multiRemoveHandle, "curl_multi_remove_handle")
                            && load (multiPerform, "curl_multi_perform") && load (multiPoll, "curl_multi_poll")
                            && load (multiWakeup, "curl_multi_wakeup") && load (multiInfoRead, "curl_multi_info_read")
                            && load (multiCleanup, "curl_multi_cleanup");

        if (! allLoaded)
        {
            multiCleanup = nullptr;
            library.close();
        }

        return allLoaded;
    }

    juce::DynamicLibrary library;
};

/** One transfer's handles, released in the right order whatever way the transfer ends. */
struct Transfer
{
    explicit Transfer (const Curl& curlToUse) : curl (curlToUse) {}

    ~Transfer()
    {
        if (added)
            curl.multiRemoveHandle (multi, easy);

        if (easy != nullptr)
            curl.easyCleanup (easy);

        if (multi != nullptr)
            curl.multiCleanup (multi);
    }

    static size_t write (char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*> (user);
        const auto bytes = size * count;

        if (transfer.answer.body.getSize() + bytes > transfer.maxBodyBytes)
        {
            transfer.tooLarge = true;
            return 0; // ends the transfer
        }

        transfer.answer.body.append (data, bytes);
        return bytes;
    }

    bool setOptions (const juce::String& address, const HttpRequest::Limits& limits)
    {
        maxBodyBytes = limits.maxBodyBytes;
        const auto text = address.toStdString();

        const auto set = [this] (CURLoption option, auto value) { return curl.easySetopt (easy, option, value) == CURLE_OK; };

        return set (CURLOPT_URL, text.c_str()) // copied by libcurl
            && set (CURLOPT_NOSIGNAL, 1L)
            && set (CURLOPT_POST, 1L)
            && set (CURLOPT_POSTFIELDS, "")
            && set (CURLOPT_POSTFIELDSIZE, 0L)
            && set (CURLOPT_FOLLOWLOCATION, 0L)
            && set (CURLOPT_SSL_VERIFYPEER, 1L)
            && set (CURLOPT_SSL_VERIFYHOST, 2L)
            && set (CURLOPT_NOPROXY, "127.0.0.1,::1,localhost")
            && set (CURLOPT_CONNECTTIMEOUT_MS, (long) limits.connectionTimeoutMs)
            && set (CURLOPT_TIMEOUT_MS, (long) limits.deadlineMs)
            && set (CURLOPT_WRITEFUNCTION, &Transfer::write)
            && set (CURLOPT_WRITEDATA, static_cast<void*> (this));
    }

    /** The result libcurl gave the finished transfer. */
    CURLcode result() const
    {
        int queued = 0;

        while (const auto* message = curl.multiInfoRead (multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                return message->data.result;

        return CURLE_RECV_ERROR;
    }

    const Curl& curl;
    CURLM* multi = curl.multiInit();
    CURL* easy = curl.easyInit();
    bool added = false;
    HttpRequest::Answer answer;
    std::size_t maxBodyBytes = 0;
    bool tooLarge = false;
};
} // namespace

bool HttpRequest::isAllowedAddress (const juce::URL& address)
{
    if (! address.isWellFormed() || address.getDomain().isEmpty())
        return false;

    const auto scheme = address.getScheme();
    return scheme == "https" || (scheme == "http" && address.getDomain() == "127.0.0.1");
}

void HttpRequest::loadLibrary()
{
    Curl::get();
}

std::optional<HttpRequest::Answer> HttpRequest::post (const juce::URL& address)
{
    const auto& curl = Curl::get();

    if (! curl.isLoaded() || ! isAllowedAddress (address))
        return {};

    Transfer transfer (curl);

    if (transfer.multi == nullptr || transfer.easy == nullptr || ! transfer.setOptions (address.toString (true), limits)
        || curl.multiAddHandle (transfer.multi, transfer.easy) != CURLM_OK)
        return {};

    transfer.added = true;

    {
        const std::lock_guard lock (mutex);

        if (cancelled)
            return {};

        activeMulti = transfer.multi;
    }

    // libcurl's own time-outs end the transfer; the loop's deadline only backs them up.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limits.deadlineMs + 100.0;
    auto running = 1;
    auto failed = false;

    while (running > 0 && ! failed)
    {
        failed = curl.multiPerform (transfer.multi, &running) != CURLM_OK;

        const auto remaining = deadline - juce::Time::getMillisecondCounterHiRes();

        if (running > 0 && ! failed)
            failed = remaining <= 0.0 || curl.multiPoll (transfer.multi, nullptr, 0, (int) std::min (remaining, 1000.0), nullptr) != CURLM_OK;

        const std::lock_guard lock (mutex);
        failed = failed || cancelled;
    }

    {
        const std::lock_guard lock (mutex);
        activeMulti = nullptr;
    }

    if (failed || transfer.tooLarge || transfer.result() != CURLE_OK)
        return {};

    long status = 0;
    curl.easyGetinfo (transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    transfer.answer.status = (int) status;
    return std::move (transfer.answer);
}

void HttpRequest::cancel()
{
    const std::lock_guard lock (mutex);
    cancelled = true;

    if (activeMulti != nullptr)
        Curl::get().multiWakeup (static_cast<CURLM*> (activeMulti));
}
} // namespace torsel
