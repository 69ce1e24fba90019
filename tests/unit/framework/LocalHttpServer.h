#pragma once

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace testsupport
{
/** An HTTP server on 127.0.0.1 (never any other address) for one test: it records every
    request and gives each the same answer, or accepts and never answers. */
class LocalHttpServer : private juce::Thread
{
public:
    struct Request
    {
        std::string method, path, body;
    };

    /** Answers every request with this status and body. */
    LocalHttpServer (int statusToSend, std::string bodyToSend, std::string extraHeaders = {})
        : juce::Thread ("LocalHttpServer"), status (statusToSend), body (std::move (bodyToSend)), headers (std::move (extraHeaders))
    {
        listener = socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);

        if (bind (listener, reinterpret_cast<sockaddr*> (&address), length) == 0 && listen (listener, 8) == 0
            && getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            port = ntohs (address.sin_port);

        startThread();
    }

    /** Accepts connections and reads their requests, but never answers. */
    static constexpr int stall = -1;

    ~LocalHttpServer() override
    {
        signalThreadShouldExit();
        stopThread (5000);
        ::close (listener);

        for (auto connection : heldConnections)
            ::close (connection);
    }

    int getPort() const noexcept { return port; }

    /** The server's address followed by a path that starts with "/". */
    juce::String address (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (port) + path; }

    std::vector<Request> requests() const
    {
        const std::lock_guard lock (mutex);
        return received;
    }

    /** Waits up to ten seconds for a count of requests to have arrived. */
    bool waitForRequests (size_t count) const
    {
        for (int i = 0; i < 1000 && requests().size() < count; ++i)
            juce::Thread::sleep (10);

        return requests().size() >= count;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd waiting { listener, POLLIN, 0 };

            if (poll (&waiting, 1, 20) <= 0)
                continue;

            const auto connection = accept (listener, nullptr, nullptr);

            if (connection < 0)
                continue;

            const auto request = readRequest (connection);

            {
                const std::lock_guard lock (mutex);
                received.push_back (request);
            }

            if (status == stall)
            {
                heldConnections.push_back (connection);
                continue;
            }

            const auto answer = "HTTP/1.1 " + std::to_string (status) + " Answer\r\nContent-Length: " + std::to_string (body.size())
                              + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
            sendAll (connection, answer);
            ::close (connection);
        }
    }

    /** Reads the head and a body of the given Content-Length; gives up after two seconds
        without data or 1 MiB. */
    static Request readRequest (int connection)
    {
        std::string data;
        auto headEnd = std::string::npos;
        size_t wanted = 0;

        while (data.size() < (1u << 20))
        {
            if (headEnd == std::string::npos && (headEnd = data.find ("\r\n\r\n")) != std::string::npos)
                wanted = headEnd + 4 + contentLength (data.substr (0, headEnd));

            if (headEnd != std::string::npos && data.size() >= wanted)
                break;

            pollfd waiting { connection, POLLIN, 0 };
            char buffer[4096];

            if (poll (&waiting, 1, 2000) <= 0)
                break;

            const auto got = recv (connection, buffer, sizeof (buffer), 0);

            if (got <= 0)
                break;

            data.append (buffer, (size_t) got);
        }

        Request request;
        const auto head = juce::StringArray::fromTokens (juce::String (data.substr (0, data.find ("\r\n"))), " ", {});
        request.method = head[0].toStdString();
        request.path = head[1].toStdString();

        if (headEnd != std::string::npos)
            request.body = data.substr (headEnd + 4);

        return request;
    }

    static size_t contentLength (const std::string& head)
    {
        for (const auto& line : juce::StringArray::fromLines (juce::String (head)))
            if (line.startsWithIgnoreCase ("Content-Length:"))
                return (size_t) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        return 0;
    }

    static void sendAll (int connection, const std::string& data)
    {
        // The client may hang up early (a body it refuses): no SIGPIPE for that.
        for (size_t sent = 0; sent < data.size();)
        {
            const auto written = send (connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);

            if (written <= 0)
                return;

            sent += (size_t) written;
        }
    }

    const int status;
    const std::string body, headers;
    int listener = -1;
    int port = 0;
    std::vector<int> heldConnections;
    mutable std::mutex mutex;
    std::vector<Request> received;
};
} // namespace testsupport
