// The window-manager atoms JUCE's window system needs, made on an X server of the test's own
// (run-on-own-x-server), where nothing has made them before.

#include "framework/ui/WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string socketOfDisplay (int number)
{
    return "/tmp/.X11-unix/X" + std::to_string (number);
}

/** The number of the display the DISPLAY variable names (":7" or ":7.0"), or -1. */
int displayNumberInEnvironment()
{
    const auto* name = std::getenv ("DISPLAY");
    return name != nullptr && name[0] == ':' ? std::atoi (name + 1) : -1;
}

int connectTo (const std::string& path)
{
    const auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.copy (address.sun_path, sizeof address.sun_path - 1);

    if (fd >= 0 && ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof address) == 0)
        return fd;

    if (fd >= 0)
        ::close (fd);

    return -1;
}

/** Another display in front of a real one that drops the first connection made to it, as an X
    server resetting after its last client left drops a connection still in its handshake;
    it passes the later ones through. */
class DisplayDroppingItsFirstConnection
{
public:
    explicit DisplayDroppingItsFirstConnection (int realDisplay)
        : realSocket (socketOfDisplay (realDisplay))
    {
        for (number = realDisplay + 100; number < realDisplay + 200; ++number)
        {
            listener = ::socket (AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            socketOfDisplay (number).copy (address.sun_path, sizeof address.sun_path - 1);

            if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof address) == 0 && ::listen (listener, 8) == 0)
                break;

            ::close (listener);
            listener = -1;
        }

        if (listener >= 0)
            acceptor = std::thread ([this] { accept(); });
    }

    ~DisplayDroppingItsFirstConnection()
    {
        stopping = true;

        if (listener >= 0)
        {
            ::shutdown (listener, SHUT_RDWR);
            acceptor.join();
            ::close (listener);
            ::unlink (socketOfDisplay (number).c_str());
        }

        for (auto& pump : pumps)
            pump.join();
    }

    bool isOpen() const noexcept { return listener >= 0; }
    std::string name() const { return ":" + std::to_string (number); }
    int connectionsSeen() const noexcept { return seen; }

private:
    void accept()
    {
        for (;;)
        {
            const auto client = ::accept (listener, nullptr, nullptr);

            if (client < 0 || stopping)
            {
                if (client >= 0)
                    ::close (client);

                return;
            }

            if (seen++ == 0)
                dropAfterItsSetupRequest (client);
            else
                pumps.emplace_back ([this, client] { pass (client, connectTo (realSocket)); });
        }
    }

    /** Closes the connection once the client's setup request has come in, as a resetting
        server does (the client wrote it as it connected: it then reads the end, and is not
        written to a closed socket). */
    static void dropAfterItsSetupRequest (int client)
    {
        pollfd request { client, POLLIN, 0 };
        ::poll (&request, 1, 5000);
        ::close (client);
    }

    /** Passes the bytes both ways until either side closes. */
    void pass (int client, int server)
    {
        std::vector<char> buffer (65536);
        pollfd ends[] = { { client, POLLIN, 0 }, { server, POLLIN, 0 } };
        auto open = server >= 0;

        while (open && ! stopping && ::poll (ends, 2, 100) >= 0)
            for (int from = 0; from < 2 && open; ++from)
                if (ends[from].revents != 0)
                {
                    const auto count = ::read (ends[from].fd, buffer.data(), buffer.size());
                    open = count > 0 && ::send (ends[1 - from].fd, buffer.data(), (size_t) count, MSG_NOSIGNAL) == count;
                }

        ::close (client);

        if (server >= 0)
            ::close (server);
    }

    const std::string realSocket;
    int number = 0;
    int listener = -1;
    std::atomic<bool> stopping { false };
    std::atomic<int> seen { 0 };
    std::thread acceptor;
    std::vector<std::thread> pumps;
};

bool atomExists (Display& display, const char* name)
{
    return XInternAtom (&display, name, True) != None;
}
} // namespace

// The plug-in's own window system, closing as a host deletes the instance it scanned with, can
// be the server's last client: the server then resets and drops the connection that would make
// the atoms for the next instance's window system, which would find none.
TEST (WindowManagerAtomsOnAServerOfTheirOwn, AreMadeThoughTheServerDropsTheFirstConnection)
{
    const auto realDisplay = displayNumberInEnvironment();
    ASSERT_GE (realDisplay, 0) << "needs a local X server";
    Display* observer = XOpenDisplay (nullptr);
    ASSERT_NE (observer, nullptr);
    ASSERT_FALSE (atomExists (*observer, "WM_PROTOCOLS")) << "the server is not fresh";

    DisplayDroppingItsFirstConnection dropping (realDisplay);
    ASSERT_TRUE (dropping.isOpen());
    const std::string realName = std::getenv ("DISPLAY");
    ::setenv ("DISPLAY", dropping.name().c_str(), 1);
    {
        const torsel::ScopedWindowManagerAtoms atoms;
        ::setenv ("DISPLAY", realName.c_str(), 1);
        EXPECT_EQ (dropping.connectionsSeen(), 2);

        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE" })
            EXPECT_TRUE (atomExists (*observer, name)) << name;
    }

    XCloseDisplay (observer);
}
