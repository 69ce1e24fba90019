#include "HttpRequest.h"

#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <algorithm>
#include <optional>
#include <string>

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
    decltype (&curl_url) urlNew = nullptr;
    decltype (&curl_url_set) urlSet = nullptr;
    decltype (&curl_url_get) urlGet = nullptr;
    decltype (&curl_url_cleanup) urlCleanup = nullptr;
    decltype (&curl_free) freeText = nullptr;

    /** Loaded, with libcurl's global setup done: the first call runs the setup, once per
        process. It runs on the first thread that sends a request, not on the one that loaded
        the library: the TLS library keeps state for the thread that sets it up, which it
        releases when that thread ends unless the process is ending already, and a download
        thread always ends before its service does. */
    bool isReady() const
    {
        static const bool initialised = multiCleanup != nullptr && globalInit (CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return initialised;
    }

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
                            && load (urlNew, "curl_url") && load (urlSet, "curl_url_set")
                            && load (urlGet, "curl_url_get") && load (urlCleanup, "curl_url_cleanup")
                            && load (freeText, "curl_free") && load (multiCleanup, "curl_multi_cleanup");

        if (! allLoaded)
        {
            multiCleanup = nullptr;
            library.close();
        }

        return allLoaded;
    }

    juce::DynamicLibrary library;
};

/** The parts of an address that decide whether it may be asked. */
struct AddressParts
{
    juce::String scheme; // in lower case
    juce::String host;   // as written
    bool hasUserInfo = false;
};

bool isAllowed (const AddressParts& parts)
{
    return ! parts.hasUserInfo && parts.host.isNotEmpty()
        && (parts.scheme == "https" || (parts.scheme == "http" && parts.host == "127.0.0.1"));
}

/** A strict reading of scheme://authority[/...]: the scheme is letters, digits and "+-."; the
    authority holds only letters, digits and ".-:[]@" (no escapes, no blanks, no backslash);
    a port is a number up to 65535. Nothing for any other text. */
std::optional<AddressParts> splitAddress (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");
    const auto scheme = address.substring (0, schemeEnd);

    if (schemeEnd < 1 || ! juce::CharacterFunctions::isLetter (scheme[0])
        || ! scheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-."))
        return std::nullopt;

    const auto rest = address.substring (schemeEnd + 3);
    const auto authorityEnd = rest.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? rest : rest.substring (0, authorityEnd);

    if (! authority.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]@"))
        return std::nullopt;

    const auto hostAndPort = authority.fromLastOccurrenceOf ("@", false, false);
    const auto hostEnd = hostAndPort.startsWithChar ('[') ? hostAndPort.indexOfChar (']') + 1 : hostAndPort.indexOfChar (':');
    const auto host = hostEnd < 0 ? hostAndPort : hostAndPort.substring (0, hostEnd);
    const auto port = hostAndPort.substring (host.length());
    const auto portDigits = port.substring (1);

    if (port.isNotEmpty() && ! (port.startsWithChar (':') && portDigits.containsOnly ("0123456789")
                                && portDigits.length() <= 5 && portDigits.getIntValue() <= 65535))
        return std::nullopt;

    return AddressParts { scheme.toLowerCase(), host, authority.containsChar ('@') };
}

/** An address as libcurl reads it; the transfer is given this very reading. */
class CurlAddress
{
public:
    CurlAddress (const Curl& curlToUse, const juce::String& address)
        : curl (curlToUse), handle (curl.urlNew())
    {
        valid = handle != nullptr && curl.urlSet (handle, CURLUPART_URL, address.toRawUTF8(), 0) == CURLUE_OK;
    }

    ~CurlAddress()
    {
        if (handle != nullptr)
            curl.urlCleanup (handle);
    }

    /** Whether libcurl reads the same scheme and host, and no user, password or login options. */
    bool agreesWith (const AddressParts& parts) const
    {
        return valid && part (CURLUPART_SCHEME) == parts.scheme.toStdString() && part (CURLUPART_HOST) == parts.host.toStdString()
            && ! part (CURLUPART_USER) && ! part (CURLUPART_PASSWORD) && ! part (CURLUPART_OPTIONS);
    }

    CURLU* get() const noexcept { return handle; }

private:
    /** A part's bytes, or nothing when the address has no such part. */
    std::optional<std::string> part (CURLUPart which) const
    {
        char* text = nullptr;

        if (curl.urlGet (handle, which, &text, 0) != CURLUE_OK || text == nullptr)
            return std::nullopt;

        std::string bytes (text);
        curl.freeText (text);
        return bytes;
    }

    const Curl& curl;
    CURLU* const handle;
    bool valid = false;

    JUCE_DECLARE_NON_COPYABLE (CurlAddress)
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

    bool setOptions (const CurlAddress& address, const HttpRequest::Limits& limits)
    {
        maxBodyBytes = limits.maxBodyBytes;

        const auto set = [this] (CURLoption option, auto value) { return curl.easySetopt (easy, option, value) == CURLE_OK; };

        return set (CURLOPT_CURLU, address.get()) // read by libcurl when the transfer starts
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
    const auto parts = splitAddress (address.toString (true));
    return parts.has_value() && isAllowed (*parts);
}

void HttpRequest::loadLibrary()
{
    Curl::get();
}

std::optional<HttpRequest::Answer> HttpRequest::post (const juce::URL& address)
{
    const auto text = address.toString (true);
    const auto parts = splitAddress (text);

    if (! parts.has_value() || ! isAllowed (*parts))
        return {};

    const auto& curl = Curl::get();

    if (! curl.isReady())
        return {};

    // The check holds only if libcurl reads the address as it was checked.
    const CurlAddress curlAddress (curl, text);

    if (! curlAddress.agreesWith (*parts))
        return {};

    Transfer transfer (curl);

    if (transfer.multi == nullptr || transfer.easy == nullptr || ! transfer.setOptions (curlAddress, limits)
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
