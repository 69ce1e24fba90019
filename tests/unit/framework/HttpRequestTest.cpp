#include "framework/io/HttpRequest.h"
#include "LocalHttpServer.h"

#include <gtest/gtest.h>

using testsupport::LocalHttpServer;

TEST (HttpRequest, AsksOnlyHttpsOrTheLoopbackAddress)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://ombrique.example.com/news/Ostravel.oqn", true },
        { "http://127.0.0.1:8080/news/Ostravel.oqn", true },
        { "http://[::1]:8080/news", false },
        { "http://ombrique.example.com/news/Ostravel.oqn", false },
        { "http://127.0.0.1.example.com/news", false },
        { "http://localhost/news", false },
        { "ftp://ombrique.example.com/news", false },
        { "file:///etc/passwd", false },
        { "https://", false },
        { "", false },
        // user information, however it is written
        { "http://127.0.0.1:1@localhost:8080/ok/", false },
        { "https://user@ombrique.example.com/news", false },
        { "https://user:secret@ombrique.example.com/news", false },
        { "https://@ombrique.example.com/news", false },
        { "http://127.0.0.1\\@localhost/news", false },
        // ports
        { "https://ombrique.example.com:8443/news", true },
        { "http://127.0.0.1:/news", true },
        { "https://ombrique.example.com:99999/news", false },
        { "https://ombrique.example.com:-1/news", false },
        { "https://ombrique.example.com:443x/news", false },
        // other spellings of the loopback address
        { "http://[::1]/news", false },
        { "http://[::ffff:127.0.0.1]/news", false },
        { "http://127.1/news", false },
        { "http://2130706433/news", false },
        { "http://0x7f000001/news", false },
        // letter case, escapes, blanks, trailing dots
        { "HTTPS://ombrique.example.com/news", true },
        { "HtTp://127.0.0.1:8080/news", true },
        { "http://127.0.0.%31/news", false },
        { "https://ombrique%2eexample.com/news", false },
        { "http://127.0.0.1 /news", false },
        { "http://127.0.0.1./news", false },
        { "https://ombrique.example.com./news", true },
        { "http://127.0.0.1#@localhost/news", true }, // a fragment: the host is 127.0.0.1
    };

    for (const auto& [address, allowed] : cases)
        EXPECT_EQ (torsel::HttpRequest::isAllowedAddress (juce::URL (address)), allowed) << address;
}

TEST (HttpRequest, LibcurlReadsTheLoopbackAddressAsItWasChecked)
{
    LocalHttpServer server (200, "answer");
    const auto port = juce::String (server.getPort());

    const std::pair<juce::String, bool> cases[] = {
        { "http://127.0.0.1:" + port + "/plain/", true },
        { "HTTP://127.0.0.1:" + port + "/upper/", true },
        { "http://127.0.0.1:1@localhost:" + port + "/user-and-password/", false },
        { "http://user@127.0.0.1:" + port + "/user/", false },
        { "http://@127.0.0.1:" + port + "/empty-user/", false },
        { "http://localhost:" + port + "/name/", false },
        { "http://127.0.0.%31:" + port + "/escaped/", false },
        { "http://127.1:" + port + "/short/", false },
        { "http://127.0.0.1.:" + port + "/trailing-dot/", false },
        { "http://[::ffff:127.0.0.1]:" + port + "/mapped/", false },
    };

    for (const auto& [address, allowed] : cases)
    {
        torsel::HttpRequest request;
        EXPECT_EQ (request.post (juce::URL (address)).has_value(), allowed) << address;
    }

    std::vector<std::string> paths;

    for (const auto& received : server.requests())
        paths.push_back (received.path);

    EXPECT_EQ (paths, (std::vector<std::string> { "/plain/", "/upper/" }));
}

TEST (HttpRequest, SendsOneEmptyPostAndReturnsTheAnswer)
{
    LocalHttpServer server (201, "<feed/>\r\n");
    torsel::HttpRequest request;

    const auto answer = request.post (juce::URL (server.address ("/news/Ostravel.oqn")));

    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->status, 201);
    EXPECT_EQ (answer->body.toString(), "<feed/>\r\n");
    ASSERT_EQ (server.requests().size(), 1u);
    EXPECT_EQ (server.requests()[0].method, "POST");
    EXPECT_EQ (server.requests()[0].path, "/news/Ostravel.oqn");
    EXPECT_EQ (server.requests()[0].body, "");
}

TEST (HttpRequest, RefusesABodyBeyondTheLimit)
{
    constexpr size_t limit = 1000;
    const std::pair<size_t, bool> cases[] = { { limit, true }, { limit + 1, false }, { 200 * 1024, false } };

    for (const auto& [size, accepted] : cases)
    {
        LocalHttpServer server (200, std::string (size, 'x'));
        torsel::HttpRequest request ({ 3000, 5000, limit });

        const auto answer = request.post (juce::URL (server.address ("/big")));

        EXPECT_EQ (answer.has_value(), accepted) << size;
    }
}

TEST (HttpRequest, FollowsNoRedirect)
{
    LocalHttpServer target (200, "moved here");
    LocalHttpServer server (302, "", "Location: " + target.address ("/elsewhere").toStdString() + "\r\n");
    torsel::HttpRequest request;

    const auto answer = request.post (juce::URL (server.address ("/news")));

    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->status, 302);
    EXPECT_TRUE (target.requests().empty());
}

TEST (HttpRequest, FailsOnARefusedPort)
{
    // A privileged port that no test server can take, so nothing listens there.
    torsel::HttpRequest request;
    EXPECT_FALSE (request.post (juce::URL ("http://127.0.0.1:1/news")).has_value());
}

TEST (HttpRequest, GivesUpOnAServerThatNeverAnswersAtTheDeadline)
{
    LocalHttpServer server (LocalHttpServer::stall, "");
    torsel::HttpRequest request ({ 1000, 400, 1024 });
    const auto start = juce::Time::getMillisecondCounterHiRes();

    EXPECT_FALSE (request.post (juce::URL (server.address ("/news"))).has_value());

    // Bounded by the deadline, with room for a loaded machine; never the minutes a bare
    // socket would wait.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0);
    EXPECT_EQ (server.requests().size(), 1u);
}

TEST (HttpRequest, CancelEndsARequestUnderWayAtOnceAndRefusesLaterOnes)
{
    LocalHttpServer server (LocalHttpServer::stall, "");
    torsel::HttpRequest request;
    std::optional<torsel::HttpRequest::Answer> answer;
    std::atomic<bool> finished { false };

    std::thread asker ([&] {
        answer = request.post (juce::URL (server.address ("/news")));
        finished = true;
    });

    ASSERT_TRUE (server.waitForRequests (1));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    request.cancel();

    while (! finished && juce::Time::getMillisecondCounterHiRes() - start < 4000.0)
        juce::Thread::sleep (1);

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 300.0);
    asker.join();
    EXPECT_FALSE (answer.has_value());

    LocalHttpServer other (200, "fine");
    EXPECT_FALSE (request.post (juce::URL (other.address ("/news"))).has_value());
    EXPECT_TRUE (other.requests().empty());
}
